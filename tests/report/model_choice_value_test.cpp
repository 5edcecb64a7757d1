// The choice between the scatter models is a value: it names the ends it
// takes from the lognormal model by their keys and leaves the stated
// analysis alone until the report states it.
#include <gtest/gtest.h>

#include "report/analysis/model_choice.hpp"
#include "report/analysis/report_analysis.hpp"

namespace {

namespace confidence = enfit::confidence;
using confidence::Scatter;
using namespace enfit::report;

// Two design curves at two amplitudes and a life table of two amplitudes at
// two probabilities; every end `scale` times its place's number.
confidence::Analysis Ends(double scale) {
  confidence::Analysis a;
  double place = 1;
  for (double R : {0.9, 0.99}) {
    confidence::DesignCurve design;
    design.R = R;
    design.C = 0.95;
    design.amplitudes = {0.008, 0.004};
    design.lower.resize(2);
    for (confidence::End& end : design.lower) end.value = scale * place++;
    a.designs.push_back(design);
  }
  a.lives.assign(2, std::vector<confidence::Interval>(2));
  for (auto& row : a.lives) {
    for (confidence::Interval& bound : row) {
      bound.lower.value = scale * place++;
      bound.upper.value = scale * 100 * place++;
    }
  }
  return a;
}

ReportAnalysis TwoModels(double aicDifference, double lognormalScale) {
  ReportAnalysis a;
  ConfidenceReport report;
  report.analysis = Ends(1);
  report.amplitudes = {0.008, 0.004};
  report.probabilities = {0.1, 0.5};
  a.confidence = report;
  ScatterModel weibull, lognormal;
  weibull.scatter = Scatter::Weibull;
  lognormal.scatter = Scatter::Lognormal;
  lognormal.amplitudes = report.amplitudes;
  lognormal.analysis = Ends(lognormalScale);
  a.scatter = ScatterModels{};
  a.scatter->models = {weibull, lognormal};
  a.scatter->compared = true;
  a.scatter->aicDifference = aicDifference;
  return a;
}

TEST(ModelChoiceValue, NamesTheEndsItTakesAndLeavesTheAnalysisUntilStated) {
  // The lognormal model's ends are all further out below and nearer above:
  // without a clear preference it gives every lower end and no upper one.
  const ReportAnalysis a = TwoModels(0, 0.5);
  const confidence::Analysis before = a.confidence->analysis;
  const std::optional<ModelChoice> choice = ModelChoiceOf(a);
  ASSERT_TRUE(choice);
  EXPECT_EQ(a.confidence->analysis.designs[0].lower[0].value, before.designs[0].lower[0].value);
  // 4 design lives and 4 lower life bounds.
  ASSERT_EQ(choice->taken.size(), 8u);
  EXPECT_EQ(choice->fromLognormal, 8);
  for (const auto& [key, end] : choice->taken) {
    EXPECT_NE(key.side, Side::Upper);
    EXPECT_EQ(end.value, 0.5 * EndAt(before, key)->value);
  }
  confidence::Analysis stated = before;
  StateModelChoice(*choice, stated);
  EXPECT_EQ(stated.designs[1].lower[1].value, 0.5 * before.designs[1].lower[1].value);
  EXPECT_EQ(stated.lives[1][0].lower.value, 0.5 * before.lives[1][0].lower.value);
  EXPECT_EQ(stated.lives[1][0].upper.value, before.lives[1][0].upper.value);
  EXPECT_EQ(choice->lowerFrom[1][0], Scatter::Lognormal);
  EXPECT_EQ(choice->upperFrom[1][0], Scatter::Weibull);

  // Stated in the report's own analysis: the same ends.
  ReportAnalysis report = TwoModels(0, 0.5);
  ChooseAcrossModels(report);
  for (const auto& [key, end] : choice->taken) {
    EXPECT_EQ(EndAt(report.confidence->analysis, key)->value, end.value);
  }
}

TEST(ModelChoiceValue, AClearPreferenceForTheStatedModelTakesNothing) {
  const std::optional<ModelChoice> choice = ModelChoiceOf(TwoModels(-6, 0.5));
  ASSERT_TRUE(choice);
  EXPECT_TRUE(choice->taken.empty());
  EXPECT_EQ(choice->fromLognormal, 0);
}

}  // namespace
