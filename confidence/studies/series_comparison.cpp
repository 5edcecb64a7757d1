#include "confidence/studies/series_comparison.hpp"

#include <algorithm>
#include <array>
#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/studies/joint_models.hpp"

namespace enfit::confidence {

double ChiSquarePValue(double statistic, int dof) {
  if (dof <= 0) return 1;
  if (!(statistic > 0)) return 1;
  const boost::math::chi_squared_distribution<double> distribution(dof);
  return boost::math::cdf(boost::math::complement(distribution, statistic));
}

namespace {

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
    // However the search ended, its point is one more candidate, judged by
    // the fit's Cost beside the start.
    MinimiseJoint(joint, x);
    consider(x);
  }
  return best;
}

LikelihoodRatio Test(double smallerCost, double largerCost, int dof,
                     const TestCalibration& calibration) {
  LikelihoodRatio test;
  // The smaller model's optimum can never lie below the larger one's; a
  // difference below zero is the optimisers' tolerance.
  test.statistic = std::max(0.0, 2 * (smallerCost - largerCost));
  test.dof = dof;
  test.factor = calibration.factor;
  test.pValueUncalibrated = ChiSquarePValue(test.statistic, dof);
  test.pValue = MonteCarloPValue(test.statistic, calibration.statistics, test.pValueUncalibrated);
  return test;
}

// Fractions of the way from the centre to an end that fails the check with
// the fit's Cost, from the end inwards; the centre itself always passes.
constexpr double kPullBack[] = {1 - 1e-4, 1 - 1e-3, 0.99, 0.95, 0.9, 0.75, 0.5, 0.25, 0};

struct RatioEnd {
  double logRatio = 0;
  Statement statement;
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
  profile.Centre(ToWorking(centre1), ToWorking(centreG));
  const double t0 = profile.sg - profile.s1;
  const double minimum =
      profile.first->Value(profile.c1, nullptr) + profile.other->Value(profile.cg, nullptr);
  auto check = [&](const Working& w1, const Working& wg, RatioEnd& end) {
    end.at[0] = series.Parameters(w1);
    end.at[1] = series.Parameters(wg);
    end.logRatio = profile.other->LogLife(eps_a, 0.5, ToWorking(end.at[1]), nullptr) -
                   profile.first->LogLife(eps_a, 0.5, ToWorking(end.at[0]), nullptr);
    const double cost = series.FitCost(0, end.at[0]) + series.FitCost(g, end.at[1]);
    if (!(cost <= fitThreshold)) {
      end.statement = Statement::NotMade(
          Unmade::NoVectorWithinThreshold,
          "no pair of parameter vectors with a joint Cost at or below the threshold was found");
    } else if (!std::isfinite(end.logRatio)) {
      end.statement = Statement::NotMade(Unmade::NotFinite, "its value is not a finite number");
    } else {
      end.statement = Statement();
    }
    return end.statement.Made();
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

  if (input.calibrationSeries > 0) {
    ComparisonCalibrationInput in;
    in.E = input.E;
    for (const SeriesInput& s : input.series) {
      in.tables.push_back(s.table);
      in.n.push_back(s.n);
    }
    in.separate = result.separate.parameters;
    in.pooled = result.pooled.parameters;
    in.sameCurve = result.sameCurve.parameters;
    in.sameScatter = result.sameScatter.parameters;
    in.eps_a = input.calibrationAmplitude;
    if (!(in.eps_a > 0) && !input.amplitudes.empty()) {
      std::vector<double> sorted = input.amplitudes;
      std::sort(sorted.begin(), sorted.end());
      in.eps_a = sorted[(sorted.size() - 1) / 2];
    }
    in.series = input.calibrationSeries;
    in.threads = input.threads;
    result.calibration = CalibrateComparison(in);
  }
  const ComparisonCalibration& f = result.calibration;
  result.sameCurveAndScatter =
      Test(result.pooled.cost, result.separate.cost, 5 * (G - 1), f.sameCurveAndScatter);
  result.sameCurveOnly =
      Test(result.sameCurve.cost, result.separate.cost, 4 * (G - 1), f.sameCurve);
  result.sameScatterOnly =
      Test(result.sameScatter.cost, result.separate.cost, G - 1, f.sameScatter);
  result.pooledInSameCurve =
      Test(result.pooled.cost, result.sameCurve.cost, G - 1, f.pooledInSameCurve);
  result.pooledInSameScatter =
      Test(result.pooled.cost, result.sameScatter.cost, 4 * (G - 1), f.pooledInSameScatter);
  result.threshold = result.quantile * f.ratio.factor;

  for (double eps_a : input.amplitudes) {
    for (std::size_t g = 1; g < count; ++g) {
      const Vector& p1 = result.separate.parameters[0];
      const Vector& pg = result.separate.parameters[g];
      const double fitThreshold =
          series.FitCost(0, p1) + series.FitCost(g, pg) + result.threshold / 2;
      MedianRatio ratio;
      ratio.eps_a = eps_a;
      ratio.series = static_cast<int>(g);
      ratio.ratio = std::exp(series.costs[g].LogLife(eps_a, 0.5, ToWorking(pg), nullptr) -
                             series.costs[0].LogLife(eps_a, 0.5, ToWorking(p1), nullptr));
      const RatioEnd lower =
          FindRatioEnd(series, g, eps_a, -1, p1, pg, fitThreshold, result.threshold);
      const RatioEnd upper =
          FindRatioEnd(series, g, eps_a, +1, p1, pg, fitThreshold, result.threshold);
      ratio.lower = std::exp(lower.logRatio);
      ratio.upper = std::exp(upper.logRatio);
      ratio.lowerStatement = lower.statement;
      ratio.upperStatement = upper.statement;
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
