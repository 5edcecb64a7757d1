#include "confidence/studies/history_life.hpp"

#include <algorithm>
#include <cmath>
#include <nlopt.hpp>

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/local_search.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/engine/simulation_loop.hpp"
#include "confidence/engine/stress_response.hpp"

namespace enfit::confidence {
namespace {

history::CurvePoint PointOf(const SmoothCost& cost, const Working& w) {
  history::CurvePoint point;
  point.logSig_f = w[0];
  point.b = w[1];
  point.logEps_f = w[2];
  point.c = w[3];
  point.E = cost.E();
  point.ductilityExponent = cost.DuctilityExponentCoordinate();
  return point;
}

// The life's problem for NLopt: the objective or the constraint of a search.
struct LifeProblem {
  const SmoothCost* cost;
  const HistoryLifeInput* input;
  double p;
  double level;  // the Cost's threshold, or the life's held value
};

Working ToArray(const std::vector<double>& x) {
  Working w;
  std::copy(x.begin(), x.end(), w.begin());
  return w;
}

double LifeObjective(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  const LifeProblem& problem = *static_cast<const LifeProblem*>(data);
  Working g{};
  const double value = HistoryLogLife(*problem.cost, *problem.input, problem.p, ToArray(x),
                                      grad.empty() ? nullptr : g.data());
  for (std::size_t i = 0; i < grad.size(); ++i) grad[i] = g[i];
  return std::isfinite(value) ? value : 1e300;
}

double CostAboveThreshold(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  const LifeProblem& problem = *static_cast<const LifeProblem*>(data);
  Working g{};
  const double value = problem.cost->Value(ToArray(x), grad.empty() ? nullptr : g.data());
  for (std::size_t i = 0; i < grad.size(); ++i) grad[i] = g[i];
  return value - problem.level;
}

double CostObjective(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  const LifeProblem& problem = *static_cast<const LifeProblem*>(data);
  Working g{};
  const double value = problem.cost->Value(ToArray(x), grad.empty() ? nullptr : g.data());
  for (std::size_t i = 0; i < grad.size(); ++i) grad[i] = g[i];
  return value;
}

double LifeFromHeld(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  const LifeProblem& problem = *static_cast<const LifeProblem*>(data);
  Working g{};
  const double value = HistoryLogLife(*problem.cost, *problem.input, problem.p, ToArray(x),
                                      grad.empty() ? nullptr : g.data());
  for (std::size_t i = 0; i < grad.size(); ++i) grad[i] = g[i];
  return value - problem.level;
}

nlopt::opt BoxedSearch(const SearchBounds& bounds) {
  const Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
  nlopt::opt optimiser(nlopt::LD_SLSQP, kParameterCount);
  optimiser.set_lower_bounds(std::vector<double>(lower.begin(), lower.end()));
  optimiser.set_upper_bounds(std::vector<double>(upper.begin(), upper.end()));
  return optimiser;
}

std::vector<double> Clamped(const Working& w, const SearchBounds& bounds) {
  const Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
  std::vector<double> x(kParameterCount);
  for (int i = 0; i < kParameterCount; ++i) x[i] = std::min(upper[i], std::max(lower[i], w[i]));
  return x;
}

// The smallest life at p from start among the vectors whose smooth Cost is
// at or below threshold; start itself when the search finds nothing lower
// within it.
Working SmallestLifeFrom(const SmoothCost& cost, const HistoryLifeInput& input, double p,
                         double threshold, const Working& start, const SearchBounds& bounds) {
  LifeProblem problem{&cost, &input, p, threshold};
  nlopt::opt optimiser = BoxedSearch(bounds);
  optimiser.set_min_objective(LifeObjective, &problem);
  optimiser.add_inequality_constraint(CostAboveThreshold, &problem, 0.0);
  std::vector<double> x = Clamped(start, bounds);
  RunLocalSearch(optimiser, kProfileTolerances, x);
  const Working found = ToArray(x);
  const double startLife = HistoryLogLife(cost, input, p, start, nullptr);
  const double foundLife = HistoryLogLife(cost, input, p, found, nullptr);
  if (cost.Value(found, nullptr) <= threshold && foundLife < startLife) return found;
  return start;
}

// The profile of the Cost at the life held at `value`, from `start` (a
// vector on it): the least Cost among the vectors whose life is value.
double ProfileCost(const SmoothCost& cost, const HistoryLifeInput& input, double p, double value,
                   const Working& start, const SearchBounds& bounds) {
  LifeProblem problem{&cost, &input, p, value};
  nlopt::opt optimiser = BoxedSearch(bounds);
  optimiser.set_min_objective(CostObjective, &problem);
  optimiser.add_equality_constraint(LifeFromHeld, &problem, 1e-10);
  std::vector<double> x = Clamped(start, bounds);
  RunLocalSearch(optimiser, kSimulatedProfileTolerances, x);
  const Working found = ToArray(x);
  const double held = HistoryLogLife(cost, input, p, found, nullptr);
  const double startCost = cost.Value(start, nullptr);
  const double foundCost = cost.Value(found, nullptr);
  return std::fabs(held - value) <= 1e-6 && foundCost < startCost ? foundCost : startCost;
}

// One simulated series of the calibration: its signed root of the life at p
// and its refitted shape.
struct SeriesRoot {
  double root = NAN;
  double shape = NAN;
};

// One simulated series of the bound's calibration: its signed root at the
// truth's life and its refitted shape (NAN where the refit failed).
SeriesRoot CalibrateSeries(const HistoryLifeInput& input, const SearchBounds& bounds,
                           const Vector& truth, const Working& truthWorking, double p,
                           double truthLife, int index) {
  const AnalysisInput& analysis = *input.analysis;
  const unsigned long long seed = kHistorySeedOffset + static_cast<unsigned long long>(index) + 1;
  const MeasurementTable table =
      SimulatedSeries(*analysis.table, analysis.n, analysis.E, truth, seed, analysis.scatter);
  StressResponses stresses;
  if (!analysis.stresses.Empty()) {
    stresses = SimulatedStresses(analysis.stresses, truth, StressScatter(analysis.stresses, truth),
                                 kStressSeedOffset + seed);
  }
  const SmoothCost cost(table, analysis.n, analysis.E, analysis.scatter, bounds, stresses);
  const LocalMinimum refit = MinimiseFrom(cost, truthWorking, bounds, kSimulatedMinimumTolerances);
  SeriesRoot out;
  if (refit.Failed() || !std::isfinite(refit.cost)) return out;
  const double refitLife = HistoryLogLife(cost, input, p, refit.w, nullptr);
  const double profile = ProfileCost(cost, input, p, truthLife, truthWorking, bounds);
  const double W = std::max(0.0, 2 * (profile - refit.cost));
  out.root = (refitLife >= truthLife ? 1 : -1) * std::sqrt(W);
  out.shape = refit.w[4];
  return out;
}

// The C-quantile of the roots (the order statistic at rank ceil(C m)).
double UpperQuantile(std::vector<double> roots, double C) {
  if (roots.empty()) return NAN;
  std::sort(roots.begin(), roots.end());
  const std::size_t rank = std::min(
      roots.size(), static_cast<std::size_t>(std::ceil(C * static_cast<double>(roots.size()))));
  return roots[rank == 0 ? 0 : rank - 1];
}

}  // namespace

double HistoryLogLife(const SmoothCost& cost, const HistoryLifeInput& input, double p,
                      const Working& w, double* gradient) {
  double byConstants[4] = {0, 0, 0, 0};
  const double block = history::BlockLogScale(PointOf(cost, w), input.cycles, input.correction,
                                              input.gamma, gradient ? byConstants : nullptr);
  double byShape = 0;
  const double shift = cost.LogQuantileShift(p, w[4], gradient ? &byShape : nullptr);
  if (gradient) {
    for (int i = 0; i < 4; ++i) gradient[i] = byConstants[i];
    gradient[4] = byShape;
  }
  return block + shift;
}

HistoryLife AnalyseHistoryLife(const HistoryLifeInput& input) {
  const AnalysisInput& analysis = *input.analysis;
  const Analysis& region = *input.region;
  HistoryLife life;
  life.p = 1 - input.R;
  const SearchBounds bounds = SearchBounds::For(analysis.scatter, analysis.fixed, analysis.limits);
  const SmoothCost cost(*analysis.table, analysis.n, analysis.E, analysis.scatter, bounds,
                        analysis.stresses);
  const Vector& estimate = region.optimum.refined;
  const Working centre = ToWorking(estimate, bounds);
  life.logMedianBlocks = HistoryLogLife(cost, input, 0.5, centre, nullptr);
  life.logLifeAtPBlocks = HistoryLogLife(cost, input, life.p, centre, nullptr);
  life.cyclesPerBlock = history::CyclesPerBlock(input.cycles);
  history::BlockLogScale(PointOf(cost, centre), input.cycles, input.correction, input.gamma,
                         nullptr, &life.damage);
  for (const history::LocalCycle& cycle : input.cycles) {
    life.cycleLogScale.push_back(history::CycleLogScale(PointOf(cost, centre), cycle,
                                                        input.correction, input.gamma, nullptr));
  }
  if (!std::isfinite(life.logMedianBlocks)) {
    life.statement = Statement::NotMade(Unmade::TooFewData, "no cycle of the history does damage");
    return life;
  }

  // The threshold: chi-square at 2C - 1, or calibrated by this life's roots.
  life.quantile = ChiSquareQuantile(2 * input.C - 1);
  life.calibratedQuantile = life.quantile;
  if (analysis.calibrationSeries > 0) {
    const std::vector<SeriesRoot> roots =
        SimulateEach(analysis.threads, analysis.calibrationSeries, SeriesRoot{}, [&](int k) {
          return CalibrateSeries(input, bounds, estimate, centre, life.p, life.logLifeAtPBlocks, k);
        });
    std::vector<double> all;
    std::vector<SeriesRoot> used;
    for (const SeriesRoot& r : roots) {
      if (std::isfinite(r.root)) {
        all.push_back(r.root);
        used.push_back(r);
      }
    }
    // The narrowest third: the highest refitted BETA, or the lowest SIGMA.
    const bool weibull = analysis.scatter == Scatter::Weibull;
    std::stable_sort(used.begin(), used.end(), [weibull](const SeriesRoot& a, const SeriesRoot& b) {
      return weibull ? a.shape > b.shape : a.shape < b.shape;
    });
    std::vector<double> narrow;
    for (std::size_t i = 0; i < used.size() / 3; ++i) narrow.push_back(used[i].root);
    const double rootAll = UpperQuantile(all, input.C);
    const double rootNarrow = UpperQuantile(narrow, input.C);
    double root = rootAll;
    if (std::isfinite(rootNarrow) && !(rootNarrow <= rootAll)) {
      root = rootNarrow;
      life.fromNarrowThird = true;
    }
    life.roots = static_cast<int>(all.size());
    if (std::isfinite(root) && root > 0)
      life.calibratedQuantile = std::max(life.quantile, root * root);
  }
  life.threshold = region.optimum.refinedCost + life.calibratedQuantile / 2;

  // Starts: the centre and every end the analysis found within the threshold.
  std::vector<Working> candidates{centre};
  auto addEnd = [&](const End& end) {
    if (end.statement.Made() && end.at.size() == kParameterCount + 1) {
      candidates.push_back(ToWorking(end.at, bounds));
    }
  };
  for (const DesignCurve& design : region.designs) {
    for (const End& end : design.lower) addEnd(end);
  }
  for (const auto& row : region.lives) {
    for (const Interval& interval : row) {
      addEnd(interval.lower);
      addEnd(interval.upper);
    }
  }
  for (const Interval& interval : region.intervals) {
    addEnd(interval.lower);
    addEnd(interval.upper);
  }
  std::vector<std::pair<double, std::size_t>> feasible;
  for (std::size_t k = 0; k < candidates.size(); ++k) {
    if (!(cost.Value(candidates[k], nullptr) <= life.threshold)) continue;
    const double value = HistoryLogLife(cost, input, life.p, candidates[k], nullptr);
    if (std::isfinite(value)) feasible.emplace_back(value, k);
  }
  std::stable_sort(feasible.begin(), feasible.end());
  Working best = centre;
  double bestLife = life.logLifeAtPBlocks;
  constexpr std::size_t kStarts = 4;
  std::vector<std::size_t> starts{0};
  for (std::size_t k = 0; k < feasible.size() && starts.size() <= kStarts; ++k) {
    if (feasible[k].second != 0) starts.push_back(feasible[k].second);
  }
  for (std::size_t k : starts) {
    const Working found =
        SmallestLifeFrom(cost, input, life.p, life.threshold, candidates[k], bounds);
    const double value = HistoryLogLife(cost, input, life.p, found, nullptr);
    if (value < bestLife) {
      bestLife = value;
      best = found;
    }
  }
  life.logBoundBlocks = bestLife;
  life.at = ToParameters(best, bounds);
  const Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
  for (int i = 0; i < kParameterCount; ++i) {
    if (lower[i] == upper[i]) continue;
    const double width = upper[i] - lower[i];
    if (best[i] - lower[i] <= 1e-8 * width || upper[i] - best[i] <= 1e-8 * width) {
      life.open = true;
    }
  }
  if (life.logLifeAtPBlocks - bestLife >= kLifeSearchReach * (1 - 1e-9)) life.open = true;
  return life;
}

}  // namespace enfit::confidence
