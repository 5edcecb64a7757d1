#include "confidence/series_comparison.hpp"

#include <algorithm>
#include <array>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/tools/minima.hpp>
#include <cmath>
#include <nlopt.hpp>

#include "confidence/confidence_analysis.hpp"
#include "confidence/region_search.hpp"

namespace enfit::confidence {

double ChiSquarePValue(double statistic, int dof) {
  if (dof <= 0) return 1;
  if (!(statistic > 0)) return 1;
  const boost::math::chi_squared_distribution<double> distribution(dof);
  return boost::math::cdf(boost::math::complement(distribution, statistic));
}

namespace {

using Layout = std::vector<std::array<int, kParameterCount>>;

// Working coordinates within 1e-10 of a bound are put on it.
Working Snapped(Working w, const SearchBounds& bounds) {
  const Working lower = WorkingLower(bounds);
  const Working upper = WorkingUpper(bounds);
  for (int i = 0; i < kParameterCount; ++i) {
    if (w[i] < lower[i] + 1e-10) w[i] = lower[i];
    if (w[i] > upper[i] - 1e-10) w[i] = upper[i];
  }
  return w;
}

// Runs an NLopt minimisation, keeping the point it reached on a roundoff
// stop or any other failure.
void Run(nlopt::opt& optimiser, std::vector<double>& x) {
  double value = 0;
  try {
    optimiser.optimize(x, value);
  } catch (const std::exception&) {
    // x holds the last point NLopt accepted: a start for the caller's check.
  }
}

// The Costs of several series in one model: joint coordinate layout[g][i]
// is working coordinate i of series g, so coordinates a model shares map to
// one joint coordinate. Its Cost is the sum of the series' smooth Costs, its
// gradient the sum of theirs over the series that share a coordinate.
struct JointCost {
  const std::vector<SmoothCost>* costs;
  std::vector<std::size_t> members;  // the series of each row of layout
  Layout layout;
  int dimension = 0;
  SearchBounds bounds;

  Working Of(const std::vector<double>& x, std::size_t g) const {
    Working w;
    for (int i = 0; i < kParameterCount; ++i) w[i] = x[static_cast<std::size_t>(layout[g][i])];
    return w;
  }
  // A joint vector from one working vector per series; a shared coordinate
  // takes the value of the first series that has it.
  std::vector<double> From(const std::vector<Working>& w) const {
    std::vector<double> x(static_cast<std::size_t>(dimension), 0.0);
    std::vector<char> set(x.size(), 0);
    for (std::size_t g = 0; g < layout.size(); ++g) {
      for (int i = 0; i < kParameterCount; ++i) {
        const auto j = static_cast<std::size_t>(layout[g][i]);
        if (!set[j]) x[j] = w[g][i];
        set[j] = 1;
      }
    }
    return x;
  }
  std::vector<double> Bound(bool upper) const {
    const Working b = upper ? WorkingUpper(bounds) : WorkingLower(bounds);
    std::vector<double> x(static_cast<std::size_t>(dimension), 0.0);
    for (const auto& row : layout) {
      for (int i = 0; i < kParameterCount; ++i) x[static_cast<std::size_t>(row[i])] = b[i];
    }
    return x;
  }
  double Value(const std::vector<double>& x, std::vector<double>& grad) const {
    std::fill(grad.begin(), grad.end(), 0.0);
    double sum = 0;
    for (std::size_t g = 0; g < layout.size(); ++g) {
      Working gradient{};
      sum += (*costs)[members[g]].Value(Of(x, g), grad.empty() ? nullptr : gradient.data());
      if (grad.empty()) continue;
      for (int i = 0; i < kParameterCount; ++i) {
        grad[static_cast<std::size_t>(layout[g][i])] += gradient[i];
      }
    }
    return sum;
  }
};

double JointObjective(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  return static_cast<const JointCost*>(data)->Value(x, grad);
}

// Everything the fits share: the series' tables, smooth Costs and modulus.
struct Series {
  const ComparisonInput* input;
  std::vector<SmoothCost> costs;
  SearchBounds bounds;

