#include "report/cli/report_command.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>

#include "evaluation/worker_pool.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/data_check.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/material_card.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/reading_difference.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/cli/command_values.hpp"
#include "report/cli/compare_command.hpp"
#include "report/cli/history_option.hpp"
#include "report/csv/csv_tables.hpp"
#include "report/format.hpp"
#include "report/html/html_report.hpp"
#include "report/json/json_report.hpp"
#include "report/svg/cyclic_plot.hpp"
#include "report/svg/probability_plot.hpp"
#include "report/svg/svg_plot.hpp"
#include "report/text/confidence_text.hpp"
#include "report/text/document_text.hpp"
#include "report/text/history_text.hpp"
#include "report/text/material_text.hpp"
#include "report/text/mean_stress_text.hpp"
#include "report/text/report_text.hpp"
#include "report/text/scatter_text.hpp"
#include "report/version/program_version.hpp"

namespace enfit::report {

namespace {

// A parse error of the flags in the words of the report's other messages.
std::string UsageProblem(const CLI::ParseError& e) {
  // CLI11 words a flag without its value "--data: 1 required TEXT missing".
  const std::string what = e.what();
  const std::string::size_type colon = what.find(": ");
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr && colon != std::string::npos &&
      what.find("required", colon) != std::string::npos &&
      what.find("missing", colon) != std::string::npos) {
    return what.substr(0, colon) + " needs a value (see --help)";
  }
  return what + " (see --help)";
}

// A percentage of a design name: digits with at most one decimal point,
// strictly between 0 and 100.
bool ParsePercent(const std::string& text, double& fraction) {
  if (text.empty() || text.size() > 12) return false;
  int points = 0;
  for (char ch : text) {
    if (ch == '.') {
      ++points;
    } else if (ch < '0' || ch > '9') {
      return false;
    }
  }
  if (points > 1 || text.front() == '.' || text.back() == '.') return false;
  const double percent = std::strtod(text.c_str(), nullptr);
  if (!(percent > 0 && percent < 100)) return false;
  fraction = percent / 100;
  return true;
}

}  // namespace

confidence::DesignRequest ParseDesignName(const std::string& name) {
  const std::string::size_type c = name.find_first_of("Cc");
  confidence::DesignRequest design;
  if (name.size() < 4 || (name[0] != 'R' && name[0] != 'r') || c == std::string::npos ||
      !ParsePercent(name.substr(1, c - 1), design.R) ||
      !ParsePercent(name.substr(c + 1), design.C) || !(design.C > 0.5)) {
    throw ReportError("design curve '" + name +
                      "' in --design is not of the form R<reliability %>C<confidence %>, "
                      "e.g. R90C95 (confidence above 50 %)");
  }
  return design;
}

HeldConstants ParseHeldConstants(const std::string& list, confidence::Scatter stated) {
  using confidence::Constant;
  const struct {
    const char* name;
    Constant constant;
  } names[] = {{"sig_f", Constant::StrengthCoefficient},
               {"sig_f'", Constant::StrengthCoefficient},
               {"b", Constant::StrengthExponent},
               {"eps_f", Constant::DuctilityCoefficient},
               {"eps_f'", Constant::DuctilityCoefficient},
               {"c'", Constant::DuctilityExponent},
               {"BETA", Constant::Shape},
               {"SIGMA", Constant::Shape}};
  HeldConstants held;
  confidence::FixedConstants& fixed = held.fixed;
  for (const std::string& item : SplitList(list)) {
    const std::string::size_type equals = item.find('=');
    if (equals == std::string::npos) {
      throw ReportError("'" + item + "' in --fix is not NAME=VALUE (names: sig_f, b, eps_f, c', " +
                        confidence::ShapeName(stated) + ")");
    }
    const std::string name = item.substr(0, equals);
    const std::string valueText = item.substr(equals + 1);
    confidence::FixedConstant f;
    bool known = false;
    for (const auto& n : names) {
      if (name != n.name) continue;
      known = true;
      f.constant = n.constant;
    }
    if (!known) {
      throw ReportError("'" + name +
                        "' in --fix is not a constant that can be fixed (sig_f, b, eps_f, c', " +
                        confidence::ShapeName(stated) +
                        (name == "c" ? "; the ductility exponent is c' = b + c" : "") + ")");
    }
    if (f.constant == Constant::Shape && name != confidence::ShapeName(stated)) {
      throw ReportError("--fix " + name + " belongs to the " +
                        (name == "BETA" ? "Weibull" : "lognormal") + " scatter, but the report " +
                        "states the " + confidence::ScatterName(stated) + " one" +
                        (name == "SIGMA" ? " (add --scatter lognormal)" : ""));
    }
    auto number = [&](const std::string& text) {
      return ParseNumberList(
                 text, "--fix", name, [](double x) { return std::isfinite(x); }, "a finite number")
          .front();
    };
    const std::string::size_type colon = valueText.find(':');
    if (colon == std::string::npos) {
      f.value = number(valueText);
    } else {
      // A value known only within a range: LOW:HIGH.
      if (valueText.find(':', colon + 1) != std::string::npos) {
        throw ReportError("'" + item + "' in --fix is not NAME=VALUE or NAME=LOW:HIGH");
      }
      HeldRange range{f.constant, number(valueText.substr(0, colon)),
                      number(valueText.substr(colon + 1))};
      const std::string ends = Format("%g .. %g", range.low, range.high);
      if (!(range.low < range.high)) {
        throw ReportError(
            "--fix: " + name + " " + ends +
            (range.low == range.high
                 ? " is a single value: give it as " + name + "=" + valueText.substr(0, colon)
                 : std::string(" is inverted: the lower end comes first")));
      }
      f.value = range.low;
      held.ranges.push_back(range);
    }
    fixed.push_back(f);
  }
  if (held.ranges.size() > kMostHeldRanges) {
    throw ReportError(
        Format("--fix: at most %d held values can be ranges (the analysis runs at "
               "each point of their grid, %d values a range)",
               static_cast<int>(kMostHeldRanges), kHeldRangePoints));
  }
  // Every value the analysis will hold must be one that can be held: with b
  // and c' both held, each pair of the grid leaves c = c' - b its own range.
  for (const std::vector<double>& values : CornersFirst(held.ranges)) {
    const confidence::Check holdable =
        confidence::CheckFixedConstants(HeldAt(fixed, held.ranges, values), stated);
    if (!holdable.Made()) throw ReportError("--fix: " + holdable.Why());
  }
  return held;
}

