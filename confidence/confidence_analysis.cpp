#include "confidence/confidence_analysis.hpp"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>

#include "confidence/region_search.hpp"
#include "evaluation/fast_cost_evaluator.hpp"
#include "evaluation/worker_pool.hpp"

namespace enfit::confidence {

double ChiSquareQuantile(double level) {
  return boost::math::quantile(boost::math::chi_squared_distribution<double>(1.0), level);
}

namespace {

// Fractions of the way from the optimum to an end that still fails the check
// with the fit's own Cost, from the end inwards: the first that passes is
// taken, and the optimum itself always does.
constexpr double kPullBack[] = {1 - 1e-4, 1 - 1e-3, 0.99, 0.95, 0.9, 0.75, 0.5, 0.25, 0};
constexpr int kPullBackCount = sizeof kPullBack / sizeof kPullBack[0];

struct Job {
  Target target;
  int direction = 1;
  Working result{};
  bool settled = false;  // its end passed the check with the fit's Cost
  bool failed = false;   // its search threw: there is no end to check
};

struct JobContext {
  const SmoothCost* cost;
  const SearchBounds* bounds;
  const Curvature* curvature;
  const Working* centre;
  double threshold;
  std::vector<Job>* jobs;
  std::vector<int> pending;  // indices into jobs
};

void RunJob(void* context, int index) {
  auto& c = *static_cast<JobContext*>(context);
  Job& job = (*c.jobs)[static_cast<std::size_t>(c.pending[static_cast<std::size_t>(index)])];
  // Tasks run on the pool's threads, where an exception would end the
  // process: a search that throws leaves its end uncomputed instead.
  try {
    job.result = ConstrainedExtreme(*c.cost, job.target, job.direction, c.threshold, *c.centre,
                                    *c.curvature, *c.bounds);
  } catch (const std::exception&) {
    job.failed = true;
  }
}

struct StartContext {
  const SmoothCost* cost;
  const SearchBounds* bounds;
  const std::vector<Vector>* starts;
  std::vector<LocalMinimum>* minima;
};

void RunStart(void* context, int index) {
  auto& c = *static_cast<StartContext*>(context);
  const auto i = static_cast<std::size_t>(index);
  try {
    (*c.minima)[i] = MinimiseFrom(*c.cost, ToWorking((*c.starts)[i]), *c.bounds);
  } catch (const std::exception&) {
    // The start itself stands in for its minimum, marked as failed.
    (*c.minima)[i].w = ToWorking((*c.starts)[i]);
    (*c.minima)[i].cost = NAN;
    (*c.minima)[i].status = -1;
  }
}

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

double TargetOfParameters(const SmoothCost& cost, const Target& target, const Vector& p) {
  if (target.kind == Target::Kind::Coordinate) return p[target.index + 1];
  return std::exp(target.Value(cost, ToWorking(p), nullptr));
}

}  // namespace

Analysis Analyse(const AnalysisInput& input) {
  const SearchBounds bounds;
  const SmoothCost cost(*input.table, input.n, input.E);
  FastCostEvaluator evaluator(*input.table, input.n, input.E, input.threads);
  WorkerPool pool(input.threads);
  Analysis analysis;
  analysis.level = input.level;
  analysis.quantile = ChiSquareQuantile(input.level);

  // The optimum: a local minimisation from every repetition's final best,
  // then the fit's own Cost of every start and every minimum; the lowest wins
  // (the earliest on a tie), and the file's vector unless something beats it.
  const int startCount = static_cast<int>(input.starts.size());
  std::vector<LocalMinimum> minima(input.starts.size());
  StartContext startContext{&cost, &bounds, &input.starts, &minima};
  pool.Run(startCount, RunStart, &startContext);
  // Rows 1..S: the minima; S+1..2S: the starts themselves.
  Matrix rows(1);
  for (const LocalMinimum& m : minima) rows.push_back(ToParameters(Snapped(m.w, bounds), bounds));
  for (const Vector& start : input.starts) rows.push_back(start);
  Vector costs = MakeVector(2 * startCount);
  evaluator.EvaluateRows(rows, 2 * startCount, costs);
  int best = 0;         // lowest of all rows
  int bestMinimum = 0;  // lowest of the minima: the centre of the region
  for (int j = 1; j <= 2 * startCount; ++j) {
    if (std::isnan(costs[j])) continue;  // a failed search or a start off the Cost's domain
    if (best == 0 || costs[j] < costs[best]) best = j;
    if (j <= startCount && (bestMinimum == 0 || costs[j] < costs[bestMinimum])) bestMinimum = j;
  }
  analysis.refined = input.fileParameters;
  analysis.refinedCost = input.fileCost;
  if (best > 0 && costs[best] < input.fileCost) {
    analysis.refined = rows[best];
    analysis.refinedCost = costs[best];
  }
  for (const LocalMinimum& m : minima) {
    if (!m.Failed()) continue;
    if (analysis.failedSearches++ == 0) analysis.firstFailure = SearchFailure(m.status);
  }
  // The file's Cost is the fit's word; every start, the file's own among
  // them, is scored again here, and without one finite Cost there is no
  // region to search.
  if (best == 0 || !std::isfinite(analysis.refinedCost)) {
    throw AnalysisError(
        "the Cost is not a finite number at any repetition's final best or any refined optimum");
  }
  analysis.improved = input.fileCost - analysis.refinedCost > 1e-6 * std::fabs(input.fileCost);
  for (int i = 1; i <= kParameterCount; ++i) {
    if (analysis.refined[i] == bounds.lower[i] || analysis.refined[i] == bounds.upper[i]) {
      analysis.onBound.push_back(i);
    }
  }
  analysis.threshold = analysis.refinedCost + analysis.quantile / 2;

  // The region is searched on the smooth Cost around its own minimum; its
  // threshold carries the same margin above that minimum's Cost as the
  // printed threshold above the refined Cost.
  // Without a minimum of finite Cost the region is centred on the refined
  // vector (the file's, or the best start).
  const bool centredOnMinimum = bestMinimum > 0;
  const Working centre =
      centredOnMinimum ? Snapped(minima[bestMinimum - 1].w, bounds) : ToWorking(analysis.refined);
  const Vector centreParameters = ToParameters(centre, bounds);
  const double centreCost = centredOnMinimum ? costs[bestMinimum] : analysis.refinedCost;
  const double smoothThreshold = cost.Value(centre, nullptr) + (analysis.threshold - centreCost);
  const Curvature curvature = CurvatureAt(cost, centre, bounds);

  std::vector<Job> jobs;
  for (int i = 0; i < kParameterCount; ++i) {
    jobs.push_back({Target::Coordinate(i), -1});
    jobs.push_back({Target::Coordinate(i), +1});
  }
  for (double eps_a : input.amplitudes) {
    for (double p : input.probabilities) {
      jobs.push_back({Target::LogLife(eps_a, p), -1});
      jobs.push_back({Target::LogLife(eps_a, p), +1});
    }
  }
  const double designP = input.probabilities.empty() ? 0.5 : input.probabilities.front();
  for (double eps_a : input.bandAmplitudes) {
    jobs.push_back({Target::LogLife(eps_a, 0.5), -1});
    jobs.push_back({Target::LogLife(eps_a, 0.5), +1});
    jobs.push_back({Target::LogLife(eps_a, designP), -1});
  }
  // The ends are found on the smooth Cost and then checked with the fit's
  // own, all of a round in one batch. The two differ by up to a few 1e-4
  // where the fit's Newton iterations stop at different steps, so the smooth
  // search aims a little below the threshold, and an end that still fails is
  // searched again with a wider margin.
  std::vector<End> ends(jobs.size());
  auto settle = [&](std::size_t j, const Vector& at, double trueCost) {
    const Job& job = jobs[j];
    End& end = ends[j];
    end.at = at;
    end.cost = trueCost;
    end.value = TargetOfParameters(cost, job.target, at);
    if (job.target.kind == Target::Kind::Coordinate) {
      const int i = job.target.index + 1;
      end.atBound = job.direction < 0 ? end.value == bounds.lower[i] : end.value == bounds.upper[i];
    } else {
      const double fromCentre = std::log(end.value) - job.target.Value(cost, centre, nullptr);
      end.atBound = job.direction * fromCentre >= kLifeSearchReach * (1 - 1e-9);
    }
    if (!(trueCost <= analysis.threshold)) {
      end.computed = false;
      end.missing = "no parameter vector with a Cost at or below the threshold was found";
    } else if (!std::isfinite(end.value)) {
      end.computed = false;
      end.missing = "its value is not a finite number";
    }
    jobs[j].settled = true;
  };
  auto giveUp = [&](std::size_t j) {
    ends[j].computed = false;
    ends[j].missing = "its search failed";
    ends[j].at = centreParameters;
    ends[j].cost = centreCost;
    ends[j].value = NAN;
    jobs[j].settled = true;
  };
  JobContext jobContext{&cost, &bounds, &curvature, &centre, 0, &jobs, {}};
  for (double margin : {3e-4, 3e-3, 3e-2}) {
    jobContext.pending.clear();
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      if (!jobs[j].settled) jobContext.pending.push_back(static_cast<int>(j));
    }
    if (jobContext.pending.empty()) break;
    jobContext.threshold = smoothThreshold - margin;
    const int count = static_cast<int>(jobContext.pending.size());
    pool.Run(count, RunJob, &jobContext);
    Matrix endRows(1);
    for (int j : jobContext.pending) {
      endRows.push_back(
          ToParameters(Snapped(jobs[static_cast<std::size_t>(j)].result, bounds), bounds));
    }
    Vector endCosts = MakeVector(count);
    evaluator.EvaluateRows(endRows, count, endCosts);
    for (int k = 1; k <= count; ++k) {
      const auto j = static_cast<std::size_t>(jobContext.pending[static_cast<std::size_t>(k - 1)]);
      if (jobs[j].failed) {
        giveUp(j);
      } else if (endCosts[k] <= analysis.threshold) {
        settle(j, endRows[k], endCosts[k]);
      }
    }
  }

