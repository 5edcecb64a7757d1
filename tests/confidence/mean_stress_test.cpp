// The mean-stress models fitted with the curve: Walker's and Morrow's Costs
// and their gradients, the fitted exponent against a minimisation written
// here from the model's equations alone, and what the study says when the
// ratios do not spread.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "confidence/engine/region_search.hpp"
#include "confidence/studies/mean_stress.hpp"

namespace enfit::confidence {
namespace {

constexpr double kE = 205000;
// sig_f, b, eps_f, c, BETA: a steel's curve, plastic exponent b + c = -0.6.
const Vector kTruth = {0, 950, -0.085, 0.3, -0.515, 4};

struct Ratios {
  MeasurementTable table;
  std::vector<double> ratio, mean;
};

// ln(2 ETA) of the curve at eps_a by bisection.
double LogReversals(double eps_a, const Vector& p) {
  double low = std::log(2.0), high = std::log(2e12);
  for (int i = 0; i < 70; ++i) {
    const double t = 0.5 * (low + high);
    const double strain = p[1] / kE * std::exp(p[2] * t) + p[3] * std::exp((p[2] + p[4]) * t);
    (strain > eps_a ? low : high) = t;
  }
  return 0.5 * (low + high);
}

// Eight tests at each ratio (R = -1, 0, 0.5) from Walker's model with gamma,
// Weibull lives, runouts at 2e6 cycles.
Ratios Drawn(double gamma, unsigned seed, std::vector<double> ratios = {-1, 0, 0.5}) {
  std::mt19937_64 generator(seed);
  Ratios r;
  r.table.resize(1);
  r.ratio.assign(1, 0);
  r.mean.assign(1, 0);
  for (double R : ratios) {
    // Lower amplitudes at higher ratios, so that every ratio's lives reach
    // the runout limit.
    const double scale = R < -0.5 ? 1 : R < 0.25 ? 0.75 : 0.55;
    for (double eps_a : {0.006, 0.006, 0.003, 0.003, 0.0018, 0.0018, 0.0013, 0.0013}) {
      eps_a *= scale;
      const double ETA = std::exp(LogReversals(eps_a, kTruth)) / 2 *
                         std::pow((1 - R) / 2, -(1 - gamma) / kTruth[2]);
      const double u = (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53;
      const double N = ETA * std::pow(-std::log(u), 1 / kTruth[5]);
      MeasurementPoint point;
      point[1] = eps_a;
      point[2] = std::min(N, 2e6);
      point.runout = N > 2e6;
      r.table.push_back(point);
      r.ratio.push_back(R);
      const double max = 2 * 200 / (1 - R);
      r.mean.push_back(max * (1 + R) / 2);
    }
  }
  return r;
}

MeanStressCost CostOf(const Ratios& r, Scatter scatter, StressResponses stresses = {}) {
  return MeanStressCost(r.table, static_cast<int>(r.table.size()) - 1, kE, scatter,
                        SearchBounds::For(scatter), r.ratio, r.mean, std::move(stresses));
}

// The study's input for r, started from the truth, chi-square thresholds.
MeanStressInput InputOf(const Ratios& r) {
  MeanStressInput input;
  input.table = &r.table;
  input.n = static_cast<int>(r.table.size()) - 1;
  input.E = kE;
  input.bounds = SearchBounds::For(Scatter::Weibull);
  input.start = kTruth;
  input.ratio = r.ratio;
  input.meanStress = r.mean;
  return input;
}

// Stress amplitudes of r's tests 3 % above and below a cyclic curve that is
// not quite the truth's, so that the stresses' term has a gradient.
StressResponses StressesOf(const Ratios& r) {
  StressResponses s;
  for (std::size_t k = 1; k < r.table.size(); ++k) {
    s.strainAmplitude.push_back(r.table[k][1]);
    s.modulus.push_back(kE);
    s.logStress.push_back(std::log(1100.0) + 0.13 * std::log(r.table[k][1]) +
                          (k % 2 == 0 ? 0.03 : -0.03));
  }
  return s;
}

// Every coordinate's derivative against central differences, for both
// scatters and both models, at points off the optimum.
TEST(MeanStressCost, GradientsMatchDifferences) {
  const Ratios r = Drawn(0.65, 7);
  const std::pair<bool, Scatter> cases[] = {{false, Scatter::Weibull},
                                            {false, Scatter::Lognormal},
                                            {true, Scatter::Weibull},
                                            {true, Scatter::Lognormal}};
  for (const auto& [joint, scatter] : cases) {
    SCOPED_TRACE(joint ? "lives and stresses" : "lives alone");
    const MeanStressCost cost = CostOf(r, scatter, joint ? StressesOf(r) : StressResponses{});
    Working w = ToWorking(kTruth);
    if (scatter == Scatter::Lognormal) w[4] = std::log(0.4);
    const WalkerPoint x{w[0] + 0.02, w[1] - 0.005, w[2] - 0.05, w[3] + 0.01, w[4] - 0.1, 0.7};
    WalkerPoint gradient{};
    cost.Walker(x, gradient.data());
    for (int i = 0; i <= kParameterCount; ++i) {
      const double h = 1e-6;
      WalkerPoint up = x, down = x;
      up[i] += h;
      down[i] -= h;
      const double difference = (cost.Walker(up, nullptr) - cost.Walker(down, nullptr)) / (2 * h);
      EXPECT_NEAR(gradient[i], difference, 1e-4 * (1 + std::fabs(difference)))
          << ScatterName(scatter) << " Walker coordinate " << i;
    }
    Working mw{w[0] + 0.2, w[1], w[2], w[3], w[4]};
    Working morrow{};
    cost.Morrow(mw, morrow.data());
    for (int i = 0; i < kParameterCount; ++i) {
      const double h = 1e-6;
      Working up = mw, down = mw;
      up[i] += h;
      down[i] -= h;
      const double difference = (cost.Morrow(up, nullptr) - cost.Morrow(down, nullptr)) / (2 * h);
      EXPECT_NEAR(morrow[i], difference, 1e-4 * (1 + std::fabs(difference)))
          << ScatterName(scatter) << " Morrow coordinate " << i;
    }
  }
}

// With gamma = 1 the ratio drops out and Walker's Cost is the curve's own;
// with no mean stress Morrow's is too.
TEST(MeanStressCost, NoEffectIsTheCurvesCost) {
  const Ratios r = Drawn(0.65, 11);
  const MeanStressCost cost = CostOf(r, Scatter::Weibull);
  const Working w = ToWorking(kTruth);
  const WalkerPoint x{w[0], w[1], w[2], w[3], w[4], 1.0};
  const double curve = cost.Curve().Value(w, nullptr);
  EXPECT_NEAR(cost.Walker(x, nullptr), curve, 1e-9 * std::fabs(curve));
  Ratios unloaded = r;
  std::fill(unloaded.mean.begin(), unloaded.mean.end(), 0.0);
  EXPECT_NEAR(CostOf(unloaded, Scatter::Weibull).Morrow(w, nullptr), curve,
              1e-9 * std::fabs(curve));
}

// Minus the Weibull log-likelihood of Walker's model from its equations:
// coordinates ln sig_f, b, ln eps_f, c, ln BETA, gamma; infinite outside
// the box the analysis searches.
double DirectCost(const Ratios& r, const std::array<double, 6>& x) {
  const Vector p = {0, std::exp(x[0]), x[1], std::exp(x[2]), x[3], std::exp(x[4])};
  // The analysis's box: with b near 0 the elastic term is flat and gamma
  // runs off with it.
  for (int i = 1; i <= 5; ++i) {
    if (!(p[i] >= kAnalysisLower[i] && p[i] <= kAnalysisUpper[i])) return HUGE_VAL;
  }
  if (!(x[5] >= kGammaLower && x[5] <= kGammaUpper)) return HUGE_VAL;
  double sum = 0;
  for (std::size_t k = 1; k < r.table.size(); ++k) {
    const double logEta = LogReversals(r.table[k][1], p) - std::log(2.0) -
                          (1 - x[5]) / p[2] * std::log((1 - r.ratio[k]) / 2);
    const double z = p[5] * (std::log(r.table[k][2]) - logEta);
    sum += r.table[k].runout
               ? -std::exp(z)
               : std::log(p[5]) - logEta + z - std::exp(z) - (std::log(r.table[k][2]) - logEta);
  }
  return -sum;
}

// Nelder-Mead with restarts, from the truth.
std::array<double, 6> DirectMinimum(const Ratios& r, double& best) {
  const Working w = ToWorking(kTruth);
  std::array<double, 6> start{w[0], w[1], w[2], w[3], w[4], 0.65};
  for (int restart = 0; restart < 4; ++restart) {
    std::array<std::array<double, 6>, 7> simplex;
    std::array<double, 7> value{};
    const double steps[6] = {0.05, 0.01, 0.1, 0.03, 0.1, 0.1};
    for (int v = 0; v < 7; ++v) {
      simplex[v] = start;
      if (v > 0) simplex[v][v - 1] += steps[v - 1];
      value[v] = DirectCost(r, simplex[v]);
    }
    for (int iteration = 0; iteration < 2500; ++iteration) {
      std::array<int, 7> order{0, 1, 2, 3, 4, 5, 6};
      std::sort(order.begin(), order.end(), [&](int a, int b) { return value[a] < value[b]; });
      const int worst = order[6];
      std::array<double, 6> centre{};
      for (int v = 0; v < 6; ++v) {
        for (int i = 0; i < 6; ++i) centre[i] += simplex[order[v]][i] / 6;
      }
      const auto along = [&](double t) {
        std::array<double, 6> point{};
        for (int i = 0; i < 6; ++i) point[i] = centre[i] + t * (simplex[worst][i] - centre[i]);
        return point;
      };
      const std::array<double, 6> reflected = along(-1);
      const double fr = DirectCost(r, reflected);
      if (fr < value[order[0]]) {
        const std::array<double, 6> expanded = along(-2);
        const double fe = DirectCost(r, expanded);
        simplex[worst] = fe < fr ? expanded : reflected;
        value[worst] = std::min(fe, fr);
      } else if (fr < value[order[5]]) {
        simplex[worst] = reflected;
        value[worst] = fr;
      } else {
        const std::array<double, 6> contracted = along(0.5);
        const double fc = DirectCost(r, contracted);
        if (fc < value[worst]) {
          simplex[worst] = contracted;
          value[worst] = fc;
        } else {
          for (int v = 1; v < 7; ++v) {
            for (int i = 0; i < 6; ++i) {
              simplex[order[v]][i] = 0.5 * (simplex[order[v]][i] + simplex[order[0]][i]);
            }
            value[order[v]] = DirectCost(r, simplex[order[v]]);
          }
        }
      }
    }
    const int lowest =
        static_cast<int>(std::min_element(value.begin(), value.end()) - value.begin());
    start = simplex[lowest];
    best = value[lowest];
  }
  return start;
}

// The study's gamma and Cost against the direct minimisation, on two series.
TEST(MeanStressStudy, FittedGammaMatchesADirectMinimisation) {
  for (unsigned seed : {3u, 5u}) {
    const Ratios r = Drawn(0.65, seed);
    MeanStressInput input = InputOf(r);
    const MeanStressStudy study = StudyMeanStress(input);
    ASSERT_TRUE(study.estimable);
    double direct = 0;
    const std::array<double, 6> x = DirectMinimum(r, direct);
    EXPECT_NEAR(study.walker.gamma, x[5], 2e-3) << "seed " << seed;
    EXPECT_NEAR(study.walker.cost, direct, 1e-5 * std::fabs(direct)) << "seed " << seed;
    // The interval holds the estimate and the held fits lie above the free one.
    EXPECT_LT(study.lower, study.walker.gamma);
    EXPECT_GT(study.upper, study.walker.gamma);
    EXPECT_GE(study.swt.cost, study.walker.cost - 1e-9);
    EXPECT_GE(study.none.cost, study.walker.cost - 1e-9);
  }
}

// With gamma held at 1 Walker's model is the curve's own, so the ends of a
// life's interval are where the engine's profile of that life (a different
// search: a constrained minimisation over all five) reaches the threshold;
// at a low amplitude (the elastic term dominates) and a high one (the
// plastic term does).
TEST(MeanStressStudy, LifeIntervalEndsLieOnTheProfileThreshold) {
  const Ratios r = Drawn(0.65, 17);
  const MeanStressCost cost = CostOf(r, Scatter::Weibull);
  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull);
  const WalkerPoint truth = [] {
    const Working w = ToWorking(kTruth);
    return WalkerPoint{w[0], w[1], w[2], w[3], w[4], 1.0};
  }();
  const MeanStressFit fit = FitWalker(cost, bounds, {truth}, 1.0);
  const double threshold = fit.cost + 1.92;
  for (double eps_a : {0.0012, 0.008}) {
    const LifeInterval interval =
        WalkerLifeInterval(cost, bounds, fit, 1.0, eps_a, 0.0, 0.5, threshold);
    ASSERT_TRUE(std::isfinite(interval.lower) && std::isfinite(interval.upper)) << eps_a;
    for (double end : {interval.lower, interval.upper}) {
      const LocalMinimum profile = Profile(cost.Curve(), Target::LogLife(eps_a, 0.5), end,
                                           ToWorking(fit.parameters, bounds), bounds);
      EXPECT_NEAR(profile.cost, threshold, 2e-3) << "eps_a " << eps_a << " end " << end;
    }
  }
}

// A fit whose search cannot proceed (a Cost that is not a number anywhere:
// a modulus that is not one) is not made, and its reason keeps NLopt's
// result code; a fit of sound data is made.
TEST(MeanStressStudy, AFitWhoseSearchFailsSaysWhyWithTheResultCode) {
  const Ratios r = Drawn(0.65, 17);
  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull);
  const Working w = ToWorking(kTruth);
  const WalkerPoint truth{w[0], w[1], w[2], w[3], w[4], 1.0};
  const MeanStressFit sound = FitWalker(CostOf(r, Scatter::Weibull), bounds, {truth}, NAN);
  EXPECT_TRUE(sound.made.Made());
  const MeanStressCost broken(r.table, static_cast<int>(r.table.size()) - 1, NAN, Scatter::Weibull,
                              bounds, r.ratio, r.mean, {});
  for (double heldGamma : {std::nan(""), 1.0}) {
    const MeanStressFit fit = FitWalker(broken, bounds, {truth}, heldGamma);
    ASSERT_FALSE(fit.made.Made()) << heldGamma;
    EXPECT_EQ(fit.made.Kind(), Unmade::SearchFailed);
    ASSERT_TRUE(fit.made.WhyNot().searchCode.has_value());
    const SearchOutcome outcome{*fit.made.WhyNot().searchCode, ""};
    EXPECT_FALSE(outcome.Usable());
  }
}

// Tests at R = -1 only say nothing of gamma: not estimable, and the fits
// that hold gamma are the same.
TEST(MeanStressStudy, RatiosThatDoNotSpreadLeaveGammaOpen) {
  const Ratios r = Drawn(0.65, 9, {-1, -0.98});
  EXPECT_LT(RatioSpread(r.ratio, static_cast<int>(r.table.size()) - 1), kRatioSpreadNeeded);
  MeanStressInput input = InputOf(r);
  const MeanStressStudy study = StudyMeanStress(input);
  EXPECT_FALSE(study.estimable);
  EXPECT_TRUE(std::isnan(study.lower));
}

// The Monte Carlo p-values do not depend on the thread count.
TEST(MeanStressStudy, PValuesAreTheSameOnAnyThreadCount) {
  const Ratios r = Drawn(0.65, 13);
  MeanStressInput input = InputOf(r);
  input.series = 12;
  input.threads = 1;
  const MeanStressStudy one = StudyMeanStress(input);
  input.threads = 2;
  const MeanStressStudy two = StudyMeanStress(input);
  EXPECT_TRUE(one.swtTest.pValue.Simulated());
  EXPECT_EQ(one.swtTest.pValue.value, two.swtTest.pValue.value);
  EXPECT_EQ(one.noneTest.pValue.value, two.noneTest.pValue.value);
  EXPECT_EQ(one.swtTest.used, 12);
}

// 24 tests at R = -1, 0 and 0.5 drawn with gamma = 0.65 from kTruth, their
// half-life stress amplitudes about the cyclic curve kTruth implies with 2 %
// scatter (mean_stress_series joint-example 32): eps_a, N, sigma_max,
// sigma_min, runout.
struct RatioTest {
  double eps_a, N, max, min;
  bool runout;
};
constexpr RatioTest kThreeRatios[] = {
    {0.0060, 436, 507.0, -507.0, false},     {0.0060, 344, 509.3, -509.3, false},
    {0.0030, 9621, 424.9, -424.9, false},    {0.0030, 5766, 417.3, -417.3, false},
    {0.0018, 112326, 320.4, -320.4, false},  {0.0018, 99021, 323.3, -323.3, false},
    {0.0013, 1936204, 263.3, -263.3, false}, {0.0013, 1418104, 257.7, -257.7, false},
    {0.0040, 54, 900.0, 17.6, false},        {0.0040, 102, 927.5, -9.8, false},
    {0.0025, 1184, 787.9, -2.9, false},      {0.0025, 808, 776.6, 8.5, false},
    {0.0016, 12737, 615.7, -1.9, false},     {0.0016, 17568, 610.8, 2.9, false},
    {0.0010, 2000000, 406.4, 1.2, true},     {0.0010, 2000000, 405.8, 1.9, true},
    {0.0030, 22, 1673.9, 848.2, false},      {0.0030, 18, 1671.6, 850.5, false},
    {0.0018, 439, 1327.3, 665.3, false},     {0.0018, 558, 1330.4, 662.3, false},
    {0.0011, 35547, 891.9, 447.7, false},    {0.0011, 39272, 893.5, 446.1, false},
    {0.0008, 1670195, 652.4, 330.1, false},  {0.0008, 1468736, 654.3, 328.2, false},
};

// With the stresses, which fix b, Walker's exponent no longer trades against
// b: its interval narrows to well under half the lives-alone one and still
// holds the truth. Chi-square thresholds on both sides.
TEST(MeanStressStudy, StressesNarrowGammaAndHoldTheTruth) {
  Ratios r;
  r.table.resize(1);
  r.ratio.assign(1, 0);
  r.mean.assign(1, 0);
  StressResponses stresses;
  for (const RatioTest& t : kThreeRatios) {
    MeasurementPoint point;
    point[1] = t.eps_a;
    point[2] = t.N;
    point.runout = t.runout;
    r.table.push_back(point);
    r.ratio.push_back(t.min / t.max);
    r.mean.push_back((t.max + t.min) / 2);
    stresses.strainAmplitude.push_back(t.eps_a);
    stresses.modulus.push_back(kE);
    stresses.logStress.push_back(std::log((t.max - t.min) / 2));
  }
  MeanStressInput input = InputOf(r);
  const MeanStressStudy lives = StudyMeanStress(input);
  input.stresses = stresses;
  const MeanStressStudy joint = StudyMeanStress(input);
  ASSERT_TRUE(lives.estimable && joint.estimable);
  RecordProperty("lives", std::to_string(lives.lower) + " .. " + std::to_string(lives.upper));
  RecordProperty("joint", std::to_string(joint.lower) + " .. " + std::to_string(joint.upper));
  EXPECT_FALSE(joint.lowerOnBound || joint.upperOnBound);
  EXPECT_LE(joint.upper - joint.lower, 0.5 * (lives.upper - lives.lower));
  EXPECT_LE(joint.lower, 0.65);
  EXPECT_GE(joint.upper, 0.65);
  // Every fit is of the joint Cost: the same curve's stresses term in each.
  const MeanStressCost cost = CostOf(r, Scatter::Weibull, stresses);
  const WalkerPoint x = [&] {
    const Working w = ToWorking(joint.walker.parameters);
    return WalkerPoint{w[0], w[1], w[2], w[3], w[4], joint.walker.gamma};
  }();
  EXPECT_NEAR(cost.Walker(x, nullptr), joint.walker.cost, 1e-9 * std::fabs(joint.walker.cost));
  // Both reject SWT and no effect.
  EXPECT_LT(joint.swtTest.pValue.value, 0.01);
  EXPECT_LT(joint.noneTest.pValue.value, 0.01);
}

}  // namespace
}  // namespace enfit::confidence
