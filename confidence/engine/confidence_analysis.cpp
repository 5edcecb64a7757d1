#include "confidence/engine/confidence_analysis.hpp"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "confidence/engine/region_search.hpp"
#include "evaluation/fast_cost_evaluator.hpp"
#include "evaluation/worker_pool.hpp"

namespace enfit::confidence {

double ChiSquareQuantile(double level) {
  return boost::math::quantile(boost::math::chi_squared_distribution<double>(1.0), level);
}

EndThresholds ThresholdsOf(const Analysis& analysis, const Target& target) {
  EndThresholds thresholds{analysis.threshold, analysis.threshold};
  const double base = analysis.optimum.refinedCost;
  if (target.kind != Target::Kind::LogLife) {
    for (const CalibratedEnds& ends : analysis.calibratedEnds) {
      if (ends.target.kind != target.kind || ends.target.index != target.index) continue;
      thresholds = {base + ends.lowerQ / 2, base + ends.upperQ / 2};
    }
    return thresholds;
  }
  // The lives at this probability, in ascending amplitude.
  std::vector<const CalibratedEnds*> lives;
  for (const CalibratedEnds& ends : analysis.calibratedEnds) {
    if (ends.target.kind == Target::Kind::LogLife && ends.target.p == target.p) {
      lives.push_back(&ends);
    }
  }
  if (lives.empty()) return thresholds;
  // q interpolated in ln eps_a between the calibrated amplitudes, held
  // beyond the first and the last.
  const double x = std::log(target.eps_a);
  auto q = [&](double CalibratedEnds::*end) {
    if (!(x > std::log(lives.front()->target.eps_a))) return lives.front()->*end;
    for (std::size_t k = 1; k < lives.size(); ++k) {
      const double x0 = std::log(lives[k - 1]->target.eps_a);
      const double x1 = std::log(lives[k]->target.eps_a);
      if (x > x1) continue;
      const double t = (x - x0) / (x1 - x0);
      return lives[k - 1]->*end + t * (lives[k]->*end - lives[k - 1]->*end);
    }
    return lives.back()->*end;
  };
  return {base + q(&CalibratedEnds::lowerQ) / 2, base + q(&CalibratedEnds::upperQ) / 2};
}

namespace {

// Fractions of the way from the optimum to an end that still fails the check
// with the fit's own Cost, from the end inwards: the first that passes is
// taken, and the optimum itself always does.
constexpr double kPullBack[] = {1 - 1e-4, 1 - 1e-3, 0.99, 0.95, 0.9, 0.75, 0.5, 0.25, 0};
constexpr int kPullBackCount = sizeof kPullBack / sizeof kPullBack[0];

// What an end is the end of: the key it is planned, searched and collected
// by.
struct EndKey {
  enum class Of { Parameter, Life, Band, Design };
  Of of = Of::Parameter;
  // The parameter (0-based), the life table's amplitude, the band's
  // amplitude or the design curve.
  std::size_t first = 0;
  // The life table's probability or the design curve's amplitude.
  std::size_t second = 0;
  int direction = -1;  // -1: the lower end, +1: the upper

  bool operator<(const EndKey& other) const {
    return std::tie(of, first, second, direction) <
           std::tie(other.of, other.first, other.second, other.direction);
  }
};

EndKey ParameterEnd(int i, int direction) {
  return {EndKey::Of::Parameter, static_cast<std::size_t>(i), 0, direction};
}
EndKey LifeEnd(std::size_t amplitude, std::size_t probability, int direction) {
  return {EndKey::Of::Life, amplitude, probability, direction};
}
EndKey BandEnd(std::size_t amplitude, int direction) {
  return {EndKey::Of::Band, amplitude, 0, direction};
}
// A design curve bounds the life from below only.
EndKey DesignPoint(std::size_t curve, std::size_t amplitude) {
  return {EndKey::Of::Design, curve, amplitude, -1};
}

struct Job {
  EndKey key;
  Target target;
  double threshold = 0;        // of the fit's Cost
  double smoothThreshold = 0;  // the same margin above the smooth Cost's centre
  bool fromStart = false;      // continue from start, another end's vector
  bool feeds = true;           // its end is a start for every other bound
  bool counted = true;         // a move of its end counts in Analysis::extendedBounds
  Working start{};
  Working result{};
  bool settled = false;  // its end passed the check with the fit's Cost
  bool failed = false;   // its search threw: there is no end to check
  Reason failure;        // what it threw, as a failed search
  End end;               // once settled

  int Direction() const { return key.direction; }
};

// The search of one job's end, on the smooth Cost, aiming `margin` below its
// threshold. It may run on any of the pool's threads: a search that throws
// leaves its end uncomputed, with the reason.
void SearchEnd(const SmoothCost& cost, const SearchBounds& bounds, const Curvature& curvature,
               const Working& centre, double margin, Job& job) {
  try {
    job.result =
        ConstrainedExtreme(cost, job.target, job.Direction(), job.smoothThreshold - margin, centre,
                           curvature, bounds, job.fromStart ? &job.start : nullptr);
  } catch (const std::exception& e) {
    // NLopt's generic failure, as RunLocalSearch reads an exception of the
    // objective.
    job.failed = true;
    job.failure = SearchFailure(NLOPT_FAILURE, e.what());
  }
}

// A local minimisation from one start; a search that throws leaves the
// start itself in place of its minimum, marked as failed.
LocalMinimum MinimumFrom(const SmoothCost& cost, const SearchBounds& bounds, const Vector& start) {
  try {
    return MinimiseFrom(cost, ToWorking(start, bounds), bounds);
  } catch (const std::exception& e) {
    LocalMinimum failed;
    failed.w = ToWorking(start, bounds);
    failed.cost = NAN;
    failed.outcome = {NLOPT_FAILURE, e.what()};
    return failed;
  }
}

// The Cost every end and start is checked with: the fit's own through the
// fast evaluator for the Weibull scatter, the exact smooth Cost for the
// lognormal one, which has no optimiser's Cost to agree with.
class CheckCost {
 public:
  CheckCost(const AnalysisInput& input, const SmoothCost& cost, const SearchBounds& bounds)
      : cost_(cost),
        bounds_(bounds),
        evaluator_(input.scatter == Scatter::Weibull
                       ? std::make_unique<FastCostEvaluator>(*input.table, input.n, input.E, 1)
                       : nullptr) {}
  void EvaluateRows(const Matrix& rows, int count, Vector& costs) {
    if (evaluator_) {
      evaluator_->EvaluateRows(rows, count, costs);
      // The stresses' term has no fit of its own to agree with: it is the
      // exact one.
      if (!cost_.Stresses().Empty()) {
        for (int j = 1; j <= count; ++j) {
          costs[j] += cost_.StressPart(ToWorking(rows[static_cast<std::size_t>(j)], bounds_));
        }
      }
      return;
    }
    for (int j = 1; j <= count; ++j) {
      costs[j] = cost_.Value(ToWorking(rows[static_cast<std::size_t>(j)], bounds_), nullptr);
    }
  }

