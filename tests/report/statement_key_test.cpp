// The one list of keyed statements: every end of an analysis once, found by
// its place in the analysis that listed it and by what it is of in another.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/material_card.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/statement_key.hpp"

namespace {

namespace confidence = enfit::confidence;
using enfit::report::FindEnd;
using enfit::report::Side;
using enfit::report::StatementKey;
using enfit::report::StatementKeys;
using enfit::report::StatementKind;

// Two life-table amplitudes at two probabilities, two design curves at three
// amplitudes and a band of four points, every value distinct.
confidence::Analysis Layout() {
  confidence::Analysis a;
  double value = 1;
  for (confidence::Interval& interval : a.intervals) {
    interval.lower.value = value++;
    interval.upper.value = value++;
  }
  a.lives.assign(2, std::vector<confidence::Interval>(2));
  for (auto& row : a.lives) {
    for (confidence::Interval& bound : row) {
      bound.lower.value = value++;
      bound.upper.value = value++;
    }
  }
  for (double R : {0.9, 0.99}) {
    confidence::DesignCurve design;
    design.R = R;
    design.C = 0.95;
    design.amplitudes = {0.008, 0.004, 0.002};
    for (int k = 0; k < 3; ++k) {
      design.lower.emplace_back();
      design.lower.back().value = value++;
    }
    a.designs.push_back(design);
  }
  for (double eps_a : {0.01, 0.005, 0.003, 0.001}) a.band.push_back({eps_a, value++, value++});
  return a;
}

const std::vector<double> kAmplitudes{0.008, 0.004};
const std::vector<double> kProbabilities{0.1, 0.5};

TEST(StatementKeys, ListEveryStatementOnceAndEachNamesItsOwnEnd) {
  confidence::Analysis a = Layout();
  const std::vector<StatementKey> keys =
      StatementKeys(a, kAmplitudes, kProbabilities, confidence::Scatter::Weibull);
  // 5 intervals x 2 ends, 2 x 2 life bounds x 2 ends, 2 x 3 design lives, 4 band points.
  ASSERT_EQ(keys.size(), 10u + 8u + 6u + 4u);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    for (std::size_t j = i + 1; j < keys.size(); ++j) {
      EXPECT_NE(keys[i], keys[j]) << i << " and " << j;
    }
  }
  // Every end and band point of the analysis is named by exactly one key.
  std::set<const void*> named;
  for (const StatementKey& key : keys) {
    if (key.kind == StatementKind::BandPoint) {
      EXPECT_EQ(key.side, Side::None);
      const confidence::BandPoint* point = BandPointAt(a, key);
      ASSERT_NE(point, nullptr);
      EXPECT_EQ(point->eps_a, key.subject.eps_a);
      named.insert(point);
      continue;
    }
    const confidence::End* end = EndAt(a, key);
    ASSERT_NE(end, nullptr);
    named.insert(end);
  }
  EXPECT_EQ(named.size(), keys.size());
  // In the report's order: the intervals, then the lives, the designs, the band.
  EXPECT_EQ(keys.front().kind, StatementKind::Interval);
  EXPECT_EQ(keys.front().subject.name, "sig_f");
  EXPECT_EQ(keys[9].subject.name, "BETA");
  EXPECT_EQ(keys[10].kind, StatementKind::LifeBound);
  EXPECT_EQ(keys[18].kind, StatementKind::DesignLife);
  EXPECT_EQ(keys[18].subject.name, "R90C95");
  EXPECT_EQ(keys.back().kind, StatementKind::BandPoint);
  EXPECT_EQ(
      StatementKeys(a, kAmplitudes, kProbabilities, confidence::Scatter::Lognormal)[9].subject.name,
      "SIGMA");
}

