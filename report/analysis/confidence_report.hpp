#pragma once
#include <optional>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/model_choice.hpp"
#include "report/analysis/report_notes.hpp"
#include "report/analysis/result_summary.hpp"

namespace enfit::report {

struct ReportAnalysis;

// How sure the curve is: the optimum of the Cost from the final best of every
// repetition, the profile-likelihood intervals of the parameters, the bounds
// of the lives at the life table's amplitudes and, for the plot, the band of
// the median curve and the design curve.
struct ConfidenceReport {
  confidence::Analysis analysis;
  std::vector<double> amplitudes;  // life-table amplitudes with bounds, table order
  std::vector<double> probabilities;
  int starts = 0;  // repetitions whose final best started a local search
  // The further series drawn where each end of a curve constant lies, and
  // where each end of the joint shape lies, when calibrated.
  int endSeries = 0;
  int shapeEndSeries = 0;
  confidence::Scatter scatter = confidence::Scatter::Weibull;
  // How the life bounds and design curves were chosen between the two
  // scatter models; none when they are the stated model's alone.
  std::optional<ModelChoice> modelChoice;
  // The round amplitudes added to the design curves' own (RoundAmplitudes).
  std::vector<double> roundAmplitudes;

  // Bounds of the lives at eps_a (one interval per probability), or null when
  // the table's row at eps_a has none (an amplitude that is not positive).
  const std::vector<confidence::Interval>* LivesAt(double eps_a) const;
  // The estimate's shape is at the analysis's limit of small scatter (BETA
  // at its upper bound, SIGMA at its lower one): the likelihood keeps rising
  // as the scatter shrinks, so the data give only a one-sided bound of it.
  bool ScatterTooSmallToMeasure() const;
};

// The analysis's input from the files: the measurement table, E, every
// repetition's final best as a start, and the winner's vector and Cost.
confidence::AnalysisInput AnalysisInputOf(const std::vector<ResultSummary>& results,
                                          const ResultSummary& winner, const MeasurementData& data);

// The joint Cost's second response added to a Weibull input: every Cost,
// the file's included, is then the lives' plus the stresses' term.
void AddStresses(confidence::AnalysisInput& input, confidence::StressResponses stresses);

// The confidence analysis's input for a model of the report: the one place
// where the report's request becomes the engine's input. The starts and the
// file's vector come from the files (AnalysisInputOf; the lognormal model
// starts from the Weibull estimate); the level, the life table's amplitudes
// and probabilities, the design curves with their amplitudes and the
// calibration from the request. Only the stated model (`stated`) carries the
// plotted band and the held constants.
confidence::AnalysisInput AnalysisInputFor(const ReportAnalysis& analysis,
                                           confidence::Scatter scatter, bool stated);

// Runs the analysis of the stated model for the rows of the life table, the
// design curves and, with a plot, the band; from the refined estimate when
// there is one.
ConfidenceReport AnalyseConfidence(const ReportAnalysis& analysis);

// The analysis as the report runs it: one that fails as a whole gives nothing
// and a note of why; one that fails in parts gives a note for each statement
// it could not compute (see MissingStatements).
Noted<std::optional<ConfidenceReport>> TryAnalyseConfidence(const ReportAnalysis& analysis);

// A note for each statement of the analysis that could not be computed, and
// why (a design curve's and the band's missing points counted in one note
// each); empty when everything was computed.
std::vector<Note> MissingStatements(const ConfidenceReport& report);

// Failures at a single strain amplitude leave the curve's four constants on
// a ridge of equal likelihood: the one point of the curve is met by every
// exponent, so no interval of a constant can be stated (a search along such
// a ridge stops wherever it stops, and an interval it gave could exclude
// vectors as likely as the estimate). From two amplitudes on the searches
// follow the ridge to the box's edges, which the intervals then mark.
inline constexpr int kLeastAmplitudesForConstants = 2;

// Withdraws the intervals of the free curve constants (sig_f, b, eps_f, c)
// when the failures lie at fewer than kLeastAmplitudesForConstants strain
// amplitudes, each end with the reason; the note that says so, when any
// interval was withdrawn.
std::optional<Note> WithdrawUnboundedConstants(ConfidenceReport& report, int failureAmplitudes);

}  // namespace enfit::report