confidence::RangeLimits ParseRangeLimits(const std::string& list, confidence::Scatter stated,
                                         const confidence::FixedConstants& fixed) {
  const struct {
    const char* name;
    int position;
  } names[] = {{"sig_f", 1},  {"sig_f'", 1}, {"b", 2},    {"eps_f", 3},
               {"eps_f'", 3}, {"c", 4},      {"BETA", 5}, {"SIGMA", 5}};
  const std::string known = std::string("sig_f, b, eps_f, c, ") + confidence::ShapeName(stated);
  confidence::RangeLimits limits;
  for (const std::string& item : SplitList(list)) {
    const std::string::size_type equals = item.find('=');
    const std::string::size_type colon = item.find(':', equals == std::string::npos ? 0 : equals);
    if (equals == std::string::npos || colon == std::string::npos) {
      throw ReportError("'" + item + "' in --bounds is not NAME=LOW:HIGH (names: " + known + ")");
    }
    const std::string name = item.substr(0, equals);
    confidence::RangeLimit limit;
    for (const auto& n : names) {
      if (name == n.name) limit.position = n.position;
    }
    if (limit.position == 0) {
      throw ReportError("'" + name + "' in --bounds is not a parameter of the fit (" + known +
                        (name == "c'" ? "; c' = b + c is bounded through b and c" : "") + ")");
    }
    if (limit.position == confidence::kParameterCount && name != confidence::ShapeName(stated)) {
      throw ReportError("--bounds " + name + " belongs to the " +
                        (name == "BETA" ? "Weibull" : "lognormal") + " scatter, but the report " +
                        "states the " + confidence::ScatterName(stated) + " one" +
                        (name == "SIGMA" ? " (add --scatter lognormal)" : ""));
    }
    limit.scatter = stated;
    auto number = [&](const std::string& text) {
      return ParseNumberList(
                 text, "--bounds", name, [](double x) { return std::isfinite(x); },
                 "a finite number")
          .front();
    };
    limit.lower = number(item.substr(equals + 1, colon - equals - 1));
    limit.upper = number(item.substr(colon + 1));
    limits.push_back(limit);
  }
  const confidence::Check narrowing = confidence::CheckRangeLimits(limits, stated, fixed);
  if (!narrowing.Made()) throw ReportError("--bounds: " + narrowing.Why());
  return limits;
}

