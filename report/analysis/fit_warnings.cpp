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

}  // namespace

std::vector<TailProbability> TailProbabilities(const ReportAnalysis& a) {
  LeaveOneOutInput input;
  input.table = &a.data.table;
  input.n = a.data.n;
  input.E = a.Winner().E;
  input.scatter = a.stated;
  input.estimate = a.estimate.parameters;
  input.fixed = a.request.fixed;
  input.limits = a.request.limits;
  if (a.jointSource) input.stresses = a.stresses;
  return LeaveOneOutTails(input);
}

std::vector<ReportWarning> OutlierWarnings(const ReportAnalysis& a) {
  std::vector<ReportWarning> warnings;
  if (!a.outliers) return warnings;
  const std::vector<std::string>& names = a.data.columns.specimen;
  // A strain that is likely mistyped is named once, as that slip.
  std::vector<int> mistyped;
  for (const DataSlip& slip : FindDataSlips(a.data.table, a.data.n, a.data.columns, a.Winner().E)) {
    if (slip.code == "strain_off_trend") mistyped = slip.records;
  }
  int computed = 0;
  for (const TailProbability& t : a.outliers->tails) computed += t.computed ? 1 : 0;
  for (const TailProbability& t : a.outliers->tails) {
    const int k = t.record;
    if (!t.flagged || std::find(mistyped.begin(), mistyped.end(), k) != mistyped.end()) continue;
    const std::string specimen =
        static_cast<int>(names.size()) > k && !names[k].empty() ? " (" + names[k] + ")" : "";
    std::string message = Format(
        "record %d%s: the life %g at eps_a %g lies far from the median the other tests give "
        "there: %s life, two-sided tail probability %.3g under the fit without it, %.3g after "
        "Holm's correction over %d failures (below %g)",
        a.data.FileRecord(k), specimen.c_str(), a.data.table[k][2], a.data.table[k][1],
        t.shortLife ? "a short" : "a long", t.probability, t.corrected, computed, kOutlierLevel);
    for (const OutlierEffect& effect : a.outliers->effects) {
      if (effect.record != k) continue;
      if (!effect.computed) {
        message += "; its effect on the design lives could not be computed: " + effect.why;
      }
      for (const DesignLifeChange& c : effect.AtLowestAmplitude()) {
        message += Format(
            "; without it R%gC%g at eps_a %g is %.4g cycles in place of %.4g (%+.0f %%)", 100 * c.R,
            100 * c.C, c.strainAmplitude, c.without, c.with, 100 * (c.Ratio() - 1));
      }
    }
    message += "; nothing is removed: check the test, and leave it out with --exclude " +
               (specimen.empty() ? std::to_string(a.data.FileRecord(k)) : names[k]) +
               "=REASON if it is faulty";
    warnings.push_back({"outlier", message});
  }
  return warnings;
}

std::vector<ReportWarning> FitWarnings(const MeasurementData& data,
                                       const std::vector<double>& untestedAmplitudes) {
  std::vector<ReportWarning> warnings;
  double lowest = 0, highest = 0;
  if (TestedRange(data, lowest, highest)) {
    for (double eps_a : untestedAmplitudes) {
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
