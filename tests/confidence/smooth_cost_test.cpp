// The smooth twin of the Cost against the fit's own Cost and against
// differences of itself: the confidence search relies on both.
#include "confidence/engine/smooth_cost.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "confidence_fixture.hpp"

namespace enfit::confidence {
namespace {

struct Point {
  const char* name;
  Vector p;
};

// The fit's best of the example data, a vector far off it and one on bounds.
const Point kPoints[] = {
    {"dasa-best", {0, 8248.214, -0.2565034, 8.942520, -0.999, 4.936430}},
    {"interior", {0, 900, -0.09, 0.35, -0.6, 3.0}},
    {"on-bounds", {0, 10000, -0.01, 10, -1, 0.50001}},
};

MeasurementTable ExampleTable(int& n) {
  return testing::ReadTable(std::string(ENFIT_EXAMPLES_DIR) + "/steel-synthetic.dat", n);
}

TEST(SmoothCost, AgreesWithTheFitsCost) {
  for (const char* file : {"steel-synthetic.dat", "steel-runouts.dat"}) {
    int n = 0;
    const MeasurementTable table =
        testing::ReadTable(std::string(ENFIT_EXAMPLES_DIR) + "/" + file, n);
    const SmoothCost smooth(table, n, 202000);
    for (const Point& point : kPoints) {
      SCOPED_TRACE(std::string(file) + ", " + point.name);
      const double fit = Cost(table, n, 202000, point.p);
      // The fit stops each Newton solution at a residual of 1e-8 in strain;
      // the Cost moves the more with that the worse the vector fits.
      EXPECT_NEAR(smooth.Value(ToWorking(point.p), nullptr), fit, 1e-3 + 3e-5 * std::fabs(fit));
    }
  }
}

// Central differences with a step small against every curvature here.
void ExpectGradientMatchesDifferences(const SmoothCost& smooth, const Working& w) {
  Working gradient{};
  smooth.Value(w, gradient.data());
  for (int i = 0; i < kParameterCount; ++i) {
    SCOPED_TRACE("coordinate " + std::to_string(i));
    const double h = 1e-6;
    Working plus = w, minus = w;
    plus[i] += h;
    minus[i] -= h;
    const double difference =
        (smooth.Value(plus, nullptr) - smooth.Value(minus, nullptr)) / (2 * h);
    EXPECT_NEAR(gradient[i], difference, 1e-5 * (1 + std::fabs(difference)));
  }
}

TEST(SmoothCost, GradientMatchesDifferences) {
  int n = 0;
  MeasurementTable table = ExampleTable(n);
  for (bool withRunouts : {false, true}) {
    SCOPED_TRACE(withRunouts ? "with runouts" : "failures only");
    // Every third test stopped without failure at the cycles it reached.
    if (withRunouts) {
      for (int k = 3; k <= n; k += 3) table[k].runout = true;
    }
    const SmoothCost smooth(table, n, 202000);
    for (const Point& point : kPoints) {
      SCOPED_TRACE(point.name);
      ExpectGradientMatchesDifferences(smooth, ToWorking(point.p));
    }
  }
}

// The joint Cost of the lives and the stress amplitudes: the lives' Cost plus
// (m/2) ln SSE of ln sigma_a about the cyclic curve the constants imply
// (n' = b/c', K' = sig_f/eps_f^n'), whose stress is found here by bisection
// of the curve's equation in sigma; its gradient with c free and with c' as
// the fourth coordinate (c' held).
TEST(SmoothCost, StressAmplitudesAddTheirProfiledTermAndItsGradient) {
  int n = 0;
  const MeasurementTable table = ExampleTable(n);
  StressResponses stresses;
  for (int k = 1; k <= n; k += 2) {
    stresses.strainAmplitude.push_back(table[k][1]);
    stresses.modulus.push_back(k % 4 == 1 ? 202000 : 195000);
    // About 1100 (eps_a / 0.01)^0.15, off by a few per cent.
    stresses.logStress.push_back(std::log(1100 * std::pow(table[k][1] / 0.01, 0.15)) +
                                 0.03 * std::sin(k));
  }
  const SearchBounds free = SearchBounds::For(Scatter::Weibull);
  const SearchBounds held =
      SearchBounds::For(Scatter::Weibull, {{Constant::DuctilityExponent, -0.6}});
  for (const Point& point : {kPoints[0], kPoints[1]}) {
    SCOPED_TRACE(point.name);
    const Vector& p = point.p;
    const double nPrime = p[2] / (p[2] + p[4]), K = p[1] / std::pow(p[3], nPrime);
    double sse = 0;
    for (int i = 0; i < stresses.Count(); ++i) {
      const double eps_a = stresses.strainAmplitude[i], E = stresses.modulus[i];
      double low = 1e-3, high = E * eps_a;
      for (int j = 0; j < 200; ++j) {
        const double sigma = (low + high) / 2;
        (sigma / E + std::pow(sigma / K, 1 / nPrime) > eps_a ? high : low) = sigma;
      }
      const double r = stresses.logStress[i] - std::log((low + high) / 2);
      sse += r * r;
    }
    const SmoothCost lives(table, n, 202000, Scatter::Weibull, free);
    const SmoothCost joint(table, n, 202000, Scatter::Weibull, free, stresses);
    const Working w = ToWorking(p, free);
    EXPECT_NEAR(joint.Value(w, nullptr) - lives.Value(w, nullptr),
                stresses.Count() / 2.0 * std::log(sse), 1e-9);
    EXPECT_NEAR(joint.StressPart(w), stresses.Count() / 2.0 * std::log(sse), 1e-9);
    ExpectGradientMatchesDifferences(joint, w);
    Vector onHeld = p;
    onHeld[4] = -0.6 - p[2];
    const SmoothCost heldJoint(table, n, 202000, Scatter::Weibull, held, stresses);
    ExpectGradientMatchesDifferences(heldJoint, ToWorking(onHeld, held));
  }
}

TEST(SmoothCost, ScaleSolvesTheCurveAndLifeIsItsQuantile) {
  int n = 0;
  const MeasurementTable table = ExampleTable(n);
  const SmoothCost smooth(table, n, 202000);
  for (const Point& point : kPoints) {
    for (double eps_a : {0.001, 0.004, 0.02}) {
      SCOPED_TRACE(std::string(point.name) + " at " + std::to_string(eps_a));
      const Working w = ToWorking(point.p);
      Working gradient{};
      const double logEta = smooth.LogScale(eps_a, w, gradient.data());
      const double reversals = 2 * std::exp(logEta);
      const double strain = point.p[1] / 202000 * std::pow(reversals, point.p[2]) +
                            point.p[3] * std::pow(reversals, point.p[2] + point.p[4]);
      if (logEta > std::log(1e-8)) {
        EXPECT_NEAR(strain, eps_a, 1e-12 * eps_a);
      }
      const double p = 0.1;
      const double life = std::exp(smooth.LogLife(eps_a, p, w, nullptr));
      EXPECT_NEAR(life, std::exp(logEta) * std::pow(-std::log(1 - p), 1 / point.p[5]),
                  1e-12 * life);
      for (int i = 0; i < 4; ++i) {
        Working plus = w, minus = w;
        plus[i] += 1e-6;
        minus[i] -= 1e-6;
        const double difference =
            (smooth.LogScale(eps_a, plus, nullptr) - smooth.LogScale(eps_a, minus, nullptr)) / 2e-6;
        EXPECT_NEAR(gradient[i], difference, 1e-6 * (1 + std::fabs(difference)));
      }
    }
  }
}

TEST(SmoothCost, WorkingCoordinatesRoundTripAndLandOnBounds) {
  const SearchBounds bounds;
  for (const Point& point : kPoints) {
    SCOPED_TRACE(point.name);
    const Vector back = ToParameters(ToWorking(point.p), bounds);
    for (int i = 1; i <= kParameterCount; ++i)
      EXPECT_NEAR(back[i], point.p[i], 1e-12 * std::fabs(point.p[i]));
  }
  // A coordinate held on its bound maps to the bound's exact value.
  EXPECT_EQ(ToParameters(WorkingLower(bounds), bounds), bounds.lower);
  EXPECT_EQ(ToParameters(WorkingUpper(bounds), bounds), bounds.upper);
}

}  // namespace
}  // namespace enfit::confidence