TEST(StatementKeys, AnotherAnalysisFindsEachStatementByWhatItIsOf) {
  const confidence::Analysis a = Layout();
  // The same statements in another order: the life table's rows turned
  // round and the design curves swapped.
  confidence::Analysis other = Layout();
  std::swap(other.lives[0], other.lives[1]);
  std::swap(other.designs[0], other.designs[1]);
  const std::vector<double> turned{kAmplitudes[1], kAmplitudes[0]};
  for (const StatementKey& key :
       StatementKeys(a, kAmplitudes, kProbabilities, confidence::Scatter::Weibull)) {
    if (key.kind == StatementKind::BandPoint) {
      ASSERT_NE(FindBandPoint(other, key), nullptr);
      EXPECT_EQ(FindBandPoint(other, key)->medianLower, BandPointAt(a, key)->medianLower);
      continue;
    }
    const confidence::End* found = FindEnd(other, turned, key);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, EndAt(a, key)->value);
  }
  // What the other analysis does not hold is not found.
  StatementKey missing = StatementKeys(a, kAmplitudes, kProbabilities, {})[10];
  missing.subject.eps_a = 0.5;
  EXPECT_EQ(FindEnd(other, turned, missing), nullptr);
}

TEST(StatementKeys, CompareByWhatTheyAreOfNotWhereTheySit) {
  const confidence::Analysis a = Layout();
  const std::vector<StatementKey> keys =
      StatementKeys(a, kAmplitudes, kProbabilities, confidence::Scatter::Weibull);
  StatementKey moved = keys[10];
  moved.subject.row = 7;
  EXPECT_EQ(moved, keys[10]);
  StatementKey turned = keys[10];
  turned.side = turned.side == Side::Lower ? Side::Upper : Side::Lower;
  EXPECT_NE(turned, keys[10]);
  EXPECT_NE(enfit::report::ExponentSumKey(Side::Lower), keys[0]);
}

TEST(StatementKeys, TheCardListsCPrimeAndItsTestWithWhyTheyWereNotMade) {
  enfit::report::MaterialAnalysis m;
  EXPECT_TRUE(StatementKeys(m).empty());
  m.exponentSum = confidence::Interval{};
  m.exponentSum->upper.statement = confidence::Statement::NotMade("no vector");
  m.compatibility = confidence::Compatibility{};
  const std::vector<StatementKey> keys = StatementKeys(m);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_TRUE(IsExponentSum(keys[0]));
  EXPECT_EQ(keys[2], enfit::report::CompatibilityKey());
  EXPECT_FALSE(WhyNotMade(m, keys[0]));
  EXPECT_EQ(WhyNotMade(m, keys[1]).value_or(""), "no vector");
  EXPECT_FALSE(WhyNotMade(m, keys[2]));
  m.compatibility->statement = confidence::Statement::NotMade("too few stresses");
  EXPECT_EQ(WhyNotMade(m, keys[2]).value_or(""), "too few stresses");
  EXPECT_EQ(EndAt(m, keys[1]), &m.exponentSum->upper);
}

// The report's whole list: the confidence analysis's statements, then the
// card's own.
TEST(StatementKeys, TheReportListsTheAnalysisThenTheCard) {
  enfit::report::ReportAnalysis a;
  EXPECT_TRUE(StatementKeys(a).empty());
  enfit::report::ConfidenceReport report;
  report.analysis = Layout();
  report.amplitudes = kAmplitudes;
  report.probabilities = kProbabilities;
  a.confidence = report;
  a.material = enfit::report::MaterialAnalysis{};
  a.material->exponentSum = confidence::Interval{};
  const std::vector<StatementKey> keys = StatementKeys(a);
  const std::vector<StatementKey> analysis = StatementKeys(report);
  ASSERT_EQ(keys.size(), analysis.size() + 2);
  for (std::size_t i = 0; i < analysis.size(); ++i) EXPECT_EQ(keys[i], analysis[i]);
  EXPECT_EQ(keys[analysis.size()], enfit::report::ExponentSumKey(Side::Lower));
  EXPECT_EQ(keys.back(), enfit::report::ExponentSumKey(Side::Upper));
}

}  // namespace
