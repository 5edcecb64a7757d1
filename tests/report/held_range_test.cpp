// A held value known only within a range: how --fix reads it, the values
// the held analysis runs at, and how the analyses at those values fold into
// the most conservative bound over the range.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "report/analysis/held_range.hpp"
#include "report/cli/report_command.hpp"

namespace {

using enfit::confidence::Analysis;
using enfit::confidence::Constant;
using enfit::confidence::Scatter;
using enfit::report::HeldRange;
using enfit::report::HeldRangeAnalysis;
using enfit::report::ParseHeldConstants;

TEST(HeldRangeParse, AcceptsRangesBesideSingleValues) {
  struct Case {
    const char* list;
    Scatter scatter;
    std::vector<std::pair<Constant, double>> fixed;  // a range at its lower end
    std::vector<HeldRange> ranges;
  };
  const Case cases[] = {
      {"BETA=5:9", Scatter::Weibull, {{Constant::Shape, 5}}, {{Constant::Shape, 5, 9}}},
      {"c'=-0.7:-0.5,BETA=4",
       Scatter::Weibull,
       {{Constant::DuctilityExponent, -0.7}, {Constant::Shape, 4}},
       {{Constant::DuctilityExponent, -0.7, -0.5}}},
      {"sig_f'=1000:2000",
       Scatter::Weibull,
       {{Constant::StrengthCoefficient, 1000}},
       {{Constant::StrengthCoefficient, 1000, 2000}}},
      {"SIGMA=0.2:0.4",
       Scatter::Lognormal,
       {{Constant::Shape, 0.2}},
       {{Constant::Shape, 0.2, 0.4}}},
      {"b=-0.12:-0.08,c'=-0.7:-0.5",
       Scatter::Weibull,
       {{Constant::StrengthExponent, -0.12}, {Constant::DuctilityExponent, -0.7}},
       {{Constant::StrengthExponent, -0.12, -0.08}, {Constant::DuctilityExponent, -0.7, -0.5}}},
      {"BETA=4", Scatter::Weibull, {{Constant::Shape, 4}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const enfit::report::HeldConstants held = ParseHeldConstants(c.list, c.scatter);
    ASSERT_EQ(held.fixed.size(), c.fixed.size());
    for (std::size_t i = 0; i < c.fixed.size(); ++i) {
      EXPECT_EQ(held.fixed[i].constant, c.fixed[i].first);
      EXPECT_EQ(held.fixed[i].value, c.fixed[i].second);
    }
    ASSERT_EQ(held.ranges.size(), c.ranges.size());
    for (std::size_t i = 0; i < c.ranges.size(); ++i) {
      EXPECT_EQ(held.ranges[i].constant, c.ranges[i].constant);
      EXPECT_EQ(held.ranges[i].low, c.ranges[i].low);
      EXPECT_EQ(held.ranges[i].high, c.ranges[i].high);
    }
  }
}

// The grid must reach both ends exactly (a bound at an end of a monotone
// range is the extreme) and space the rest on the constant's scale.
TEST(HeldRangeGrid, SpansTheRangeOnEachConstantsScale) {
  const std::vector<double> shape = enfit::report::RangeValues({Constant::Shape, 5, 9});
  ASSERT_EQ(shape.size(), 5u);
  EXPECT_EQ(shape.front(), 5);
  EXPECT_EQ(shape.back(), 9);
  for (std::size_t i = 1; i < shape.size(); ++i) {
    EXPECT_NEAR(shape[i] / shape[i - 1], std::pow(9.0 / 5, 0.25), 1e-12);
  }
  const std::vector<double> b =
      enfit::report::RangeValues({Constant::StrengthExponent, -0.2, -0.1});
  ASSERT_EQ(b.size(), 5u);
  EXPECT_EQ(b.front(), -0.2);
  EXPECT_EQ(b.back(), -0.1);
  for (std::size_t i = 1; i < b.size(); ++i) EXPECT_NEAR(b[i] - b[i - 1], 0.025, 1e-15);

  // Two ranges: every pair, the first range varying slowest.
  const std::vector<std::vector<double>> grid =
      enfit::report::HeldGrid({{Constant::StrengthExponent, -0.2, -0.1}, {Constant::Shape, 5, 9}});
  ASSERT_EQ(grid.size(), 25u);
  EXPECT_EQ(grid[0], (std::vector<double>{-0.2, 5}));
  EXPECT_EQ(grid[4], (std::vector<double>{-0.2, 9}));
  EXPECT_EQ(grid[5][0], b[1]);
  EXPECT_EQ(grid[24], (std::vector<double>{-0.1, 9}));
}

// Three analyses of a one-parameter life bound: the fold must take the least
// lower end and the greatest upper end wherever they lie, not the best
// point's, and say where each came from.
class HeldRangeFold : public ::testing::Test {
 protected:
  void SetUp() override {
    range.ranges = {{Constant::Shape, 5, 9}};
    range.points = {{5}, {7}, {9}};
    range.gridPoints = 3;
    range.costs = {10, 9, 11};
    range.best = 1;
    const double lower[] = {100, 80, 120};
    const double upper[] = {300, 320, 290};
    const double design[] = {60, 50, 70};
    for (int i = 0; i < 3; ++i) {
      Analysis& a = analyses[i];
      a.lives = {{{}}};
      a.lives[0][0].lower.value = lower[i];
      a.lives[0][0].upper.value = upper[i];
      a.designs.resize(1);
      a.designs[0].amplitudes = {0.004};
      a.designs[0].lower.resize(1);
      a.designs[0].lower[0].value = design[i];
      a.intervals[0].lower.value = 1000 + i;
      a.intervals[0].upper.value = 2000 - i;
      a.intervals[4].fixed = true;
      a.intervals[4].lower.value = a.intervals[4].upper.value = range.points[i][0];
      enfit::confidence::BandPoint band;
      band.eps_a = 0.004;
      band.medianLower = lower[i];
      band.medianUpper = upper[i];
      a.band = {band};
    }
  }
  Analysis Folded() {
    Analysis into = analyses[range.best];
    enfit::report::FoldAcrossRange({&analyses[0], &analyses[1], &analyses[2]},
                                   {{0.004}, {0.004}, {0.004}}, range, into);
    return into;
  }
  HeldRangeAnalysis range;
  Analysis analyses[3];
};

TEST_F(HeldRangeFold, TakesTheMostConservativeEndOfEveryPoint) {
  const Analysis into = Folded();
  EXPECT_EQ(into.lives[0][0].lower.value, 80);
  EXPECT_EQ(into.lives[0][0].upper.value, 320);
  EXPECT_EQ(into.designs[0].lower[0].value, 50);
  EXPECT_EQ(range.designFrom[0][0], 1u);
  EXPECT_EQ(range.livesUpperFrom[0][0], 1u);
  // The free constant's interval is the union; the ranged one's the range.
  EXPECT_EQ(into.intervals[0].lower.value, 1000);
  EXPECT_EQ(into.intervals[0].upper.value, 2000);
  EXPECT_EQ(into.intervals[4].lower.value, 5);
  EXPECT_EQ(into.intervals[4].upper.value, 9);
}

TEST_F(HeldRangeFold, AnEndMissingAtOneValueIsMissingOverTheRange) {
  analyses[2].designs[0].lower[0].statement = enfit::confidence::Statement::NotMade("no vector");
  const Analysis into = Folded();
  EXPECT_FALSE(into.designs[0].lower[0].statement.Made());
  EXPECT_EQ(into.designs[0].lower[0].statement.Why(), "no vector");
  EXPECT_TRUE(into.lives[0][0].lower.statement.Made());
}

TEST_F(HeldRangeFold, TheBandSpansEveryValueHeld) {
  const Analysis into = Folded();
  ASSERT_TRUE(into.band[0].medianLower.Made() && into.band[0].medianUpper.Made());
  EXPECT_EQ(*into.band[0].medianLower, 80);
  EXPECT_EQ(*into.band[0].medianUpper, 320);
}

// A gap in the band at any value (the first, the best, the last) is a gap
// over the range with its reason: a later value that found both bounds must
// not fill it in.
TEST_F(HeldRangeFold, AGapInTheBandAtAnyValueIsAGapOverTheRange) {
  for (int gapAt : {0, 1, 2}) {
    SCOPED_TRACE(gapAt);
    SetUp();
    analyses[gapAt].band[0].medianUpper =
        enfit::confidence::SearchFailure(NLOPT_ROUNDOFF_LIMITED, "its search failed");
    const Analysis into = Folded();
    for (const auto* bound : {&into.band[0].medianLower, &into.band[0].medianUpper}) {
      ASSERT_FALSE(bound->Made());
      EXPECT_EQ(bound->Kind(), enfit::confidence::Unmade::SearchFailed);
      EXPECT_EQ(bound->WhyNot().searchCode, NLOPT_ROUNDOFF_LIMITED);
    }
  }
  SetUp();
  analyses[2].band[0].eps_a = 0.005;  // an amplitude the last value has no band at
  const Analysis into = Folded();
  ASSERT_FALSE(into.band[0].medianLower.Made());
  EXPECT_EQ(into.band[0].medianLower.Kind(), enfit::confidence::Unmade::NotAtEveryValue);
}

// On a five-point grid a least design life inside the range sends the
// analysis halfway to both neighbours; one at an end sends it nowhere.
TEST(HeldRangeRefinement, AddsPointsAroundAnInnerExtremeOnly) {
  HeldRangeAnalysis range;
  range.ranges = {{Constant::Shape, 5, 9}};
  for (double v : enfit::report::RangeValues(range.ranges[0])) range.points.push_back({v});
  range.gridPoints = 5;
  range.designFrom = {{0, 4}};
  EXPECT_TRUE(enfit::report::PointsAroundInnerExtremes(range).empty());
  range.designFrom = {{0, 2}};
  const std::vector<std::vector<double>> between = enfit::report::PointsAroundInnerExtremes(range);
  ASSERT_EQ(between.size(), 2u);
  EXPECT_NEAR(between[0][0], std::sqrt(range.points[1][0] * range.points[2][0]), 1e-12);
  EXPECT_NEAR(between[1][0], std::sqrt(range.points[2][0] * range.points[3][0]), 1e-12);

  // The next round closes in on an extreme at an added value: halfway to the
  // nearest values analysed, not to the grid's.
  range.points.insert(range.points.end(), between.begin(), between.end());
  range.designFrom = {{0, 5}};
  const std::vector<std::vector<double>> closer = enfit::report::PointsAroundInnerExtremes(range);
  ASSERT_EQ(closer.size(), 2u);
  EXPECT_NEAR(closer[0][0], std::sqrt(range.points[1][0] * between[0][0]), 1e-12);
  EXPECT_NEAR(closer[1][0], std::sqrt(between[0][0] * range.points[2][0]), 1e-12);
}

// With two ranges, refinement moves along each range with the other value
// as at the extreme, and not along a range whose value is at its end.
TEST(HeldRangeRefinement, MovesAlongEachRangeWithTheOtherValueKept) {
  HeldRangeAnalysis range;
  range.ranges = {{Constant::DuctilityExponent, -0.7, -0.5}, {Constant::Shape, 4, 6}};
  range.points = enfit::report::HeldGrid(range.ranges);
  range.gridPoints = range.points.size();
  range.designFrom = {{2 * 5 + 0}};  // c' at its middle value, BETA at its lower end
  const std::vector<std::vector<double>> between = enfit::report::PointsAroundInnerExtremes(range);
  ASSERT_EQ(between.size(), 2u);
  for (const std::vector<double>& point : between) EXPECT_EQ(point[1], 4);
  EXPECT_NEAR(between[0][0], -0.625, 1e-15);
  EXPECT_NEAR(between[1][0], -0.575, 1e-15);
}

}  // namespace