std::string UsageText() {
  return "Usage: enfit-report RESULT_FILE... --data MEASUREMENT_FILE [--svg OUT.svg]\n"
         "                    [--p 0.1,0.5,0.9] [--at 0.0015,0.001]\n"
         "                    [--confidence 0.95|none] [--design R90C95,R99C95]\n"
         "                    [--calibrate 400] [--no-refine] [--json OUT.json]\n"
         "                    [--card OUT.txt] [--svg-cyclic OUT.svg]\n"
         "                    [--stress-model joint|lives] [--stress-tolerance 0.05]\n"
         "                    [--scatter weibull|lognormal|both] [--svg-probability OUT.svg]\n"
         "                    [--fix NAME=VALUE|NAME=LOW:HIGH[,...]] [--columns MAP]\n"
         "                    [--decimal-comma] [--sheet NAME]\n"
         "                    [--same-amplitude 1e-3] [--html OUT.html] [--csv DIR]\n"
         "                    [--bounds NAME=LOW:HIGH[,NAME=LOW:HIGH]]\n"
         "                    [--mean-stress walker|swt|morrow|none] [--ratio -1,0,0.5]\n"
         "                    [--history FILE] [--history-mean-stress swt|morrow|walker|none]\n"
         "                    [--svg-loops OUT.svg] [--svg-damage OUT.svg]\n"
         "                    [--exclude SPECIMEN[=WHY][,...]] [-E E] [--units MPa|ksi]\n"
         "                    [--strict]\n"
         "                    [--pdf OUT.pdf] [--csv-dialect comma|semicolon]\n"
         "                    [--j2409 OUT] [--j2409-fitted OUT] [--material TEXT]\n"
         "                    [--heat TEXT] [--lab TEXT] [--operator TEXT]\n"
         "                    [--standard TEXT] [--note TEXT] [--allow-devices]\n"
         "                    [--details] [--explain]\n"
         "       enfit-report --data MEASUREMENT_FILE -E E [--columns MAP] [options above]\n"
         "       enfit-report compare --series DATA RESULT_FILE... --series DATA RESULT_FILE...\n"
         "                    [--at LIST] [--svg OUT.svg] [--json OUT.json] [--html OUT.html]\n"
         "\n"
         "Reports the E-N curve that a run of enfit fitted: the maximum-likelihood\n"
         "estimate (the optimum of the Cost refined from the final best of every\n"
         "repetition) with its five parameters, its Cost, the transition life, and per\n"
         "strain amplitude of the measurement file the number of specimens and runouts,\n"
         "their lives, the Weibull scale ETA and the lives at the chosen probabilities\n"
         "of failure; beside it the best repetition of the result files. The\n"
         "measurement file must be the one the run fitted: the Cost of the best\n"
         "parameters is recomputed on it and compared with the result file's.\n"
         "Then, how sure the curve is: profile-likelihood intervals of the parameters,\n"
         "confidence bounds of the lives in the life table and the design curves, with\n"
         "thresholds calibrated for the sample size.\n"
         "\n"
         "  RESULT_FILE         a GA or DASA result file of the run, or one of each:\n"
         "                      the one with the lower Cost is used (DASA on a tie)\n"
         "  --details           print every section of the report, not only the\n"
         "                      summary (card, design lives, data) and the life table\n"
         "  --explain           as --details, and say how each statement is made\n"
         "                      (the method and the calibration of the thresholds)\n"
         "  --data FILE         the measurement file the run fitted\n"
         "  --svg OUT.svg       also write a log-log plot of the data and the curves\n"
         "  --p LIST            probabilities of failure, comma-separated, each\n"
         "                      between 0 and 1 (default 0.1,0.5,0.9)\n"
         "  --at LIST           strain amplitudes, comma-separated, each positive: rows\n"
         "                      of the life table for amplitudes that were not tested\n"
         "  --confidence L      confidence level of the intervals and bounds, between\n"
         "                      0 and 1 (default 0.95), or none to leave them out\n"
         "  --design LIST       design curves, comma-separated, each R<reliability %>\n"
         "                      C<confidence %>: the pointwise one-sided lower confidence\n"
         "                      bound C of the life at probability of failure 1 - R\n"
         "                      (default R90C95)\n"
         "  --calibrate B       simulated series that calibrate the thresholds for the\n"
         "                      sample size (default 400); 0 keeps the chi-square ones\n"
         "  --no-refine         state the optimiser's file as the fit instead of the\n"
         "                      refined optimum (the confidence analysis still refines)\n"
         "  --json OUT.json     also write everything the report prints as JSON\n"
         "  --card OUT.txt      also write the material data card, one key = value a\n"
         "                      line: E, K', n', sig_f', b, eps_f', c' = b + c, BETA\n"
         "                      with their intervals, tests, runouts, the data's SHA-256\n"
         "  --svg-cyclic OUT.svg  also plot the stress amplitudes against the strain\n"
         "                      amplitudes with the fitted cyclic curve (needs a\n"
         "                      stress amplitude column in the measurement file)\n"
         "  --stress-model M    with stress amplitudes: joint (default), the card states\n"
         "                      the joint estimate of the lives and the stresses when\n"
         "                      the two describe one material; lives, the lives alone\n"
         "  --stress-tolerance X  the relative difference in stress within which the\n"
         "                      cyclic curve the strain-life constants imply and the\n"
         "                      fitted one count as one material's (default 0.05)\n"
         "  --scatter MODEL     scatter of the lives at one amplitude: weibull (the\n"
         "                      fit's), lognormal, or both (default): both are fitted,\n"
         "                      compared by their AIC and tested for a constant shape\n"
         "  --svg-probability OUT.svg  also plot the standardised lives of all tests on\n"
         "                      probability paper, one panel per fitted model\n"
         "  --fix LIST          hold constants at values from elsewhere, comma-separated\n"
         "                      NAME=VALUE with the names sig_f, b, eps_f, c' (= b + c),\n"
         "                      BETA or SIGMA: the rest is fitted, every statement is of\n"
         "                      that model, and a likelihood-ratio test says whether\n"
         "                      the data contradict the values; NAME=LOW:HIGH holds a\n"
         "                      value known only within a range, and every bound is\n"
         "                      then the most conservative over it\n"
         "  --bounds LIST       narrow the range the analysis searches, comma-separated\n"
         "                      NAME=LOW:HIGH with the names sig_f, b, eps_f, c, BETA\n"
         "                      or SIGMA: the estimate and every statement lie within\n"
         "                      them (the report states the range it used)\n"
         "  --mean-stress MODEL  how the mean stress moves the lives, from the maximum\n"
         "                      and minimum (or mean) stress columns: walker (its\n"
         "                      exponent fitted with the curve, with its interval and\n"
         "                      tests of SWT and of no effect), swt, morrow, or none\n"
         "                      (default)\n"
         "  --ratio LIST        stress ratios R = sigma_min/sigma_max, comma-separated,\n"
         "                      each below 1, of the lives and curves at a mean stress\n"
         "                      (default: the ratios tested)\n"
         "  --columns MAP       which column of the measurement file holds what, by\n"
         "                      1-based number or by title, comma-separated QUANTITY=\n"
         "                      COLUMN: strain=3,life=5,stress=\"Sa (MPa)\",runout=Status\n"
         "                      (strain, life, cycles, reversals, stress, modulus,\n"
         "                      runout, specimen); as given to enfit for the fit\n"
         "  --decimal-comma     the measurement file's numbers take decimal commas (read\n"
         "                      so without it where fields are separated by ; or tabs)\n"
         "  --sheet NAME        the sheet of a workbook (.xlsx) to read; the first\n"
         "                      without it; as given to enfit for the fit\n"
         "  --same-amplitude R  strain amplitudes within R relative of each other are\n"
         "                      one level of the life table, the shape test and the\n"
         "                      plots (default 1e-3; 0: only equal ones); the fit\n"
         "                      uses each test's own amplitude\n"
         "  --html OUT.html     also write the whole report as one HTML file with its\n"
         "                      plots, to read on screen or print to PDF\n"
         "  --csv DIR           also write the tests, the life table, the design curves\n"
         "                      and the card as CSV files into DIR (made if missing)\n"
         "                      (tests.csv, life-table.csv, design-curves.csv, card.csv;\n"
         "                      refused where one of them would replace an input)\n"
         "  --history FILE      the life of a part under a repeated block of local strain\n"
         "                      (samples, time and strain, or a cycle table), with its\n"
         "                      bound at the first --design (see docs/history.md)\n"
         "  --history-mean-stress M  the cycles' mean-stress correction: swt, morrow,\n"
         "                      walker (the exponent --mean-stress walker fits) or none\n"
         "                      (default: the --mean-stress model, else swt)\n"
         "  --svg-loops OUT.svg  plot the block's loops on the cyclic curve\n"
         "  --svg-damage OUT.svg  plot each cycle's share of the block's damage\n"
         "  --exclude LIST      leave tests out of every fit and statement, comma-\n"
         "                      separated SPECIMEN[=WHY], SPECIMEN a specimen name or a record\n"
         "                      number; as given to enfit for the fit. Recorded in\n"
         "                      every output and the card\n"
         "  -E, --modulus E     the modulus the fit was made with, as a check: a number\n"
         "                      in the fit's unit, or with its unit (200GPa, 29000ksi)\n"
         "                      Without result files: fit the measurement file first,\n"
         "                      as enfit FILE -E E -n 150 -m both does (the same result\n"
         "                      files, with --columns and --exclude), then report on it\n"
         "  --units U           state stresses, E and K' in MPa or ksi (the fit's unit\n"
         "                      taken as MPa); default: the unit of E as fitted\n"
         "  --strict            exit with status 3 when the verdict says the card\n"
         "                      cannot be signed (everything is still written)\n"
         "  --pdf OUT.pdf       also print the HTML report to PDF with the headless\n"
         "                      browser (chromium, or the one ENFIT_BROWSER names)\n"
         "  --csv-dialect D     comma (default) or semicolon: semicolons and decimal\n"
         "                      commas, for European spreadsheets\n"
         "  --j2409 OUT         also write the tests as an SAE J2409 strain-life file\n"
         "  --j2409-fitted OUT  also write the fitted curve as one\n"
         "  --material, --heat, --lab, --operator, --standard, --note TEXT\n"
         "                      the series' particulars, printed on page 1 of the HTML\n"
         "                      report, in the JSON file, the card and the CSV tables\n"
         "  --allow-devices     read a result file that is a device (a character or block\n"
         "                      device); without it only regular files are read\n"
         "  --threads N         threads to use (default: ENFIT_THREADS, else every\n"
         "                      processor available); the output does not depend on it\n"
         "  --help              show this text\n"
         "\n"
         "Exit status: 0 done, 1 an input it cannot use (nothing written), 3 with\n"
         "--strict the card cannot be signed.\n";
}

