// Constants held at values from elsewhere: the held model's estimate, its
// intervals, life bounds and design curves all keep the values; the bounds
// are the extrema of the held model's region; held at the free estimate the
// model is the free one; values the fit cannot hold are named.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <nlopt.hpp>
#include <string>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/studies/exponent_interval.hpp"
#include "confidence/studies/fixed_test.hpp"
#include "confidence_fixture.hpp"

namespace enfit::confidence {
namespace {

using testing::Series;

// The demo's series and its committed fit, asked for a few lives and both
// design curves.
const Series& Demo() {
  static Series series;
  if (series.n == 0) {
    testing::LoadDemo(series);
    series.input.amplitudes = {0.002, 0.005, 0.015};
    series.input.designs = {{0.9, 0.95}, {0.99, 0.95}};
    series.input.designAmplitudes = {0.002, 0.006, 0.02};
    series.input.calibrationSeries = 20;
  }
  return series;
}

// Whether a parameter vector holds every fixed value.
::testing::AssertionResult Holds(const Vector& p, const FixedConstants& fixed) {
  for (const FixedConstant& f : fixed) {
    const double value = f.constant == Constant::DuctilityExponent
                             ? p[2] + p[4]
                             : p[static_cast<int>(f.constant) + 1];
    if (std::fabs(value - f.value) > 1e-12 * (1 + std::fabs(f.value))) {
      return ::testing::AssertionFailure() << ConstantName(f.constant, Scatter::Weibull) << " is "
                                           << value << ", not " << f.value;
    }
  }
  return ::testing::AssertionSuccess();
}

struct HeldCase {
  const char* name;
  FixedConstants fixed;
};

// One value of each kind: the shape, sig_f (whose life profiles cannot
// eliminate it), c' alone (a coordinate of its own) and with b.
const HeldCase kHeldCases[] = {
    {"BETA", {{Constant::Shape, 4}}},
    {"sig_f", {{Constant::StrengthCoefficient, 2000}}},
    {"c'", {{Constant::DuctilityExponent, -0.6}}},
    {"b and c'", {{Constant::StrengthExponent, -0.1}, {Constant::DuctilityExponent, -0.5}}},
};

const Analysis& HeldAnalysis(const HeldCase& c) {
  static std::map<std::string, Analysis> runs;
  auto it = runs.find(c.name);
  if (it != runs.end()) return it->second;
  AnalysisInput input = Demo().input;
  input.fixed = c.fixed;
  return runs[c.name] = Analyse(input);
}

TEST(HeldConstants, EveryStatementIsOfTheHeldModelAndHoldsItsEstimate) {
  const Optimum free = Refine(Demo().input);
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.name);
    const Analysis& a = HeldAnalysis(c);
    EXPECT_TRUE(Holds(a.optimum.refined, c.fixed));
    // The held model lies within the free one.
    EXPECT_GE(a.optimum.refinedCost, free.refinedCost - 1e-9);
    // Each end within its own threshold: its side's calibrated one, or its
    // design curve's.
    std::vector<std::pair<const End*, double>> ends;
    for (int i = 0; i < kParameterCount; ++i) {
      EndThresholds t = ThresholdsOf(a, Target::Coordinate(i));
      if (i == 3 && a.ductilityExponentHeld) {
        // c = c' - b: its ends are b's, the other way round.
        const EndThresholds b = ThresholdsOf(a, Target::Coordinate(1));
        t = {b.upper, b.lower};
      }
      ends.push_back({&a.intervals[i].lower, t.lower});
      ends.push_back({&a.intervals[i].upper, t.upper});
    }
    for (std::size_t k = 0; k < a.lives.size(); ++k) {
      for (std::size_t j = 0; j < a.lives[k].size(); ++j) {
        const Interval& bound = a.lives[k][j];
        const EndThresholds t = ThresholdsOf(
            a, Target::LogLife(Demo().input.amplitudes[k], Demo().input.probabilities[j]));
        ends.push_back({&bound.lower, t.lower});
        ends.push_back({&bound.upper, t.upper});
        EXPECT_TRUE(bound.lower.statement.Made() && bound.upper.statement.Made());
      }
    }
    for (const DesignCurve& design : a.designs) {
      for (const End& end : design.lower) ends.push_back({&end, design.threshold});
    }
    for (const auto& [end, threshold] : ends) {
      if (!end->statement.Made()) continue;
      EXPECT_TRUE(Holds(end->at, c.fixed));
      EXPECT_EQ(end->threshold, threshold);
      EXPECT_LE(end->cost, threshold);
    }
    // The estimate's own lives lie within their bounds.
    const SearchBounds bounds = SearchBounds::For(Scatter::Weibull, c.fixed);
    const SmoothCost cost(Demo().table, Demo().n, Demo().input.E, Scatter::Weibull, bounds);
    for (std::size_t k = 0; k < a.lives.size(); ++k) {
      for (std::size_t j = 0; j < a.lives[k].size(); ++j) {
        const double life =
            std::exp(cost.LogLife(Demo().input.amplitudes[k], Demo().input.probabilities[j],
                                  ToWorking(a.optimum.refined, bounds), nullptr));
        EXPECT_LE(a.lives[k][j].lower.value, life * (1 + 1e-9));
        EXPECT_GE(a.lives[k][j].upper.value, life * (1 - 1e-9));
      }
    }
    for (int i = 1; i <= kParameterCount; ++i) {
      const Interval& interval = a.intervals[static_cast<std::size_t>(i - 1)];
      EXPECT_EQ(interval.fixed, bounds.Held(i)) << "position " << i;
      if (interval.fixed) {
        EXPECT_EQ(interval.lower.value, a.optimum.refined[i]);
      }
    }
  }
}