 private:
  const SmoothCost& cost_;
  const SearchBounds& bounds_;
  std::unique_ptr<FastCostEvaluator> evaluator_;
};

double TargetOfParameters(const SmoothCost& cost, const SearchBounds& bounds, const Target& target,
                          const Vector& p) {
  if (target.kind == Target::Kind::Coordinate) return p[target.index + 1];
  return std::exp(target.Value(cost, ToWorking(p, bounds), nullptr));
}

// The input with every start, and the file's vector, moved onto the held
// constants: the repetitions fitted the free model.
AnalysisInput HeldInput(const AnalysisInput& input, const SearchBounds& bounds,
                        const SmoothCost& cost) {
  AnalysisInput held = input;
  const Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
  auto onto = [&](const Vector& p) {
    Working w = ToWorking(p, bounds);
    for (int i = 0; i < kParameterCount; ++i) w[i] = std::min(upper[i], std::max(lower[i], w[i]));
    return ToParameters(w, bounds);
  };
  for (Vector& start : held.starts) start = onto(start);
  held.fileParameters = onto(input.fileParameters);
  CheckCost evaluator(held, cost, bounds);
  Matrix row(1);
  row.push_back(held.fileParameters);
  Vector rowCost = MakeVector(1);
  evaluator.EvaluateRows(row, 1, rowCost);
  held.fileCost = std::isnan(rowCost[1]) ? HUGE_VAL : rowCost[1];
  return held;
}

}  // namespace

AnalysisInput LognormalInput(const AnalysisInput& weibull, const Vector& weibullEstimate) {
  AnalysisInput input = weibull;
  input.scatter = Scatter::Lognormal;
  const SearchBounds bounds = SearchBounds::For(Scatter::Lognormal);
  const double sdFactor = boost::math::constants::pi<double>() / std::sqrt(6.0);
  auto converted = [&](Vector p, double factor) {
    p[kParameterCount] =
        std::min(bounds.upper[kParameterCount],
                 std::max(bounds.lower[kParameterCount], factor * sdFactor / p[kParameterCount]));
    return p;
  };
  input.starts.clear();
  input.starts.push_back(converted(weibullEstimate, 1));
  for (const Vector& start : weibull.starts) input.starts.push_back(converted(start, 1));
  input.starts.push_back(converted(weibullEstimate, 0.5));
  input.starts.push_back(converted(weibullEstimate, 2));
  input.fileParameters = input.starts.front();
  const SmoothCost cost(*input.table, input.n, input.E, Scatter::Lognormal, bounds, input.stresses);
  input.fileCost = cost.Value(ToWorking(input.fileParameters), nullptr);
  return input;
}

Optimum Refine(const AnalysisInput& given) {
  const SearchBounds bounds = SearchBounds::For(given.scatter, given.fixed, given.limits);
  const SmoothCost cost(*given.table, given.n, given.E, given.scatter, bounds, given.stresses);
  // The repetitions searched the optimisers' box, free: their vectors are
  // moved into a narrower box first.
  const AnalysisInput input =
      bounds.AnyHeld() || !given.limits.empty() ? HeldInput(given, bounds, cost) : given;
  CheckCost evaluator(input, cost, bounds);
  Optimum optimum;

  // A local minimisation from every repetition's final best, then the fit's
  // own Cost of every start and every minimum; the lowest wins (the earliest
  // on a tie), and the file's vector unless something beats it.
  const int startCount = static_cast<int>(input.starts.size());
  std::vector<LocalMinimum> minima(input.starts.size());
  ParallelFor(input.threads, startCount, [&](int i) {
    minima[static_cast<std::size_t>(i)] =
        MinimumFrom(cost, bounds, input.starts[static_cast<std::size_t>(i)]);
  });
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
  optimum.refined = input.fileParameters;
  optimum.refinedCost = input.fileCost;
  if (best > 0 && costs[best] < input.fileCost) {
    optimum.refined = rows[best];
    optimum.refinedCost = costs[best];
  }
  for (const LocalMinimum& m : minima) {
    if (!m.Failed()) continue;
    if (optimum.failedSearches++ == 0) optimum.firstFailure = m.outcome.Failure("");
  }
  optimum.minimumCosts.assign(costs.begin() + 1, costs.begin() + 1 + startCount);
  // The file's Cost is the fit's word; every start, the file's own among
  // them, is scored again here, and without one finite Cost there is no
  // region to search.
  if (best == 0 || !std::isfinite(optimum.refinedCost)) {
    throw AnalysisError(
        "the Cost is not a finite number at any repetition's final best or any refined optimum");
  }
  optimum.improved = input.fileCost - optimum.refinedCost > 1e-6 * std::fabs(input.fileCost);
  for (int i = 1; i <= kParameterCount; ++i) {
    if (bounds.Held(i)) continue;  // held there, not stopped there
    if (optimum.refined[i] == bounds.lower[i] || optimum.refined[i] == bounds.upper[i]) {
      optimum.onBound.push_back(i);
    }
  }
  // Without a minimum of finite Cost the region is centred on the refined
  // vector (the file's, or the best start).
  const bool centredOnMinimum = bestMinimum > 0;
  optimum.centre = centredOnMinimum ? Snapped(minima[bestMinimum - 1].w, bounds)
                                    : ToWorking(optimum.refined, bounds);
  optimum.centreCost = centredOnMinimum ? costs[bestMinimum] : optimum.refinedCost;
  return optimum;
}

namespace {

bool HeldCoordinate(const SearchBounds& bounds, int i) {
  return bounds.Held(i + 1) || (i == 3 && bounds.HoldsDuctilityExponent());
}

// The lowest, middle (geometric) and highest tested amplitude, without
// repeats: where the lives' ends are calibrated.
std::vector<double> CalibratedAmplitudes(const AnalysisInput& input) {
  std::vector<double> tested;
  for (int k = 1; k <= input.n; ++k) {
    const double eps_a = (*input.table)[k][1];
    if (eps_a > 0 && std::isfinite(eps_a)) tested.push_back(eps_a);
  }
  if (tested.empty()) return tested;
  std::sort(tested.begin(), tested.end());
  std::vector<double> amplitudes{tested.front()};
  for (double eps_a : {std::sqrt(tested.front() * tested.back()), tested.back()}) {
    if (eps_a > amplitudes.back()) amplitudes.push_back(eps_a);
  }
  return amplitudes;
}

// The statements calibrated about the estimate: the shape, c' = b + c, and
// the lives
// at the calibrated amplitudes at each probability of the table and at the
// median (the band's); each design curve's lives at the same amplitudes.
CalibrationInput CalibrationInputOf(const AnalysisInput& input, const SearchBounds& bounds,
                                    const Vector& estimate) {
  CalibrationInput calibrationInput;
  calibrationInput.table = input.table;
  calibrationInput.n = input.n;
  calibrationInput.E = input.E;
  calibrationInput.estimate = estimate;
  calibrationInput.series = input.calibrationSeries;
  calibrationInput.level = input.level;
  calibrationInput.threads = input.threads;
  calibrationInput.scatter = input.scatter;
  calibrationInput.fixed = input.fixed;
  calibrationInput.limits = input.limits;
  calibrationInput.stresses = input.stresses;
  // The shape is calibrated here; the curve's constants where their ends lie
  // (CalibrateConstantsWhereTheirEndsLie).
  if (!HeldCoordinate(bounds, kParameterCount - 1)) {
    calibrationInput.statements.push_back(Target::Coordinate(kParameterCount - 1));
  }
  if (!bounds.HoldsDuctilityExponent()) {
    calibrationInput.statements.push_back(Target::ExponentSum());
  }
  const std::vector<double> amplitudes = CalibratedAmplitudes(input);
  std::vector<double> probabilities = input.probabilities;
  if (std::find(probabilities.begin(), probabilities.end(), 0.5) == probabilities.end()) {
    probabilities.push_back(0.5);
  }
  for (double p : probabilities) {
    for (double eps_a : amplitudes)
      calibrationInput.statements.push_back(Target::LogLife(eps_a, p));
  }
  for (const DesignRequest& request : input.designs) {
    OneSidedStatements group;
    group.C = request.C;
    for (double eps_a : amplitudes) group.targets.push_back(Target::LogLife(eps_a, 1 - request.R));
    calibrationInput.oneSided.push_back(group);
  }
  return calibrationInput;
}

// q of one end from its tail's root: the root's square where the root lies
// on the end's side (positive for a lower end, negative for an upper), never
// below floor.
double EndQuantile(double root, int direction, double floor) {
  const double r = direction < 0 ? std::max(0.0, root) : std::min(0.0, root);
  return std::max(floor, r * r);
}

// The least q of an end: the chi-square quantile but for the shape's (see
// SetThresholds).
double EndQuantileFloor(const Analysis& analysis, const Target& target) {
  const std::vector<int>& onBound = analysis.optimum.onBound;
  const bool shapeOnBound =
      std::find(onBound.begin(), onBound.end(), kParameterCount) != onBound.end();
  const bool shape = target.kind == Target::Kind::Coordinate &&
                     target.index == kParameterCount - 1 && !shapeOnBound;
  return shape ? 0.0 : analysis.quantile;
}

// Each end's q and its range from the statement's two tails.
CalibratedEnds EndsOf(const Target& target, const TwoSidedRoots& roots, double floor) {
  CalibratedEnds ends;
  ends.target = target;
  ends.roots = roots.count;
  // The lower end misses when the root lies above the upper tail.
  ends.lowerQ = EndQuantile(roots.upperTail.value, -1, floor);
  ends.upperQ = EndQuantile(roots.lowerTail.value, +1, floor);
  ends.lowerFromNarrowThird = roots.upperFromNarrowThird;
  ends.upperFromNarrowThird = roots.lowerFromNarrowThird;
  auto range = [&](const RootQuantile& tail, int direction, double& low, double& high) {
    const double a = EndQuantile(tail.low, direction, floor);
    const double b = EndQuantile(tail.high, direction, floor);
    low = std::min(a, b);
    high = std::max(a, b);
  };
  range(roots.upperTail, -1, ends.lowerQLow, ends.lowerQHigh);
  range(roots.lowerTail, +1, ends.upperQLow, ends.upperQHigh);
  return ends;
}

// The thresholds, calibrated for the small sample when asked for: each end
// of the two-sided statements by its own tail, the design curves by theirs.
void SetThresholds(const AnalysisInput& input, const SearchBounds& bounds, Analysis& analysis) {
  const double refinedCost = analysis.optimum.refinedCost;
  const CalibrationInput calibrationInput =
      CalibrationInputOf(input, bounds, analysis.optimum.refined);
  analysis.calibration = Calibrate(calibrationInput);
  const Calibration& c = analysis.calibration;
  const double factor = c.factor;
  analysis.uncalibratedThreshold = refinedCost + analysis.quantile / 2;
  analysis.threshold = refinedCost + factor * analysis.quantile / 2;
  {
    const double error = c.used > 0 ? c.meanStatisticError : 0;
    analysis.thresholdLow =
        refinedCost + std::max(1.0, c.meanStatistic - error) * analysis.quantile / 2;
    analysis.thresholdHigh =
        refinedCost + std::max(1.0, c.meanStatistic + error) * analysis.quantile / 2;
    if (c.used == 0) analysis.thresholdLow = analysis.thresholdHigh = analysis.threshold;
  }
  // Each end's q is at least the chi-square quantile: the simulation's
  // truth is the estimate, and where that lies on or near a bound of the box
  // no refit falls far beyond it, so the roots of that side cannot show how
  // far inside the true value may lie. The shape is the exception: its range
  // reaches far beyond any fatigue series, and in small series its upper end
  // (BETA's; SIGMA's lower) misses far less often than the chi-square
  // quantile says, so that held at it the interval covered 98.5 % at 95 %.
  // Its q is its own tail's unless its estimate is on a bound.
  if (c.used > 0) {
    for (std::size_t t = 0; t < c.twoSided.size(); ++t) {
      if (c.twoSided[t].count == 0) continue;
      const Target& target = calibrationInput.statements[t];
      analysis.calibratedEnds.push_back(
          EndsOf(target, c.twoSided[t], EndQuantileFloor(analysis, target)));
    }
  }
  for (std::size_t d = 0; d < input.designs.size(); ++d) {
    const DesignRequest& request = input.designs[d];
    DesignCurve curve;
    curve.R = request.R;
    curve.C = request.C;
    curve.p = 1 - request.R;
    curve.quantile = ChiSquareQuantile(2 * request.C - 1);
    curve.uncalibratedThreshold = refinedCost + curve.quantile / 2;
    // The calibrated one-sided quantile where the simulation gave one, never
    // below the chi-square one; otherwise the scaled chi-square quantile.
    const std::vector<double>& roots = c.oneSidedRoot;
    const double root = d < roots.size() ? roots[d] : NAN;
    curve.calibratedQuantile =
        std::isfinite(root) ? std::max(curve.quantile, root * root) : factor * curve.quantile;
    curve.threshold = refinedCost + curve.calibratedQuantile / 2;
    curve.thresholdLow = curve.thresholdHigh = curve.threshold;
    if (std::isfinite(root) && d < c.oneSidedRootLow.size()) {
      // The threshold is max(q, r^2): over a range of r that holds 0 its
      // smallest value is q.
      const double low = c.oneSidedRootLow[d], high = c.oneSidedRootHigh[d];
      const double smallest = low <= 0 && high >= 0 ? 0 : std::min(low * low, high * high);
      const double largest = std::max(low * low, high * high);
      curve.thresholdLow = refinedCost + std::max(curve.quantile, smallest) / 2;
      curve.thresholdHigh = refinedCost + std::max(curve.quantile, largest) / 2;
    }
    curve.amplitudes = input.designAmplitudes;
    analysis.designs.push_back(curve);
  }
}

// The region is searched on the smooth Cost around its own minimum; each
// threshold carries the same margin above that minimum's Cost as the
// printed threshold above the refined Cost.
struct Region {
  Working centre;
  Vector centreParameters;
  double centreCost;    // the fit's
  double centreSmooth;  // the smooth Cost's
  Curvature curvature;
};

Region RegionAround(const SmoothCost& cost, const SearchBounds& bounds, const Optimum& optimum) {
  return {optimum.centre, ToParameters(optimum.centre, bounds), optimum.centreCost,
          cost.Value(optimum.centre, nullptr), CurvatureAt(cost, optimum.centre, bounds)};
}

// Every end the analysis states, as jobs in the order they are searched, and
// where each key's job is.
struct EndPlan {
  std::vector<Job> jobs;
  std::map<EndKey, std::size_t> index;