int ParseThreadsOption(const std::string& text) {
  const std::optional<int> count = ParseThreadCount(text);
  if (!count) {
    throw ReportError("--threads '" + text + "' is not a whole number from 1 to " +
                      std::to_string(kMaxThreads));
  }
  return *count;
}

void UseThreads(int requested) {
  try {
    SetDefaultThreads(ResolveThreadCount(requested));
  } catch (const std::invalid_argument& e) {
    throw ReportError(e.what());
  }
}

ReportOptions ParseCommandLine(const std::vector<std::string>& args) {
  ReportOptions options;
  std::string probabilities;
  std::string amplitudes;
  std::string level;
  CLI::App app{"enfit-report"};
  app.set_help_flag();  // the report's own usage text, below
  app.allow_extras();   // unknown flags are named in the report's own words
  app.add_flag("-h,--help", options.help);
  // As with most tools, a flag given twice counts with its last value.
  const auto last = CLI::MultiOptionPolicy::TakeLast;
  app.add_option("--data", options.dataFile)->multi_option_policy(last);
  app.add_option("--svg", options.svgFile)->multi_option_policy(last);
  CLI::Option* pOption = app.add_option("--p", probabilities)->multi_option_policy(last);
  CLI::Option* atOption = app.add_option("--at", amplitudes)->multi_option_policy(last);
  CLI::Option* levelOption = app.add_option("--confidence", level)->multi_option_policy(last);
  app.add_option("--json", options.jsonFile)->multi_option_policy(last);
  std::string designs;
  std::string calibrate;
  CLI::Option* designOption = app.add_option("--design", designs)->multi_option_policy(last);
  CLI::Option* calibrateOption =
      app.add_option("--calibrate", calibrate)->multi_option_policy(last);
  bool noRefine = false;
  app.add_flag("--no-refine", noRefine);
  bool details = false, explain = false;
  app.add_flag("--details", details);
  app.add_flag("--explain", explain);
  app.add_option("--card", options.cardFile)->multi_option_policy(last);
  app.add_option("--svg-cyclic", options.cyclicSvgFile)->multi_option_policy(last);
  std::string minPlastic;
  CLI::Option* minPlasticOption =
      app.add_option("--min-plastic-strain", minPlastic)->multi_option_policy(last);
  std::string stressModel;
  CLI::Option* stressModelOption =
      app.add_option("--stress-model", stressModel)->multi_option_policy(last);
  std::string stressTolerance;
  CLI::Option* stressToleranceOption =
      app.add_option("--stress-tolerance", stressTolerance)->multi_option_policy(last);
  std::string scatter;
  CLI::Option* scatterOption = app.add_option("--scatter", scatter)->multi_option_policy(last);
  app.add_option("--svg-probability", options.probabilitySvgFile)->multi_option_policy(last);
  std::string fix;
  CLI::Option* fixOption = app.add_option("--fix", fix)->multi_option_policy(last);
  std::string bounds;
  CLI::Option* boundsOption = app.add_option("--bounds", bounds)->multi_option_policy(last);
  std::string columns;
  CLI::Option* columnsOption = app.add_option("--columns", columns)->multi_option_policy(last);
  app.add_flag("--decimal-comma", options.decimalComma);
  app.add_option("--sheet", options.sheet)->multi_option_policy(last);
  std::string sameAmplitude;
  CLI::Option* sameAmplitudeOption =
      app.add_option("--same-amplitude", sameAmplitude)->multi_option_policy(last);
  std::string meanStress;
  CLI::Option* meanStressOption =
      app.add_option("--mean-stress", meanStress)->multi_option_policy(last);
  std::string ratios;
  CLI::Option* ratioOption = app.add_option("--ratio", ratios)->multi_option_policy(last);
  app.add_option("--html", options.htmlFile)->multi_option_policy(last);
  app.add_option("--csv", options.csvFolder)->multi_option_policy(last);
  std::string historyFile, historyModel;
  app.add_option("--history", historyFile)->multi_option_policy(last);
  app.add_option("--history-mean-stress", historyModel)->multi_option_policy(last);
  app.add_option("--svg-loops", options.loopsSvgFile)->multi_option_policy(last);
  app.add_option("--svg-damage", options.damageSvgFile)->multi_option_policy(last);
  app.add_flag("--allow-devices", options.allowDevices);
  app.add_option("RESULT_FILE", options.resultFiles);
  std::string exclude, modulus, units;
  CLI::Option* excludeOption = app.add_option("--exclude", exclude)->multi_option_policy(last);
  CLI::Option* modulusOption = app.add_option("-E,--modulus", modulus)->multi_option_policy(last);
  CLI::Option* unitsOption = app.add_option("--units", units)->multi_option_policy(last);
  app.add_flag("--strict", options.strict);
  OneCommandText oneCommandText;
  AddOneCommandOptions(app, options.oneCommand, oneCommandText);
  std::string threads;
  CLI::Option* threadsOption = app.add_option("--threads", threads)->multi_option_policy(last);

  std::vector<std::string> reversed(args.rbegin(), args.rend());  // the order CLI11 takes
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& e) {
    throw ReportError(UsageProblem(e));
  }
  for (const std::string& extra : app.remaining()) {
    if (extra != "--") throw ReportError("unknown option '" + extra + "' (see --help)");
  }
  if (options.help) return options;
  if (threadsOption->count() > 0) options.threads = ParseThreadsOption(threads);
  if (pOption->count() > 0) {
    options.request.probabilities = ParseNumberList(
        probabilities, "--p", "probability", [](double p) { return p > 0 && p < 1; },
        "between 0 and 1 (both excluded)");
  }
  if (atOption->count() > 0) {
    options.request.untestedAmplitudes = ParseNumberList(
        amplitudes, "--at", "strain amplitude",
        [](double eps_a) { return eps_a > 0 && std::isfinite(eps_a); }, "a positive number");
  }
  if (levelOption->count() > 0) {
    if (level == "none") {
      options.request.confidenceLevel = 0;
    } else {
      const std::vector<double> levels = ParseNumberList(
          level, "--confidence", "confidence level", [](double l) { return l > 0 && l < 1; },
          "between 0 and 1 (both excluded), or none");
      if (levels.size() != 1) throw ReportError("--confidence takes one level, or none");
      options.request.confidenceLevel = levels.front();
    }
  }
  options.request.refine = !noRefine;
  // The band is computed across the plot's strain range only when there is a
  // plot: an SVG file, or the HTML report, which shows the same plot.
  options.request.plot = !options.svgFile.empty() || !options.htmlFile.empty();
  if (designOption->count() > 0) {
    options.request.designs.clear();
    for (const std::string& name : SplitList(designs)) {
      const confidence::DesignRequest design = ParseDesignName(name);
      const bool seen = std::any_of(
          options.request.designs.begin(), options.request.designs.end(),
          [&](const confidence::DesignRequest& d) { return d.R == design.R && d.C == design.C; });
      if (!seen) options.request.designs.push_back(design);
    }
  }
  if (calibrateOption->count() > 0) {
    char* end = nullptr;
    errno = 0;
    const long series = std::strtol(calibrate.c_str(), &end, 10);
    if (calibrate.empty() || end != calibrate.c_str() + calibrate.size() || errno != 0 ||
        series < 0 || series > 100000 || !std::isdigit(static_cast<unsigned char>(calibrate[0]))) {
      throw ReportError("--calibrate '" + calibrate +
                        "' is not a number of simulated series from 0 to 100000");
    }
    options.request.calibrationSeries = static_cast<int>(series);
  }
  if (minPlasticOption->count() > 0) {
    // Leaving tests out by their eps_pa = eps_a - sigma_a/E selects them by
    // the measured stress itself, the response the curve is fitted to.
    throw ReportError(
        "--min-plastic-strain is not taken: every test with a stress amplitude enters the "
        "cyclic curve, fitted as the stress response to the controlled strain, and leaving "
        "tests out by eps_pa would select them by the measured stress itself");
  }
  if (stressModelOption->count() > 0) {
    if (stressModel != "joint" && stressModel != "lives") {
      throw ReportError("--stress-model '" + stressModel + "' is not joint or lives");
    }
    options.request.jointStressModel = stressModel == "joint";
  }
  if (stressToleranceOption->count() > 0) {
    const std::vector<double> values = ParseNumberList(
        stressTolerance, "--stress-tolerance", "relative difference in stress",
        [](double x) { return x > 0 && x < 1; }, "a number between 0 and 1");
    if (values.size() != 1) throw ReportError("--stress-tolerance takes one number");
    options.request.stressTolerance = values.front();
  }
  if (scatterOption->count() > 0) {
    if (scatter == "weibull") {
      options.request.scatter = ScatterChoice::Weibull;
    } else if (scatter == "lognormal") {
      options.request.scatter = ScatterChoice::Lognormal;
    } else if (scatter == "both") {
      options.request.scatter = ScatterChoice::Both;
    } else {
      throw ReportError("--scatter '" + scatter + "' is not weibull, lognormal or both");
    }
  }
  if (fixOption->count() > 0) {
    HeldConstants held = ParseHeldConstants(fix, options.request.scatter == ScatterChoice::Lognormal
                                                     ? confidence::Scatter::Lognormal
                                                     : confidence::Scatter::Weibull);
    options.request.fixed = std::move(held.fixed);
    options.request.heldRanges = std::move(held.ranges);
    if (!options.request.refine) {
      throw ReportError("--fix refits the other constants; it cannot go with --no-refine");
    }
  }
  if (boundsOption->count() > 0) {
    const confidence::Scatter stated = options.request.scatter == ScatterChoice::Lognormal
                                           ? confidence::Scatter::Lognormal
                                           : confidence::Scatter::Weibull;
    options.request.limits = ParseRangeLimits(bounds, stated, options.request.fixed);
    // A held range must lie within the narrowed ranges at every value held.
    for (const std::vector<double>& values : CornersFirst(options.request.heldRanges)) {
      const confidence::Check narrowing = confidence::CheckRangeLimits(
          options.request.limits, stated,
          HeldAt(options.request.fixed, options.request.heldRanges, values));
      if (!narrowing.Made()) throw ReportError("--bounds: " + narrowing.Why());
    }
    if (!options.request.refine) {
      throw ReportError("--bounds narrows the refined estimate; it cannot go with --no-refine");
    }
  }
  if (columnsOption->count() > 0) {
    options.oneCommand.columnsText = columns;
    const std::string problem = ParseColumnMap(columns, options.columns);
    if (!problem.empty()) throw ReportError("--columns: " + problem);
  }
  if (sameAmplitudeOption->count() > 0) {
    const std::vector<double> values = ParseNumberList(
        sameAmplitude, "--same-amplitude", "relative difference",
        [](double x) { return x >= 0 && x < 0.5; }, "a number from 0 to below 0.5");
    if (values.size() != 1) throw ReportError("--same-amplitude takes one number");
    options.request.sameAmplitude = values.front();
  }
  if (meanStressOption->count() > 0) {
    const struct {
      const char* name;
      confidence::MeanStressModel model;
    } models[] = {{"walker", confidence::MeanStressModel::Walker},
                  {"swt", confidence::MeanStressModel::Swt},
                  {"morrow", confidence::MeanStressModel::Morrow},
                  {"none", confidence::MeanStressModel::None}};
    bool known = false;
    for (const auto& m : models) {
      if (meanStress != m.name) continue;
      known = true;
      options.request.meanStress = m.model;
    }
    if (!known) {
      throw ReportError("--mean-stress '" + meanStress + "' is not walker, swt, morrow or none");
    }
  }
  if (ratioOption->count() > 0) {
    if (options.request.meanStress == confidence::MeanStressModel::None) {
      throw ReportError(
          "--ratio states lives at a mean stress; add --mean-stress walker, swt or "
          "morrow");
    }
    options.request.ratios = ParseNumberList(
        ratios, "--ratio", "stress ratio", [](double R) { return R < 1 && std::isfinite(R); },
        "a number below 1");
  }
  if (!historyFile.empty() && !options.request.heldRanges.empty()) {
    throw ReportError(
        "--history with a constant held within a range (--fix NAME=LOW:HIGH) is not made: hold "
        "it at one value");
  }
  if (!historyFile.empty()) {
    options.request.history =
        ReadHistoryRequest(historyFile, historyModel, options.request.meanStress);
  } else if (!historyModel.empty() || !options.loopsSvgFile.empty() ||
             !options.damageSvgFile.empty()) {
    throw ReportError("--history-mean-stress, --svg-loops and --svg-damage need --history FILE");
  }
  if (excludeOption->count() > 0) {
    const std::string problem = ParseExclusions(exclude, options.exclusions);
    if (!problem.empty()) throw ReportError("--exclude: " + problem);
    options.oneCommand.excludeText = exclude;
  }
  if (modulusOption->count() > 0) {
    const std::string problem = ParseTypedModulus(modulus, options.modulus);
    if (!problem.empty()) throw ReportError("--modulus: " + problem);
    options.modulusText = modulus;
  }
  if (unitsOption->count() > 0) {
    if (units == "MPa" || units == "mpa") {
      options.request.units = StressUnit::MPa;
    } else if (units == "ksi") {
      options.request.units = StressUnit::ksi;
    } else {
      throw ReportError("--units '" + units + "' is not MPa or ksi");
    }
  }
  options.detail = explain ? Detail::Explain : details ? Detail::Details : Detail::Summary;
  TakeOneCommandOptions(oneCommandText, options);
  if (options.resultFiles.empty() && options.oneCommand.modulus.empty()) {
    throw ReportError(
        "no result file given: add the result files of enfit, or -E E to fit the "
        "data first (see --help)");
  }
  if (options.dataFile.empty()) {
    throw ReportError("no measurement file given: add --data MEASUREMENT_FILE");
  }
  return options;
}

