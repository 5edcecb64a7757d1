// The lognormal scatter beside the Weibull one: its likelihood against a
// direct computation, its gradient, its lives, the choice between the two
// models on series drawn from each, and the test of a constant shape.
#include <gtest/gtest.h>

#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <string>

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/studies/shape_test.hpp"
#include "confidence_fixture.hpp"
#include "model/amplitude_scales.hpp"

namespace enfit::confidence {
namespace {

// The same modulus enters EtaByBisection and every cost and simulation here, so the check and the
// model solve the same curve.
constexpr double kE = 202000;

// Builds a table from rows of strain amplitude, life and runout flag, where any nonzero flag means
// runout. The table starts with one unused row 0, so tests occupy 1 to n and n is size() - 1.
MeasurementTable Table(const std::vector<std::array<double, 3>>& rows) {
  MeasurementTable table(1);
  for (const auto& r : rows) {
    MeasurementPoint point;
    point[1] = r[0];
    point[2] = r[1];
    point.runout = r[2] != 0;
    table.push_back(point);
  }
  return table;
}

// ETA of the curve at eps_a by bisection on ln(2 ETA), independent of the
// Newton iterations of the model.
double EtaByBisection(double eps_a, const Vector& p) {
  // The bracket is for ln(2 ETA). Both exponents are negative, so strain falls as t grows: a
  // strain above eps_a means the root lies at a larger t, and low moves up. 200 halvings of a
  // width of 130 go past the resolution of a double.
  double low = -50, high = 80;  // ln reversals
  for (int i = 0; i < 200; ++i) {
    const double t = (low + high) / 2;
    // Index 0 of the vector is unused. p[4] is added to p[2] to give the second exponent: -0.09
    // and -0.6 make -0.69.
    const double strain = p[1] / kE * std::exp(p[2] * t) + p[3] * std::exp((p[2] + p[4]) * t);
    (strain > eps_a ? low : high) = t;
  }
  // Halving turns reversals back into cycles, the unit of the lives in the table.
  return std::exp((low + high) / 2) / 2;
}

TEST(LognormalScatter, LogLikelihoodIsTheDirectSumOverFailuresAndRunouts) {
  // Failures at every amplitude, runouts at the two lowest.
  const MeasurementTable table = Table({{0.01, 900, 0},
                                        {0.01, 1400, 0},
                                        {0.01, 700, 0},
                                        {0.004, 21000, 0},
                                        {0.004, 35000, 0},
                                        {0.004, 60000, 1},
                                        {0.002, 400000, 0},
                                        {0.002, 1e6, 1},
                                        {0.002, 2e6, 1}});
  const int n = 9;
  const boost::math::normal_distribution<double> normal;
  for (double SIGMA : {0.1, 0.4, 1.5}) {
    SCOPED_TRACE("SIGMA " + std::to_string(SIGMA));
    const Vector p{0, 900, -0.09, 0.35, -0.6, SIGMA};
    double logL = 0;
    for (int k = 1; k <= n; ++k) {
      const double N = table[k][2];
      const double z = (std::log(N) - std::log(EtaByBisection(table[k][1], p))) / SIGMA;
      // A runout contributes the probability of surviving past N, a failure the density of N
      // itself. Dividing by SIGMA * N converts the density of z into that of N. The complement
      // keeps its digits for large z, where 1 - cdf would cancel.
      logL += table[k].runout ? std::log(boost::math::cdf(boost::math::complement(normal, z)))
                              : std::log(boost::math::pdf(normal, z) / (SIGMA * N));
    }
    const SmoothCost cost(table, n, kE, Scatter::Lognormal);
    // The Cost is the negative log-likelihood with no constant dropped, so the values must agree
    // and not merely their differences.
    EXPECT_NEAR(cost.Value(ToWorking(p), nullptr), -logL, 1e-9 * std::fabs(logL));
  }
}

TEST(LognormalScatter, GradientMatchesDifferences) {
  int n = 0;
  const MeasurementTable table =
      testing::ReadTable(std::string(ENFIT_EXAMPLES_DIR) + "/steel-runouts.dat", n);
  const SmoothCost cost(table, n, kE, Scatter::Lognormal);
  for (const Vector& p : {Vector{0, 900, -0.09, 0.35, -0.6, 0.4},
                          Vector{0, 8248.214, -0.2565034, 8.942520, -0.999, 0.25}}) {
    const Working w = ToWorking(p);
    Working gradient{};
    cost.Value(w, gradient.data());
    for (int i = 0; i < kParameterCount; ++i) {
      SCOPED_TRACE("coordinate " + std::to_string(i));
      // In a central difference the truncation error shrinks with h squared while rounding grows
      // as 1/h, so a much smaller step would make the comparison noisier.
      const double h = 1e-6;
      Working plus = w, minus = w;
      plus[i] += h;
      minus[i] -= h;
      const double difference = (cost.Value(plus, nullptr) - cost.Value(minus, nullptr)) / (2 * h);
      // The tolerance is relative for large slopes and absolute near zero, where a purely relative
      // one would fail on rounding alone.
      EXPECT_NEAR(gradient[i], difference, 1e-5 * (1 + std::fabs(difference)));
    }
  }
}

TEST(LognormalScatter, LifeAtProbabilityIsTheMedianTimesTheNormalQuantile) {
  int n = 0;
  const MeasurementTable table =
      testing::ReadTable(std::string(ENFIT_EXAMPLES_DIR) + "/steel-synthetic.dat", n);
  const SmoothCost cost(table, n, kE, Scatter::Lognormal);
  const Vector p{0, 900, -0.09, 0.35, -0.6, 0.4};
  const Working w = ToWorking(p);
  // Under this scatter ETA is the median life, so ln life is ln ETA + SIGMA z. With SIGMA 0.4, z =
  // 1 adds 0.4 and z = -2 subtracts 0.8.
  const double logEta = std::log(EtaByBisection(0.005, p));
  // p = Phi(z) for z = 0, 1 and -2.
  const struct {
    double p, z;
  } cases[] = {{0.5, 0}, {0.8413447460685429, 1}, {0.022750131948179195, -2}};
  for (const auto& c : cases) {
    Working gradient{};
    EXPECT_NEAR(cost.LogLife(0.005, c.p, w, gradient.data()), logEta + 0.4 * c.z, 1e-9);
    // Differentiating SIGMA z by ln SIGMA gives SIGMA z again, so the expected slope equals the
    // shift of the log life; it is zero at the median, which does not depend on the scatter.
    EXPECT_NEAR(gradient[4], 0.4 * c.z, 1e-9);  // d/d ln SIGMA
  }
}

// A design of 200 tests at five amplitudes, lives drawn from `truth` with
// the given scatter.
MeasurementTable DrawnSeries(Scatter scatter, const Vector& truth, unsigned long long seed) {
  std::vector<std::array<double, 3>> rows;
  // Rows come in blocks of 40 by falling amplitude, so the same k means the same amplitude in
  // every design built here. ShapesThatDifferByAmplitudeAreFound relies on this when it mixes two
  // series row by row.
  for (double eps_a : {0.02, 0.01, 0.006, 0.004, 0.003}) {
    for (int i = 0; i < 40; ++i) rows.push_back({eps_a, 1000, 0});
  }
  const MeasurementTable design = Table(rows);
  return SimulatedSeries(design, 200, kE, truth, seed, scatter);
}

struct Fits {
  double weibullCost, lognormalCost;
};

// Refines the Weibull fit first, because its optimum is what LognormalInput builds the lognormal
// fit from. Both costs are for the same table and can be compared directly.
Fits FitBoth(const MeasurementTable& table, const Vector& weibullStart) {
  AnalysisInput input;
  // The input only points at the table, so the table has to outlive both refinements.
  input.table = &table;
  input.n = static_cast<int>(table.size()) - 1;
  input.E = kE;
  input.starts = {weibullStart};
  input.fileParameters = weibullStart;
  // fileCost has to be the Cost of fileParameters on this very table, so it is recomputed for each
  // series.
  input.fileCost = Cost(table, input.n, kE, weibullStart);
  const Optimum weibull = Refine(input);
  const Optimum lognormal = Refine(LognormalInput(input, weibull.refined));
  return {weibull.refinedCost, lognormal.refinedCost};
}

TEST(ScatterChoice, SeriesDrawnFromEachModelPreferIt) {
  // The last entry is a placeholder: it holds BETA for the Weibull model and SIGMA for the
  // lognormal one, and is set per model below.
  const Vector curve{0, 900, -0.09, 0.35, -0.6, 0};
  for (unsigned long long seed : {1ull, 2ull, 3ull}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Vector weibull = curve, lognormal = curve;
    weibull[5] = 3;
    lognormal[5] = 0.45;
    // Both models have five parameters: the AIC difference is twice the
    // difference of the Costs.
    const Fits fromWeibull = FitBoth(DrawnSeries(Scatter::Weibull, weibull, seed), weibull);
    EXPECT_GT(2 * (fromWeibull.lognormalCost - fromWeibull.weibullCost), 2);
    // The start is still the Weibull vector, since FitBoth begins with a Weibull fit whichever
    // model the lives were drawn from.
    const Fits fromLognormal = FitBoth(DrawnSeries(Scatter::Lognormal, lognormal, seed), weibull);
    EXPECT_GT(2 * (fromLognormal.weibullCost - fromLognormal.lognormalCost), 2);
  }
}

TEST(ScatterChoice, LognormalFitIsDeterministic) {
  const Vector truth{0, 900, -0.09, 0.35, -0.6, 3};
  const MeasurementTable table = DrawnSeries(Scatter::Weibull, truth, 7);
  const Fits first = FitBoth(table, truth);
  const Fits second = FitBoth(table, truth);
  // No tolerance is allowed: repeating the fit on the same table and start must reproduce the cost
  // exactly.
  EXPECT_EQ(BitsOf(first.lognormalCost), BitsOf(second.lognormalCost));
  EXPECT_EQ(BitsOf(first.weibullCost), BitsOf(second.weibullCost));
}

TEST(ShapeTest, GroupsAmplitudesWithThreeFailuresAndJoinsTheOthersToTheNearest) {
  // 0.01 and 0.004 have three failures each; 0.008 (two failures) joins
  // 0.01, 0.003 (one failure, two runouts) joins 0.004.
  const MeasurementTable table = Table({{0.01, 900, 0},
                                        {0.01, 1400, 0},
                                        {0.01, 700, 0},
                                        {0.008, 2000, 0},
                                        {0.008, 3100, 0},
                                        {0.004, 21000, 0},
                                        {0.004, 35000, 0},
                                        {0.004, 30000, 0},
                                        {0.003, 90000, 0},
                                        {0.003, 1e6, 1},
                                        {0.003, 1e6, 1}});
  for (Scatter scatter : {Scatter::Weibull, Scatter::Lognormal}) {
    SCOPED_TRACE(ScatterName(scatter));
    const Vector start{0, 900, -0.09, 0.35, -0.6, scatter == Scatter::Weibull ? 3 : 0.4};
    const ShapeTest test = TestConstantShape(table, 11, kE, scatter, start);
    // Asserting here and on the group count ends the test before groups[0] and groups[1] are
    // indexed.
    ASSERT_TRUE(test.statement.Made()) << test.statement.Why();
    ASSERT_EQ(test.groups.size(), 2u);
    EXPECT_EQ(test.groups[0].eps_a, 0.01);
    // failures counts those at the group's own amplitude, while rows also counts the joined ones:
    // 3 + 2 = 5 here and 3 + 3 = 6 in the next group, together all 11 rows.
    EXPECT_EQ(test.groups[0].failures, 3);
    EXPECT_EQ(test.groups[0].rows, 5);
    EXPECT_EQ(test.groups[1].eps_a, 0.004);
    EXPECT_EQ(test.groups[1].rows, 6);
    // One shape per group against a single common shape leaves groups - 1 degrees of freedom.
    EXPECT_EQ(test.dof, 1);
    EXPECT_GE(test.statistic, 0);
    // Equal shapes are a special case of separate ones, so freeing them cannot raise the minimum
    // cost.
    EXPECT_LE(test.separateCost, test.commonCost);
  }
}

TEST(ShapeTest, NotComputedWithOneAmplitudeOfThreeFailures) {
  const MeasurementTable table =
      Table({{0.01, 900, 0}, {0.01, 1400, 0}, {0.01, 700, 0}, {0.004, 21000, 0}, {0.004, 1e6, 1}});
  // The amplitude 0.004 has one failure and one runout, so only 0.01 qualifies, and a single group
  // leaves no second shape to compare.
  const ShapeTest test =
      TestConstantShape(table, 5, kE, Scatter::Weibull, Vector{0, 900, -0.09, 0.35, -0.6, 3});
  ASSERT_FALSE(test.statement.Made());
  EXPECT_EQ(test.statement.Kind(), Unmade::TooFewData);
  EXPECT_FALSE(test.statement.Why().empty());
}

TEST(ShapeTest, ShapesThatDifferByAmplitudeAreFound) {
  // Half the amplitudes with BETA 1.2, the other half with BETA 12: the
  // statistic is far beyond any chi-square level; with one BETA it is not.
  const Vector curve{0, 900, -0.09, 0.35, -0.6, 0};
  Vector wide = curve, narrow = curve;
  wide[5] = 1.2;
  narrow[5] = 12;
  const MeasurementTable wideSeries = DrawnSeries(Scatter::Weibull, wide, 11);
  const MeasurementTable narrowSeries = DrawnSeries(Scatter::Weibull, narrow, 12);
  MeasurementTable mixed = wideSeries;
  for (int k = 1; k <= 200; ++k) {
    // Rows at 0.02 and 0.01 stay wide; those at 0.006, 0.004 and 0.003 are replaced, which is 120
    // of the 200.
    if (mixed[k][1] < 0.008) mixed[k] = narrowSeries[k];
  }
  const ShapeTest changing = TestConstantShape(mixed, 200, kE, Scatter::Weibull, wide);
  ASSERT_TRUE(changing.statement.Made());
  // Each of the five amplitudes has 40 failures and forms its own group, hence 5 - 1.
  EXPECT_EQ(changing.dof, 4);
  EXPECT_LT(changing.pValue.value, 1e-6);
  // Groups run from the highest amplitude to the lowest. The limits 2 and 6 lie well between the
  // true shapes, leaving room for the sampling error of 40 lives.
  EXPECT_LT(changing.groups.front().estimate, 2);  // 0.02: drawn with BETA 1.2
  EXPECT_GT(changing.groups.back().estimate, 6);   // 0.003: drawn with BETA 12
}

}  // namespace
}  // namespace enfit::confidence
