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

Noted<std::optional<ConfidenceReport>> TryAnalyseConfidence(const ReportAnalysis& a) {
  try {
    ConfidenceReport report = AnalyseConfidence(a);
    std::vector<Note> missing = MissingStatements(report);
    return {std::move(report), std::move(missing)};
  } catch (const std::exception& e) {
    return {std::nullopt, {{NoteKind::AnalysisFailed, std::nullopt, e.what()}}};
  }
}

std::optional<Note> WithdrawUnboundedConstants(ConfidenceReport& report, int failureAmplitudes) {
  if (failureAmplitudes >= kLeastAmplitudesForConstants) return std::nullopt;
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
  if (!withdrawn) return std::nullopt;
  return Note{NoteKind::ConstantsNotBounded, std::nullopt, why};
}

std::vector<Note> MissingStatements(const ConfidenceReport& report) {
  std::vector<Note> notes;
  const confidence::Analysis& a = report.analysis;
  if (a.optimum.failedSearches > 0) {
    notes.push_back({NoteKind::SearchesFailed, std::nullopt, a.optimum.firstFailure.why,
                     a.optimum.failedSearches, report.starts});
  }
  // A design curve's missing points, and the band's, are one note each,
  // after the single ends.
  std::vector<Note> designs;
  Note band{NoteKind::BandGaps, std::nullopt, "", 0, static_cast<int>(a.band.size())};
  for (const StatementKey& key : StatementKeys(report)) {
    if (key.kind == StatementKind::BandPoint) {
      const confidence::BandPoint& point = *BandPointAt(a, key);
      band.count += !point.medianLower.Made() || !point.medianUpper.Made();
      continue;
    }
    const confidence::End* end = EndAt(a, key);
    if (end == nullptr || end->statement.Made()) continue;
    if (key.kind != StatementKind::DesignLife) {
      notes.push_back({NoteKind::EndNotComputed, key, end->statement.Why()});
      continue;
    }
    StatementKey design = key;
    design.subject.eps_a = 0;  // the curve, not its point
    design.subject.row = 0;
    if (designs.empty() || designs.back().subject->subject.design != key.subject.design) {
      const int points = static_cast<int>(a.designs[key.subject.design].lower.size());
      designs.push_back({NoteKind::DesignPointsNotComputed, design, "", 0, points});
    }
    ++designs.back().count;
  }
  notes.insert(notes.end(), designs.begin(), designs.end());
  if (band.count > 0) notes.push_back(band);
  return notes;
}

}  // namespace enfit::report