namespace {

// Writes everything to `out` and makes sure it arrived: a report that cannot
// be written (a full disk, a closed pipe) is a failure, not a success.
void Deliver(std::ostream& out, const std::string& text) {
  errno = 0;
  out << text;
  out.flush();
  if (!out) {
    const int error = errno;
    throw ReportError(std::string("cannot write the report to standard output") +
                      (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
  }
}

// The files the command reads and those it would write, for the check that
// no output replaces an input or another output.
std::vector<NamedPath> InputsOf(const ReportOptions& options) {
  std::vector<NamedPath> inputs;
  for (const std::string& path : options.resultFiles) inputs.push_back({"result file", path});
  inputs.push_back({"measurement file", options.dataFile});
  if (options.request.history) inputs.push_back({"history file", options.request.history->file});
  return inputs;
}

std::vector<NamedPath> OutputsOf(const ReportOptions& options) {
  std::vector<NamedPath> outputs;
  const std::pair<const char*, const std::string*> files[] = {
      {"--svg", &options.svgFile},
      {"--json", &options.jsonFile},
      {"--card", &options.cardFile},
      {"--svg-cyclic", &options.cyclicSvgFile},
      {"--svg-probability", &options.probabilitySvgFile},
      {"--html", &options.htmlFile},
      {"--svg-loops", &options.loopsSvgFile},
      {"--svg-damage", &options.damageSvgFile},
      {"--pdf", &options.oneCommand.pdfFile},
      {"--j2409", &options.oneCommand.j2409Raw},
      {"--j2409-fitted", &options.oneCommand.j2409Fitted}};
  for (const auto& [flag, path] : files) {
    if (!path->empty()) outputs.push_back({flag, *path});
  }
  if (!options.csvFolder.empty()) {
    for (const std::string& name : CsvTableNames()) {
      outputs.push_back({"--csv", (std::filesystem::path(options.csvFolder) / name).string()});
    }
  }
  return outputs;
}

}  // namespace

int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  return RunReport(args, out, err, FitStep());
}

int RunReport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const FitStep& fit) {
  if (!args.empty() && args.front() == "compare") {
    return RunCompare(std::vector<std::string>(args.begin() + 1, args.end()), out, err);
  }
  try {
    ReportOptions options = ParseCommandLine(args);
    if (options.help) {
      Deliver(out, UsageText());
      return 0;
    }
    UseThreads(options.threads);
    CheckPrinter(options);
    RefuseOutputClash(InputsOf(options), OutputsOf(options));
    options.resultFiles = ResultFilesOf(options, fit);
    // The files a fit step wrote are inputs now: no output may replace them.
    RefuseOutputClash(InputsOf(options), OutputsOf(options));
    std::vector<ResultSummary> results;
    for (const std::string& path : options.resultFiles) {
      results.push_back(ReadResultFile(
          path, options.allowDevices ? ResultFileKinds::DevicesToo : ResultFileKinds::RegularOnly));
    }
    const ResultSummary& winner = ChooseWinner(results);
    ReadingOptions reading;
    reading.columns = options.columns;
    reading.decimalComma = options.decimalComma;
    reading.sheet = options.sheet;
    MeasurementData data = ReadMeasurementData(options.dataFile, reading);
    ExcludeFromData(data, options.exclusions);
    CheckModulus(winner, options);
    // Columns read past and units taken as written, once each (the one
    // command's fit has said them already).
    if (options.oneCommand.modulus.empty()) {
      for (const std::string& note : data.columns.notes) err << TerminalLine(note) << "\n";
    }
    // Only where Walker's fit could be made: ratios that spread, tensile peaks.
    if (data.columns.HasMeanStress() &&
        options.request.meanStress == confidence::MeanStressModel::None &&
        CheckMeanStress(data, confidence::MeanStressModel::Walker).Made()) {
      err << "Note: measurement file " << options.dataFile
          << " gives the stresses of each test; --mean-stress walker fits how the mean stress "
             "moves the lives\n";
    }
    if (!options.cyclicSvgFile.empty() && !data.columns.HasStress()) {
      throw ReportError("--svg-cyclic needs stress amplitudes: measurement file " +
                        options.dataFile + " has no sigma_a column");
    }
    CurveOf(winner);  // a curve that cannot be drawn says so first
    for (const ResultSummary& result : results) {
      // Where another reading of the file is the one fitted, say which.
      if (!CostsAgree(result.bestCost, Cost(data.table, data.n, result.E, result.parameters),
                      data.n)) {
        throw ReportError(ReadingDifference(result, data, reading, [&](MeasurementData& other) {
          ExcludeFromData(other, options.exclusions);
        }));
      }
      CheckFittedTo(result, data);
    }

    // Computed once, rendered three ways. An analysis that fails as a whole
    // leaves the report as it is without one, plus a line that says so; one
    // that fails in parts says so at each place (and in the JSON's notes).
    const ReportAnalysis analysis =
        AnalyseReport(std::move(results), std::move(data), options.request);

    std::string text = VersionLine() + "\n\n" + TextReport(analysis, options.detail);
    WriteHistoryPlots(options, analysis, text);
    if (!options.svgFile.empty()) {
      int plotted = 0;
      WriteOutput(options.svgFile, "plot", SvgPlot(analysis, &plotted));
      text += "\nPlot written to " + options.svgFile;
      const int n = analysis.data.n;
      if (plotted < n) {
        text += " (" + std::to_string(n - plotted) + " of " + std::to_string(n) +
                " points not drawn: eps_a or N not positive)";
      }
      text += "\n";
    }
    if (!options.jsonFile.empty()) {
      text +=
          (options.svgFile.empty() ? "\n" : "") + ("JSON written to " + options.jsonFile + "\n");
      WriteOutput(options.jsonFile, "JSON file", JsonReport(analysis));
    }
    const bool listed = !options.svgFile.empty() || !options.jsonFile.empty();
    if (!options.cardFile.empty()) {
      WriteOutput(options.cardFile, "card", CardFileText(analysis));
      text += (listed ? "" : "\n") + ("Card written to " + options.cardFile + "\n");
    }
    if (!options.cyclicSvgFile.empty()) {
      WriteOutput(options.cyclicSvgFile, "plot", CyclicSvgPlot(analysis));
      text += (listed || !options.cardFile.empty() ? "" : "\n") +
              ("Cyclic plot written to " + options.cyclicSvgFile + "\n");
    }
    if (!options.probabilitySvgFile.empty()) {
      WriteOutput(options.probabilitySvgFile, "plot", ProbabilitySvg(analysis));
      const bool anyListed = listed || !options.cardFile.empty() || !options.cyclicSvgFile.empty();
      text += (anyListed ? "" : "\n") +
              ("Probability plot written to " + options.probabilitySvgFile + "\n");
    }
    const bool anyWritten = listed || !options.cardFile.empty() || !options.cyclicSvgFile.empty() ||
                            !options.probabilitySvgFile.empty();
    if (!options.htmlFile.empty()) {
      WriteOutput(options.htmlFile, "HTML report",
                  HtmlReport(analysis, CommandLineText("enfit-report", WithoutThreadCount(args))));
      text += (anyWritten ? "" : "\n") + ("HTML report written to " + options.htmlFile + "\n");
    }
    if (!options.csvFolder.empty()) {
      std::error_code error;
      std::filesystem::create_directories(options.csvFolder, error);
      if (error) {
        throw ReportError("cannot make the CSV folder " + options.csvFolder + ": " +
                          error.message());
      }
      std::string names;
      for (const CsvFile& file : CsvTables(analysis, options.oneCommand.csvDialect)) {
        WriteOutput((std::filesystem::path(options.csvFolder) / file.name).string(), "CSV file",
                    file.text);
        names += (names.empty() ? "" : ", ") + file.name;
      }
      text += (anyWritten || !options.htmlFile.empty() ? "" : "\n") +
              ("CSV tables written to " + options.csvFolder + ": " + names + "\n");
    }
    text += WriteOneCommandOutputs(options, analysis, args);
    if (options.strict && !analysis.verdict.usable) {
      text += "\nNot usable: " + analysis.verdict.ReasonCodes() + " (exit status 3)\n";
    }
    Deliver(out, text);
    return options.strict && !analysis.verdict.usable ? kNotUsableStatus : 0;
  } catch (const ReportError& e) {
    err << "enfit-report: " << TerminalLine(e.what()) << "\n";
    return 1;
  }
}

}  // namespace enfit::report