  std::size_t Count() const { return costs.size(); }
  // The fit's own Cost of series g at p.
  double FitCost(std::size_t g, const Vector& p) const {
    const SeriesInput& s = input->series[g];
    return Cost(*s.table, s.n, input->E, p);
  }
  Vector Parameters(const Working& w) const { return ToParameters(Snapped(w, bounds), bounds); }
};

// The lowest of the starts and of the local minima from them, by the sum of
// the fit's Costs (the earliest on a tie; not-a-number Costs never win).
// Row r of layout and of each start belongs to series members[r].
JointFit FitModel(const Series& series, const std::vector<std::size_t>& members,
                  const Layout& layout, int dimension,
                  const std::vector<std::vector<Working>>& starts) {
  JointCost joint{&series.costs, members, layout, dimension, series.bounds};
  const std::vector<double> lower = joint.Bound(false), upper = joint.Bound(true);
  JointFit best;
  best.cost = NAN;
  auto consider = [&](const std::vector<double>& x) {
    JointFit fit;
    fit.cost = 0;
    for (std::size_t r = 0; r < members.size(); ++r) {
      fit.parameters.push_back(series.Parameters(joint.Of(x, r)));
      fit.cost += series.FitCost(members[r], fit.parameters.back());
    }
    if (std::isnan(fit.cost)) return;
    if (std::isnan(best.cost) || fit.cost < best.cost) best = fit;
  };
  for (const std::vector<Working>& start : starts) {
    std::vector<double> x = joint.From(start);
    for (std::size_t j = 0; j < x.size(); ++j) x[j] = std::min(upper[j], std::max(lower[j], x[j]));
    consider(x);
    nlopt::opt optimiser(nlopt::LD_LBFGS, static_cast<unsigned>(dimension));
    optimiser.set_lower_bounds(lower);
    optimiser.set_upper_bounds(upper);
    optimiser.set_min_objective(JointObjective, &joint);
    optimiser.set_ftol_abs(1e-11);
    optimiser.set_xtol_abs(1e-10);
    optimiser.set_maxeval(3000);
    Run(optimiser, x);
    consider(x);
  }
  return best;
}

Layout PooledLayout(std::size_t count) { return Layout(count, {0, 1, 2, 3, 4}); }
Layout SameCurveLayout(std::size_t count) {
  Layout layout;
  for (std::size_t g = 0; g < count; ++g) layout.push_back({0, 1, 2, 3, 4 + static_cast<int>(g)});
  return layout;
}
Layout SameScatterLayout(std::size_t count) {
  Layout layout;
  const int shape = 4 * static_cast<int>(count);
  for (std::size_t g = 0; g < count; ++g) {
    const int first = 4 * static_cast<int>(g);
    layout.push_back({first, first + 1, first + 2, first + 3, shape});
  }
  return layout;
}

LikelihoodRatio Test(double smallerCost, double largerCost, int dof) {
  LikelihoodRatio test;
  // The smaller model's optimum can never lie below the larger one's; a
  // difference below zero is the optimisers' tolerance.
  test.statistic = std::max(0.0, 2 * (smallerCost - largerCost));
  test.dof = dof;
  test.pValue = ChiSquarePValue(test.statistic, dof);
  return test;
}

// The profile of the log ratio of median lives t = ln N50_g - ln N50_1 in
// the model of separate fits: the minimum of the two series' smooth Costs
// over all pairs of vectors with that ratio. With s the first series' log
// median, it is the minimum over s of the two single-series life profiles at
// s and s + t (each a bounded minimisation with the life held, as for the
// life bounds of one series); Brent's method finds that minimum over s,
// which lies between the two profiles' own minima.
struct RatioProfile {
  const SmoothCost* first;
  const SmoothCost* other;
  double eps_a = 0;
  SearchBounds bounds;
  Working c1{}, cg{};     // the separate optima
  double s1 = 0, sg = 0;  // their log medians
  Working at1{}, atg{};   // the minimisers of the last Value

