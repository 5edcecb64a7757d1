// The constrained joint estimate of the lives and the stress amplitudes held
// to an independent minimisation of the joint Cost (Nelder-Mead from a grid
// of starts, the cyclic curve's stress by a Newton iteration of its own), on
// six-test series whose lives alone leave the curve far from the one the
// stresses fix; and the practical verdict, which must look at the lives as
// well as the stresses: a series whose stresses follow a curve that does not
// fit its lives is met in stress by a joint estimate that moves the lives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "confidence/studies/compatibility.hpp"
#include "confidence/studies/cyclic_curve.hpp"
#include "confidence_fixture.hpp"
#include "model/parameters.hpp"

namespace enfit::confidence {
namespace {

double Bisect(double low, double high, const std::function<double(double)>& falling) {
  for (int i = 0; i < 200; ++i) {
    const double mid = (low + high) / 2;
    (falling(mid) > 0 ? low : high) = mid;
  }
  return (low + high) / 2;
}

// ln sigma on eps_a = sigma/E + (sigma/K')^(1/n'), Newton from below the root.
double DirectLogStress(double eps_a, double E, double lnK, double n) {
  const double K = std::exp(lnK);
  double sigma = std::min(E * eps_a, K * std::pow(eps_a, n));
  for (int i = 0; i < 100; ++i) {
    const double plastic = std::pow(sigma / K, 1 / n);
    const double step = (sigma / E + plastic - eps_a) / (1 / E + plastic / (n * sigma));
    sigma -= step;
    if (std::fabs(step) < 1e-14 * sigma) break;
  }
  return std::log(sigma);
}

// The median reversals' logarithm of the curve at eps_a.
double LogReversals(const Vector& p, double E, double eps_a) {
  return Bisect(0, 40, [&](double t) {
    return p[1] / E * std::exp(p[2] * t) + p[3] * std::exp((p[2] + p[4]) * t) - eps_a;
  });
}

Vector FromWorking(const std::vector<double>& w) {
  return {0, std::exp(w[0]), w[1], std::exp(w[2]), w[3], std::exp(w[4])};
}

struct Series {
  double E = 0;
  MeasurementTable table{MeasurementPoint{}};
  std::vector<double> stress{0};
  int n = 0;
  void Add(double eps_a, double N, double sigma) {
    MeasurementPoint point{};
    point[1] = eps_a;
    point[2] = N;
    table.push_back(point);
    stress.push_back(sigma);
    ++n;
  }
};

// One test a row of eps_a, N and sigma_a, at E 216000 MPa.
Series SteelAt216GPa(const std::vector<std::array<double, 3>>& rows) {
  Series s;
  s.E = 216000;
  for (const auto& row : rows) s.Add(row[0], row[1], row[2]);
  return s;
}

// Six tests of a steel, one per strain amplitude from 0.02 down to 0.002,
// stresses 650 .. 330 MPa; the lives scatter about a curve whose implied
// cyclic curve is the stresses' one, but too little is known from six lives
// for the lives alone to find it (their optimum has a shape above 30 and c'
// near -0.7).
Series SixTests() {
  return SteelAt216GPa({{0.02, 173, 650},
                        {0.01, 1035, 555},
                        {0.006, 4876, 480},
                        {0.004, 26795, 430},
                        {0.003, 79350, 390},
                        {0.002, 405287, 330}});
}

// A published 6-test example of a steel, one test per strain amplitude from
// 0.02 down to 0.002. Its lives alone put b on the analysis box's end
// (-0.01) with a shape above 30; the joint estimate is inside the box.
Series PublishedSixTests() {
  return SteelAt216GPa({{0.02, 200, 650},
                        {0.015, 350, 625},
                        {0.01, 1100, 555},
                        {0.006, 4600, 480},
                        {0.0035, 26000, 395},
                        {0.002, 560000, 330}});
}

struct Bounds {
  std::vector<double> lower, upper;
};
// The analysis's box (the same values; the search is the test's own).
Bounds WorkingBox() {
  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull, {});
  Bounds box;
  for (int i = 1; i <= 5; ++i) {
    const bool log = i != 2 && i != 4;
    box.lower.push_back(log ? std::log(bounds.lower[i]) : bounds.lower[i]);
    box.upper.push_back(log ? std::log(bounds.upper[i]) : bounds.upper[i]);
  }
  return box;
}

// Starts over the range of metals: sig_f', b, c' and the shape on a grid.
std::vector<std::vector<double>> GridStarts() {
  std::vector<std::vector<double>> starts;
  for (double sigma : {800.0, 1500.0}) {
    for (double b : {-0.05, -0.1, -0.15}) {
      for (double sum : {-0.4, -0.6}) {
        for (double shape : {4.0, 15.0}) {
          starts.push_back({std::log(sigma), b, std::log(0.3), sum - b, std::log(shape)});
        }
      }
    }
  }
  return starts;
}

struct Direct {
  Vector lifeOptimum;
  double lifeCost = 0;
  Vector joint;  // the joint Cost's minimum
  double statistic = 0;
};

// The lives alone, the free curve's least squares and the joint Cost
// (lives' Cost + (m/2) ln SSE about the implied curve), each minimised
// directly; the statistic twice the joint minimum less the free one.
Direct DirectFits(const Series& s) {
  const Bounds box = WorkingBox();
  testing::Objective lives{
      [&](const std::vector<double>& w) { return Cost(s.table, s.n, s.E, FromWorking(w)); }};
  std::vector<double> lifeAt, jointAt;
  Direct d;
  d.lifeCost = testing::DirectMinimum(lives, box.lower, box.upper, GridStarts(), &lifeAt);
  d.lifeOptimum = FromWorking(lifeAt);
  auto sse = [&](double lnK, double n) {
    double sum = 0;
    for (int k = 1; k <= s.n; ++k) {
      const double r = std::log(s.stress[k]) - DirectLogStress(s.table[k][1], s.E, lnK, n);
      sum += r * r;
    }
    return sum;
  };
  testing::Objective curve{[&](const std::vector<double>& c) { return sse(c[0], c[1]); }};
  const double freeSse =
      testing::DirectMinimum(curve, {std::log(100.0), 0.01}, {std::log(1e5), 0.9},
                             {{std::log(1000.0), 0.15}, {std::log(1500.0), 0.1}});
  testing::Objective joint{[&](const std::vector<double>& w) {
    const Vector p = FromWorking(w);
    return Cost(s.table, s.n, s.E, p) +
           s.n / 2.0 * std::log(sse(std::log(ImpliedK(p)), ImpliedN(p)));
  }};
  std::vector<std::vector<double>> starts = GridStarts();
  starts.push_back(lifeAt);
  const double jointMin = testing::DirectMinimum(joint, box.lower, box.upper, starts, &jointAt);
  d.joint = FromWorking(jointAt);
  d.statistic = 2 * (jointMin - (d.lifeCost + s.n / 2.0 * std::log(freeSse)));
  return d;
}

struct JointCase {
  const char* name;
  Series (*series)();
  // Where the lives alone leave the curve: their shape above, c' below.
  double livesShapeAbove, livesSumBelow;
  // The statistic of a multistart Nelder-Mead minimisation of each of its
  // terms over the analysis box, apart from this test's (NaN: none).
  double statistic;
};

class JointOptimum : public ::testing::TestWithParam<JointCase> {};

TEST_P(JointOptimum, AtTheDirectMinimumOfTheJointCost) {
  const JointCase& c = GetParam();
  const Series s = c.series();
  const Direct direct = DirectFits(s);
  const CyclicCurve curve = FitCyclicCurve(s.table, s.n, s.stress, {}, s.E, 0.95);
  ASSERT_TRUE(curve.fitted);
  const Compatibility test =
      TestCompatibility(s.table, s.n, s.E, direct.lifeOptimum, direct.lifeCost, curve, s.stress);
  ASSERT_TRUE(test.statement.Made()) << test.statement.Why();
  RecordProperty("statistic", std::to_string(test.statistic));
  RecordProperty("direct", std::to_string(direct.statistic));
  // The lives alone are far from the joint optimum: a steep shape and c'
  // below the stresses' one.
  EXPECT_GT(direct.lifeOptimum[5], c.livesShapeAbove);
  EXPECT_LT(direct.lifeOptimum[2] + direct.lifeOptimum[4], c.livesSumBelow);
  EXPECT_NEAR(test.statistic, direct.statistic, 0.05);
  if (!std::isnan(c.statistic)) {
    EXPECT_NEAR(test.statistic, c.statistic, 0.05);
  }
  // The joint constants to three digits.
  for (int i = 1; i <= 5; ++i) {
    const double digits = i == 2 || i == 4 ? 5e-4 : 5e-4 * direct.joint[i];
    EXPECT_NEAR(test.constrained[i], direct.joint[i], digits) << "parameter " << i;
  }
  EXPECT_TRUE(test.stressesAgree);
  EXPECT_LT(test.largestStressDifference, 0.007);
  EXPECT_TRUE(test.livesAgree);
  EXPECT_EQ(test.amplitudesOutside, 0);
  EXPECT_TRUE(test.compatible);
}

// The published example's lives-alone minimum over the box is 39.2505
// (b = -0.01), the free curve's SSE 1.99260e-3 (K' 1498.87, n' 0.20297) and
// the joint minimum 28.4617, so the statistic is 15.732.
INSTANTIATE_TEST_SUITE_P(SixTests, JointOptimum,
                         ::testing::Values(JointCase{"HomeMade", SixTests, 20, -0.6, NAN},
                                           JointCase{"Published", PublishedSixTests, 20, -0.44,
                                                     15.732}),
                         [](const auto& info) { return std::string(info.param.name); });

// Three tests at each of seven amplitudes, lives at the Weibull quantiles of
// (j - 0.5)/3 about the curve p, stresses +-1 % about the cyclic curve of
// ln K' = lnK and n'.
Series TwentyOneTests(const Vector& p, double lnK, double nPrime) {
  Series s;
  s.E = 205000;
  const double deviation[] = {0.01, -0.01, 0.0};
  for (double eps_a : {0.015, 0.01, 0.007, 0.005, 0.004, 0.003, 0.0025}) {
    const double ETA = std::exp(LogReversals(p, s.E, eps_a)) / 2;
    const double sigma = std::exp(DirectLogStress(eps_a, s.E, lnK, nPrime));
    for (int j = 1; j <= 3; ++j) {
      s.Add(eps_a, ETA * std::pow(-std::log(1 - (j - 0.5) / 3), 1 / p[5]),
            sigma * std::exp(deviation[(s.n + j) % 3]));
    }
  }
  return s;
}

struct SidesCase {
  const char* name;
  double hardening;  // n' of the stresses' curve; 0: the curve the lives imply
  bool stressesAgree, livesAgree;
};

class VerdictSides : public ::testing::TestWithParam<SidesCase> {};

// The stresses' curve of the incompatible series crosses the implied one at
// eps_a = 0.005 and is flatter (n' 0.08 for 0.15): a joint estimate can meet
// it within the stress tolerance only by moving b and c', and so the lives.
TEST_P(VerdictSides, NamesTheSideThatDisagrees) {
  const SidesCase& c = GetParam();
  const Vector p{0, 950, -0.09, 0.35, -0.51, 8};  // c' = -0.6, n' = 0.15
  double nPrime = ImpliedN(p), lnK = std::log(ImpliedK(p));
  if (c.hardening > 0) {
    const double at = DirectLogStress(0.005, 205000, lnK, nPrime);
    const double plastic = 0.005 - std::exp(at) / 205000;
    nPrime = c.hardening;
    lnK = at - nPrime * std::log(plastic);
  }
  const Series s = TwentyOneTests(p, lnK, nPrime);
  const CyclicCurve curve = FitCyclicCurve(s.table, s.n, s.stress, {}, s.E, 0.95);
  const Direct direct = DirectFits(s);
  const Compatibility test =
      TestCompatibility(s.table, s.n, s.E, direct.lifeOptimum, direct.lifeCost, curve, s.stress);
  ASSERT_TRUE(test.statement.Made()) << test.statement.Why();
  RecordProperty("statistic", std::to_string(test.statistic));
  RecordProperty("stress_difference", std::to_string(test.largestStressDifference));
  RecordProperty("life_shift", std::to_string(test.largestLifeShift));
  EXPECT_EQ(test.stressesAgree, c.stressesAgree);
  EXPECT_EQ(test.livesAgree, c.livesAgree);
  EXPECT_EQ(test.compatible, c.stressesAgree && c.livesAgree);
  EXPECT_EQ(test.amplitudesOutside > 0, !c.livesAgree);
  EXPECT_EQ(test.lifeLevel, kDefaultLifeLevel);
  if (!c.livesAgree) {
    EXPECT_GT(std::fabs(test.largestLifeShift), 0.15);
  }
}

INSTANTIATE_TEST_SUITE_P(Series, VerdictSides,
                         ::testing::Values(SidesCase{"StressesOnTheImpliedCurve", 0, true, true},
                                           SidesCase{"StressesOfAnotherCurve", 0.06, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enfit::confidence
