#include "report/analysis/confidence_report.hpp"

#include "confidence/engine/calibration.hpp"

#include <cmath>
#include <utility>

#include "model/parameters.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/plot_range.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/round_amplitudes.hpp"
#include "report/format.hpp"

namespace enfit::report {

using confidence::kParameterCount;

const std::vector<confidence::Interval>* ConfidenceReport::LivesAt(double eps_a) const {
  for (std::size_t k = 0; k < amplitudes.size(); ++k) {
    if (amplitudes[k] == eps_a) return &analysis.lives[k];
  }
  return nullptr;
}

confidence::AnalysisInput AnalysisInputOf(const std::vector<ResultSummary>& results,
                                          const ResultSummary& winner,
                                          const MeasurementData& data) {
  confidence::AnalysisInput input;
  input.table = &data.table;
  input.n = data.n;
  input.E = winner.E;
  for (const ResultSummary& result : results) {
    for (int r = 1; r <= result.repetitions; ++r) input.starts.push_back(result.finalParameters[r]);
  }
  input.fileParameters = winner.parameters;
  input.fileCost = winner.bestCost;
  return input;
}

void AddStresses(confidence::AnalysisInput& input, confidence::StressResponses stresses) {
  if (stresses.Empty()) return;
  input.fileCost += confidence::StressTerm(
      stresses, confidence::ToWorking(input.fileParameters).data(), false, nullptr);
  input.stresses = std::move(stresses);
}

confidence::AnalysisInput AnalysisInputFor(const ReportAnalysis& a, confidence::Scatter scatter,
                                           bool stated) {
  const ReportRequest& request = a.request;
  confidence::AnalysisInput input = AnalysisInputOf(a.results, a.Winner(), a.data);
  // The joint estimate's statements, the lognormal model's included, are of
  // the joint likelihood.
  AddStresses(input, a.stresses);
  if (scatter == confidence::Scatter::Lognormal) {
    input = confidence::LognormalInput(input, a.weibull.parameters);
  }
  input.level = request.confidenceLevel;
  for (const AmplitudeRow& row : a.rows) {
    if (!row.onCurve) continue;
    input.amplitudes.push_back(row.strainAmplitude);
    input.askedAmplitudes.push_back(!row.tested);
  }
  input.probabilities = request.probabilities;
  const std::vector<double> band =
      request.plot ? BandStrainAmplitudes(a.curve, a.data) : std::vector<double>();
  if (stated) input.bandAmplitudes = band;
  input.designs = request.designs;
  // Every model's design curves at the plotted band's amplitudes too, so that
  // the plotted design curve can be the smaller of two models' at each point.
  input.designAmplitudes = DesignAmplitudes(a, band);
  AddRoundAmplitudes(input, RoundAmplitudes(a, input.designAmplitudes));
  input.calibrationSeries = request.calibrationSeries;
  if (stated) input.fixed = request.fixed;
  // The engineer's ranges bound every model (a shape's range only its own).
  input.limits = request.limits;
  return input;
}

bool ConfidenceReport::ScatterTooSmallToMeasure() const {
  const confidence::Optimum& optimum = analysis.optimum;
  const double shape = optimum.refined[kParameterCount];
  for (int position : optimum.onBound) {
    if (position != kParameterCount) continue;
    // BETA's upper bound and SIGMA's lower one lie on either side of 1.
    return scatter == confidence::Scatter::Weibull ? shape > 1 : shape < 1;
  }
  return false;
}

ConfidenceReport AnalyseConfidence(const ReportAnalysis& a) {
  const confidence::AnalysisInput input = AnalysisInputFor(a, a.stated, true);
  ConfidenceReport report;
  report.probabilities = input.probabilities;
  report.amplitudes = input.amplitudes;
  report.roundAmplitudes = AddedRoundAmplitudes(input);
  report.starts = a.starts;
  report.scatter = a.stated;
  report.analysis = confidence::Analyse(input, a.optimum ? &*a.optimum : nullptr);
  const confidence::Calibration& c = report.analysis.calibration;
  report.endSeries = confidence::EndSeriesCount(c.series, report.analysis.level);
  report.shapeEndSeries = confidence::ShapeEndSeriesCount(c.series);
  return report;
}

std::optional<ConfidenceReport> TryAnalyseConfidence(const ReportAnalysis& a,
                                                     std::vector<std::string>& notes) {
  try {
    ConfidenceReport report = AnalyseConfidence(a);
    const std::vector<std::string> missing = MissingStatements(report);
    notes.insert(notes.end(), missing.begin(), missing.end());
    return report;
  } catch (const std::exception& e) {
    notes.push_back(kAnalysisFailed + std::string(e.what()));
    return std::nullopt;
  }
}

void WithdrawUnboundedConstants(ConfidenceReport& report, int failureAmplitudes,
                                std::vector<std::string>& notes) {
  if (failureAmplitudes >= kLeastAmplitudesForConstants) return;
  const std::string why =
      Format("failures at only %d strain amplitude%s do not bound the curve's constants",
             failureAmplitudes, failureAmplitudes == 1 ? "" : "s");
  bool withdrawn = false;
  for (int i = 0; i < 4; ++i) {
    confidence::Interval& interval = report.analysis.intervals[i];
    if (interval.fixed) continue;
    for (confidence::End* end : {&interval.lower, &interval.upper}) {
      if (!end->statement.Made()) continue;
      end->statement = confidence::Statement::NotMade(confidence::Unmade::TooFewData, why);
      end->value = NAN;
      withdrawn = true;
    }
  }
  if (withdrawn) {
    notes.push_back("intervals of sig_f, b, eps_f and c not stated: " + why +
                    " (every exponent meets so few points of the curve)");
  }
}

std::vector<std::string> MissingStatements(const ConfidenceReport& report) {
  std::vector<std::string> notes;
  const confidence::Analysis& a = report.analysis;
  if (a.optimum.failedSearches > 0) {
    notes.push_back(Format("%d of %d local searches of the optimum failed (%s)",
                           a.optimum.failedSearches, report.starts,
                           a.optimum.firstFailure.c_str()));
  }
  for (int i = 0; i < kParameterCount; ++i) {
    for (const char* side : {"lower", "upper"}) {
      const confidence::End& end = side[0] == 'l' ? a.intervals[i].lower : a.intervals[i].upper;
      if (!end.statement.Made()) {
        notes.push_back(Format("interval of %s: %s end not computed: %s",
                               ParameterName(report.scatter, i + 1), side,
                               end.statement.Why().c_str()));
      }
    }
  }
  for (std::size_t k = 0; k < report.amplitudes.size(); ++k) {
    for (std::size_t j = 0; j < report.probabilities.size(); ++j) {
      for (const char* side : {"lower", "upper"}) {
        const confidence::Interval& bound = a.lives[k][j];
        const confidence::End& end = side[0] == 'l' ? bound.lower : bound.upper;
        if (!end.statement.Made()) {
          notes.push_back(MissingLifeBound(side, report.probabilities[j], report.amplitudes[k],
                                           end.statement.Why()));
        }
      }
    }
  }
  for (const confidence::DesignCurve& design : a.designs) {
    int missing = 0;
    for (const confidence::End& end : design.lower) missing += end.statement.Made() ? 0 : 1;
    if (missing > 0) {
      notes.push_back(Format("design curve %s: %d of %zu points not computed",
                             DesignName(design.R, design.C).c_str(), missing, design.lower.size()));
    }
  }
  int gaps = 0;
  for (const confidence::BandPoint& point : a.band) {
    gaps += !point.medianLower.Made() || !point.medianUpper.Made();
  }
  if (gaps > 0) {
    notes.push_back(Format("band: %d of %zu amplitudes without some bound (left out of the plot)",
                           gaps, a.band.size()));
  }
  return notes;
}

}  // namespace enfit::report
