// The standard test-practice lines against values worked out by hand: lives
// 2N = e^4 .. e^8 with ln sigma_a = ln 900 - 0.09 ln 2N and
// ln eps_pa = ln 0.3 - 0.6 ln 2N and residuals +-0.01 orthogonal to both
// regressors, so each line is exact, with SSE = 4e-4; a runout and a test
// with a negative plastic part show what the lines leave out.
#include "confidence/studies/conventional_constants.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace enfit::confidence {
namespace {

constexpr double kE = 200000;

struct Fixture {
  MeasurementTable table{MeasurementPoint{}};
  std::vector<double> stress{0};
  int n = 0;

  void Add(double logReversals, double logStress, double logPlastic, bool runout) {
    const double sigma = std::exp(logStress);
    MeasurementPoint point{};
    point[1] = sigma / kE + std::exp(logPlastic);
    point[2] = std::exp(logReversals) / 2;
    point.runout = runout;
    table.push_back(point);
    stress.push_back(sigma);
    ++n;
  }
};

TEST(ConventionalConstants, LinesOfTheFailuresAsWorkedOutByHand) {
  Fixture f;
  const double residual[] = {0.01, -0.01, -0.01, 0.01};
  for (int i = 0; i < 4; ++i) {
    const double x = 4.0 + i;
    f.Add(x, std::log(900.0) - 0.09 * x + residual[i], std::log(0.3) - 0.6 * x + residual[i],
          false);
  }
  // A runout far off both lines, left out of both.
  f.Add(9, std::log(50.0), std::log(1e-6), true);
  // A failure whose elastic strain exceeds its total: in the stress line only.
  Fixture g = f;
  MeasurementPoint slip{};
  slip[1] = 0.001;
  slip[2] = std::exp(6.0) / 2;
  g.table.push_back(slip);
  g.stress.push_back(900 * std::exp(-0.09 * 6.0));
  ++g.n;

  const CyclicCurve curve = FitCyclicCurve(f.table, f.n, f.stress, {}, kE, 0);
  const ConventionalConstants c = FitConventionalConstants(f.table, curve, f.stress, 0.95);
  ASSERT_TRUE(c.strength.fitted && c.ductility.fitted);
  EXPECT_EQ(c.strength.used, 4);
  EXPECT_NEAR(c.strength.coefficient, 900, 1e-9);
  EXPECT_NEAR(c.strength.exponent, -0.09, 1e-12);
  EXPECT_NEAR(c.ductility.coefficient, 0.3, 1e-12);
  EXPECT_NEAR(c.ductility.exponent, -0.6, 1e-12);
  // s = sqrt(4e-4 / 2), Sxx = 5, mean x = 5.5; t(2, 0.975) = 4.302652729911275.
  const double s = std::sqrt(2e-4), t = 4.302652729911275;
  ASSERT_TRUE(c.strength.hasIntervals);
  EXPECT_NEAR(c.strength.exponentLower, -0.09 - t * s / std::sqrt(5.0), 1e-10);
  EXPECT_NEAR(c.ductility.exponentUpper, -0.6 + t * s / std::sqrt(5.0), 1e-10);
  EXPECT_NEAR(std::log(c.strength.coefficientUpper),
              std::log(900.0) + t * s * std::sqrt(0.25 + 5.5 * 5.5 / 5), 1e-10);

  const CyclicCurve withSlip = FitCyclicCurve(g.table, g.n, g.stress, {}, kE, 0);
  const ConventionalConstants d = FitConventionalConstants(g.table, withSlip, g.stress, 0);
  EXPECT_EQ(d.strength.used, 5);
  EXPECT_EQ(d.ductility.used, 4);
  EXPECT_NEAR(d.ductility.exponent, -0.6, 1e-12);
  EXPECT_FALSE(d.strength.hasIntervals) << "no level";
}

}  // namespace
}  // namespace enfit::confidence
