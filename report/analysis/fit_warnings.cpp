#include "report/analysis/fit_warnings.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "measurement/data_slips.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

// An --at amplitude this far outside the tested range rests on the model alone.
constexpr double kFarOutside = 3;

// F(N) and 1 - F(N) of the life at a strain amplitude whose scale is ETA,
// each to full precision in its tail.
void Tails(const StrainLifeCurve& curve, double ETA, double N, double& below, double& above) {
  if (curve.scatter == confidence::Scatter::Weibull) {
    const double t = std::pow(N / ETA, curve.BETA);
    below = -std::expm1(-t);
    above = std::exp(-t);
  } else {
    const double z = (std::log(N) - std::log(ETA)) / curve.SIGMA;
    below = 0.5 * std::erfc(-z / std::sqrt(2.0));
    above = 0.5 * std::erfc(z / std::sqrt(2.0));
  }
}

}  // namespace

std::vector<TailProbability> TailProbabilities(const ReportAnalysis& a) {
  std::vector<TailProbability> tails;
  const MeasurementData& data = a.data;
  // One solve of the curve per tested amplitude, however many tests share it.
  std::map<double, double> scaleAt;
  for (int k = 1; k <= data.n; ++k) {
    const double eps_a = data.table[k][1], N = data.table[k][2];
    if (data.table[k].runout || !(eps_a > 0 && std::isfinite(eps_a)) ||
        !(N > 0 && std::isfinite(N))) {
      continue;
    }
    double below = 0, above = 0;
    auto scale = scaleAt.find(eps_a);
    if (scale == scaleAt.end()) scale = scaleAt.emplace(eps_a, a.curve.EtaAtStrain(eps_a)).first;
    Tails(a.curve, scale->second, N, below, above);
    const double p = std::min(1.0, 2 * std::min(below, above));
    if (std::isnan(p)) continue;
    tails.push_back({k, p, p});
  }
  // Holm: the i-th smallest (from 0) times m - i, never below the one before.
  std::vector<std::size_t> order(tails.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
    return tails[x].probability < tails[y].probability;
  });
  const double m = static_cast<double>(tails.size());
  double running = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    TailProbability& t = tails[order[i]];
    running = std::max(running, std::min(1.0, (m - static_cast<double>(i)) * t.probability));
    t.corrected = running;
  }
  return tails;
}

std::vector<ReportWarning> FitWarnings(const ReportAnalysis& a) {
  std::vector<ReportWarning> warnings;
  const std::vector<TailProbability> tails = TailProbabilities(a);
  const std::vector<std::string>& names = a.data.columns.specimen;
  // A strain that is likely mistyped is named once, as that slip.
  std::vector<int> mistyped;
  for (const DataSlip& slip : FindDataSlips(a.data.table, a.data.n, a.data.columns, a.Winner().E)) {
    if (slip.code == "strain_off_trend") mistyped = slip.records;
  }
  for (const TailProbability& t : tails) {
    const int k = t.record;
    if (!(t.corrected < kOutlierLevel) ||
        std::find(mistyped.begin(), mistyped.end(), k) != mistyped.end()) {
      continue;
    }
    const std::string specimen =
        static_cast<int>(names.size()) > k && !names[k].empty() ? " (" + names[k] + ")" : "";
    warnings.push_back(
        {"outlier",
         Format("record %d%s: the life %g at eps_a %g lies far from the fitted median there: "
                "two-sided tail probability %.3g, %.3g after Holm's correction over %zu "
                "failures (below %g); nothing is removed: check the test",
                k, specimen.c_str(), a.data.table[k][2], a.data.table[k][1], t.probability,
                t.corrected, tails.size(), kOutlierLevel)});
  }
  double lowest = 0, highest = 0;
  if (a.TestedRange(lowest, highest)) {
    for (double eps_a : a.request.untestedAmplitudes) {
      if (eps_a * kFarOutside < lowest) {
        warnings.push_back(
            {"at_far_outside", Format("--at %g is more than a factor of 3 below the lowest tested "
                                      "strain amplitude %g: its lives rest on the model alone",
                                      eps_a, lowest)});
      } else if (eps_a > highest * kFarOutside) {
        warnings.push_back(
            {"at_far_outside", Format("--at %g is more than a factor of 3 above the highest tested "
                                      "strain amplitude %g: its lives rest on the model alone",
                                      eps_a, highest)});
      }
    }
  }
  return warnings;
}

}  // namespace enfit::report
