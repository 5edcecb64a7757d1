// The strain-life likelihood: Newton solution for the Weibull scale, the
// clamped density and the sum over the measurement table.
#include "model/likelihood.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace enfit {
namespace {

// Curve of the worked example: E = 2e5, sig_f = 1e3, b = -0.1, eps_f = 0.5,
// c = -0.6.
constexpr double kE = 2e5, kSigF = 1e3, kB = -0.1, kEpsF = 0.5, kC = -0.6;

double CoffinManson(double eta) {
  const double x = 2 * eta;
  return kSigF / kE * std::pow(x, kB) + kEpsF * std::pow(x, kB + kC);
}

struct NewtonCase {
  const char* name;
  double strainAmplitude;
  int steps;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const NewtonCase& c, std::ostream* os) { *os << c.name; }

class SolveEtaWorkedExample : public ::testing::TestWithParam<NewtonCase> {};

TEST_P(SolveEtaWorkedExample, StopsOnTheResidualAfterTheStatedSteps) {
  const NewtonCase& c = GetParam();
  int steps = 0;
  double residual = 1;
  const double eta = SolveEta(c.strainAmplitude, kE, kSigF, kB, kEpsF, kC, &steps, &residual);
  EXPECT_EQ(steps, c.steps);
  EXPECT_LT(std::fabs(residual), 1e-8);
  // The returned scale satisfies the curve, checked independently of the solver.
  EXPECT_LT(std::fabs(CoffinManson(eta) - c.strainAmplitude), 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Strains, SolveEtaWorkedExample,
                         ::testing::Values(NewtonCase{"Strain1e_2", 0.01, 10},
                                           NewtonCase{"Strain5e_3", 5e-3, 12},
                                           NewtonCase{"Strain2e_3", 2e-3, 15}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SolveEta, SmallerStrainGivesALongerLife) {
  const double eta1 = SolveEta(0.01, kE, kSigF, kB, kEpsF, kC);
  const double eta2 = SolveEta(5e-3, kE, kSigF, kB, kEpsF, kC);
  const double eta3 = SolveEta(2e-3, kE, kSigF, kB, kEpsF, kC);
  EXPECT_LT(eta1, eta2);
  EXPECT_LT(eta2, eta3);
}

TEST(SolveEta, StrainOnTheCurveAtTheStartValueStopsAtItAfterOneStep) {
  // The residual at ETA = 0.9 is exactly 0, so the first step cannot move.
  const double onCurve = kSigF / kE * std::pow(1.8, kB) + kEpsF * std::pow(1.8, kB + kC);
  int steps = 0;
  EXPECT_EQ(SolveEta(onCurve, kE, kSigF, kB, kEpsF, kC, &steps), 0.9);
  EXPECT_EQ(steps, 1);
}

TEST(SolveEta, StrainAboveTheCurveAtTheStartMovesBelowTheStart) {
  ASSERT_GT(1.0, CoffinManson(0.9));
  int steps = 0;
  const double eta = SolveEta(1.0, kE, kSigF, kB, kEpsF, kC, &steps);
  EXPECT_LT(eta, 0.9);
  EXPECT_GE(eta, 1e-8);
  EXPECT_LT(std::fabs(CoffinManson(eta) - 1.0), 1e-8);
}

TEST(SolveEta, UnreachableStrainHoldsTheScaleAtItsFloorAndStopsAfter500Steps) {
  // The curve cannot reach a strain of 1e6 for any scale of 1e-8 or more, so
  // every Newton step undershoots and is clamped.
  int steps = 0;
  double residual = 0;
  const double eta = SolveEta(1e6, kE, kSigF, kB, kEpsF, kC, &steps, &residual);
  EXPECT_EQ(eta, 1e-8);
  EXPECT_EQ(steps, 500);
  EXPECT_GT(std::fabs(residual), 1e-8);
}

TEST(WeibullDensity, ValuesAndClamps) {
  EXPECT_EQ(WeibullDensity(1000, 1000, 2), 2e-3 * std::exp(-1.0));
  EXPECT_DOUBLE_EQ(WeibullDensity(500, 1000, 1), std::exp(-0.5) / 1000);
  // A life of 0 is raised to the ratio 1e-15 before the density is formed.
  EXPECT_EQ(WeibullDensity(0, 1, 2), 2e-15);
  // A ratio of 1e30 is lowered to 1e15, whose density underflows the floor.
  EXPECT_EQ(WeibullDensity(1e30, 1, 2), 1e-50);
  // With a small shape the clamped ratios keep densities above the floor.
  EXPECT_EQ(WeibullDensity(1e30, 1, 0.01), WeibullDensity(1e15, 1, 0.01));
  EXPECT_GT(WeibullDensity(1e15, 1, 0.01), 1e-50);
  EXPECT_EQ(WeibullDensity(1e-20, 1, 0.5), WeibullDensity(1e-15, 1, 0.5));
  // A tiny scale with a shape below 1 overflows the ceiling.
  EXPECT_EQ(WeibullDensity(0, 1e-45, 0.5), 1e50);
}

// The survival probability of a runout, against the formula written out by
// hand at points inside and on each clamp.
TEST(WeibullSurvival, ValuesAndClamps) {
  EXPECT_EQ(WeibullSurvival(1000, 1000, 2), std::exp(-1.0));
  EXPECT_EQ(WeibullSurvival(500, 1000, 1), std::exp(-0.5));
  EXPECT_EQ(WeibullSurvival(2e6, 1e6, 3), std::exp(-(std::pow(2.0, 3.0))));
  // Below the lower clamp the ratio is raised to 1e-15 (visible with a small shape).
  EXPECT_EQ(WeibullSurvival(0, 1, 0.1), std::exp(-(std::pow(1e-15, 0.1))));
  EXPECT_EQ(WeibullSurvival(1e-20, 1, 0.1), WeibullSurvival(1e-15, 1, 0.1));
  EXPECT_LT(WeibullSurvival(0, 1, 0.1), 1.0);
  // Above the upper clamp the ratio is lowered to 1e15.
  EXPECT_EQ(WeibullSurvival(1e30, 1, 0.01), std::exp(-(std::pow(1e15, 0.01))));
  EXPECT_GT(WeibullSurvival(1e30, 1, 0.01), std::exp(-(std::pow(1e30, 0.01))));
  // Survival that underflows the floor is held at 1e-50; just above it, it is not.
  EXPECT_EQ(WeibullSurvival(1000, 1, 2), 1e-50);
  EXPECT_EQ(WeibullSurvival(1e30, 1, 2), 1e-50);
  EXPECT_EQ(WeibullSurvival(114, 1, 1), std::exp(-114.0));
  EXPECT_GT(WeibullSurvival(114, 1, 1), 1e-50);
  EXPECT_EQ(WeibullSurvival(116, 1, 1), 1e-50);
  // Not a number passes through both clamps.
  EXPECT_TRUE(std::isnan(WeibullSurvival(std::nan(""), 1, 2)));
  EXPECT_TRUE(std::isnan(WeibullSurvival(1000, 500, std::nan(""))));
}

TEST(LogLikelihood, EmptyTableGivesZero) {
  const MeasurementTable onlyRowZero(1, MeasurementPoint{0.0, 0.0, 0.0});
  EXPECT_EQ(LogLikelihood(onlyRowZero, kE, kSigF, kB, kEpsF, kC, 2.0, 0), 0.0);
}

TEST(LogLikelihood, SumsTheLogDensitiesOfRowsOneToNAndCostIsItsNegative) {
  // Row 0 and position 0 hold values that must never be read.
  MeasurementTable table{{-1.0, 0.5, 1.0}, {-1.0, 0.01, 300.0}, {-1.0, 2e-3, 30000.0}};
  const double beta = 2.5;
  double expected = 0;
  for (int i = 1; i <= 2; ++i) {
    const double eta = SolveEta(table[i][1], kE, kSigF, kB, kEpsF, kC);
    expected = expected + std::log(WeibullDensity(table[i][2], eta, beta));
  }
  EXPECT_EQ(LogLikelihood(table, kE, kSigF, kB, kEpsF, kC, beta, 2), expected);

  const std::vector<double> p{0.0, kSigF, kB, kEpsF, kC, beta};
  EXPECT_EQ(Cost(table, 2, kE, p), -expected);
}

// A runout row adds ln S(N) in its place in file order, a failure row ln f(N);
// a table without runouts gives the sum of the log densities, as always.
TEST(LogLikelihood, RunoutRowsAddTheLogOfTheirSurvival) {
  MeasurementTable table{{0.0, 0.0, 0.0},
                         {0.0, 0.01, 300.0},
                         {0.0, 2e-3, 30000.0},
                         {0.0, 1e-3, 5e6},
                         {0.0, 2e-3, 1e30}};
  const double beta = 2.5;
  double eta[5];
  for (int i = 1; i <= 4; ++i) eta[i] = SolveEta(table[i][1], kE, kSigF, kB, kEpsF, kC);
  const auto logDensity = [&](int i) {
    return std::log(WeibullDensity(table[i][2], eta[i], beta));
  };

  double failuresOnly = 0;
  for (int i = 1; i <= 4; ++i) failuresOnly = failuresOnly + logDensity(i);
  EXPECT_EQ(LogLikelihood(table, kE, kSigF, kB, kEpsF, kC, beta, 4), failuresOnly);

  table[3].runout = true;
  table[4].runout = true;
  // Row 3 by hand: ln exp(-(N/ETA)^BETA) with the ratio inside the clamps;
  // row 4 lies beyond the upper clamp and survives with the floor 1e-50.
  const double z3 = table[3][2] / eta[3];
  ASSERT_GT(z3, 1e-15);
  ASSERT_LT(z3, 1e15);
  double expected = 0;
  expected = expected + logDensity(1);
  expected = expected + logDensity(2);
  expected = expected + std::log(std::exp(-(std::pow(z3, beta))));
  expected = expected + std::log(1e-50);
  EXPECT_EQ(LogLikelihood(table, kE, kSigF, kB, kEpsF, kC, beta, 4), expected);
  const std::vector<double> p{0.0, kSigF, kB, kEpsF, kC, beta};
  EXPECT_EQ(Cost(table, 4, kE, p), -expected);
}

// Once the sum is not a number it is the first such term, bit for bit, so
// its sign does not depend on how the compiler orders NaN + NaN. A runout's
// NaN and a failure's NaN may differ in sign.
TEST(LogLikelihood, NotANumberIsTheFirstSuchTermBitForBit) {
  const double nan = std::nan("");
  MeasurementTable table{
      {0.0, 0.0, 0.0}, {0.0, 0.01, 300.0}, {0.0, 0.01, nan}, {0.0, 0.01, nan}, {0.0, 0.01, 500.0}};
  table[2].runout = true;
  const double beta = 2.5;
  const double eta = SolveEta(0.01, kE, kSigF, kB, kEpsF, kC);
  const double firstNan = std::log(WeibullSurvival(nan, eta, beta));
  ASSERT_TRUE(std::isnan(firstNan));
  const double sum = LogLikelihood(table, kE, kSigF, kB, kEpsF, kC, beta, 4);
  std::uint64_t expectedBits, actualBits;
  std::memcpy(&expectedBits, &firstNan, sizeof expectedBits);
  std::memcpy(&actualBits, &sum, sizeof actualBits);
  EXPECT_EQ(actualBits, expectedBits);
}

TEST(LogLikelihood, ModulusOfZeroGivesANonNumberWithoutHanging) {
  const MeasurementTable table{{0.0, 0.0, 0.0}, {0.0, 0.01, 300.0}};
  EXPECT_TRUE(std::isnan(LogLikelihood(table, 0.0, kSigF, kB, kEpsF, kC, 2.0, 1)));
}

}  // namespace
}  // namespace enfit
