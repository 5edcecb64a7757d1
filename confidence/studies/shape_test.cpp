#include "confidence/studies/shape_test.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <nlopt.hpp>

#include "confidence/engine/simulation_loop.hpp"

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/local_search.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/studies/series_comparison.hpp"

namespace enfit::confidence {

namespace {

// The larger model's Cost: the sum of the groups' smooth Costs, coordinates
// 0..3 (the curve) shared and 4 + g group g's shape.
struct GroupedCost {
  std::vector<SmoothCost> costs;

  Working Of(const std::vector<double>& x, std::size_t g) const {
    return {x[0], x[1], x[2], x[3], x[4 + g]};
  }
  double Value(const std::vector<double>& x, std::vector<double>& grad) const {
    std::fill(grad.begin(), grad.end(), 0.0);
    double sum = 0;
    for (std::size_t g = 0; g < costs.size(); ++g) {
      Working gradient{};
      sum += costs[g].Value(Of(x, g), grad.empty() ? nullptr : gradient.data());
      if (grad.empty()) continue;
      for (int i = 0; i < 4; ++i) grad[static_cast<std::size_t>(i)] += gradient[i];
      grad[4 + g] += gradient[4];
    }
    return sum;
  }
};

double GroupedObjective(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  return static_cast<const GroupedCost*>(data)->Value(x, grad);
}

struct Fit {
  double common = NAN, separate = NAN;
  Vector commonEstimate;
  std::vector<double> shapes;
  SearchOutcome separateSearch;  // of the fit with a shape per group
};

// Both fits of one table: the one-shape fit from `estimate`, the larger from
// its optimum, and the one-shape fit again from the larger's curve, since a
// one-shape fit that stopped short of its optimum would make the statistic
// too large.
// Both fits; a simulated series stops its searches at the coarser
// tolerances its statistic needs (simulated true), the data's at the fine ones.
Fit FitBoth(const MeasurementTable& table, int n, double E, Scatter scatter, const Vector& estimate,
            const std::vector<std::size_t>& rowGroup, std::size_t groups, bool simulated) {
  const SearchTolerances& one = simulated ? kSimulatedMinimumTolerances : kMinimumTolerances;
  const SearchTolerances& perGroup =
      simulated ? kSimulatedShapeGroupTolerances : kShapeGroupTolerances;
  Fit fit;
  const SearchBounds bounds = SearchBounds::For(scatter);
  const SmoothCost common(table, n, E, scatter);
  const Working start = ToWorking(estimate);
  const LocalMinimum first = MinimiseFrom(common, start, bounds, one);
  const double atStart = common.Value(start, nullptr);
  Working oneW = first.cost < atStart ? first.w : start;
  fit.common = std::min(atStart, first.cost);

  std::vector<MeasurementTable> tables(groups, MeasurementTable(1));
  for (int k = 1; k <= n; ++k) tables[rowGroup[static_cast<std::size_t>(k)]].push_back(table[k]);
  GroupedCost grouped;
  for (const MeasurementTable& t : tables) {
    grouped.costs.emplace_back(t, static_cast<int>(t.size()) - 1, E, scatter);
  }
  const std::size_t dimension = 4 + groups;
  const Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
  std::vector<double> lo(dimension, lower[4]), hi(dimension, upper[4]);
  std::vector<double> x(dimension, oneW[4]);
  for (std::size_t i = 0; i < 4; ++i) {
    lo[i] = lower[i];
    hi[i] = upper[i];
    x[i] = oneW[i];
  }
  std::vector<double> none;
  const double startCost = grouped.Value(x, none);
  const std::vector<double> xStart = x;
  nlopt::opt optimiser(nlopt::LD_LBFGS, static_cast<unsigned>(dimension));
  optimiser.set_lower_bounds(lo);
  optimiser.set_upper_bounds(hi);
  optimiser.set_min_objective(GroupedObjective, &grouped);
  fit.separateSearch = RunLocalSearch(optimiser, perGroup, x);
  double separate = grouped.Value(x, none);
  if (!(separate <= startCost)) {
    x = xStart;
    separate = startCost;
  }
  Working again{x[0], x[1], x[2], x[3], 0};
  for (std::size_t g = 0; g < groups; ++g) again[4] += x[4 + g];
  again[4] /= static_cast<double>(groups);
  const LocalMinimum second = MinimiseFrom(common, again, bounds, one);
  if (second.cost < fit.common) {
    fit.common = second.cost;
    oneW = second.w;
  }
  fit.commonEstimate = ToParameters(oneW, bounds);
  // Both Costs sum the same rows, in other orders: the larger model's
  // minimum can lie above the smaller's only by rounding.
  fit.separate = std::min(separate, fit.common);
  // On a bound the shape is the bound itself, not exp(log(bound)).
  for (std::size_t g = 0; g < groups; ++g) {
    fit.shapes.push_back(std::min(bounds.upper[kParameterCount],
                                  std::max(bounds.lower[kParameterCount], std::exp(x[4 + g]))));
  }
  return fit;
}

// One series of the calibration, drawn from the one-shape fit: its
// statistic, NAN where it could not be fitted.
double RunCalibrationSeries(const MeasurementTable& table, int n, double E, Scatter scatter,
                            const Vector& truth, const std::vector<std::size_t>& rowGroup,
                            std::size_t groups, int index) {
  const MeasurementTable series =
      SimulatedSeries(table, n, E, truth, static_cast<unsigned long long>(index) + 1, scatter);
  const Fit fit = FitBoth(series, n, E, scatter, truth, rowGroup, groups, true);
  // A series whose fit with a shape per group failed still counts: that
  // search starts at the one-shape optimum and its point is kept only
  // below it, so the statistic is at worst too small, never made up, and
  // leaving such series out would favour the easy ones.
  if (std::isfinite(fit.common) && std::isfinite(fit.separate)) {
    return std::max(0.0, 2 * (fit.common - fit.separate));
  }
  return NAN;
}

}  // namespace

ShapeTest TestConstantShape(const MeasurementTable& table, int n, double E, Scatter scatter,
                            const Vector& estimate, int calibrationSeries, int threads,
                            const std::vector<double>& levels) {
  const auto levelOf = [&](int k) {
    return levels.empty() ? table[k][1] : levels[static_cast<std::size_t>(k)];
  };
  ShapeTest test;
  test.scatter = scatter;
  // Failures per distinct amplitude, in order of first appearance.
  std::vector<double> amplitudes;
  std::vector<int> failures;
  for (int k = 1; k <= n; ++k) {
    const double eps_a = levelOf(k);
    auto at = std::find(amplitudes.begin(), amplitudes.end(), eps_a);
    if (at == amplitudes.end()) {
      amplitudes.push_back(eps_a);
      failures.push_back(0);
      at = amplitudes.end() - 1;
    }
    if (!table[k].runout) ++failures[static_cast<std::size_t>(at - amplitudes.begin())];
  }
  for (std::size_t a = 0; a < amplitudes.size(); ++a) {
    if (failures[a] < kShapeTestFailures || !(amplitudes[a] > 0)) continue;
    ShapeGroup group;
    group.eps_a = amplitudes[a];
    group.failures = failures[a];
    test.groups.push_back(group);
  }
  // From the highest amplitude down, as the life table reads.
  std::sort(test.groups.begin(), test.groups.end(),
            [](const ShapeGroup& x, const ShapeGroup& y) { return x.eps_a > y.eps_a; });
  if (test.groups.size() < 2) {
    test.statement = Statement::NotMade(
        Unmade::TooFewData, "fewer than two strain amplitudes with at least 3 failures");
    return test;
  }
  std::vector<std::size_t> rowGroup(static_cast<std::size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    const double eps_a = levelOf(k);
    std::size_t nearest = 0;
    if (eps_a > 0) {
      double distance = HUGE_VAL;
      for (std::size_t g = 0; g < test.groups.size(); ++g) {
        const double d = std::fabs(std::log(eps_a) - std::log(test.groups[g].eps_a));
        if (d < distance) {
          distance = d;
          nearest = g;
        }
      }
    }
    rowGroup[static_cast<std::size_t>(k)] = nearest;
    ++test.groups[nearest].rows;
  }

  try {
    const Fit fit = FitBoth(table, n, E, scatter, estimate, rowGroup, test.groups.size(), false);
    test.commonCost = fit.common;
    test.separateCost = fit.separate;
    test.commonEstimate = fit.commonEstimate;
    for (std::size_t g = 0; g < test.groups.size(); ++g) {
      test.groups[g].estimate = fit.shapes[g];
    }
    if (!std::isfinite(test.commonCost) || !std::isfinite(test.separateCost)) {
      test.statement =
          Statement::NotMade(Unmade::NotFinite, "the Cost is not a finite number at the estimate");
      return test;
    }
    // Stopped short of its minimum, the larger model would make the
    // statistic too small and the shapes look alike.
    test.separateSearch = fit.separateSearch;
    if (!fit.separateSearch.Usable()) {
      test.statement = fit.separateSearch.Failure("the fit with a shape per group failed: ");
      return test;
    }
    test.statistic = std::max(0.0, 2 * (test.commonCost - test.separateCost));
    test.dof = static_cast<int>(test.groups.size()) - 1;
    test.chiSquarePValue = ChiSquarePValue(test.statistic, test.dof);
    test.pValue.value = test.chiSquarePValue;
    test.statement = Statement();
  } catch (const std::exception& e) {
    // Only the fits' set-up can throw (memory, NLopt's arguments): a failed
    // fit, as RunLocalSearch reads an exception.
    test.statement = SearchFailure(NLOPT_FAILURE, e.what());
    return test;
  }
  if (calibrationSeries <= 0) return test;
  // The statistic on series drawn from the one-shape fit, each seeded by its
  // index, kept in index order whatever the thread count.
  const std::vector<double> statistics =
      SimulateEach(threads, calibrationSeries, double(NAN), [&](int k) {
        return RunCalibrationSeries(table, n, E, scatter, test.commonEstimate, rowGroup,
                                    test.groups.size(), k);
      });
  double sum = 0;
  for (double w : statistics) {
    if (!std::isfinite(w)) continue;
    sum += w;
    ++test.calibrationUsed;
  }
  test.calibrationSeries = calibrationSeries;
  if (test.calibrationUsed > 0) {
    test.meanStatistic = sum / test.calibrationUsed;
    test.factor = std::max(1.0, test.meanStatistic / test.dof);
  }
  test.pValue = MonteCarloPValue(test.statistic, statistics, test.chiSquarePValue);
  return test;
}

}  // namespace enfit::confidence