  void Add(const EndKey& key, const Target& target, double threshold, const Region& region) {
    Job job;
    job.key = key;
    job.target = target;
    job.threshold = threshold;
    job.smoothThreshold = region.centreSmooth + (threshold - region.centreCost);
    index.emplace(key, jobs.size());
    jobs.push_back(job);
  }
  Job& JobOf(const EndKey& key) { return jobs[index.at(key)]; }
  const End& EndOf(const EndKey& key) const { return jobs[index.at(key)].end; }
};

// Whether the curve's constants are calibrated where their ends lie
// (CalibrateConstantsWhereTheirEndsLie): whenever the simulated series could
// be refitted.
bool ConstantsCalibratedAtTheirEnds(const AnalysisInput& input, const Analysis& analysis) {
  return input.calibrationSeries > 0 && analysis.calibration.used > 0;
}

// Whether coordinate i (0-based) is calibrated where its ends lie: the free
// curve constants always; the shape too on the joint Cost of lives and
// stresses, where the estimate's tails left its interval short under either
// scatter (BETA 91.5 and 92.0 %, SIGMA 92.5 and 91.5 % at 95 % on 12 and 21
// tests). On the lives alone the estimate's tails hold the shape's level,
// and drawn at its ends the lognormal SIGMA did not.
bool CalibratedWhereItsEndsLie(const AnalysisInput& input, const SearchBounds& bounds,
                               const Analysis& analysis, int i) {
  if (HeldCoordinate(bounds, i) || !ConstantsCalibratedAtTheirEnds(input, analysis)) return false;
  return i < kParameterCount - 1 || !input.stresses.Empty();
}

// The ends of every parameter's interval, of every life bound of the table
// and of the band, and every design curve's point. A held constant is not
// searched: both ends are its value, attained by the centre.
EndPlan PlanEnds(const AnalysisInput& input, const SearchBounds& bounds, const Analysis& analysis,
                 const Region& region) {
  EndPlan plan;
  for (int i = 0; i < kParameterCount; ++i) {
    // A constant calibrated at its ends is first found at the chi-square
    // quantile: the series drawn there spread less than those drawn further
    // out, and an end searched first at a wider q took a q wider still.
    const bool atItsEnds = CalibratedWhereItsEndsLie(input, bounds, analysis, i);
    EndThresholds t = ThresholdsOf(analysis, Target::Coordinate(i));
    if (atItsEnds) t = {analysis.uncalibratedThreshold, analysis.uncalibratedThreshold};
    for (int direction : {-1, +1}) {
      plan.Add(ParameterEnd(i, direction), Target::Coordinate(i), direction < 0 ? t.lower : t.upper,
               region);
    }
  }
  for (std::size_t a = 0; a < input.amplitudes.size(); ++a) {
    for (std::size_t j = 0; j < input.probabilities.size(); ++j) {
      const Target life = Target::LogLife(input.amplitudes[a], input.probabilities[j]);
      const EndThresholds t = ThresholdsOf(analysis, life);
      const bool asked = a < input.askedAmplitudes.size() && input.askedAmplitudes[a];
      for (int direction : {-1, +1}) {
        plan.Add(LifeEnd(a, j, direction), life, direction < 0 ? t.lower : t.upper, region);
        plan.jobs.back().feeds = !asked;
      }
    }
  }
  for (std::size_t b = 0; b < input.bandAmplitudes.size(); ++b) {
    const Target median = Target::LogLife(input.bandAmplitudes[b], 0.5);
    const EndThresholds t = ThresholdsOf(analysis, median);
    for (int direction : {-1, +1}) {
      plan.Add(BandEnd(b, direction), median, direction < 0 ? t.lower : t.upper, region);
    }
  }
  for (std::size_t d = 0; d < analysis.designs.size(); ++d) {
    const DesignCurve& design = analysis.designs[d];
    for (std::size_t k = 0; k < design.amplitudes.size(); ++k) {
      plan.Add(DesignPoint(d, k), Target::LogLife(design.amplitudes[k], design.p), design.threshold,
               region);
      // A design life asked for beside the grid neither starts nor counts
      // among the others, so that they are the same with or without it.
      const bool asked = k < input.askedDesignAmplitudes.size() && input.askedDesignAmplitudes[k];
      plan.jobs.back().feeds = !asked;
      plan.jobs.back().counted = !asked;
    }
  }
  for (int i = 0; i < kParameterCount; ++i) {
    if (!HeldCoordinate(bounds, i)) continue;
    for (int direction : {-1, +1}) {
      Job& job = plan.JobOf(ParameterEnd(i, direction));
      job.end = End{};
      job.end.at = region.centreParameters;
      job.end.cost = region.centreCost;
      job.end.threshold = job.threshold;
      job.end.value = region.centreParameters[i + 1];
      job.settled = true;
    }
  }
  return plan;
}

// The ends are found on the smooth Cost and then checked with the fit's own,
// all of a round in one batch. The two differ by up to a few 1e-4 where the
// fit's Newton iterations stop at different steps, so the smooth search aims
// a little below the threshold, and an end that still fails is searched
// again with a wider margin.
class EndSearch {
 public:
  EndSearch(const SmoothCost& cost, const SearchBounds& bounds, const Region& region,
            CheckCost& evaluator, int threads, std::vector<Job>& jobs)
      : cost_(cost),
        bounds_(bounds),
        region_(region),
        evaluator_(evaluator),
        threads_(threads),
        jobs_(jobs) {}

