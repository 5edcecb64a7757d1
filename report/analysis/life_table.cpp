#include "report/analysis/life_table.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "measurement/measurement_reader.hpp"
#include "model/parameters.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/data_check.hpp"
#include "report/analysis/file_digest.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/format.hpp"

namespace enfit::report {

MeasurementData ReadMeasurementData(const std::string& path) {
  std::FILE* stream = std::fopen(path.c_str(), "r");
  if (stream == nullptr) {
    throw ReportError("cannot open measurement file " + path + ": " + std::strerror(errno));
  }
  MeasurementData data;
  data.path = path;
  try {
    data.table = ReadMeasurementFile(stream, path, data.n, &data.columns);  // closes the stream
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

int MeasurementData::Runouts() const {
  int count = 0;
  for (int k = 1; k <= n; ++k) count += table[k].runout ? 1 : 0;
  return count;
}

int AmplitudeRow::RunoutCount() const {
  return static_cast<int>(std::count(runouts.begin(), runouts.end(), true));
}

std::vector<AmplitudeRow> LifeTable(const StrainLifeCurve& curve, const MeasurementData& data,
                                    const std::vector<double>& probabilities,
                                    const std::vector<double>& untestedAmplitudes) {
  std::vector<AmplitudeRow> rows;
  auto rowOf = [&rows](double eps_a) {
    return std::find_if(rows.begin(), rows.end(),
                        [&](const AmplitudeRow& r) { return r.strainAmplitude == eps_a; });
  };
  for (int k = 1; k <= data.n; ++k) {
    const double eps_a = data.table[k][1];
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
    if (rowOf(eps_a) != rows.end()) continue;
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
  bool any = false;
  for (int k = 1; k <= data.n; ++k) {
    const double N = data.table[k][2];
    if (!(N > 0 && std::isfinite(N))) continue;
    shortest = any ? std::min(shortest, N) : N;
    longest = any ? std::max(longest, N) : N;
    any = true;
  }
  return any;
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
