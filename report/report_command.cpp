#include "report/report_command.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "report/life_table.hpp"
#include "report/result_summary.hpp"
#include "report/svg_plot.hpp"

namespace enfit::report {

namespace {

std::vector<double> ParseProbabilities(const std::string& list) {
  std::vector<double> probabilities;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type comma = list.find(',', start);
    const std::string item =
        list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    const double p = std::strtod(item.c_str(), &end);
    if (item.empty() || end != item.c_str() + item.size()) {
      throw ReportError("probability '" + item + "' in --p is not a number");
    }
    if (!(p > 0 && p < 1)) {
      throw ReportError("probability " + item + " in --p is not between 0 and 1 (both excluded)");
    }
    probabilities.push_back(p);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  std::sort(probabilities.begin(), probabilities.end());
  probabilities.erase(std::unique(probabilities.begin(), probabilities.end()), probabilities.end());
  return probabilities;
}

}  // namespace

std::string UsageText() {
  return "Usage: enfit-report RESULT_FILE... --data MEASUREMENT_FILE [--svg OUT.svg]\n"
         "                    [--p 0.1,0.5,0.9]\n"
         "\n"
         "Reports the E-N curve that a run of enfit fitted: the five parameters of the\n"
         "best repetition, its Cost, the transition life, and per strain amplitude of\n"
         "the measurement file the number of specimens, their lives, the Weibull scale\n"
         "ETA and the lives at the chosen probabilities of failure.\n"
         "\n"
         "  RESULT_FILE         a GA or DASA result file of the run, or one of each:\n"
         "                      the one with the lower Cost is used (DASA on a tie)\n"
         "  --data FILE         the measurement file the run fitted\n"
         "  --svg OUT.svg       also write a log-log plot of the data and the curves\n"
         "  --p LIST            probabilities of failure, comma-separated, each\n"
         "                      between 0 and 1 (default 0.1,0.5,0.9)\n"
         "  --help              show this text\n";
}

ReportOptions ParseCommandLine(const std::vector<std::string>& args) {
  ReportOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string name = arg;
    std::string value;
    bool hasValue = false;
    if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
      name = arg.substr(0, arg.find('='));
      value = arg.substr(arg.find('=') + 1);
      hasValue = true;
    }
    auto takeValue = [&]() {
      if (hasValue) return value;
      if (i + 1 >= args.size()) throw ReportError(name + " needs a value (see --help)");
      return args[++i];
    };
    if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--data") {
      options.dataFile = takeValue();
    } else if (name == "--svg") {
      options.svgFile = takeValue();
    } else if (name == "--p") {
      options.probabilities = ParseProbabilities(takeValue());
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw ReportError("unknown option '" + arg + "' (see --help)");
    } else {
      options.resultFiles.push_back(arg);
    }
  }
  if (options.help) return options;
  if (options.resultFiles.empty()) throw ReportError("no result file given (see --help)");
  if (options.dataFile.empty()) {
    throw ReportError("no measurement file given: add --data MEASUREMENT_FILE");
  }
  return options;
}

int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    const ReportOptions options = ParseCommandLine(args);
    if (options.help) {
      out << UsageText();
      return 0;
    }
    std::vector<ResultSummary> results;
    for (const std::string& path : options.resultFiles) results.push_back(ReadResultFile(path));
    const ResultSummary& winner = ChooseWinner(results);
    const MeasurementData data = ReadMeasurementData(options.dataFile);
    std::string text = ReportText(results, winner, data, options.probabilities);
    if (!options.svgFile.empty()) {
      int plotted = 0;
      const std::string svg = SvgPlot(winner, data, options.probabilities, &plotted);
      std::ofstream file(options.svgFile, std::ios::binary);
      if (file) file << svg;
      file.close();
      if (!file) {
        throw ReportError("cannot write plot " + options.svgFile + ": " + std::strerror(errno));
      }
      text += "\nPlot written to " + options.svgFile;
      if (plotted < data.n) {
        text += " (" + std::to_string(data.n - plotted) + " of " + std::to_string(data.n) +
                " points not drawn: eps_a or N not positive)";
      }
      text += "\n";
    }
    out << text;
    return 0;
  } catch (const ReportError& e) {
    err << "enfit-report: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace enfit::report
