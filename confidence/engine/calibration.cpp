#include "confidence/engine/calibration.hpp"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <exception>
#include <random>

#include "confidence/engine/region_search.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "evaluation/worker_pool.hpp"

namespace enfit::confidence {

namespace {

// A uniform number in (0, 1) from the 53 high bits of one draw: the same on
// every platform, unlike the standard library's distributions.
double Uniform(std::mt19937_64& generator) {
  return (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53;
}

struct SeriesContext {
  const CalibrationInput* input;
  std::vector<double>* statistics;
  // Per series, the signed roots of every one-sided statement in order.
  std::vector<std::vector<double>>* roots;
};

void RunSeries(void* context, int index) {
  auto& c = *static_cast<SeriesContext*>(context);
  const CalibrationInput& in = *c.input;
  double& statistic = (*c.statistics)[static_cast<std::size_t>(index)];
  statistic = NAN;
  // A pool task must not throw: a series that cannot be refitted is left out.
  try {
    const MeasurementTable series = SimulatedSeries(
        *in.table, in.n, in.E, in.estimate, static_cast<unsigned long long>(index) + 1, in.scatter);
    const SearchBounds bounds = SearchBounds::For(in.scatter, in.fixed, in.limits);
    const SmoothCost cost(series, in.n, in.E, in.scatter, bounds);
    const Working truth = ToWorking(in.estimate, bounds);
    const double atTruth = cost.Value(truth, nullptr);
    // Both searches start at the truth, so wherever a search stops (even
    // where the optimiser reports a failure) its Cost is at most the truth's:
    // W is then at worst underestimated, never made up.
    const LocalMinimum refit = MinimiseFrom(cost, truth, bounds);
    const double minimum = std::min(atTruth, refit.cost);
    if (!std::isfinite(atTruth) || !std::isfinite(minimum)) return;
    double sum = 0;
    for (const Target& target : in.statements) {
      // The profile at the true value, started at the truth, which meets
      // the constraint; a profile never lies below the free minimum.
      const LocalMinimum profile =
          Profile(cost, target, target.Value(cost, truth, nullptr), truth, bounds);
      const double top = std::isfinite(profile.cost) ? std::min(atTruth, profile.cost) : atTruth;
      sum += 2 * std::max(0.0, top - minimum);
    }
    statistic = sum / static_cast<double>(in.statements.size());
    std::vector<double>& roots = (*c.roots)[static_cast<std::size_t>(index)];
    for (const OneSidedStatements& group : in.oneSided) {
      for (const Target& target : group.targets) {
        const double trueValue = target.Value(cost, truth, nullptr);
        const LocalMinimum profile = Profile(cost, target, trueValue, truth, bounds);
        const double top = std::isfinite(profile.cost) ? std::min(atTruth, profile.cost) : atTruth;
        const double estimated = target.Value(cost, refit.w, nullptr);
        const double root = std::sqrt(2 * std::max(0.0, top - minimum));
        roots.push_back(estimated >= trueValue ? root : -root);
      }
    }
  } catch (const std::exception&) {
    // Left out of Calibration::used, the count of series the report says
    // the calibration rests on; why it failed would change nothing there.
    statistic = NAN;
    (*c.roots)[static_cast<std::size_t>(index)].clear();
  }
}

}  // namespace

MeasurementTable SimulatedSeries(const MeasurementTable& table, int n, double E,
                                 const Vector& parameters, unsigned long long seed,
                                 Scatter scatter) {
  const SmoothCost dataCost(table, n, E);
  const Working w = ToWorking(parameters);
  const double BETA = parameters[5];
  bool censored = false;
  double limit = 0;  // the largest runout count
  for (int k = 1; k <= n; ++k) {
    if (table[k].runout) {
      limit = censored ? std::max(limit, table[k][2]) : table[k][2];
      censored = true;
    }
  }
  std::mt19937_64 generator(seed);
  MeasurementTable series(table.begin(), table.begin() + n + 1);
  for (int k = 1; k <= n; ++k) {
    const double ETA = std::exp(dataCost.LogScale(table[k][1], w, nullptr));
    // Inverse of the distribution function, one draw per test in file
    // order (the lognormal's median is ETA).
    const double u = Uniform(generator);
    const double N =
        scatter == Scatter::Weibull
            ? ETA * std::pow(-std::log(u), 1 / BETA)
            : ETA * std::exp(parameters[5] *
                             boost::math::quantile(boost::math::normal_distribution<double>(), u));
    series[k][2] = censored && N > limit ? limit : N;
    series[k].runout = censored && N > limit;
  }
  return series;
}

Calibration Calibrate(const CalibrationInput& input) {
  Calibration calibration;
  calibration.series = input.series;
  if (input.series <= 0 || input.statements.empty()) return calibration;
  std::vector<double> statistics(static_cast<std::size_t>(input.series), NAN);
  std::vector<std::vector<double>> roots(static_cast<std::size_t>(input.series));
  SeriesContext context{&input, &statistics, &roots};
  WorkerPool pool(input.threads);
  pool.Run(input.series, RunSeries, &context);
  // The C-quantile of each group's signed roots: the smallest r whose share
  // of roots at or below it reaches C.
  std::size_t first = 0;  // of the group's roots within a series' list
  for (const OneSidedStatements& group : input.oneSided) {
    std::vector<double> pooled;
    for (std::size_t k = 0; k < roots.size(); ++k) {
      if (!std::isfinite(statistics[k]) || roots[k].size() < first + group.targets.size()) continue;
      for (std::size_t t = 0; t < group.targets.size(); ++t) {
        if (std::isfinite(roots[k][first + t])) pooled.push_back(roots[k][first + t]);
      }
    }
    first += group.targets.size();
    if (pooled.empty()) {
      calibration.oneSidedRoot.push_back(NAN);
      calibration.oneSidedRootLow.push_back(NAN);
      calibration.oneSidedRootHigh.push_back(NAN);
      continue;
    }
    std::sort(pooled.begin(), pooled.end());
    const double count = double(pooled.size());
    auto at = [&](double rank) {  // the order statistic of 1-based rank, held within 1..count
      const double held = std::min(count, std::max(1.0, rank));
      return pooled[static_cast<std::size_t>(held) - 1];
    };
    calibration.oneSidedRoot.push_back(at(std::ceil(group.C * count)));
    // The roots of one series are not independent (three lives of one
    // refit), so the range is a guide to the threshold's Monte Carlo
    // error, not an exact interval.
    const double spread = 1.96 * std::sqrt(count * group.C * (1 - group.C));
    calibration.oneSidedRootLow.push_back(at(std::floor(group.C * count - spread)));
    calibration.oneSidedRootHigh.push_back(at(std::ceil(group.C * count + spread)));
  }
  double sum = 0;
  for (double w : statistics) {
    if (!std::isfinite(w)) continue;
    sum += w;
    ++calibration.used;
  }
  if (calibration.used == 0) return calibration;
  calibration.meanStatistic = sum / calibration.used;
  calibration.factor = std::max(1.0, calibration.meanStatistic);
  if (calibration.used > 1) {
    double squares = 0;
    for (double w : statistics) {
      if (!std::isfinite(w)) continue;
      const double d = w - calibration.meanStatistic;
      squares += d * d;
    }
    calibration.meanStatisticError =
        1.96 * std::sqrt(squares / (calibration.used - 1) / calibration.used);
  }
  return calibration;
}

}  // namespace enfit::confidence
