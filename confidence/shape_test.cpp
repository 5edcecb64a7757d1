/*
 * Tests by likelihood ratio whether the scatter's shape is the same at every strain amplitude.
 * Rows are gathered into groups by amplitude, then two models are fitted to the same rows: one
 * curve with one shape, and one curve with a shape per group. The second search starts from the
 * first one's result, so its Cost can only match or improve on it. Twice the drop in Cost is the
 * statistic; when no result can be given, the reason goes into missing.
 */
#include "confidence/shape_test.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <nlopt.hpp>

#include "confidence/region_search.hpp"
#include "confidence/series_comparison.hpp"

namespace enfit::confidence {

namespace {

// The larger model's Cost: the sum of the groups' smooth Costs, coordinates
// 0..3 (the curve) shared and 4 + g group g's shape.
struct GroupedCost {
  std::vector<SmoothCost> costs;

  Working Of(const std::vector<double>& x, std::size_t g) const {
    return {x[0], x[1], x[2], x[3], x[4 + g]};
  }
  // An empty grad is NLopt's way of asking for the value alone. Curve slopes add up over the
  // groups, while each shape's slope comes from its own group only.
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

}  // namespace

ShapeTest TestConstantShape(const MeasurementTable& table, int n, double E, Scatter scatter,
                            const Vector& estimate) {
  ShapeTest test;
  test.scatter = scatter;
  // Failures per distinct amplitude, in order of first appearance.
  std::vector<double> amplitudes;
  std::vector<int> failures;
  for (int k = 1; k <= n; ++k) {
    const double eps_a = table[k][1];
    // Amplitudes match by exact equality, so values differing in the last digit form separate
    // entries.
    auto at = std::find(amplitudes.begin(), amplitudes.end(), eps_a);
    if (at == amplitudes.end()) {
      amplitudes.push_back(eps_a);
      failures.push_back(0);
      // push_back may have moved the storage, so the iterator is taken afresh.
      at = amplitudes.end() - 1;
    }
    if (!table[k].runout) ++failures[static_cast<std::size_t>(at - amplitudes.begin())];
  }
  for (std::size_t a = 0; a < amplitudes.size(); ++a) {
    // The negated comparison also drops a NaN amplitude; the logarithms below need positive ones.
    if (failures[a] < kShapeTestFailures || !(amplitudes[a] > 0)) continue;
    ShapeGroup group;
    group.eps_a = amplitudes[a];
    group.failures = failures[a];
    test.groups.push_back(group);
  }
  // From the highest amplitude down, as the life table reads.
  std::sort(test.groups.begin(), test.groups.end(),
            [](const ShapeGroup& x, const ShapeGroup& y) { return x.eps_a > y.eps_a; });
  // With a single group both models coincide and no degree of freedom is left.
  if (test.groups.size() < 2) {
    test.missing = "fewer than two strain amplitudes with at least 3 failures";
    return test;
  }
  // Row 0 is a placeholder, as rows count from 1; hence the size minus 1 below.
  std::vector<MeasurementTable> tables(test.groups.size(), MeasurementTable(1));
  // Rows of amplitudes without a group join the nearest one by ratio, so both models keep all n
  // rows. With groups at 0.01 and 0.002, a row at 0.005 joins 0.01 (factor 2 against 2.5), though
  // 0.002 is nearer by difference.
  for (int k = 1; k <= n; ++k) {
    const double eps_a = table[k][1];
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
    tables[nearest].push_back(table[k]);
    ++test.groups[nearest].rows;
  }

  try {
    const SearchBounds bounds = SearchBounds::For(scatter);
    const SmoothCost common(table, n, E, scatter);
    const Working start = ToWorking(estimate);
    const LocalMinimum one = MinimiseFrom(common, start, bounds);
    const double atStart = common.Value(start, nullptr);
    // A search that ends higher, or at NaN, leaves the estimate itself as the common fit.
    const Working oneW = one.cost < atStart ? one.w : start;
    test.commonCost = std::min(atStart, one.cost);

    GroupedCost grouped;
    for (const MeasurementTable& t : tables) {
      grouped.costs.emplace_back(t, static_cast<int>(t.size()) - 1, E, scatter);
    }
    const std::size_t dimension = 4 + test.groups.size();
    const Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
    std::vector<double> lo(dimension, lower[4]), hi(dimension, upper[4]);
    // Every group starts at the common shape, where the larger model equals the smaller.
    std::vector<double> x(dimension, oneW[4]);
    for (int i = 0; i < 4; ++i) {
      lo[static_cast<std::size_t>(i)] = lower[i];
      hi[static_cast<std::size_t>(i)] = upper[i];
      x[static_cast<std::size_t>(i)] = oneW[i];
    }
    std::vector<double> none;
    const double startCost = grouped.Value(x, none);
    const std::vector<double> xStart = x;
    nlopt::opt optimiser(nlopt::LD_LBFGS, static_cast<unsigned>(dimension));
    optimiser.set_lower_bounds(lo);
    optimiser.set_upper_bounds(hi);
    optimiser.set_min_objective(GroupedObjective, &grouped);
    optimiser.set_ftol_abs(1e-11);
    optimiser.set_xtol_abs(1e-10);
    optimiser.set_maxeval(5000);
    double value = 0;
    try {
      optimiser.optimize(x, value);
    } catch (const std::exception&) {
      // x holds the last point NLopt accepted.
    }
    double separate = grouped.Value(x, none);
    // Written negated so that a NaN Cost also falls back to the start.
    if (!(separate <= startCost)) {
      x = xStart;
      separate = startCost;
    }
    // Both Costs sum the same rows, in other orders: the larger model's
    // minimum can lie above the smaller's only by rounding.
    test.separateCost = std::min(separate, test.commonCost);
    for (std::size_t g = 0; g < test.groups.size(); ++g) {
      test.groups[g].estimate = std::exp(x[4 + g]);
    }
    if (!std::isfinite(test.commonCost) || !std::isfinite(test.separateCost)) {
      test.missing = "the Cost is not a finite number at the estimate";
      return test;
    }
    test.statistic = std::max(0.0, 2 * (test.commonCost - test.separateCost));
    // 4 + G parameters against 5 leave G - 1: Costs of 105.2 and 102.1 with three groups give a
    // statistic of 6.2 on 2 degrees of freedom.
    test.dof = static_cast<int>(test.groups.size()) - 1;
    test.pValue = ChiSquarePValue(test.statistic, test.dof);
    test.computed = true;
  } catch (const std::exception& e) {
    test.missing = e.what();
  }
  return test;
}

}  // namespace enfit::confidence
