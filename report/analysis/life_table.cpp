#include "report/analysis/life_table.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fileio/text_file_check.hpp"
#include "measurement/measurement_reader.hpp"
#include "model/parameters.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/data_check.hpp"
#include "report/analysis/file_digest.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/format.hpp"

namespace enfit::report {

MeasurementData ReadMeasurementData(const std::string& path, const ColumnMap& columns) {
  ReadingOptions options;
  options.columns = columns;
  return ReadMeasurementData(path, options);
}

MeasurementData ReadMeasurementData(const std::string& path, const ReadingOptions& options) {
  const std::string unreadable = TextFileProblem(path);
  if (!unreadable.empty()) throw ReportError("measurement file " + path + " " + unreadable);
  std::FILE* stream = std::fopen(path.c_str(), "r");
  if (stream == nullptr) {
    throw ReportError("cannot open measurement file " + path + ": " + std::strerror(errno));
  }
  MeasurementData data;
  data.path = path;
  try {
    // Closes the stream.
    data.table = ReadMeasurementFile(stream, path, data.n, &data.columns, options);
  } catch (const MeasurementFileError& e) {
    throw ReportError(e.what());
  }
  data.sha256 = FileSha256(path);
  return data;
}

StrainLifeCurve CurveOf(const ResultSummary& result, confidence::Scatter scatter) {
  const std::vector<double>& p = result.parameters;
  StrainLifeCurve curve{result.E, p[1], p[2], p[3], p[4], p[5]};
  if (scatter == confidence::Scatter::Lognormal) {
    curve.scatter = scatter;
    curve.SIGMA = p[5];
    curve.BETA = 0;
  }
  if (!curve.IsFalling()) {
    throw ReportError(
        Format("result file %s: repetition %d has E = %g, sig_f = %g, b = %g, "
               "eps_f = %g, c = %g, BETA = %g; a strain-life curve needs E, "
               "sig_f, eps_f and BETA positive and b, c negative",
               result.path.c_str(), result.bestRep, curve.E, curve.sig_f, curve.b, curve.eps_f,
               curve.c, curve.BETA));
  }
  return curve;
}

namespace {

// Smallest and largest positive finite value at `position` (1: eps_a, 2: N)
// of the data's records; false when there is none.
bool PositiveSpan(const MeasurementData& data, int position, double& smallest, double& largest) {
  bool any = false;
  for (int k = 1; k <= data.n; ++k) {
    const double x = data.table[k][position];
    if (!(x > 0 && std::isfinite(x))) continue;
    smallest = any ? std::min(smallest, x) : x;
    largest = any ? std::max(largest, x) : x;
    any = true;
  }
  return any;
}

}  // namespace

bool TestedRange(const MeasurementData& data, double& lowest, double& highest) {
  return PositiveSpan(data, 1, lowest, highest);
}

int MeasurementData::Runouts() const {
  int count = 0;
  for (int k = 1; k <= n; ++k) count += table[k].runout ? 1 : 0;
  return count;
}

int AmplitudeRow::RunoutCount() const {
  return static_cast<int>(std::count(runouts.begin(), runouts.end(), true));
}

namespace {

bool SameLevel(double first, double eps_a, double sameAmplitude) {
  if (first == eps_a) return true;
  if (!(std::isfinite(first) && std::isfinite(eps_a))) return false;
  return std::fabs(eps_a - first) <= sameAmplitude * std::fabs(first);
}

}  // namespace

std::vector<double> AmplitudeLevels(const MeasurementData& data, double sameAmplitude) {
  struct Level {
    double first;
    std::vector<double> amplitudes;  // distinct, in file order
    std::vector<int> counts;
    double stated = 0;
  };
  std::vector<Level> levels;
  std::vector<std::size_t> levelOf(static_cast<std::size_t>(data.n) + 1, 0);
  for (int k = 1; k <= data.n; ++k) {
    const double eps_a = data.table[k][1];
    std::size_t l = 0;
    while (l < levels.size() && !SameLevel(levels[l].first, eps_a, sameAmplitude)) ++l;
    if (l == levels.size()) levels.push_back(Level{eps_a, {}, {}});
    Level& level = levels[l];
    std::size_t a = 0;
    while (a < level.amplitudes.size() && !(level.amplitudes[a] == eps_a)) ++a;
    if (a == level.amplitudes.size()) {
      level.amplitudes.push_back(eps_a);
      level.counts.push_back(0);
    }
    ++level.counts[a];
    levelOf[static_cast<std::size_t>(k)] = l;
  }
  for (Level& level : levels) {
    std::size_t most = 0;
    for (std::size_t a = 1; a < level.amplitudes.size(); ++a) {
      if (level.counts[a] > level.counts[most]) most = a;
    }
    level.stated = level.amplitudes[most];
  }
  std::vector<double> stated(static_cast<std::size_t>(data.n) + 1, 0.0);
  for (int k = 1; k <= data.n; ++k) {
    stated[static_cast<std::size_t>(k)] = levels[levelOf[static_cast<std::size_t>(k)]].stated;
  }
  return stated;
}

std::vector<AmplitudeRow> LifeTable(const StrainLifeCurve& curve, const MeasurementData& data,
                                    const std::vector<double>& probabilities,
                                    const std::vector<double>& untestedAmplitudes,
                                    double sameAmplitude) {
  std::vector<AmplitudeRow> rows;
  auto rowOf = [&rows](double eps_a) {
    return std::find_if(rows.begin(), rows.end(),
                        [&](const AmplitudeRow& r) { return r.strainAmplitude == eps_a; });
  };
  const std::vector<double> levels = AmplitudeLevels(data, sameAmplitude);
  for (int k = 1; k <= data.n; ++k) {
    const double eps_a = levels[static_cast<std::size_t>(k)];
    auto row = rowOf(eps_a);
    if (row == rows.end()) {
      rows.push_back(AmplitudeRow{});
      row = rows.end() - 1;
      row->strainAmplitude = eps_a;
    }
    row->measuredLives.push_back(data.table[k][2]);
    row->runouts.push_back(data.table[k].runout);
  }
  // An amplitude that was tested keeps its row of measurements.
  for (double eps_a : untestedAmplitudes) {
    const bool tested = std::any_of(rows.begin(), rows.end(), [&](const AmplitudeRow& r) {
      return r.tested && SameLevel(r.strainAmplitude, eps_a, sameAmplitude);
    });
    if (tested || rowOf(eps_a) != rows.end()) continue;
    rows.push_back(AmplitudeRow{});
    rows.back().strainAmplitude = eps_a;
    rows.back().tested = false;
  }
  // Highest amplitude first: the table then reads from short to long lives.
  // Not-a-number amplitudes (never equal to anything) go last.
  std::stable_sort(rows.begin(), rows.end(), [](const AmplitudeRow& a, const AmplitudeRow& b) {
    if (std::isnan(b.strainAmplitude)) return !std::isnan(a.strainAmplitude);
    return a.strainAmplitude > b.strainAmplitude;
  });
  for (AmplitudeRow& row : rows) {
    row.onCurve = row.strainAmplitude > 0 && std::isfinite(row.strainAmplitude);
    if (!row.onCurve) continue;
    row.ETA = curve.EtaAtStrain(row.strainAmplitude);
    for (double p : probabilities) row.lives.push_back(curve.LifeAtProbability(row.ETA, p));
  }
  return rows;
}

namespace {

// Smallest and largest measured life, runouts' counts included (the tests
// ran that long); false when no life is a positive finite number.
bool TestedLives(const MeasurementData& data, double& shortest, double& longest) {
  return PositiveSpan(data, 2, shortest, longest);
}

}  // namespace

TransitionLife TransitionOf(const StrainLifeCurve& curve, const MeasurementData& data) {
  TransitionLife t;
  t.reversals = curve.TransitionReversals();
  if (!(std::isfinite(t.reversals) && t.reversals > 0)) return t;
  const double eta = t.reversals / 2;
  t.strain = 2 * curve.ElasticStrain(t.reversals);
  double shortest = 0, longest = 0;
  if (TestedLives(data, shortest, longest) && eta >= shortest && eta <= longest) {
    t.withinTestedLives = true;
    t.medianLife = curve.LifeAtProbability(eta, 0.5);
  }
  t.shortestTested = shortest;
  t.longestTested = longest;
  return t;
}

}  // namespace enfit::report