TEST(HeldConstants, LifeBoundsAreTheExtremaOfTheHeldRegion) {
  // A bound is where the profile of its life crosses the threshold: a
  // little further out, no vector of the held model is within it.
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.name);
    const Analysis& a = HeldAnalysis(c);
    const SearchBounds bounds = SearchBounds::For(Scatter::Weibull, c.fixed);
    const SmoothCost cost(Demo().table, Demo().n, Demo().input.E, Scatter::Weibull, bounds);
    int checked = 0;
    for (std::size_t k = 0; k < a.lives.size(); ++k) {
      const double eps_a = Demo().input.amplitudes[k];
      for (std::size_t j = 0; j < a.lives[k].size(); ++j) {
        const Target target = Target::LogLife(eps_a, Demo().input.probabilities[j]);
        for (int direction : {-1, +1}) {
          const End& end = direction < 0 ? a.lives[k][j].lower : a.lives[k][j].upper;
          if (!end.statement.Made() || end.atBound) continue;
          const double beyond = std::log(end.value) + direction * 0.02;
          const LocalMinimum m = Profile(cost, target, beyond, ToWorking(end.at, bounds), bounds);
          // The smooth Cost stands within 1e-3 of the fit's own.
          EXPECT_GT(m.cost, end.threshold - 1e-3)
              << "eps_a " << eps_a << " direction " << direction;
          ++checked;
        }
      }
    }
    EXPECT_GE(checked, 12);
  }
}

TEST(HeldConstants, HeldAtTheFreeEstimateTheModelIsTheFreeOne) {
  const Optimum free = Refine(Demo().input);
  AnalysisInput input = Demo().input;
  input.fixed = {{Constant::Shape, free.refined[5]},
                 {Constant::DuctilityExponent, free.refined[2] + free.refined[4]}};
  const Optimum held = Refine(input);
  EXPECT_NEAR(held.refinedCost, free.refinedCost, 1e-6 * std::fabs(free.refinedCost));
  for (int i = 1; i <= kParameterCount; ++i) {
    EXPECT_NEAR(held.refined[i], free.refined[i], 1e-3 * std::fabs(free.refined[i]))
        << "position " << i;
  }
}

// The held Cost at free constants x on the plain coordinates, the held ones
// substituted: an independent form of the held model for a direct
// minimisation.
struct DirectHeld {
  const SmoothCost* cost;
  std::function<Vector(const std::vector<double>&)> vector;
};

double DirectObjective(const std::vector<double>& x, std::vector<double>&, void* data) {
  const DirectHeld& d = *static_cast<const DirectHeld*>(data);
  const Vector p = d.vector(x);
  // Outside the analysis's box, where the estimate is never looked for.
  const SearchBounds box = SearchBounds::For(Scatter::Weibull);
  for (int i = 1; i <= kParameterCount; ++i) {
    if (!(p[i] >= box.lower[i] && p[i] <= box.upper[i])) return HUGE_VAL;
  }
  return d.cost->Value(ToWorking(p), nullptr);
}

