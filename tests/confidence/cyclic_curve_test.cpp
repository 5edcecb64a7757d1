// The cyclic stress-strain curve against a non-linear least-squares fit
// worked out by hand: stresses on the curve K' = 1000, n' = 0.15 at five
// strain amplitudes (one test nearly elastic, moduli differing, one missing)
// times exp(r) with residuals r orthogonal to the curve's two derivatives
// there, so that the hand fit's normal equations hold exactly at K' = 1000,
// n' = 0.15 and the residual sum of squares is |r|^2. The curve's stress is
// found here by bisection and its derivatives by central differences,
// independently of the code under test.
#include "confidence/studies/cyclic_curve.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace enfit::confidence {
namespace {

constexpr double kE = 200000;
constexpr double kLnK = 6.907755278982137;  // ln 1000
constexpr double kN = 0.15;

// ln sigma on the curve, by bisection of eps_a = sigma/E + (sigma/K')^(1/n').
double HandLogStress(double eps_a, double E, double lnK, double n) {
  double low = 0, high = std::log(E * eps_a);
  for (int i = 0; i < 200; ++i) {
    const double mid = (low + high) / 2;
    const double sigma = std::exp(mid);
    (sigma / E + std::exp((mid - lnK) / n) > eps_a ? high : low) = mid;
  }
  return (low + high) / 2;
}

struct Fixture {
  MeasurementTable table{MeasurementPoint{}};
  std::vector<double> stress{0};
  std::vector<double> modulus{0};
  int n = 0;
  double sse = 0;
};

Fixture HandFixture() {
  const double strains[] = {0.02, 0.008, 0.004, 0.002, 0.0012};
  const double moduli[] = {190000, 200000, NAN, 210000, 205000};
  // The curve's derivatives by ln K' and n' at each test.
  double jK[5], jN[5];
  for (int i = 0; i < 5; ++i) {
    const double E = std::isnan(moduli[i]) ? kE : moduli[i], h = 1e-5;
    jK[i] =
        (HandLogStress(strains[i], E, kLnK + h, kN) - HandLogStress(strains[i], E, kLnK - h, kN)) /
        (2 * h);
    jN[i] =
        (HandLogStress(strains[i], E, kLnK, kN + h) - HandLogStress(strains[i], E, kLnK, kN - h)) /
        (2 * h);
  }
  // r = 0.02 * (v minus its projection on the two columns), Gram-Schmidt.
  double v[5] = {1, -1, -1, 1, -1};
  auto dot = [](const double* x, const double* y) {
    double sum = 0;
    for (int i = 0; i < 5; ++i) sum += x[i] * y[i];
    return sum;
  };
  double u[5];
  const double kk = dot(jK, jK), kn = dot(jK, jN);
  for (int i = 0; i < 5; ++i) u[i] = jN[i] - kn / kk * jK[i];
  const double vk = dot(v, jK) / kk, vu = dot(v, u) / dot(u, u);
  Fixture f;
  for (int i = 0; i < 5; ++i) {
    const double r = 0.02 * (v[i] - vk * jK[i] - vu * u[i]);
    const double E = std::isnan(moduli[i]) ? kE : moduli[i];
    MeasurementPoint point{};
    point[1] = strains[i];
    point[2] = 1000;
    f.table.push_back(point);
    f.stress.push_back(std::exp(HandLogStress(strains[i], E, kLnK, kN) + r));
    f.modulus.push_back(moduli[i]);
    f.sse += r * r;
    ++f.n;
  }
  return f;
}

// The residual sum of squares minimised over one constant with the other
// held, by golden-section search on the hand curve.
double HandProfile(const Fixture& f, bool holdK, double held) {
  auto sse = [&](double free) {
    double sum = 0;
    for (int k = 1; k <= f.n; ++k) {
      const double E = std::isnan(f.modulus[k]) ? kE : f.modulus[k];
      const double x = holdK ? HandLogStress(f.table[k][1], E, held, free)
                             : HandLogStress(f.table[k][1], E, free, held);
      const double r = std::log(f.stress[k]) - x;
      sum += r * r;
    }
    return sum;
  };
  double a = holdK ? 0.01 : kLnK - 2, b = holdK ? 0.6 : kLnK + 2;
  const double g = (std::sqrt(5.0) - 1) / 2;
  for (int i = 0; i < 200; ++i) {
    const double c = b - g * (b - a), d = a + g * (b - a);
    (sse(c) < sse(d) ? b : a) = sse(c) < sse(d) ? d : c;
  }
  return sse((a + b) / 2);
}

TEST(CyclicCurve, AgreesWithTheNonLinearLeastSquaresFitWorkedOutByHand) {
  const Fixture f = HandFixture();
  const CyclicCurve curve = FitCyclicCurve(f.table, f.n, f.stress, f.modulus, kE, 0.95);
  ASSERT_TRUE(curve.fitted);
  // Every test with a stress counts, the nearly elastic one too.
  EXPECT_EQ(curve.used, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_NEAR(curve.elasticStrain[3], f.stress[3] / kE, 1e-15);
  EXPECT_NEAR(curve.plasticStrain[1], 0.02 - f.stress[1] / 190000, 1e-15);
  EXPECT_NEAR(curve.n, kN, 1e-6);
  EXPECT_NEAR(std::log(curve.K), kLnK, 1e-6);
  EXPECT_NEAR(curve.sse, f.sse, 1e-9 * f.sse);
  EXPECT_NEAR(curve.residualSd, std::sqrt(f.sse / 3), 1e-9);
  ASSERT_TRUE(curve.hasIntervals);
  // Each end is where the hand profile has risen by t^2 s^2, t(3 degrees of
  // freedom, 0.975) = 3.182446305284263.
  const double t = 3.182446305284263;
  const double limit = f.sse + t * t * f.sse / 3;
  EXPECT_LT(curve.nLower, kN);
  EXPECT_GT(curve.nUpper, kN);
  EXPECT_LT(curve.KLower, 1000);
  EXPECT_GT(curve.KUpper, 1000);
  EXPECT_NEAR(HandProfile(f, false, curve.nLower), limit, 1e-4 * limit);
  EXPECT_NEAR(HandProfile(f, false, curve.nUpper), limit, 1e-4 * limit);
  EXPECT_NEAR(HandProfile(f, true, std::log(curve.KLower)), limit, 1e-4 * limit);
  EXPECT_NEAR(HandProfile(f, true, std::log(curve.KUpper)), limit, 1e-4 * limit);
  EXPECT_FALSE(curve.nLowerAtBound || curve.nUpperAtBound || curve.KLowerAtBound ||
               curve.KUpperAtBound);
}

TEST(CyclicCurve, StressSolvesTheCurveWithItsDerivatives) {
  struct Case {
    double eps_a, E, lnK, n;
  };
  for (const Case c :
       {Case{0.02, 200000, kLnK, kN}, Case{0.0012, 205000, kLnK, kN},
        Case{0.001, 200000, std::log(3000.0), 0.05}, Case{0.05, 70000, std::log(500.0), 0.4}}) {
    double byLnK = 0, byN = 0;
    const double x = CurveLogStress(c.eps_a, c.E, c.lnK, c.n, &byLnK, &byN);
    EXPECT_NEAR(x, HandLogStress(c.eps_a, c.E, c.lnK, c.n), 1e-12);
    const double h = 1e-6;
    EXPECT_NEAR(byLnK,
                (CurveLogStress(c.eps_a, c.E, c.lnK + h, c.n, nullptr, nullptr) -
                 CurveLogStress(c.eps_a, c.E, c.lnK - h, c.n, nullptr, nullptr)) /
                    (2 * h),
                1e-7);
    EXPECT_NEAR(byN,
                (CurveLogStress(c.eps_a, c.E, c.lnK, c.n + h, nullptr, nullptr) -
                 CurveLogStress(c.eps_a, c.E, c.lnK, c.n - h, nullptr, nullptr)) /
                    (2 * h),
                1e-6);
  }
}

TEST(CyclicCurve, TestsAndLevelDecideWhatIsStated) {
  const Fixture f = HandFixture();
  // Two tests fix the curve exactly: no scatter, no intervals.
  Fixture two = f;
  two.n = 2;
  const CyclicCurve exact = FitCyclicCurve(two.table, two.n, two.stress, two.modulus, kE, 0.95);
  EXPECT_TRUE(exact.fitted);
  EXPECT_FALSE(exact.hasIntervals);
  // One test, or tests at one strain amplitude, fix no curve.
  Fixture one = f;
  one.n = 1;
  EXPECT_FALSE(FitCyclicCurve(one.table, one.n, one.stress, one.modulus, kE, 0.95).fitted);
  Fixture same = f;
  for (int k = 1; k <= same.n; ++k) same.table[k][1] = 0.004;
  EXPECT_FALSE(FitCyclicCurve(same.table, same.n, same.stress, same.modulus, kE, 0.95).fitted);
  // A test without a stress amplitude is not in the fit.
  Fixture missing = f;
  missing.stress[2] = NAN;
  EXPECT_EQ(
      FitCyclicCurve(missing.table, missing.n, missing.stress, missing.modulus, kE, 0.95).used,
      (std::vector<int>{1, 3, 4, 5}));
  // Without a level, the fit without intervals.
  const CyclicCurve none = FitCyclicCurve(f.table, f.n, f.stress, f.modulus, kE, 0);
  EXPECT_TRUE(none.fitted);
  EXPECT_FALSE(none.hasIntervals);
  EXPECT_NEAR(none.residualSd, std::sqrt(f.sse / 3), 1e-9);
  // The refit of a design to the same stresses is the same curve.
  const CyclicCurve again = RefitCyclicCurve(none, f.stress);
  EXPECT_EQ(again.K, none.K);
  EXPECT_EQ(again.n, none.n);
}

}  // namespace
}  // namespace enfit::confidence
