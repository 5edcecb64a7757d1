// The calibration of the comparison of series: a simulated statistic is the
// likelihood ratio of independent fits of the series it draws (the pooled
// one the fit of the concatenated series), and the answer does not depend on
// the number of threads.
#include "confidence/studies/comparison_calibration.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/region_search.hpp"

namespace enfit::confidence {
namespace {

constexpr double kE = 200000;

// A design of lab size: 5 amplitudes, 3 specimens each; the lives are drawn
// from `truth` (the design's own lives do not matter to the calibration).
MeasurementTable Design(const Vector& truth, unsigned long long seed) {
  MeasurementTable table(1);
  for (double eps_a : {0.01, 0.006, 0.004, 0.003, 0.0025}) {
    for (int s = 0; s < 3; ++s) {
      MeasurementPoint point{};
      point[1] = eps_a;
      point[2] = 1000;
      table.push_back(point);
    }
  }
  return SimulatedSeries(table, 15, kE, truth, seed);
}

const Vector kCurve{0, 1200, -0.1, 0.5, -0.6, 3.5};

struct Fixture {
  MeasurementTable tables[2] = {Design(kCurve, 11), Design(kCurve, 12)};
  ComparisonCalibrationInput Input(int series, int threads) const {
    ComparisonCalibrationInput in;
    in.tables = {&tables[0], &tables[1]};
    in.n = {15, 15};
    in.E = kE;
    Vector shifted = kCurve;
    shifted[1] *= 1.1;
    shifted[5] = 4;
    in.separate = {kCurve, shifted};
    in.pooled = {kCurve, kCurve};
    in.sameCurve = {kCurve, Vector{0, 1200, -0.1, 0.5, -0.6, 4}};
    in.sameScatter = {kCurve, Vector{0, 1320, -0.1, 0.5, -0.6, 3.5}};
    in.eps_a = 0.004;
    in.series = series;
    in.threads = threads;
    return in;
  }
};

TEST(ComparisonCalibration, PooledStatisticIsTheLikelihoodRatioOfIndependentFits) {
  const Fixture fixture;
  const ComparisonCalibration c = CalibrateComparison(fixture.Input(1, 1));
  ASSERT_EQ(c.sameCurveAndScatter.used, 1);

  // The one set drawn from the pooled model, refitted here: the pooled fit
  // as the fit of the concatenated series, each series on its own from the
  // truth and from the pooled optimum.
  const SearchBounds bounds;
  const Working truth = ToWorking(kCurve);
  MeasurementTable drawn[2], concatenated(1);
  for (std::size_t g = 0; g < 2; ++g) {
    drawn[g] = SimulatedSeries(fixture.tables[g], 15, kE, kCurve,
                               SimulationSeed(Hypothesis::kPooled, g, 0));
    concatenated.insert(concatenated.end(), drawn[g].begin() + 1, drawn[g].end());
  }
  const SmoothCost all(concatenated, 30, kE);
  const LocalMinimum pooled = MinimiseFrom(all, truth, bounds);
  double separate = 0;
  for (const MeasurementTable& table : drawn) {
    const SmoothCost own(table, 15, kE);
    separate +=
        std::min(MinimiseFrom(own, truth, bounds).cost, MinimiseFrom(own, pooled.w, bounds).cost);
  }
  const double statistic = 2 * (pooled.cost - separate);
  EXPECT_NEAR(c.sameCurveAndScatter.meanStatistic, statistic, 1e-5 * (1 + statistic));
  EXPECT_EQ(c.sameCurveAndScatter.factor, std::max(1.0, c.sameCurveAndScatter.meanStatistic / 5));
}

TEST(ComparisonCalibration, IsTheSameOnAnyNumberOfThreads) {
  const Fixture fixture;
  const ComparisonCalibration one = CalibrateComparison(fixture.Input(6, 1));
  const ComparisonCalibration three = CalibrateComparison(fixture.Input(6, 3));
  auto same = [](const TestCalibration& a, const TestCalibration& b) {
    EXPECT_EQ(a.used, b.used);
    EXPECT_EQ(a.meanStatistic, b.meanStatistic);
    EXPECT_EQ(a.factor, b.factor);
    EXPECT_GE(a.factor, 1);
    // Every set's statistic at its own place, NaN where it failed.
    ASSERT_EQ(a.statistics.size(), b.statistics.size());
    int finite = 0;
    for (std::size_t k = 0; k < a.statistics.size(); ++k) {
      if (std::isnan(a.statistics[k])) {
        EXPECT_TRUE(std::isnan(b.statistics[k])) << k;
        continue;
      }
      ++finite;
      EXPECT_EQ(a.statistics[k], b.statistics[k]) << k;
    }
    EXPECT_EQ(finite, a.used);
  };
  same(one.sameCurveAndScatter, three.sameCurveAndScatter);
  same(one.pooledInSameCurve, three.pooledInSameCurve);
  same(one.pooledInSameScatter, three.pooledInSameScatter);
  same(one.sameCurve, three.sameCurve);
  same(one.sameScatter, three.sameScatter);
  same(one.ratio, three.ratio);
  EXPECT_EQ(one.ratio.used, 6);
  // Without an amplitude the ratio is not calibrated.
  ComparisonCalibrationInput in = fixture.Input(2, 1);
  in.eps_a = 0;
  EXPECT_EQ(CalibrateComparison(in).ratio.used, 0);
  EXPECT_EQ(CalibrateComparison(in).ratio.factor, 1);
}

}  // namespace
}  // namespace enfit::confidence
