#pragma once
#include <optional>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/statement_key.hpp"

// Why the data decide little, as findings: few failures, failures at few
// strain amplitudes, the scatter on the edge of its search. Failures, not
// tests, are counted: a runout bounds a life from one side only. The views
// word them through WeakDataText, so that each reads the same in the text,
// the HTML and the JSON file.
namespace enfit::report {

// Below this many failures the fitted scatter is biased small and the bounds
// rest heavily on the model.
inline constexpr int kFewFailures = 10;
// Failures at fewer strain amplitudes than this leave the curve's shape to
// the model.
inline constexpr int kFewFailureAmplitudes = 3;

enum class WeakDataKind {
  FewFailures,             // `count` failures, the scatter fitted: it is likely underestimated
  FewFailuresScatterHeld,  // `count` failures, the scatter held where the engineer put it
  FewAmplitudes,           // failures at `count` strain amplitudes
  // The scatter parameter (subject) at the limit of the range the analysis
  // searches (its value in `value`): too small to measure.
  ScatterAtSearchLimit,
  ScatterOnBound,  // the scatter parameter (subject) on the optimisers' bound
};

struct WeakDataFinding {
  WeakDataKind kind = WeakDataKind::FewFailures;
  // The end of the scatter parameter's interval whose bound it lies on (the
  // two bound kinds); none for the counts.
  std::optional<StatementKey> subject;
  confidence::Scatter scatter = confidence::Scatter::Weibull;  // the stated model
  int count = 0;     // failures, or the strain amplitudes they lie at
  double value = 0;  // ScatterAtSearchLimit: the scatter parameter's value
};

// How many distinct strain amplitudes the failures lie at.
int FailureAmplitudes(const MeasurementData& data);

// The findings, in the report's order (failures, amplitudes, the scatter),
// for the estimate of the stated scatter with its parameters (1-based) and
// the box it was searched in; `analysisBox` when that box is the analysis's
// own. A scatter held with --fix is where the engineer put it, not where a
// search stopped. Empty when the data decide enough.
std::vector<WeakDataFinding> WeakDataOf(const MeasurementData& data,
                                        const confidence::FixedConstants& fixed,
                                        confidence::Scatter stated,
                                        const std::vector<double>& parameters,
                                        const confidence::SearchBounds& box, bool analysisBox);

// The finding as every view words it.
std::string WeakDataText(const WeakDataFinding& finding);
std::vector<std::string> WeakDataTexts(const std::vector<WeakDataFinding>& findings);

}  // namespace enfit::report