  // Whatever still fails is drawn back towards the optimum, which passes.
  std::vector<std::size_t> unsettled;
  Matrix trial(1);
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    if (jobs[j].settled) continue;
    unsettled.push_back(j);
    const Working end = Snapped(jobs[j].result, bounds);
    for (double t : kPullBack) {
      Working w;
      for (int i = 0; i < kParameterCount; ++i) w[i] = centre[i] + t * (end[i] - centre[i]);
      trial.push_back(t == 0 ? centreParameters : ToParameters(w, bounds));
    }
  }
  const int trialCount = static_cast<int>(trial.size()) - 1;
  Vector trialCosts = MakeVector(trialCount);
  if (trialCount > 0) evaluator.EvaluateRows(trial, trialCount, trialCosts);
  for (std::size_t u = 0; u < unsettled.size(); ++u) {
    for (int k = 0; k < kPullBackCount; ++k) {
      const int row = static_cast<int>(u) * kPullBackCount + k + 1;
      if (trialCosts[row] <= analysis.threshold || k == kPullBackCount - 1) {
        settle(unsettled[u], trial[row], trialCosts[row]);
        break;
      }
    }
  }

  std::size_t next = 0;
  for (int i = 0; i < kParameterCount; ++i) {
    analysis.intervals[i].lower = ends[next++];
    analysis.intervals[i].upper = ends[next++];
  }
  for (std::size_t a = 0; a < input.amplitudes.size(); ++a) {
    analysis.lives.emplace_back();
    for (std::size_t j = 0; j < input.probabilities.size(); ++j) {
      Interval bound;
      bound.lower = ends[next++];
      bound.upper = ends[next++];
      analysis.lives.back().push_back(bound);
    }
  }
  for (double eps_a : input.bandAmplitudes) {
    BandPoint point;
    point.eps_a = eps_a;
    // A bound that could not be found leaves a gap in the band, not a number.
    auto valueOf = [](const End& end) { return end.computed ? end.value : NAN; };
    point.medianLower = valueOf(ends[next++]);
    point.medianUpper = valueOf(ends[next++]);
    point.design = valueOf(ends[next++]);
    analysis.band.push_back(point);
  }
  return analysis;
}

}  // namespace enfit::confidence
