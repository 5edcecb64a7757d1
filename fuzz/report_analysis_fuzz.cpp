// Feeds small strain-life series through the whole report: the bytes choose a
// series (2 to 6 amplitudes, 1 to 5 tests each, lives around a plausible
// curve or anywhere, some runouts), the final best vectors of one or two
// result files (plausible curves perturbed, inside the search bounds, with
// their Costs on the series) and the request (probabilities, untested
// amplitudes, level, design curves, calibration). AnalyseReport and the
// renderers (text, material card, plot, JSON) must then give a report: the only exception allowed
// out is ReportError, and the JSON must parse. A series the measurement reader refuses is skipped.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/likelihood.hpp"
#include "model/parameters.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/material_card.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/json/json_report.hpp"
#include "report/svg/svg_plot.hpp"
#include "report/text/material_text.hpp"
#include "report/text/report_text.hpp"

namespace {

using enfit::report::MeasurementData;
using enfit::report::ReportError;
using enfit::report::ResultSummary;

// The measurement file of the current input (the JSON file takes its
// digest), in a folder of its own that is removed at exit.
std::string seriesFolder, seriesPath;

void RemoveSeries() {
  std::remove(seriesPath.c_str());
  rmdir(seriesFolder.c_str());
}

// Curves of the kind laboratories fit (sig_f, b, eps_f, c, BETA; position 0
// unused): a steel near the example's fit, a stiff alloy, a wide scatter.
const std::vector<double> kPlausible[] = {
    {0, 7000, -0.245, 6.0, -0.9, 5.0},
    {0, 1200, -0.09, 0.5, -0.6, 3.0},
    {0, 3000, -0.12, 0.3, -0.5, 1.5},
};
const double kModuli[] = {70000, 115000, 202000, 206000};

// A real in [low, high] from two bytes (eight would be the provider's way):
// small inputs then still describe whole series. An input that runs out
// reads zeros, so every choice below makes its zero the plain case: the lives
// around the curve, failures, the full analysis without a plot.
double Between(FuzzedDataProvider& bytes, double low, double high) {
  return low + (high - low) * bytes.ConsumeIntegral<std::uint16_t>() / 65535.0;
}

double AsWritten(double x) {  // a real as the result files write it, %e
  char text[40];
  std::snprintf(text, sizeof text, "%e", x);
  return std::strtod(text, nullptr);
}

// A plausible vector moved by the bytes: ratios up to e^2 for the positive
// parameters, shifts for the exponents; then held strictly inside the box.
std::vector<double> PerturbedVector(FuzzedDataProvider& bytes, const std::vector<double>& base) {
  std::vector<double> p = base;
  for (int i = 1; i <= enfit::kParameterCount; ++i) {
    const double u = Between(bytes, -1.0, 1.0);
    const bool logScale = i == 1 || i == 3 || i == 5;
    p[i] = logScale ? p[i] * std::exp(2 * u) : p[i] + 0.3 * u;
    const double low = enfit::kLowerSearchBounds[i], high = enfit::kUpperSearchBounds[i];
    p[i] = AsWritten(std::min(std::max(p[i], low), high));
  }
  return p;
}

// The series as a measurement file's text; lives around the curve of `p`
// (Weibull-like factors of its scale) or, when the bytes say so, anywhere
// between 1 and 1e9 cycles.
std::string SeriesText(FuzzedDataProvider& bytes, double E, const std::vector<double>& p) {
  const enfit::report::StrainLifeCurve curve{E, p[1], p[2], p[3], p[4], p[5]};
  const bool anywhere = bytes.ConsumeIntegralInRange(0, 7) == 7;
  const int amplitudes = bytes.ConsumeIntegralInRange(2, 6);
  std::string text;
  int failures = 0;
  for (int k = 0; k < amplitudes; ++k) {
    const double logLife = Between(bytes, 1.0, 7.0);
    double eps_a = curve.Strain(2 * std::pow(10.0, logLife));
    if (!(eps_a > 0 && std::isfinite(eps_a)) || anywhere)
      eps_a = std::pow(10.0, Between(bytes, -4.0, -1.0));
    const int tests = bytes.ConsumeIntegralInRange(1, 5);
    for (int t = 0; t < tests; ++t) {
      double life = anywhere ? std::pow(10.0, Between(bytes, 0.0, 9.0))
                             : std::pow(10.0, logLife + Between(bytes, -1.5, 0.7));
      life = std::min(std::max(life, 1.0), 1e12);
      const bool runout = bytes.ConsumeIntegralInRange(0, 5) == 5;
      failures += !runout;
      char line[80];
      std::snprintf(line, sizeof line, "%.6g %s%.6g\n", eps_a, runout ? ">" : "", life);
      text += line;
    }
  }
  return failures > 0 ? text : std::string();  // runouts only: refused by the reader
}

bool WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

// One result file: 1 to 3 repetitions whose final best vectors are perturbed
// plausible ones; the best repetition is the one of lowest Cost on the data.
ResultSummary Result(FuzzedDataProvider& bytes, const MeasurementData& data, double E,
                     enfit::report::Optimiser optimiser, const std::vector<double>& first) {
  ResultSummary result;
  result.path =
      optimiser == enfit::report::Optimiser::GA ? "fuzz_GA_itMax150.txt" : "fuzz_DASA_itMax150.txt";
  result.optimiser = optimiser;
  result.E = E;
  result.itMax = 150;
  result.repetitions = bytes.ConsumeIntegralInRange(1, 3);
  result.finalParameters.assign(1, std::vector<double>(6, 0.0));
  result.bestRep = 1;
  result.bestCost = INFINITY;
  for (int r = 1; r <= result.repetitions; ++r) {
    const std::vector<double> p =
        r == 1 ? first : PerturbedVector(bytes, kPlausible[bytes.ConsumeIntegralInRange(0, 2)]);
    result.finalParameters.push_back(p);
    const double cost = AsWritten(enfit::Cost(data.table, data.n, E, p));
    if (cost < result.bestCost || r == 1) {
      result.bestRep = r;
      result.bestCost = cost;
      result.parameters = p;
    }
  }
  char text[40];
  std::snprintf(text, sizeof text, "%e", result.bestCost);
  result.bestCostText = text;
  return result;
}

// One probability (10 %, or one the bytes give) unless the bytes ask for two
// or three, and at most two untested amplitudes: each is two life searches
// per amplitude. No plot: its band (three searches at each of 41 amplitudes)
// would take several times the rest under the sanitizers; the report sweep
// (bench/report_sweep.sh, in CI) draws the band of real fits. The plot is
// still drawn, without the band.
enfit::report::ReportRequest Request(FuzzedDataProvider& bytes) {
  enfit::report::ReportRequest request;
  request.probabilities.clear();
  const int count =
      bytes.ConsumeIntegralInRange(0, 7) == 7 ? bytes.ConsumeIntegralInRange(2, 3) : 1;
  for (int i = 0; i < count; ++i)
    request.probabilities.push_back(bytes.ConsumeBool() ? Between(bytes, 0.001, 0.999) : 0.1);
  const int untested =
      bytes.ConsumeIntegralInRange(0, 7) == 7 ? bytes.ConsumeIntegralInRange(1, 2) : 0;
  for (int i = 0; i < untested; ++i)
    request.untestedAmplitudes.push_back(std::pow(10.0, Between(bytes, -4.0, -1.0)));
  for (std::vector<double>* list : {&request.probabilities, &request.untestedAmplitudes}) {
    std::sort(list->begin(), list->end());  // as the command line gives them
    list->erase(std::unique(list->begin(), list->end()), list->end());
  }
  switch (bytes.ConsumeIntegralInRange(0, 7)) {
    case 6:
      request.confidenceLevel = Between(bytes, 0.5, 0.999);
      break;
    case 7:
      request.confidenceLevel = 0;
      break;
    default:
      break;  // 0.95
  }
  // One design curve, R90C95, or two of the bytes' choosing.
  if (bytes.ConsumeIntegralInRange(0, 7) == 7) {
    request.designs.push_back({bytes.ConsumeBool() ? 0.99 : Between(bytes, 0.5, 0.999),
                               bytes.ConsumeBool() ? 0.95 : Between(bytes, 0.51, 0.999)});
  }
  // The calibration refits every simulated series: a few only, and rarely.
  request.calibrationSeries =
      bytes.ConsumeIntegralInRange(0, 7) == 7 ? bytes.ConsumeIntegralInRange(1, 4) : 0;
  request.refine = bytes.ConsumeIntegralInRange(0, 7) != 7;
  request.plot = false;
  // Now and then constants held at values anywhere in the searched ranges
  // (the Weibull model's: the report states it unless asked otherwise).
  if (request.refine && bytes.ConsumeIntegralInRange(0, 3) == 3) {
    using enfit::confidence::Constant;
    const struct {
      Constant constant;
      double low, high;
    } ranges[] = {{Constant::StrengthCoefficient, 100, 10000},
                  {Constant::StrengthExponent, -1, -0.01},
                  {Constant::DuctilityCoefficient, 0.0001, 10},
                  {Constant::DuctilityExponent, -2, -0.02},
                  {Constant::Shape, 0.50001, 10}};
    const int count = bytes.ConsumeIntegralInRange(1, 2);
    for (int i = 0; i < count; ++i) {
      const auto& r = ranges[bytes.ConsumeIntegralInRange(0, 4)];
      request.fixed.push_back({r.constant, Between(bytes, r.low, r.high)});
    }
    if (!enfit::confidence::CheckFixedConstants(request.fixed, enfit::confidence::Scatter::Weibull)
             .Made()) {
      request.fixed.clear();
    }
  }
  return request;
}

[[noreturn]] void Finding(const char* what) {
  std::fprintf(stderr, "report analysis fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* temporary = std::getenv("TMPDIR");
  std::string folder =
      std::string(temporary != nullptr ? temporary : "/tmp") + "/enfit-report-fuzz-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) Finding("cannot make a folder for the series");
  seriesFolder = folder;
  seriesPath = seriesFolder + "/series.dat";
  std::atexit(RemoveSeries);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider bytes(data, size);
  const double E = kModuli[bytes.ConsumeIntegralInRange(0, 3)];
  const std::vector<double> first =
      PerturbedVector(bytes, kPlausible[bytes.ConsumeIntegralInRange(0, 2)]);
  const std::string text = SeriesText(bytes, E, first);
  if (text.empty() || !WriteFile(seriesPath, text)) return 0;
  MeasurementData series;
  try {
    series = enfit::report::ReadMeasurementData(seriesPath);
  } catch (const ReportError&) {
    return 0;  // a file the fit would refuse too
  }

  std::vector<ResultSummary> results;
  const bool both = bytes.ConsumeBool();
  if (both)
    results.push_back(Result(bytes, series, E, enfit::report::Optimiser::GA,
                             PerturbedVector(bytes, kPlausible[0])));
  results.push_back(Result(bytes, series, E, enfit::report::Optimiser::DASA, first));
  const enfit::report::ReportRequest request = Request(bytes);

  try {
    const enfit::report::ReportAnalysis analysis =
        enfit::report::AnalyseReport(results, series, request);
    const std::string report =
        enfit::report::ReportText(analysis) + enfit::report::MaterialText(analysis);
    const std::string svg = enfit::report::SvgPlot(analysis);
    const std::string json = enfit::report::JsonReport(analysis);
    const std::string card = enfit::report::CardFileText(analysis);
    if (report.empty() || svg.empty() || card.empty()) Finding("an empty report, plot or card");
    if (!nlohmann::json::accept(json)) Finding(("JSON that does not parse:\n" + json).c_str());
  } catch (const ReportError&) {
    // The one documented refusal: a winner whose parameters give no curve.
  } catch (const std::exception& e) {
    Finding((std::string("exception out of the report: ") + e.what()).c_str());
  }
  return 0;
}
