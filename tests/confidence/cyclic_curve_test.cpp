// The cyclic stress-strain curve against a least-squares line computed by
// hand: plastic strains e^-5 .. e^-8 and ln sigma_a = 7 + 0.15 ln eps_pa with
// residuals +0.01, -0.01, -0.01, +0.01, which are orthogonal to the line's
// two regressors, so the fit is exactly lnK = 7, n' = 0.15, SSE = 4e-4.
#include "confidence/studies/cyclic_curve.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace enfit::confidence {
namespace {

constexpr double kE = 200000;

struct Fixture {
  MeasurementTable table;
  std::vector<double> stress{0};
  std::vector<double> modulus{0};
  int n = 0;

  void Add(double plastic, double lnStress, double E) {
    const double sigma = std::exp(lnStress);
    MeasurementPoint point{};
    point[1] = sigma / (std::isnan(E) ? kE : E) + plastic;
    point[2] = 1000;
    if (table.empty()) table.push_back(MeasurementPoint{});
    table.push_back(point);
    stress.push_back(sigma);
    modulus.push_back(E);
    ++n;
  }
};

Fixture HandFixture() {
  Fixture f;
  const double residual[] = {0.01, -0.01, -0.01, 0.01};
  for (int i = 0; i < 4; ++i) {
    const double x = -5.0 - i;
    // The specimens' moduli differ; one has none and takes the run's E.
    f.Add(std::exp(x), 7 + 0.15 * x + residual[i], i == 2 ? NAN : 190000 + 10000 * i);
  }
  // Nearly elastic: eps_pa below the threshold, left out.
  f.Add(5e-5, 5.5, 205000);
  return f;
}

TEST(CyclicCurve, AgreesWithTheLineComputedByHand) {
  const Fixture f = HandFixture();
  const CyclicCurve curve = FitCyclicCurve(f.table, f.n, f.stress, f.modulus, kE, 1e-4, 0.95);
  ASSERT_TRUE(curve.fitted);
  EXPECT_EQ(curve.used, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(curve.leftOut, (std::vector<int>{5}));
  EXPECT_NEAR(curve.plasticStrain[1], std::exp(-5.0), 1e-15);
  EXPECT_NEAR(curve.elasticStrain[3], std::exp(7 - 0.15 * 7 - 0.01) / kE, 1e-15);
  EXPECT_NEAR(curve.n, 0.15, 1e-10);
  EXPECT_NEAR(std::log(curve.K), 7.0, 1e-9);
  EXPECT_NEAR(curve.sse, 4e-4, 1e-12);
  // s = sqrt(4e-4 / 2); se(n') = s / sqrt(Sxx), Sxx = 5; se(lnK) = s sqrt(1/4 + 6.5^2/5);
  // t(2 degrees of freedom, 0.975) = 4.302652729911275.
  const double s = std::sqrt(2e-4);
  const double t = 4.302652729911275;
  EXPECT_NEAR(curve.residualSd, s, 1e-12);
  ASSERT_TRUE(curve.hasIntervals);
  EXPECT_NEAR(curve.nLower, 0.15 - t * s / std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(curve.nUpper, 0.15 + t * s / std::sqrt(5.0), 1e-9);
  const double seLnK = s * std::sqrt(0.25 + 42.25 / 5);
  EXPECT_NEAR(std::log(curve.KLower), 7 - t * seLnK, 1e-9);
  EXPECT_NEAR(std::log(curve.KUpper), 7 + t * seLnK, 1e-9);
}

TEST(CyclicCurve, ThresholdAndLevelDecideWhatIsStated) {
  const Fixture f = HandFixture();
  // Every test above a threshold of zero: the fifth joins the fit.
  EXPECT_EQ(FitCyclicCurve(f.table, f.n, f.stress, f.modulus, kE, 0, 0.95).TestsUsed(), 5);
  // A threshold above all but two: the line through them, without scatter.
  const CyclicCurve two = FitCyclicCurve(f.table, f.n, f.stress, f.modulus, kE, 1e-3, 0.95);
  EXPECT_TRUE(two.fitted);
  EXPECT_EQ(two.TestsUsed(), 2);
  EXPECT_FALSE(two.hasIntervals);
  // One test fixes no line.
  EXPECT_FALSE(FitCyclicCurve(f.table, f.n, f.stress, f.modulus, kE, 3e-3, 0.95).fitted);
  // Without a level, the fit without intervals.
  const CyclicCurve none = FitCyclicCurve(f.table, f.n, f.stress, f.modulus, kE, 1e-4, 0);
  EXPECT_TRUE(none.fitted);
  EXPECT_FALSE(none.hasIntervals);
  EXPECT_NEAR(none.residualSd, std::sqrt(2e-4), 1e-12);
}

}  // namespace
}  // namespace enfit::confidence