TEST(HeldConstants, HeldOptimumIsTheDirectMinimumOverTheFreeConstants) {
  // Nelder-Mead, without gradients, over the four free constants of the
  // plain Cost: the held estimate's Cost is that minimum.
  const Optimum free = Refine(Demo().input);
  const SmoothCost plain(Demo().table, Demo().n, Demo().input.E);
  const struct {
    const char* name;
    FixedConstants fixed;
    std::function<Vector(const std::vector<double>&)> vector;
    std::vector<double> start;
  } cases[] = {
      {"BETA",
       {{Constant::Shape, 4}},
       [](const std::vector<double>& x) {
         return Vector{0, std::exp(x[0]), x[1], std::exp(x[2]), x[3], 4};
       },
       {std::log(free.refined[1]), free.refined[2], std::log(free.refined[3]),
        std::max(-0.99, free.refined[4])}},
      {"c'",
       {{Constant::DuctilityExponent, -0.6}},
       [](const std::vector<double>& x) {
         return Vector{0, std::exp(x[0]), x[1], std::exp(x[2]), -0.6 - x[1], std::exp(x[3])};
       },
       {std::log(1500.0), -0.12, std::log(0.4), std::log(free.refined[5])}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DirectHeld direct{&plain, c.vector};
    nlopt::opt optimiser(nlopt::LN_NELDERMEAD, 4);
    optimiser.set_min_objective(DirectObjective, &direct);
    optimiser.set_xtol_abs(1e-12);
    optimiser.set_ftol_abs(1e-13);
    optimiser.set_maxeval(40000);
    optimiser.set_initial_step(0.05);
    std::vector<double> x = c.start;
    double minimum = 0;
    optimiser.optimize(x, minimum);
    AnalysisInput input = Demo().input;
    input.fixed = c.fixed;
    const Optimum held = Refine(input);
    const double heldSmooth = plain.Value(ToWorking(held.refined), nullptr);
    EXPECT_NEAR(heldSmooth, minimum, 1e-6) << "direct minimum " << minimum;
  }
}

TEST(HeldConstants, ExponentIntervalKeepsTheHeldValues) {
  AnalysisInput input = Demo().input;
  input.fixed = {{Constant::Shape, 4}};
  const Optimum held = Refine(input);
  const Interval interval =
      ExponentSumInterval(Demo().table, Demo().n, input.E, held.refined, held.refinedCost,
                          held.refinedCost + 1.92, Scatter::Weibull, input.fixed);
  EXPECT_FALSE(interval.fixed);
  for (const End* end : {&interval.lower, &interval.upper}) {
    ASSERT_TRUE(end->statement.Made());
    EXPECT_TRUE(Holds(end->at, input.fixed));
  }
  EXPECT_LT(interval.lower.value, held.refined[2] + held.refined[4]);
  const Interval own = ExponentSumInterval(Demo().table, Demo().n, input.E, held.refined,
                                           held.refinedCost, held.refinedCost + 1.92,
                                           Scatter::Weibull, {{Constant::DuctilityExponent, -0.6}});
  EXPECT_TRUE(own.fixed);
  EXPECT_EQ(own.lower.value, -0.6);
  EXPECT_EQ(own.upper.value, -0.6);
}

TEST(HeldConstants, DuctilityExponentCoordinateIsTheSameCost) {
  // With c' held, coordinate 4 is c' = b + c: the same vector has the same
  // Cost, and the gradient is the chain rule's.
  for (Scatter scatter : {Scatter::Weibull, Scatter::Lognormal}) {
    const SearchBounds bounds = SearchBounds::For(scatter, {{Constant::DuctilityExponent, -0.7}});
    const SmoothCost plain(Demo().table, Demo().n, Demo().input.E, scatter);
    const SmoothCost own(Demo().table, Demo().n, Demo().input.E, scatter, bounds);
    const Vector p{0, 1500, -0.12, 0.4, -0.58, scatter == Scatter::Weibull ? 4.0 : 0.3};
    Working g{}, h{};
    const double v = plain.Value(ToWorking(p), g.data());
    const double w = own.Value(ToWorking(p, bounds), h.data());
    EXPECT_NEAR(w, v, 1e-10 * std::fabs(v));
    EXPECT_NEAR(h[1], g[1] - g[3], 1e-8 * (1 + std::fabs(g[1])));
    EXPECT_NEAR(h[3], g[3], 1e-8 * (1 + std::fabs(g[3])));
    const Vector back = ToParameters(ToWorking(p, bounds), bounds);
    for (int i = 1; i <= kParameterCount; ++i) EXPECT_NEAR(back[i], p[i], 1e-12 * std::fabs(p[i]));
  }
}

TEST(HeldConstants, SimulatedPValueWhateverTheThreadCount) {
  AnalysisInput input = Demo().input;
  input.fixed = {{Constant::Shape, 4}, {Constant::DuctilityExponent, -0.9}};
  const Optimum held = Refine(input);
  auto test = [&](int series, int threads) {
    return TestHeldConstants(Demo().table, Demo().n, input.E, Scatter::Weibull, input.fixed,
                             held.refined, 3.0, series, threads);
  };
  const HeldConstantsTest plain = test(0, 1);
  EXPECT_FALSE(plain.pValue.Simulated());
  EXPECT_NEAR(plain.pValue.value, std::exp(-1.5), 1e-12);  // chi-square, two degrees of freedom
  const HeldConstantsTest one = test(30, 1);
  const HeldConstantsTest three = test(30, 3);
  EXPECT_EQ(one.used, 30);
  ASSERT_TRUE(one.pValue.Simulated());
  EXPECT_EQ(one.pValue.simulations, 30);
  EXPECT_EQ(one.pValue.value, (1.0 + one.pValue.atLeast) / 31);
  EXPECT_EQ(one.pValue.atLeast, three.pValue.atLeast);
  EXPECT_EQ(one.pValue.value, three.pValue.value);
  EXPECT_EQ(one.meanStatistic, three.meanStatistic);
  EXPECT_DOUBLE_EQ(one.factor, std::max(1.0, one.meanStatistic / 2));
  EXPECT_EQ(one.plainPValue, plain.pValue.value);
  // A statistic beyond every simulated one: the simulations only bound the
  // p-value; one of 0 is reached by every simulated statistic.
  const HeldConstantsTest far = TestHeldConstants(Demo().table, Demo().n, input.E, Scatter::Weibull,
                                                  input.fixed, held.refined, 1e6, 30, 2);
  EXPECT_TRUE(far.pValue.BelowResolution());
  EXPECT_EQ(far.pValue.value, 1.0 / 31);
  const HeldConstantsTest none = TestHeldConstants(
      Demo().table, Demo().n, input.E, Scatter::Weibull, input.fixed, held.refined, 0, 30, 2);
  EXPECT_EQ(none.pValue.value, 1.0);
}

TEST(HeldConstants, ValuesTheFitCannotHoldAreNamed) {
  using C = Constant;
  const struct {
    FixedConstants fixed;
    std::string problem;  // empty: accepted
  } cases[] = {
      {{{C::Shape, 4}, {C::StrengthCoefficient, 900}}, ""},
      {{{C::DuctilityExponent, -0.02}}, ""},  // both exponents' upper bounds
      {{{C::DuctilityExponent, -3}}, ""},
      {{{C::DuctilityExponent, -3.01}},
       "c' = -3.01 is outside the range the analysis searches, -3 .. -0.02"},
      {{{C::StrengthCoefficient, 5}},
       "sig_f = 5 is outside the range the analysis searches, 10 .. 1e+06"},
      {{{C::DuctilityCoefficient, NAN}}, "eps_f = nan is outside the range"},
      {{{C::StrengthExponent, -0.2}, {C::StrengthExponent, -0.2}}, "b is fixed twice"},
      {{{C::StrengthExponent, -0.5}, {C::DuctilityExponent, -0.4}},
       "c' - b = 0.1 is outside the range the analysis searches for c, -2 .. -0.01"},
  };
  for (const auto& c : cases) {
    const Check check = CheckFixedConstants(c.fixed, Scatter::Weibull);
    if (c.problem.empty()) {
      EXPECT_TRUE(check.Made()) << check.Why();
    } else {
      ASSERT_FALSE(check.Made());
      EXPECT_EQ(check.Kind(), Unmade::InvalidInput);
      EXPECT_EQ(check.Why().rfind(c.problem, 0), 0u) << check.Why();
    }
  }
  const Check lognormal = CheckFixedConstants({{Constant::Shape, 0.0005}}, Scatter::Lognormal);
  ASSERT_FALSE(lognormal.Made());
  EXPECT_EQ(lognormal.Why(),
            "SIGMA = 0.0005 is outside the range the analysis searches, 0.001 .. 10");
}

}  // namespace
}  // namespace enfit::confidence
