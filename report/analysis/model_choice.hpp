#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "report/analysis/statement_key.hpp"

namespace enfit::report {

struct ReportAnalysis;

// The AIC difference at which the data clearly prefer one scatter model. On
// series of 12 to 50 tests drawn with either scatter (`make
// model-choice-rule`, 2000 series a layout) a difference of 6 named the
// wrong model in at most 1.4 % of series, one of 2 in up to 17 %: stating one
// model's lower tail on a weaker preference is a gamble on the model.
inline constexpr double kAicClearlyPrefers = 6;

// How the life bounds and design curves were chosen between the scatter
// models. Both models fit the same lives about equally well on a small
// series, yet their lower tails differ: at p = 1 % a Weibull life lies far
// below the lognormal one. Unless the data clearly prefer a model, a design
// life is the smaller of the two models' and each end of a two-sided life
// bound the wider, so that the statement holds under either model.
struct ModelChoice {
  enum class Rule {
    SmallerOfTwo,     // the data do not clearly prefer a model
    ClearlyPreferred  // every bound is the preferred model's
  };
  Rule rule = Rule::SmallerOfTwo;
  confidence::Scatter preferred = confidence::Scatter::Weibull;  // with ClearlyPreferred
  double aicDifference = 0;                                      // AIC(Weibull) - AIC(lognormal)
  // The model each stated end comes from: designFrom[d][k] for design curve
  // d at its amplitude k; lowerFrom[k][j], upperFrom[k][j] for the life
  // bounds at the table's amplitude k and probability j.
  std::vector<std::vector<confidence::Scatter>> designFrom;
  std::vector<std::vector<confidence::Scatter>> lowerFrom, upperFrom;
  // Ends where only the stated model's bound was computed: they are stated
  // from it alone.
  int statedAlone = 0;
  // Ends taken from the lognormal model.
  int fromLognormal = 0;
  // Those ends, each with the key of the stated model's end it replaces.
  std::vector<std::pair<StatementKey, confidence::End>> taken;
};

// Lives at a probability below this rest on the scatter model's lower tail,
// which a series of lab size does not reach: the model, not the data, sets
// them.
inline constexpr double kTailProbability = 0.05;

// Chooses the life bounds and design curves of the report's analysis across
// the two scatter models when the report fitted both with their analyses and
// states the Weibull model without held constants; otherwise (--scatter
// named, --fix, a model not fitted) returns nothing. The analysis is left as
// it is: the choice holds the ends it takes from the lognormal model.
std::optional<ModelChoice> ModelChoiceOf(const ReportAnalysis& analysis);

// Puts the ends a choice took from the lognormal model in place of the
// stated model's in its analysis.
void StateModelChoice(const ModelChoice& choice, confidence::Analysis& stated);

// Both: the choice made and stated in the report's own analysis.
std::optional<ModelChoice> ChooseAcrossModels(ReportAnalysis& analysis);

}  // namespace enfit::report