  // The end at `at`, whose fit's Cost is trueCost.
  void Settle(Job& job, const Vector& at, double trueCost) {
    End& end = job.end;
    end = End{};
    end.at = at;
    end.cost = trueCost;
    end.threshold = job.threshold;
    end.value = TargetOfParameters(cost_, bounds_, job.target, at);
    if (job.target.kind == Target::Kind::Coordinate) {
      const int i = job.target.index + 1;
      end.atBound =
          job.Direction() < 0 ? end.value == bounds_.lower[i] : end.value == bounds_.upper[i];
    } else {
      const double fromCentre =
          std::log(end.value) - job.target.Value(cost_, region_.centre, nullptr);
      end.atBound = job.Direction() * fromCentre >= kLifeSearchReach * (1 - 1e-9);
    }
    if (!(trueCost <= job.threshold)) {
      end.NotFound(Reason{Unmade::NoVectorWithinThreshold,
                          "no parameter vector with a Cost at or below the threshold was found",
                          std::nullopt});
    } else if (!std::isfinite(end.value)) {
      end.NotFound(Reason{Unmade::NotFinite, "its value is not a finite number", std::nullopt});
    }
    job.settled = true;
  }

  // Searches every unsettled job; what still fails the check is drawn back
  // towards where it started (the centre, or the end it continued from),
  // which passes.
  void Run() {
    std::vector<int> pending;  // indices into jobs_
    for (double margin : {3e-4, 3e-3, 3e-2}) {
      pending.clear();
      for (std::size_t j = 0; j < jobs_.size(); ++j) {
        if (!jobs_[j].settled) pending.push_back(static_cast<int>(j));
      }
      if (pending.empty()) break;
      const int count = static_cast<int>(pending.size());
      ParallelFor(threads_, count, [&](int index) {
        SearchEnd(cost_, bounds_, region_.curvature, region_.centre, margin,
                  jobs_[static_cast<std::size_t>(pending[static_cast<std::size_t>(index)])]);
      });
      Matrix endRows(1);
      for (int j : pending) {
        endRows.push_back(
            ToParameters(Snapped(jobs_[static_cast<std::size_t>(j)].result, bounds_), bounds_));
      }
      Vector endCosts = MakeVector(count);
      evaluator_.EvaluateRows(endRows, count, endCosts);
      for (int k = 1; k <= count; ++k) {
        Job& job = jobs_[static_cast<std::size_t>(pending[static_cast<std::size_t>(k - 1)])];
        if (job.failed) {
          GiveUp(job);
        } else if (endCosts[k] <= job.threshold) {
          Settle(job, endRows[k], endCosts[k]);
        }
      }
    }
    std::vector<std::size_t> unsettled;
    Matrix trial(1);
    for (std::size_t j = 0; j < jobs_.size(); ++j) {
      if (jobs_[j].settled) continue;
      unsettled.push_back(j);
      const Working origin = jobs_[j].fromStart ? jobs_[j].start : region_.centre;
      const Working end = Snapped(jobs_[j].result, bounds_);
      for (double t : kPullBack) {
        Working w;
        for (int i = 0; i < kParameterCount; ++i) w[i] = origin[i] + t * (end[i] - origin[i]);
        trial.push_back(t == 0 && !jobs_[j].fromStart ? region_.centreParameters
                                                      : ToParameters(w, bounds_));
      }
    }
    const int trialCount = static_cast<int>(trial.size()) - 1;
    Vector trialCosts = MakeVector(trialCount);
    if (trialCount > 0) evaluator_.EvaluateRows(trial, trialCount, trialCosts);
    for (std::size_t u = 0; u < unsettled.size(); ++u) {
      for (int k = 0; k < kPullBackCount; ++k) {
        const int row = static_cast<int>(u) * kPullBackCount + k + 1;
        Job& job = jobs_[unsettled[u]];
        if (trialCosts[row] <= job.threshold || k == kPullBackCount - 1) {
          Settle(job, trial[row], trialCosts[row]);
          break;
        }
      }
    }
  }

