#include "confidence/studies/fixed_test.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/studies/series_comparison.hpp"
#include "evaluation/worker_pool.hpp"

namespace enfit::confidence {

namespace {

struct SeriesContext {
  const MeasurementTable* table;
  int n;
  double E;
  Scatter scatter;
  const FixedConstants* fixed;
  const Vector* truth;
  std::vector<double>* statistics;
};

void RunSeries(void* context, int index) {
  auto& c = *static_cast<SeriesContext*>(context);
  double& statistic = (*c.statistics)[static_cast<std::size_t>(index)];
  statistic = NAN;
  // A pool task must not throw: a series that cannot be refitted is left out.
  try {
    const MeasurementTable series = SimulatedSeries(
        *c.table, c.n, c.E, *c.truth, static_cast<unsigned long long>(index) + 1, c.scatter);
    const SearchBounds free = SearchBounds::For(c.scatter);
    const SearchBounds held = SearchBounds::For(c.scatter, *c.fixed);
    const SmoothCost freeCost(series, c.n, c.E, c.scatter, free);
    const SmoothCost heldCost(series, c.n, c.E, c.scatter, held);
    const LocalMinimum f = MinimiseFrom(freeCost, ToWorking(*c.truth, free), free);
    const LocalMinimum h = MinimiseFrom(heldCost, ToWorking(*c.truth, held), held);
    if (!std::isfinite(f.cost) || !std::isfinite(h.cost)) return;
    // The held minimum is a point of the free model.
    statistic = 2 * std::max(0.0, h.cost - std::min(f.cost, h.cost));
  } catch (const std::exception&) {
    // Left out of HeldConstantsTest::used, the count of series the report
    // says the calibration rests on; why it failed would change nothing there.
    statistic = NAN;
  }
}

}  // namespace

HeldConstantsTest TestHeldConstants(const MeasurementTable& table, int n, double E, Scatter scatter,
                                    const FixedConstants& fixed, const Vector& heldEstimate,
                                    double statistic, int series, int threads) {
  HeldConstantsTest test;
  test.statistic = std::max(0.0, statistic);
  test.dof = static_cast<int>(fixed.size());
  test.series = series;
  test.plainPValue = ChiSquarePValue(test.statistic, test.dof);
  test.pValue.value = test.plainPValue;
  if (series <= 0 || test.dof <= 0) return test;
  std::vector<double> statistics(static_cast<std::size_t>(series), NAN);
  SeriesContext context{&table, n, E, scatter, &fixed, &heldEstimate, &statistics};
  WorkerPool pool(threads);
  pool.Run(series, RunSeries, &context);
  double sum = 0;
  for (double w : statistics) {
    if (!std::isfinite(w)) continue;
    sum += w;
    ++test.used;
  }
  if (test.used == 0) return test;
  test.meanStatistic = sum / test.used;
  test.factor = std::max(1.0, test.meanStatistic / test.dof);
  test.pValue = MonteCarloPValue(test.statistic, statistics, test.plainPValue);
  return test;
}

}  // namespace enfit::confidence
