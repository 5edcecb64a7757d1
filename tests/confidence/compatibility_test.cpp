// The likelihood-ratio test of the strain-life constants against the cyclic
// curve, checked with a direct six-parameter minimisation (the five life
// parameters and the scatter of ln sigma_a, derivative-free, on the fit's own
// Cost, the curve's stress by a Newton iteration of its own) on two synthetic
// series: stresses that follow the curve the constants imply, and stresses
// 60 % above it; and the practical verdict on both.
#include "confidence/studies/compatibility.hpp"

#include "confidence/engine/confidence_analysis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "confidence_fixture.hpp"
#include "model/parameters.hpp"

namespace enfit::confidence {
namespace {

constexpr double kE = 205000;
// sig_f, b, eps_f, c (c' = b + c = -0.58), BETA.
const Vector kTrue{0, 950, -0.09, 0.35, -0.49, 4};

double Bisect(double low, double high, const std::function<double(double)>& falling) {
  for (int i = 0; i < 200; ++i) {
    const double mid = (low + high) / 2;
    (falling(mid) > 0 ? low : high) = mid;
  }
  return (low + high) / 2;
}

struct Series {
  MeasurementTable table{MeasurementPoint{}};
  std::vector<double> stress{0};
  int n = 0;
};

// Four tests at each of six amplitudes, lives at the Weibull quantiles of
// (j - 0.5)/4, stresses on the implied curve times `scale` and a scatter of
// +-2 %.
Series MakeSeries(double scale) {
  Series s;
  const double nImplied = ImpliedN(kTrue), KImplied = ImpliedK(kTrue);
  const double deviation[] = {0.02, -0.02, -0.02, 0.02, -0.02, 0.02, 0.02, -0.02};
  for (double eps_a : {0.02, 0.01, 0.006, 0.004, 0.003, 0.0025}) {
    const double logReversals = Bisect(0, 40, [&](double t) {
      return kTrue[1] / kE * std::exp(kTrue[2] * t) +
             kTrue[3] * std::exp((kTrue[2] + kTrue[4]) * t) - eps_a;
    });
    const double ETA = std::exp(logReversals) / 2;
    const double sigma = Bisect(
        1, 5000, [&](double x) { return eps_a - x / kE - std::pow(x / KImplied, 1 / nImplied); });
    for (int j = 1; j <= 4; ++j) {
      MeasurementPoint point{};
      point[1] = eps_a;
      point[2] = ETA * std::pow(-std::log(1 - (j - 0.5) / 4), 1 / kTrue[5]);
      s.table.push_back(point);
      s.stress.push_back(sigma * scale * std::exp(deviation[(s.n + j) % 8]));
    }
    s.n += 4;
  }
  return s;
}

// ln sigma on eps_a = sigma/E + (sigma/K')^(1/n'): Newton in sigma from the
// smaller of the two one-term solutions, where the convex left side is
// above eps_a, so the iteration falls monotonically to the root.
double DirectLogStress(double eps_a, double E, double lnK, double n) {
  const double K = std::exp(lnK);
  double sigma = std::min(E * eps_a, K * std::pow(eps_a, n));
  for (int i = 0; i < 100; ++i) {
    const double plastic = std::pow(sigma / K, 1 / n);
    const double f = sigma / E + plastic - eps_a;
    const double step = f / (1 / E + plastic / (n * sigma));
    sigma -= step;
    if (std::fabs(step) < 1e-14 * sigma) break;
  }
  return std::log(sigma);
}

using testing::DirectMinimum;
using testing::Objective;

Vector FromWorking(const std::vector<double>& w) {
  return {0, std::exp(w[0]), w[1], std::exp(w[2]), w[3], std::exp(w[4])};
}

struct Direct {
  double statistic;
  Vector lifeOptimum;
  double lifeCost;
  Vector jointOptimum;  // the six-parameter minimum's life parameters
};

Direct DirectStatistic(const Series& s, const CyclicCurve& curve) {
  std::vector<double> lower, upper;
  for (int i = 1; i <= 5; ++i) {
    const bool log = i != 2 && i != 4;
    lower.push_back(log ? std::log(kLowerSearchBounds[i]) : kLowerSearchBounds[i]);
    upper.push_back(log ? std::log(kUpperSearchBounds[i]) : kUpperSearchBounds[i]);
  }
  const std::vector<double> truth{std::log(950), -0.09, std::log(0.35), -0.49, std::log(4)};
  const std::vector<double> aside{std::log(1500), -0.12, std::log(0.6), -0.45, std::log(3)};
  // Free: the lives alone, and the stresses by least squares of their own.
  Objective life{
      [&](const std::vector<double>& w) { return Cost(s.table, s.n, kE, FromWorking(w)); }};
  std::vector<double> lifeAt;
  const double lifeMin = DirectMinimum(life, lower, upper, {truth, aside}, &lifeAt);
  const int m = curve.TestsUsed();
  auto sseAt = [&](double lnK, double n) {
    double sum = 0;
    for (int k : curve.used) {
      const double r = std::log(s.stress[k]) - DirectLogStress(s.table[k][1], kE, lnK, n);
      sum += r * r;
    }
    return sum;
  };
  Objective stresses{[&](const std::vector<double>& c) { return sseAt(c[0], c[1]); }};
  const double sse = DirectMinimum(stresses, {std::log(100.0), 0.01}, {std::log(1e5), 0.9},
                                   {{std::log(1000.0), 0.15}, {std::log(1500.0), 0.1}});
  const double freeMin = lifeMin + m * std::log(std::sqrt(sse / m)) + m / 2.0;
  // Constrained: six parameters, the scatter s explicit.
  Objective joint{[&](const std::vector<double>& w) {
    const Vector p = FromWorking(w);
    const double n = ImpliedN(p), lnK = std::log(ImpliedK(p)), lnS = w[5];
    double sum = Cost(s.table, s.n, kE, p);
    for (int k : curve.used) {
      const double r = std::log(s.stress[k]) - DirectLogStress(s.table[k][1], kE, lnK, n);
      sum += lnS + r * r / (2 * std::exp(2 * lnS));
    }
    return sum;
  }};
  std::vector<double> lower6 = lower, upper6 = upper;
  lower6.push_back(-12);
  upper6.push_back(2);
  std::vector<double> t6 = truth, a6 = aside, l6 = lifeAt;
  for (auto* start : {&t6, &a6, &l6}) start->push_back(std::log(0.03));
  std::vector<double> jointAt;
  const double constrainedMin = DirectMinimum(joint, lower6, upper6, {t6, a6, l6}, &jointAt);
  return {2 * (constrainedMin - freeMin), FromWorking(lifeAt), lifeMin, FromWorking(jointAt)};
}

class CompatibilityAgainstDirect : public ::testing::TestWithParam<double> {};

TEST_P(CompatibilityAgainstDirect, StatisticAsTheDirectMinimisationGivesIt) {
  const double scale = GetParam();
  const Series s = MakeSeries(scale);
  const CyclicCurve curve = FitCyclicCurve(s.table, s.n, s.stress, {}, kE, 0.95);
  ASSERT_GE(curve.TestsUsed(), 3);
  const Direct direct = DirectStatistic(s, curve);
  const Compatibility test =
      TestCompatibility(s.table, s.n, kE, direct.lifeOptimum, direct.lifeCost, curve, s.stress);
  ASSERT_TRUE(test.statement.Made()) << test.statement.Why();
  RecordProperty("statistic", std::to_string(test.statistic));
  RecordProperty("direct", std::to_string(direct.statistic));
  EXPECT_NEAR(test.statistic, direct.statistic, 0.02 + 0.002 * direct.statistic);
  EXPECT_NEAR(test.chiSquarePValue, std::exp(-test.statistic / 2), 1e-15);
  EXPECT_FALSE(test.pValue.Simulated()) << "no series asked for";
  EXPECT_EQ(test.pValue.value, test.chiSquarePValue);
  EXPECT_NEAR(test.constrainedN, ImpliedN(test.constrained), 1e-15);
  // The joint optimum is the six-parameter minimum, the stress scatter
  // profiled out in the one and explicit in the other.
  EXPECT_NEAR(test.constrained[1], direct.jointOptimum[1], 2e-3 * direct.jointOptimum[1]);
  EXPECT_NEAR(test.constrained[2], direct.jointOptimum[2], 2e-4);
  EXPECT_NEAR(test.constrained[3], direct.jointOptimum[3], 5e-3 * direct.jointOptimum[3]);
  EXPECT_NEAR(test.constrained[4], direct.jointOptimum[4], 2e-3);
  EXPECT_NEAR(test.constrained[5], direct.jointOptimum[5], 5e-3 * direct.jointOptimum[5]);
  // The verdict compares the two curves' stresses at the tested amplitudes.
  EXPECT_EQ(test.tolerance, kDefaultStressTolerance);
  if (scale == 1) {
    EXPECT_LT(test.statistic, 2.0) << "stresses on the implied curve";
    EXPECT_GT(test.pValue.value, 0.3);
    EXPECT_TRUE(test.compatible);
    EXPECT_LT(test.largestStressDifference, 0.02);
  } else {
    EXPECT_GT(test.statistic, 20.0) << "stresses off the implied curve";
    EXPECT_LT(test.pValue.value, 1e-4);
    EXPECT_FALSE(test.compatible);
    EXPECT_GT(test.largestStressDifference, kDefaultStressTolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Series, CompatibilityAgainstDirect, ::testing::Values(1.0, 1.6),
                         [](const auto& info) {
                           return info.param == 1 ? std::string("Compatible")
                                                  : std::string("Incompatible");
                         });

TEST(Compatibility, SimulatedPValueWhateverTheThreadCount) {
  for (double scale : {1.0, 1.6}) {
    const Series s = MakeSeries(scale);
    const CyclicCurve curve = FitCyclicCurve(s.table, s.n, s.stress, {}, kE, 0.95);
    const double cost = Cost(s.table, s.n, kE, kTrue);
    auto test = [&](int series, int threads) {
      return TestCompatibility(s.table, s.n, kE, kTrue, cost, curve, s.stress, {}, series, threads);
    };
    const Compatibility plain = test(0, 1), one = test(20, 1), three = test(20, 3);
    ASSERT_TRUE(one.statement.Made()) << one.statement.Why();
    EXPECT_EQ(one.statistic, plain.statistic) << "the data's own fits do not change";
    ASSERT_TRUE(one.pValue.Simulated());
    EXPECT_EQ(one.series, 20);
    EXPECT_EQ(one.used, one.pValue.simulations);
    EXPECT_GE(one.used, 18) << "series drawn from the null refit";
    EXPECT_EQ(one.pValue.value, (1.0 + one.pValue.atLeast) / (one.used + 1));
    EXPECT_EQ(one.pValue.atLeast, three.pValue.atLeast);
    EXPECT_EQ(one.pValue.value, three.pValue.value);
    EXPECT_EQ(one.chiSquarePValue, plain.pValue.value);
    if (scale == 1) {
      EXPECT_GT(one.pValue.value, 0.2) << "stresses on the implied curve";
    } else {
      EXPECT_TRUE(one.pValue.BelowResolution()) << "stresses off the implied curve";
    }
  }
}

// The engine on the joint Cost of the lives and the stress amplitudes: its
// estimate is the six-parameter minimum, and each end of its b interval lies
// where the six-parameter likelihood, minimised with b held, has risen by
// half the chi-square quantile (1.920729 at 95 %).
TEST(Compatibility, JointAnalysisEstimateAndEndsAsTheDirectMinimisationGivesThem) {
  const Series s = MakeSeries(1.0);
  const CyclicCurve curve = FitCyclicCurve(s.table, s.n, s.stress, {}, kE, 0.95);
  const Direct direct = DirectStatistic(s, curve);
  const Compatibility test =
      TestCompatibility(s.table, s.n, kE, direct.lifeOptimum, direct.lifeCost, curve, s.stress);
  ASSERT_TRUE(test.statement.Made());
  AnalysisInput input;
  input.table = &s.table;
  input.n = s.n;
  input.E = kE;
  for (int k : curve.used) {
    input.stresses.strainAmplitude.push_back(s.table[k][1]);
    input.stresses.modulus.push_back(kE);
    input.stresses.logStress.push_back(std::log(s.stress[k]));
  }
  input.starts = {direct.lifeOptimum, test.constrained};
  input.fileParameters = direct.lifeOptimum;
  input.fileCost = direct.lifeCost +
                   StressTerm(input.stresses, ToWorking(direct.lifeOptimum).data(), false, nullptr);
  input.amplitudes = {0.006};
  input.probabilities = {0.5};
  input.designs.clear();
  const Analysis analysis = Analyse(input);
  const Vector& p = analysis.optimum.refined;
  EXPECT_NEAR(p[1], direct.jointOptimum[1], 2e-3 * direct.jointOptimum[1]);
  EXPECT_NEAR(p[2], direct.jointOptimum[2], 2e-4);
  EXPECT_NEAR(p[3], direct.jointOptimum[3], 5e-3 * direct.jointOptimum[3]);
  EXPECT_NEAR(p[4], direct.jointOptimum[4], 2e-3);
  EXPECT_NEAR(p[5], direct.jointOptimum[5], 5e-3 * direct.jointOptimum[5]);
  const auto& intervals = analysis.intervals;
  for (int i = 0; i < 5; ++i) {
    EXPECT_LT(intervals[i].lower.value, p[i + 1]) << i;
    EXPECT_GT(intervals[i].upper.value, p[i + 1]) << i;
    EXPECT_FALSE(intervals[i].lower.atBound || intervals[i].upper.atBound) << i;
    for (const End* end : {&intervals[i].lower, &intervals[i].upper}) {
      // Checked with the fit's own Cost of the lives and the stresses' term.
      const double cost = Cost(s.table, s.n, kE, end->at) +
                          StressTerm(input.stresses, ToWorking(end->at).data(), false, nullptr);
      EXPECT_NEAR(end->cost, cost, 1e-9 * std::fabs(cost)) << i;
      EXPECT_LE(end->cost, end->threshold) << i;
    }
  }
  // The direct profile of b at the lower end: six parameters with b held.
  auto profileOfB = [&](double b) {
    Objective held{[&](const std::vector<double>& w) {
      const Vector q{0, std::exp(w[0]), b, std::exp(w[1]), w[2], std::exp(w[3])};
      const double n = ImpliedN(q), lnK = std::log(ImpliedK(q));
      double sum = Cost(s.table, s.n, kE, q);
      for (int k : curve.used) {
        const double r = std::log(s.stress[k]) - DirectLogStress(s.table[k][1], kE, lnK, n);
        sum += w[4] + r * r / (2 * std::exp(2 * w[4]));
      }
      return sum;
    }};
    const std::vector<double> start{std::log(p[1]), std::log(p[3]), p[4], std::log(p[5]),
                                    std::log(0.03)};
    return DirectMinimum(held, {std::log(100.0), std::log(1e-4), -1, std::log(0.1), -12},
                         {std::log(1e4), std::log(10.0), -0.01, std::log(1000.0), 2}, {start});
  };
  const double atEstimate = profileOfB(p[2]);
  EXPECT_NEAR(profileOfB(intervals[1].lower.value) - atEstimate, 1.920729, 0.02);
  EXPECT_NEAR(profileOfB(intervals[1].upper.value) - atEstimate, 1.920729, 0.02);
}

TEST(Compatibility, ImpliedCurveOfTheConstants) {
  // n'_c = b / (b + c), K'_c = sig_f / eps_f^n'_c.
  EXPECT_NEAR(ImpliedN(kTrue), 0.09 / 0.58, 1e-15);
  EXPECT_NEAR(ImpliedK(kTrue), 950 / std::pow(0.35, 0.09 / 0.58), 1e-9);
}

}  // namespace
}  // namespace enfit::confidence