 private:
  void GiveUp(Job& job) {
    job.end = End{};
    Reason failure = job.failure;
    failure.why = "its search failed: " + failure.why;
    job.end.NotFound(std::move(failure));
    job.end.at = region_.centreParameters;
    job.end.cost = region_.centreCost;
    job.end.threshold = job.threshold;
    job.end.value = NAN;
    job.settled = true;
  }

  const SmoothCost& cost_;
  const SearchBounds& bounds_;
  const Region& region_;
  CheckCost& evaluator_;
  int threads_;  // of the searches of a round
  std::vector<Job>& jobs_;
};

// The lowest point of the smooth Cost on a face of the box (one free
// coordinate at one of its bounds), with the fit's Cost there. Where the
// region reaches a face, another lobe of it may lie along that face, out of
// reach of a search that starts from the centre: these points start the
// bounds' searches there (RestartFromTheBoxEdges) and are candidates of the
// cross-check. They depend on the data and the box alone, never on which
// statements are asked for.
struct FacePoint {
  Vector at;
  double cost = 0;
};

std::vector<FacePoint> FaceMinima(const SmoothCost& cost, const SearchBounds& bounds,
                                  const Region& region, CheckCost& evaluator, int threads) {
  const Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
  std::vector<std::pair<int, int>> faceList;  // coordinate, side
  for (int i = 0; i < kParameterCount; ++i) {
    if (!(lower[i] < upper[i])) continue;
    for (int side : {-1, +1}) faceList.emplace_back(i, side);
  }
  // The faces' searches are independent: over the shared pool, a slot each,
  // kept in the order of the faces.
  std::vector<LocalMinimum> minima(faceList.size());
  ParallelFor(threads, static_cast<int>(faceList.size()), [&](int f) {
    const auto [i, side] = faceList[static_cast<std::size_t>(f)];
    Working start = region.centre;
    start[i] = side < 0 ? lower[i] : upper[i];
    minima[static_cast<std::size_t>(f)] = MinimiseOnFace(cost, start, bounds, i, side);
  });
  Matrix rows(1);
  for (const LocalMinimum& m : minima) {
    if (!std::isfinite(m.cost)) continue;
    rows.push_back(ToParameters(Snapped(m.w, bounds), bounds));
  }
  const int count = static_cast<int>(rows.size()) - 1;
  std::vector<FacePoint> faces;
  if (count == 0) return faces;
  Vector costs = MakeVector(count);
  evaluator.EvaluateRows(rows, count, costs);
  for (int k = 1; k <= count; ++k) {
    if (std::isfinite(costs[k])) faces.push_back({rows[static_cast<std::size_t>(k)], costs[k]});
  }
  return faces;
}

// The cross-check: a bound must not be beaten by any vector of its region
// that the other searches found. Each found end is a candidate; a bound that
// a candidate within its threshold beats is searched again from that
// candidate, and kept at the candidate when the search does not get
// further. Each round can only move bounds outwards, and it goes on until no
// candidate beats a bound; with each end at a threshold of its own a moved
// end can beat a neighbour that the round before left alone, so a scan of
// many amplitudes can take several rounds (kCrossCheckRounds at most).
// Returns how many bounds it moved.
//
// The candidates are the ends that feed the others (Job::feeds) and the
// faces' lowest points. With askedRows the candidates are every end, and
// only the ends that feed no other are checked: the rows asked for then
// take their neighbours' vectors too, and no other end can move.
constexpr int kCrossCheckRounds = 16;

int CrossCheck(const SmoothCost& cost, const SearchBounds& bounds, const Optimum& optimum,
               const std::vector<FacePoint>& faces, EndSearch& search, std::vector<Job>& jobs,
               int threads, bool askedRows = false) {
  int extendedBounds = 0;
  std::vector<Vector> candidates{optimum.refined};
  std::vector<double> candidateCosts{optimum.refinedCost};
  for (const FacePoint& face : faces) {
    candidates.push_back(face.at);
    candidateCosts.push_back(face.cost);
  }
  const std::size_t fixedCandidates = candidates.size();
  for (int round = 0; round < kCrossCheckRounds; ++round) {
    for (const Job& job : jobs) {
      if (!job.end.statement.Made() || !(job.feeds || askedRows)) continue;
      candidates.push_back(job.end.at);
      candidateCosts.push_back(job.end.cost);
    }
    std::vector<Working> candidateWorking;
    for (const Vector& v : candidates) candidateWorking.push_back(ToWorking(v, bounds));
    // Each job's best candidate on its own, over the pool (every job reads
    // the candidates and writes its own slot), then in the jobs' order.
    std::vector<std::size_t> bestOf(jobs.size(), candidates.size());
    ParallelFor(threads, static_cast<int>(jobs.size()), [&](int index) {
      const std::size_t j = static_cast<std::size_t>(index);
      const Job& job = jobs[j];
      if (!job.end.statement.Made() || job.end.atBound || (askedRows && job.feeds)) return;
      double best = job.target.Value(cost, ToWorking(job.end.at, bounds), nullptr);
      for (std::size_t v = 0; v < candidates.size(); ++v) {
        if (!(candidateCosts[v] <= job.threshold)) continue;
        const double value = job.target.Value(cost, candidateWorking[v], nullptr);
        if (std::isfinite(value) && job.Direction() * (value - best) > 1e-7) {
          best = value;
          bestOf[j] = v;
        }
      }
    });
    std::vector<std::pair<std::size_t, std::size_t>> beaten;  // job, candidate
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      if (bestOf[j] < candidates.size()) beaten.emplace_back(j, bestOf[j]);
    }
    if (beaten.empty()) break;
    std::vector<End> before;
    for (const auto& [j, v] : beaten) {
      before.push_back(jobs[j].end);
      jobs[j].settled = false;
      jobs[j].failed = false;
      jobs[j].fromStart = true;
      jobs[j].start = candidateWorking[v];
    }
    search.Run();
    for (std::size_t k = 0; k < beaten.size(); ++k) {
      const auto [j, v] = beaten[k];
      Job& job = jobs[j];
      // The candidate itself is in the region: the bound reaches at least
      // as far as it does.
      auto valueAt = [&](const End& end) {
        return end.statement.Made() ? job.target.Value(cost, ToWorking(end.at, bounds), nullptr)
                                    : NAN;
      };
      const double candidateValue = job.target.Value(cost, candidateWorking[v], nullptr);
      if (!(job.Direction() * (valueAt(job.end) - candidateValue) >= 0)) {
        search.Settle(job, candidates[v], candidateCosts[v]);
      }
      if (job.counted && job.Direction() * (valueAt(job.end) - valueAt(before[k])) > 1e-7) {
        ++extendedBounds;
      }
    }
    candidates.resize(fixedCandidates);
    candidateCosts.resize(fixedCandidates);
  }
  return extendedBounds;
}

// The region of a bound can have more than one lobe, and a search from the
// centre follows only the one it starts in: vectors of another lie where
// the region meets the box's edges (b or c at a bound, sig_f or eps_f at
// their reach). The ends of the parameters' intervals that stopped on an
// edge are vectors of those lobes; every life and design bound whose
// threshold admits such a vector, and for which it lies beyond the centre,
// is searched again from it and keeps the further of its two ends (by more
// than a millionth: the same end again is no other lobe). Returns how many
// bounds moved.
int RestartFromTheBoxEdges(const SmoothCost& cost, const SearchBounds& bounds,
                           const Optimum& optimum, const std::vector<FacePoint>& faces,
                           EndSearch& search, std::vector<Job>& jobs) {
  std::vector<std::pair<Vector, double>> edges;
  for (const Job& job : jobs) {
    if (job.target.kind == Target::Kind::Coordinate && job.end.statement.Made() &&
        job.end.atBound) {
      edges.emplace_back(job.end.at, job.end.cost);
    }
  }
  for (const FacePoint& face : faces) edges.emplace_back(face.at, face.cost);
  const Working centre = ToWorking(optimum.refined, bounds);
  int moved = 0;
  for (const auto& [at, atCost] : edges) {
    const Working w = ToWorking(at, bounds);
    std::vector<std::pair<std::size_t, End>> tried;
    for (std::size_t j = 0; j < jobs.size(); ++j) {
      Job& job = jobs[j];
      if (job.target.kind == Target::Kind::Coordinate || !job.end.statement.Made() ||
          job.end.atBound || !(atCost <= job.threshold)) {
        continue;
      }
      const double x = job.target.Value(cost, w, nullptr);
      const double x0 = job.target.Value(cost, centre, nullptr);
      if (!std::isfinite(x) || !(job.Direction() * (x - x0) > 0)) continue;
      tried.emplace_back(j, job.end);
      job.settled = false;
      job.failed = false;
      job.fromStart = true;
      job.start = w;
    }
    if (tried.empty()) continue;
    search.Run();
    for (const auto& [j, before] : tried) {
      Job& job = jobs[j];
      const double now = job.end.Located().ValueOr(NAN);
      // Only another lobe counts: the same end found again a hair further
      // out (the searches' tolerance) leaves the end as it was.
      const bool further = job.Direction() * (now - before.value) > 1e-6 * std::fabs(before.value);
      if (further) {
        moved += job.counted ? 1 : 0;
      } else {
        job.end = before;
        job.settled = true;
      }
    }
  }
  return moved;
}

// The intervals, the life bounds, the band and the design curves, each end
// read by what it is the end of.
void Collect(const AnalysisInput& input, const SearchBounds& bounds, const EndPlan& plan,
             Analysis& analysis) {
  for (int i = 0; i < kParameterCount; ++i) {
    analysis.intervals[i].lower = plan.EndOf(ParameterEnd(i, -1));
    analysis.intervals[i].upper = plan.EndOf(ParameterEnd(i, +1));
    analysis.intervals[i].fixed = bounds.Held(i + 1);
  }
  if (bounds.HoldsDuctilityExponent()) {
    // c = c' - b: its ends are b's, the other way round.
    Interval c;
    c.lower = analysis.intervals[1].upper;
    c.upper = analysis.intervals[1].lower;
    for (End* end : {&c.lower, &c.upper}) {
      if (!end->statement.Made()) continue;
      end->value = end->at[4];
      end->atBound = end->value == bounds.lower[4] || end->value == bounds.upper[4];
    }
    analysis.intervals[3] = c;
  }
  for (std::size_t a = 0; a < input.amplitudes.size(); ++a) {
    analysis.lives.emplace_back();
    for (std::size_t j = 0; j < input.probabilities.size(); ++j) {
      Interval bound;
      bound.lower = plan.EndOf(LifeEnd(a, j, -1));
      bound.upper = plan.EndOf(LifeEnd(a, j, +1));
      analysis.lives.back().push_back(bound);
    }
  }
  for (std::size_t b = 0; b < input.bandAmplitudes.size(); ++b) {
    BandPoint point;
    point.eps_a = input.bandAmplitudes[b];
    // A bound that could not be found leaves a gap in the band, not a number.
    point.medianLower = plan.EndOf(BandEnd(b, -1)).Located();
    point.medianUpper = plan.EndOf(BandEnd(b, +1)).Located();
    analysis.band.push_back(point);
  }
  for (std::size_t d = 0; d < analysis.designs.size(); ++d) {
    DesignCurve& design = analysis.designs[d];
    for (std::size_t k = 0; k < design.amplitudes.size(); ++k) {
      design.lower.push_back(plan.EndOf(DesignPoint(d, k)));
    }
  }
}

// Each end of a free constant's interval (sig_f, b, eps_f, c, and the
// shape on the joint Cost), once found at the chi-square q, calibrated by
// series drawn from the vector it was found at, and searched again from the
// centre at that q. An end the box stopped has no truth beyond it to test,
// and one not found no vector to draw from: both keep the first q. On the
// lives alone the shape's ends keep the estimate's tails, which hold its
// level there (CalibratedWhereItsEndsLie).
void CalibrateConstantsWhereTheirEndsLie(const AnalysisInput& input, const SearchBounds& bounds,
                                         const Region& region, Analysis& analysis, EndPlan& plan,
                                         EndSearch& search) {
  if (!ConstantsCalibratedAtTheirEnds(input, analysis)) return;
  CalibrationInput calibrationInput = CalibrationInputOf(input, bounds, analysis.optimum.refined);
  // Until an end is calibrated where it lies its q is the one it was first
  // searched at: the chi-square quantile (PlanEnds).
  std::vector<CalibratedEnds> constants;
  bool moved = false;
  const auto calibrated = [&](int i) {
    return CalibratedWhereItsEndsLie(input, bounds, analysis, i);
  };
  const auto drawnAt = [&](int i, int direction) {
    const Job& job = plan.JobOf(ParameterEnd(i, direction));
    return job.end.statement.Made() && !job.end.atBound;
  };
  // Every end's series in one batch; the ends' roots do not depend on one
  // another, only on where the ends lie.
  std::vector<EndRequest> requests;
  for (int i = 0; i < kParameterCount; ++i) {
    if (!calibrated(i)) continue;
    const int series = i < kParameterCount - 1
                           ? EndSeriesCount(input.calibrationSeries, input.level)
                           : ShapeEndSeriesCount(input.calibrationSeries);
    for (int direction : {-1, +1}) {
      if (!drawnAt(i, direction)) continue;
      requests.push_back({Target::Coordinate(i), plan.JobOf(ParameterEnd(i, direction)).end.at,
                          direction, series});
    }
  }
  const std::vector<EndRoots> allRoots = RootsAtEnds(calibrationInput, requests);
  std::size_t next = 0;
  for (int i = 0; i < kParameterCount; ++i) {
    if (!calibrated(i)) continue;
    CalibratedEnds ends;
    ends.target = Target::Coordinate(i);
    ends.lowerQ = ends.upperQ = analysis.quantile;
    ends.lowerQLow = ends.upperQLow = analysis.quantile;
    ends.lowerQHigh = ends.upperQHigh = analysis.quantile;
    for (int direction : {-1, +1}) {
      if (!drawnAt(i, direction)) continue;
      Job& job = plan.JobOf(ParameterEnd(i, direction));
      const EndRoots& roots = allRoots[next++];
      if (roots.count == 0) continue;
      const double floor = EndQuantileFloor(analysis, ends.target);
      const double q = EndQuantile(roots.tail.value, direction, floor);
      const double a = EndQuantile(roots.tail.low, direction, floor);
      const double b = EndQuantile(roots.tail.high, direction, floor);
      (direction < 0 ? ends.lowerQ : ends.upperQ) = q;
      (direction < 0 ? ends.lowerQLow : ends.upperQLow) = std::min(a, b);
      (direction < 0 ? ends.lowerQHigh : ends.upperQHigh) = std::max(a, b);
      (direction < 0 ? ends.lowerEndRoots : ends.upperEndRoots) = roots.count;
      (direction < 0 ? ends.lowerDrawnAt : ends.upperDrawnAt) = job.end.at;
      job.threshold = analysis.optimum.refinedCost + q / 2;
      job.smoothThreshold = region.centreSmooth + (job.threshold - region.centreCost);
      job.settled = false;
      job.failed = false;
      job.fromStart = false;
      moved = true;
    }
    constants.push_back(ends);
  }
  // Listed first, in the parameters' order; a shape calibrated here takes
  // the place of the estimate's tails.
  const Target shape = Target::Coordinate(kParameterCount - 1);
  auto isShape = [&](const CalibratedEnds& e) {
    return e.target.kind == shape.kind && e.target.index == shape.index;
  };
  if (std::any_of(constants.begin(), constants.end(), isShape)) {
    auto& listed = analysis.calibratedEnds;
    listed.erase(std::remove_if(listed.begin(), listed.end(), isShape), listed.end());
  }
  analysis.calibratedEnds.insert(analysis.calibratedEnds.begin(), constants.begin(),
                                 constants.end());
  if (moved) search.Run();
}

// Ends the box stopped (BoxStopsEnd), marked once the cross-check has made
// every end the region's extremum within the box, since it leaves marked ends
// alone.
void MarkEndsTheBoxStopped(const SmoothCost& cost, const SearchBounds& bounds,
                           std::vector<Job>& jobs) {
  for (Job& job : jobs) {
    if (!job.end.statement.Made() || job.end.atBound) continue;
    job.end.atBound =
        BoxStopsEnd(cost, job.target, job.Direction(), ToWorking(job.end.at, bounds), bounds);
  }
}

}  // namespace