  double Value(double t) {
    const Target target = Target::LogLife(eps_a, 0.5);
    Working best1 = c1, bestg = cg;
    double best = HUGE_VAL;
    auto sum = [&](double s) {
      const LocalMinimum m1 = Profile(*first, target, s, c1, bounds);
      const LocalMinimum mg = Profile(*other, target, s + t, cg, bounds);
      const double value = m1.cost + mg.cost;
      if (value < best) {
        best = value;
        best1 = m1.w;
        bestg = mg.w;
      }
      return std::isfinite(value) ? value : 1e300;
    };
    const double low = std::min(s1, sg - t) - 0.05, high = std::max(s1, sg - t) + 0.05;
    boost::uintmax_t iterations = 60;
    boost::math::tools::brent_find_minima(sum, low, high, 24, iterations);
    at1 = best1;
    atg = bestg;
    return best;
  }
};

// Fractions of the way from the centre to an end that fails the check with
// the fit's Cost, from the end inwards; the centre itself always passes.
constexpr double kPullBack[] = {1 - 1e-4, 1 - 1e-3, 0.99, 0.95, 0.9, 0.75, 0.5, 0.25, 0};

struct RatioEnd {
  double logRatio = 0;
  bool computed = false;
  Vector at[2];
};

// One end of the interval of the ratio of series g to the first: where the
// profile of t crosses the threshold, found by a safeguarded secant
// (Illinois) on sqrt(2 (profile - minimum)), nearly linear in t, after
// doubling steps out from the estimate bracket the crossing; then checked
// with the fit's own Cost.
RatioEnd FindRatioEnd(const Series& series, std::size_t g, double eps_a, int direction,
                      const Vector& centre1, const Vector& centreG, double fitThreshold,
                      double quantile) {
  RatioProfile profile{&series.costs[0], &series.costs[g], eps_a, series.bounds};
  profile.c1 = ToWorking(centre1);
  profile.cg = ToWorking(centreG);
  profile.s1 = profile.first->LogLife(eps_a, 0.5, profile.c1, nullptr);
  profile.sg = profile.other->LogLife(eps_a, 0.5, profile.cg, nullptr);
  const double t0 = profile.sg - profile.s1;
  const double minimum =
      profile.first->Value(profile.c1, nullptr) + profile.other->Value(profile.cg, nullptr);
  auto check = [&](const Working& w1, const Working& wg, RatioEnd& end) {
    end.at[0] = series.Parameters(w1);
    end.at[1] = series.Parameters(wg);
    end.logRatio = profile.other->LogLife(eps_a, 0.5, ToWorking(end.at[1]), nullptr) -
                   profile.first->LogLife(eps_a, 0.5, ToWorking(end.at[0]), nullptr);
    const double cost = series.FitCost(0, end.at[0]) + series.FitCost(g, end.at[1]);
    end.computed = cost <= fitThreshold && std::isfinite(end.logRatio);
    return end.computed;
  };

  RatioEnd end;
  Working inside1 = profile.c1, insideg = profile.cg;
  for (double margin : {3e-4, 3e-3, 3e-2}) {
    const double goal = std::sqrt(std::max(0.0, quantile - 2 * margin));
    auto excess = [&](double t) {
      return std::sqrt(2 * std::max(0.0, profile.Value(t) - minimum)) - goal;
    };
    double tIn = t0, fIn = -goal, tOut = t0, fOut = 0;
    inside1 = profile.c1;
    insideg = profile.cg;
    bool bracketed = false;
    for (double step = 0.05; std::fabs(step) <= kLifeSearchReach; step *= 2) {
      const double t = t0 + direction * step;
      const double f = excess(t);
      if (f > 0) {
        tOut = t;
        fOut = f;
        bracketed = true;
        break;
      }
      tIn = t;
      fIn = f;
      inside1 = profile.at1;
      insideg = profile.atg;
    }
    if (bracketed) {
      int sideKept = 0;
      for (int iteration = 0; iteration < 40 && std::fabs(tOut - tIn) > 1e-9; ++iteration) {
        const double t = tIn - fIn * (tOut - tIn) / (fOut - fIn);
        const double f = excess(t);
        if (f <= 0) {
          tIn = t;
          fIn = f;
          inside1 = profile.at1;
          insideg = profile.atg;
          if (f > -1e-7 * (1 + goal)) break;
          if (sideKept == -1) fOut *= 0.5;
          sideKept = -1;
        } else {
          tOut = t;
          fOut = f;
          if (sideKept == 1) fIn *= 0.5;
          sideKept = 1;
        }
      }
    }
    if (check(inside1, insideg, end)) return end;
  }
  // The end still fails the check: drawn back towards the centre, which
  // passes.
  for (double fraction : kPullBack) {
    Working w1, wg;
    for (int i = 0; i < kParameterCount; ++i) {
      w1[i] = profile.c1[i] + fraction * (inside1[i] - profile.c1[i]);
      wg[i] = profile.cg[i] + fraction * (insideg[i] - profile.cg[i]);
    }
    if (check(w1, wg, end)) return end;
  }
  return end;
}

}  // namespace

Comparison CompareSeries(const ComparisonInput& input) {
  Series series{&input, {}, {}};
  for (const SeriesInput& s : input.series) series.costs.emplace_back(*s.table, s.n, input.E);
  const std::size_t count = series.Count();
  const int G = static_cast<int>(count);
  std::vector<std::size_t> all(count);
  for (std::size_t g = 0; g < count; ++g) all[g] = g;
  Comparison result;
  result.level = input.level;
  result.quantile = ChiSquareQuantile(input.level);

  // Each series on its own, as the report refines one: from every
  // repetition's final best, the file's vector unless something beats it.
  std::vector<Working> optimum(count);
  result.separate.cost = 0;
  for (std::size_t g = 0; g < count; ++g) {
    const SeriesInput& s = input.series[g];
    std::vector<std::vector<Working>> starts;
    for (const Vector& start : s.starts) starts.push_back({ToWorking(start)});
    const JointFit own = FitModel(series, {g}, {{0, 1, 2, 3, 4}}, kParameterCount, starts);
    Vector best = s.fileParameters;
    double cost = series.FitCost(g, best);
    if (!own.parameters.empty() && (std::isnan(cost) || own.cost < cost)) {
      best = own.parameters[0];
      cost = own.cost;
    }
    result.separate.parameters.push_back(best);
  }
  auto separateOptima = [&] {
    result.separate.cost = 0;
    for (std::size_t g = 0; g < count; ++g) {
      optimum[g] = ToWorking(result.separate.parameters[g]);
      result.separate.cost += series.FitCost(g, result.separate.parameters[g]);
    }
  };
  separateOptima();

  // The pooled fit, from every series' optimum and every repetition.
  std::vector<std::vector<Working>> pooledStarts;
  for (std::size_t g = 0; g < count; ++g) pooledStarts.push_back({optimum[g]});
  for (const SeriesInput& s : input.series) {
    for (const Vector& start : s.starts) pooledStarts.push_back({ToWorking(start)});
  }
  for (auto& start : pooledStarts) start.resize(count, start[0]);
  result.pooled = FitModel(series, all, PooledLayout(count), kParameterCount, pooledStarts);

  // The partial models, from the pooled fit and from the series' optima with
  // the curve (or the shape) of each series in turn.
  const std::vector<Working> pooledW(count, ToWorking(result.pooled.parameters[0]));
  std::vector<std::vector<Working>> curveStarts{pooledW}, scatterStarts{pooledW};
  for (std::size_t h = 0; h < count; ++h) {
    std::vector<Working> curve(count), scatter(count);
    for (std::size_t g = 0; g < count; ++g) {
      curve[g] = optimum[h];
      curve[g][4] = optimum[g][4];
      scatter[g] = optimum[g];
      scatter[g][4] = optimum[h][4];
    }
    curveStarts.push_back(curve);
    scatterStarts.push_back(scatter);
  }
  result.sameCurve = FitModel(series, all, SameCurveLayout(count), 4 + G, curveStarts);
  result.sameScatter = FitModel(series, all, SameScatterLayout(count), 4 * G + 1, scatterStarts);

  // A series' part of a joint optimum is a start of its own fit too: the
  // separate fits hold every joint model, so none may end above them.
  for (std::size_t g = 0; g < count; ++g) {
    std::vector<std::vector<Working>> starts;
    for (const JointFit* fit : {&result.pooled, &result.sameCurve, &result.sameScatter}) {
      starts.push_back({ToWorking(fit->parameters[g])});
    }
    const JointFit again = FitModel(series, {g}, {{0, 1, 2, 3, 4}}, kParameterCount, starts);
    if (!again.parameters.empty() &&
        again.cost < series.FitCost(g, result.separate.parameters[g]) - 1e-9) {
      result.separate.parameters[g] = again.parameters[0];
      ++result.improvedByJoint;
    }
  }
  separateOptima();

  result.sameCurveAndScatter = Test(result.pooled.cost, result.separate.cost, 5 * (G - 1));
  result.sameCurveOnly = Test(result.sameCurve.cost, result.separate.cost, 4 * (G - 1));
  result.sameScatterOnly = Test(result.sameScatter.cost, result.separate.cost, G - 1);
  result.pooledInSameCurve = Test(result.pooled.cost, result.sameCurve.cost, G - 1);
  result.pooledInSameScatter = Test(result.pooled.cost, result.sameScatter.cost, 4 * (G - 1));

  for (double eps_a : input.amplitudes) {
    for (std::size_t g = 1; g < count; ++g) {
      const Vector& p1 = result.separate.parameters[0];
      const Vector& pg = result.separate.parameters[g];
      const double fitThreshold =
          series.FitCost(0, p1) + series.FitCost(g, pg) + result.quantile / 2;
      MedianRatio ratio;
      ratio.eps_a = eps_a;
      ratio.series = static_cast<int>(g);
      ratio.ratio = std::exp(series.costs[g].LogLife(eps_a, 0.5, ToWorking(pg), nullptr) -
                             series.costs[0].LogLife(eps_a, 0.5, ToWorking(p1), nullptr));
      const RatioEnd lower =
          FindRatioEnd(series, g, eps_a, -1, p1, pg, fitThreshold, result.quantile);
      const RatioEnd upper =
          FindRatioEnd(series, g, eps_a, +1, p1, pg, fitThreshold, result.quantile);
      ratio.lower = std::exp(lower.logRatio);
      ratio.upper = std::exp(upper.logRatio);
      ratio.lowerComputed = lower.computed;
      ratio.upperComputed = upper.computed;
      ratio.lowerAt[0] = lower.at[0];
      ratio.lowerAt[1] = lower.at[1];
      ratio.upperAt[0] = upper.at[0];
      ratio.upperAt[1] = upper.at[1];
      result.ratios.push_back(ratio);
    }
  }
  return result;
}

}  // namespace enfit::confidence
