// The report's standing, step by step: the outliers' flags on the tests, their
// warnings among the card's, and the card in the stated unit, each a value
// made from the last.
#include <gtest/gtest.h>

#include "report/analysis/card_standing.hpp"

namespace {

using namespace enfit::report;

TEST(CardStandingSteps, OutlierFlagsReplaceTheOldAndComeFirst) {
  std::vector<TestRow> tests(3);
  tests[0].flags = {"long_life", "large_strain_amplitude"};  // a stale flag first
  tests[1].flags = {"large_strain_amplitude"};
  OutlierAnalysis outliers;
  outliers.tails.resize(3);
  for (int k = 0; k < 3; ++k) outliers.tails[static_cast<std::size_t>(k)].record = k + 1;
  outliers.tails[1].flagged = true;
  outliers.tails[1].shortLife = true;
  outliers.tails[2].flagged = true;
  const std::vector<TestRow> flagged = FlagOutliers(tests, outliers);
  EXPECT_EQ(flagged[0].flags, (std::vector<std::string>{"large_strain_amplitude"}));
  EXPECT_EQ(flagged[1].flags, (std::vector<std::string>{"short_life", "large_strain_amplitude"}));
  EXPECT_EQ(flagged[2].flags, (std::vector<std::string>{"long_life"}));
}

TEST(CardStandingSteps, OutlierWarningsGoBeforeTheRequestsOwn) {
  const std::vector<ReportWarning> outliers{{"outlier", "record 5"}, {"outlier", "record 9"}};
  const struct {
    std::vector<ReportWarning> warnings;
    std::vector<std::string> codes;
  } cases[] = {
      {{}, {"outlier", "outlier"}},
      {{{"low_modulus", ""}}, {"low_modulus", "outlier", "outlier"}},
      {{{"low_modulus", ""}, {"at_far_outside", ""}},
       {"low_modulus", "outlier", "outlier", "at_far_outside"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> codes;
    for (const ReportWarning& w : WithOutlierWarnings(c.warnings, outliers))
      codes.push_back(w.code);
    EXPECT_EQ(codes, c.codes);
  }
}

TEST(CardStandingSteps, OnlyStressesChangeUnit) {
  OutputUnit unit;
  unit.unit = StressUnit::ksi;
  unit.factor = 0.5;
  std::vector<CardConstant> card(3);
  card[0] = {"E", "E", "elastic modulus, as typed (not estimated)", 200000};
  card[1] = {"sig_f", "sig_f'", "fatigue strength coefficient (unit of E)", 1000};
  card[1].lower = 900;
  card[1].upper = 1100;
  card[2] = {"b", "b", "fatigue strength exponent (-)", -0.1};
  const std::vector<CardConstant> stated = CardInUnit(card, unit);
  EXPECT_EQ(stated[0].value, 100000);
  EXPECT_EQ(stated[1].value, 500);
  EXPECT_EQ(stated[1].lower, 450);
  EXPECT_EQ(stated[1].upper, 550);
  EXPECT_EQ(stated[1].meaning.find("(unit of E)"), std::string::npos);
  EXPECT_EQ(stated[2].value, -0.1);
  std::vector<TestRow> tests(1);
  tests[0].stressAmplitude = 400;
  tests[0].strainAmplitude = 0.004;
  const std::vector<TestRow> rows = TestsInUnit(tests, unit);
  EXPECT_EQ(rows[0].stressAmplitude, 200);
  EXPECT_EQ(rows[0].strainAmplitude, 0.004);
}

}  // namespace
