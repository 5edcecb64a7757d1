/*
 * Turns two or more fitted series into one comparison: it names them, insists on a shared modulus
 * E, gathers the amplitudes to compare, runs the comparison engine and evaluates each series' Cost
 * at its separate fit. The engine's input refers to the measurement tables by pointer, so the
 * series must be in their final place before the engine runs. The curve methods only read the
 * stored result and therefore need a completed analysis.
 */
#include "report/analysis/compare_report.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>

#include "model/likelihood.hpp"
#include "model/parameters.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/file_digest.hpp"
#include "report/analysis/names.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

using confidence::kParameterCount;

// The set merges repeated tests at one amplitude. The runout flag is not consulted, so an
// amplitude with nothing but runouts still counts as tested.
std::set<double> TestedAmplitudes(const MeasurementData& data) {
  std::set<double> amplitudes;
  for (int k = 1; k <= data.n; ++k) {
    if (data.table[k][1] > 0 && std::isfinite(data.table[k][1])) {
      amplitudes.insert(data.table[k][1]);
    }
  }
  return amplitudes;
}

}  // namespace

CompareAnalysis AnalyseComparison(std::vector<ComparedSeries> series, const std::vector<double>& at,
                                  double level, int calibrationSeries) {
  if (series.size() < 2) {
    throw ReportError(
        "a comparison needs two or more series, each given with --series (see --help)");
  }
  CompareAnalysis a;
  // Names from the file names, numbered where two would be the same.
  for (std::size_t g = 0; g < series.size(); ++g) {
    series[g].name = std::filesystem::path(series[g].data.path).stem().string();
    if (series[g].name.empty()) series[g].name = "series " + std::to_string(g + 1);
  }
  for (std::size_t g = 0; g < series.size(); ++g) {
    for (std::size_t h = 0; h < g; ++h) {
      // The number added is the series' position: files a.csv, b.csv and a.csv become "a", "b" and
      // "a (3)".
      if (series[h].name == series[g].name) {
        series[g].name += " (" + std::to_string(g + 1) + ")";
        break;
      }
    }
  }
  for (const ComparedSeries& s : series) {
    const ResultSummary& first = series[0].Winner();
    // Compared exactly, because a single E is handed to the engine for all series.
    if (s.Winner().E != first.E) {
      throw ReportError(
          Format("the series must share one modulus E: %s was fitted with E = %g, %s with E = %g",
                 first.path.c_str(), first.E, s.Winner().path.c_str(), s.Winner().E));
    }
  }
  a.E = series[0].Winner().E;
  std::set<double> common = TestedAmplitudes(series[0].data);
  for (const ComparedSeries& s : series) {
    const std::set<double> own = TestedAmplitudes(s.data);
    for (auto it = common.begin(); it != common.end();) {
      // Amplitudes match only as identical doubles. erase returns the following element, which
      // keeps the iterator valid while the set shrinks.
      it = own.count(*it) ? std::next(it) : common.erase(it);
    }
  }
  std::set<double, std::greater<double>> all(common.begin(), common.end());
  // An --at amplitude equal to a common one merges with it and is still marked as tested below.
  all.insert(at.begin(), at.end());
  for (double eps_a : all) {
    a.amplitudes.push_back(eps_a);
    a.tested.push_back(common.count(eps_a) > 0);
  }

  confidence::ComparisonInput input;
  input.E = a.E;
  input.level = level;
  input.amplitudes = a.amplitudes;
  input.calibrationSeries = calibrationSeries;
  // The guard also keeps size() - 1 from wrapping round on an empty set. With four common
  // amplitudes the index is (4 - 1) / 2 = 1, the second smallest.
  if (!common.empty()) {
    // The middle of the amplitudes tested in every series, the lower of two.
    input.calibrationAmplitude = *std::next(common.begin(), (common.size() - 1) / 2);
  }
  for (const ComparedSeries& s : series) {
    confidence::SeriesInput in;
    in.table = &s.data.table;
    in.n = s.data.n;
    for (const ResultSummary& r : s.results) {
      // Repetitions count from 1, and those of all the series' result files become starts, not
      // just the winner's.
      for (int rep = 1; rep <= r.repetitions; ++rep) in.starts.push_back(r.finalParameters[rep]);
    }
    in.fileParameters = s.Winner().parameters;
    in.fileCost = s.Winner().bestCost;
    input.series.push_back(std::move(in));
  }
  a.series = std::move(series);
  // The tables are read through pointers into a.series, which no longer moves.
  for (std::size_t g = 0; g < a.series.size(); ++g) input.series[g].table = &a.series[g].data.table;
  a.comparison = confidence::CompareSeries(input);
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    const MeasurementData& d = a.series[g].data;
    // The separate fits are indexed in the order of input.series, which is the order of a.series.
    a.separateCosts.push_back(Cost(d.table, d.n, a.E, a.comparison.separate.parameters[g]));
  }
  return a;
}

namespace {

// Parameter vectors are 1-based, so element 0 is skipped; the shape is in position 5.
StrainLifeCurve CurveOfFit(double E, const Vector& p) {
  return StrainLifeCurve{E, p[1], p[2], p[3], p[4], p[5]};
}

}  // namespace

StrainLifeCurve CompareAnalysis::SeriesCurve(std::size_t g) const {
  return CurveOfFit(E, comparison.separate.parameters[g]);
}

StrainLifeCurve CompareAnalysis::PooledCurve() const {
  return CurveOfFit(E, comparison.pooled.parameters[0]);
}

}  // namespace enfit::report
