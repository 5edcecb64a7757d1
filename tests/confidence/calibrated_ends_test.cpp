// Each end of a two-sided statement at its own calibrated threshold: how a
// life's threshold is read off the calibrated amplitudes, that every end of
// a calibrated analysis lies on its own threshold, that the sign convention
// puts the larger threshold on the side where small series miss, and the
// bound marks of the c' = b + c interval.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/studies/exponent_interval.hpp"
#include "confidence_fixture.hpp"
#include "model/likelihood.hpp"

namespace enfit::confidence {
namespace {

using testing::Series;

// The demo's 21 tests and its committed fit.
const Series& Demo() {
  static Series series;
  if (series.n == 0) {
    testing::LoadDemo(series);
    series.input.amplitudes = {0.0015, 0.002, 0.005, 0.02, 0.03};
    series.input.bandAmplitudes = {0.0025, 0.01};
    series.input.designs = {{0.9, 0.95}};
    series.input.designAmplitudes = {0.002, 0.02};
  }
  return series;
}

// The demo analysed with 80 calibration series.
const Analysis& Calibrated() {
  static const Analysis analysis = [] {
    AnalysisInput input = Demo().input;
    input.calibrationSeries = 80;
    return Analyse(input);
  }();
  return analysis;
}

CalibratedEnds Ends(const Target& target, double lowerQ, double upperQ) {
  CalibratedEnds ends;
  ends.target = target;
  ends.lowerQ = lowerQ;
  ends.upperQ = upperQ;
  return ends;
}

// A life's q is interpolated in ln eps_a between the calibrated amplitudes
// of its probability and held beyond them; a parameter takes its own; a
// statement without calibrated ends falls back to the scaled threshold.
TEST(CalibratedEnds, ThresholdsAreReadOffTheirOwnStatement) {
  Analysis a;
  a.optimum.refinedCost = 100;
  a.threshold = 102.5;
  a.calibratedEnds = {Ends(Target::Coordinate(4), 8, 4), Ends(Target::ExponentSum(), 5, 6),
                      Ends(Target::LogLife(0.002, 0.1), 6, 4),
                      Ends(Target::LogLife(0.02, 0.1), 10, 5),
                      Ends(Target::LogLife(0.002, 0.5), 4, 4)};
  const double middle = std::sqrt(0.002 * 0.02);
  const struct {
    const char* name;
    Target target;
    double lower, upper;
  } cases[] = {
      {"shape", Target::Coordinate(4), 104, 102},
      {"c'", Target::ExponentSum(), 102.5, 103},
      {"b, not calibrated", Target::Coordinate(1), 102.5, 102.5},
      {"life at a calibrated amplitude", Target::LogLife(0.02, 0.1), 105, 102.5},
      {"life half way in ln eps_a", Target::LogLife(middle, 0.1), 104, 102.25},
      {"life below the tested range", Target::LogLife(0.001, 0.1), 103, 102},
      {"life above the tested range", Target::LogLife(0.05, 0.1), 105, 102.5},
      {"another probability", Target::LogLife(0.01, 0.5), 102, 102},
      {"a probability not calibrated", Target::LogLife(0.01, 0.9), 102.5, 102.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EndThresholds t = ThresholdsOf(a, c.target);
    EXPECT_NEAR(t.lower, c.lower, 1e-12);
    EXPECT_NEAR(t.upper, c.upper, 1e-12);
  }
  a.calibratedEnds.clear();
  const EndThresholds t = ThresholdsOf(a, Target::LogLife(0.02, 0.1));
  EXPECT_EQ(t.lower, 102.5);
  EXPECT_EQ(t.upper, 102.5);
}

// Every end of the calibrated analysis is searched at its own threshold and
// found on it (within the smooth Cost's margin) unless a bound of the box
// or the search's reach stops it; no q but the shape's lies below the
// chi-square quantile.
TEST(CalibratedEnds, EveryEndLiesOnItsOwnThreshold) {
  const Analysis& a = Calibrated();
  const Series& s = Demo();
  ASSERT_GT(a.calibration.used, 70);
  // Five parameters, c' and three amplitudes at each of the three
  // probabilities of the table (the median among them).
  ASSERT_EQ(a.calibratedEnds.size(), 6u + 9u);
  for (const CalibratedEnds& ends : a.calibratedEnds) {
    // The shape's q is its own tail's; every other keeps the chi-square
    // quantile as its floor.
    const bool shape =
        ends.target.kind == Target::Kind::Coordinate && ends.target.index == kParameterCount - 1;
    EXPECT_GE(ends.lowerQ, shape ? 0 : a.quantile);
    EXPECT_GE(ends.upperQ, shape ? 0 : a.quantile);
    EXPECT_LE(ends.lowerQLow, ends.lowerQ);
    EXPECT_GE(ends.lowerQHigh, ends.lowerQ);
  }
  auto check = [&](const End& end, double threshold) {
    ASSERT_TRUE(end.statement.Made());
    EXPECT_EQ(end.threshold, threshold);
    const double cost = Cost(s.table, s.n, s.input.E, end.at);
    EXPECT_LE(cost, threshold);
    if (!end.atBound) {
      EXPECT_GT(cost, threshold - 0.05);
    }
  };
  for (int i = 0; i < kParameterCount; ++i) {
    SCOPED_TRACE("parameter " + std::to_string(i + 1));
    const EndThresholds t = ThresholdsOf(a, Target::Coordinate(i));
    check(a.intervals[i].lower, t.lower);
    check(a.intervals[i].upper, t.upper);
  }
  for (std::size_t k = 0; k < s.input.amplitudes.size(); ++k) {
    for (std::size_t j = 0; j < s.input.probabilities.size(); ++j) {
      SCOPED_TRACE("life at " + std::to_string(s.input.amplitudes[k]) + ", p " +
                   std::to_string(s.input.probabilities[j]));
      const EndThresholds t =
          ThresholdsOf(a, Target::LogLife(s.input.amplitudes[k], s.input.probabilities[j]));
      check(a.lives[k][j].lower, t.lower);
      check(a.lives[k][j].upper, t.upper);
    }
  }
}

// The shape of a small series comes out too high: the truth then lies below
// the estimate, where the shape's lower end must reach, and the lives' lower
// quantiles come out too high, where their lower ends must reach. With the
// sign of estimate - truth the wrong way round these would be the upper
// ends.
TEST(CalibratedEnds, TheLargerThresholdIsOnTheSideSmallSeriesMiss) {
  const Analysis& a = Calibrated();
  bool sawShape = false, sawLife = false;
  for (const CalibratedEnds& ends : a.calibratedEnds) {
    if (ends.target.kind == Target::Kind::Coordinate && ends.target.index == 4) {
      EXPECT_GT(ends.lowerQ, ends.upperQ);
      sawShape = true;
    }
    if (ends.target.kind == Target::Kind::LogLife && ends.target.p == 0.1 &&
        ends.target.eps_a == 0.002) {
      EXPECT_GT(ends.lowerQ, ends.upperQ);
      sawLife = true;
    }
  }
  EXPECT_TRUE(sawShape && sawLife);
}

// A design life misses most where the scatter came out narrow (BETA high,
// SIGMA low): the roots of that third of the simulated series reach further
// than all series' do, and its quantile sets the design curve's threshold,
// under either scatter. With "narrow" the wrong way round the third's
// quantile would be the smaller one.
TEST(CalibratedEnds, DesignThresholdIsTheNarrowestThirdsWhereThatIsLarger) {
  const Analysis& weibull = Calibrated();
  ASSERT_EQ(weibull.calibration.oneSidedFromNarrowThird.size(), 1u);
  EXPECT_TRUE(weibull.calibration.oneSidedFromNarrowThird[0]);
  AnalysisInput input = LognormalInput(Demo().input, weibull.optimum.refined);
  input.calibrationSeries = 80;
  const Analysis lognormal = Analyse(input);
  ASSERT_EQ(lognormal.calibration.oneSidedFromNarrowThird.size(), 1u);
  EXPECT_TRUE(lognormal.calibration.oneSidedFromNarrowThird[0]);
  for (const Analysis* analysis : {&weibull, &lognormal}) {
    const DesignCurve& design = analysis->designs[0];
    const double root = analysis->calibration.oneSidedRoot[0];
    EXPECT_DOUBLE_EQ(design.threshold, analysis->optimum.refinedCost + root * root / 2);
  }
}

// c' = b + c is stopped by the box where either exponent sits on its bound
// on the end's side (with c narrowed to -1 .. -0.01, as --bounds does, the
// demo's c lies on -1, so its lower end does); a held b sits on both its
// bounds and stops nothing.
TEST(CalibratedEnds, ExponentSumEndsOnABoundAreMarked) {
  const Series& s = Demo();
  AnalysisInput narrowed = s.input;
  narrowed.limits = {{4, -1, -0.01}};
  const Optimum free = Refine(narrowed);
  ASSERT_EQ(free.refined[4], -1.0);
  const Interval interval =
      ExponentSumInterval(s.table, s.n, s.input.E, free.refined, free.refinedCost,
                          EndThresholds{free.refinedCost + 1.92, free.refinedCost + 1.92},
                          Scatter::Weibull, {}, narrowed.limits);
  ASSERT_TRUE(interval.lower.statement.Made() && interval.upper.statement.Made());
  EXPECT_EQ(interval.lower.at[4], -1.0);
  EXPECT_TRUE(interval.lower.atBound);
  EXPECT_FALSE(interval.upper.atBound);

  AnalysisInput input = narrowed;
  input.fixed = {{Constant::StrengthExponent, -0.25}};
  const Optimum held = Refine(input);
  const Interval withB =
      ExponentSumInterval(s.table, s.n, s.input.E, held.refined, held.refinedCost,
                          EndThresholds{held.refinedCost + 1.92, held.refinedCost + 1.92},
                          Scatter::Weibull, input.fixed, input.limits);
  for (const End* end : {&withB.lower, &withB.upper}) {
    ASSERT_TRUE(end->statement.Made());
    EXPECT_EQ(end->at[2], -0.25);
    const bool cOnBound = end->at[4] == -1.0 || end->at[4] == -0.01;
    EXPECT_EQ(end->atBound, cOnBound);
  }
}

}  // namespace
}  // namespace enfit::confidence