Analysis Analyse(const AnalysisInput& input, const Optimum* given) {
  const SearchBounds bounds = SearchBounds::For(input.scatter, input.fixed, input.limits);
  const SmoothCost cost(*input.table, input.n, input.E, input.scatter, bounds, input.stresses);
  CheckCost evaluator(input, cost, bounds);
  Analysis analysis;
  analysis.optimum = given != nullptr ? *given : Refine(input);
  analysis.level = input.level;
  analysis.quantile = ChiSquareQuantile(input.level);
  analysis.heldConstants = static_cast<int>(input.fixed.size());
  analysis.ductilityExponentHeld = bounds.HoldsDuctilityExponent();
  SetThresholds(input, bounds, analysis);
  const Region region = RegionAround(cost, bounds, analysis.optimum);
  EndPlan plan = PlanEnds(input, bounds, analysis, region);
  EndSearch search(cost, bounds, region, evaluator, input.threads, plan.jobs);
  search.Run();
  CalibrateConstantsWhereTheirEndsLie(input, bounds, region, analysis, plan, search);
  const std::vector<FacePoint> faces = FaceMinima(cost, bounds, region, evaluator, input.threads);
  analysis.extendedBounds =
      CrossCheck(cost, bounds, analysis.optimum, faces, search, plan.jobs, input.threads);
  // A moved end is a new candidate for its neighbours. The second check runs
  // whether or not anything moved, so that a bound never depends on whether
  // a row asked for moved.
  analysis.extendedBounds +=
      RestartFromTheBoxEdges(cost, bounds, analysis.optimum, faces, search, plan.jobs);
  analysis.extendedBounds +=
      CrossCheck(cost, bounds, analysis.optimum, faces, search, plan.jobs, input.threads);
  if (std::any_of(plan.jobs.begin(), plan.jobs.end(), [](const Job& job) { return !job.feeds; })) {
    analysis.extendedBounds +=
        CrossCheck(cost, bounds, analysis.optimum, faces, search, plan.jobs, input.threads, true);
  }
  MarkEndsTheBoxStopped(cost, bounds, plan.jobs);
  Collect(input, bounds, plan, analysis);
  return analysis;
}

}  // namespace enfit::confidence
