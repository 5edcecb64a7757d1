#include "confidence/studies/mean_stress.hpp"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <exception>
#include <nlopt.hpp>
#include <random>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/data_seed.hpp"
#include "confidence/engine/simulation_loop.hpp"
#include "confidence/studies/series_comparison.hpp"
#include "numeric/end_finder.hpp"

namespace enfit::confidence {

namespace {

// The fit's clamps, as the smooth Cost holds them: N/ETA within
// 1e-15..1e15, every density and survival probability within 1e-50..1e50.
const double kLogRatioLow = std::log(1e-15);
const double kLogRatioHigh = std::log(1e15);
const double kLogTermLow = std::log(1e-50);
const double kLogTermHigh = std::log(1e50);

struct RowTerm {
  double term, dL, dLogShape;
};

// One test's log-likelihood term at ln ETA = L and its derivatives in L and
// in the log of the shape.
RowTerm TermOf(Scatter scatter, double L, double logLife, bool runout, double logShape) {
  double logRatio = logLife - L;
  const bool clamped = !(logRatio > kLogRatioLow && logRatio < kLogRatioHigh);
  logRatio = std::min(kLogRatioHigh, std::max(kLogRatioLow, logRatio));
  RowTerm t{};
  if (scatter == Scatter::Weibull) {
    const double BETA = std::exp(logShape);
    const double power = std::exp(BETA * logRatio);
    if (runout) {
      t.term = -power;
      t.dL = clamped ? 0 : BETA * power;
      t.dLogShape = -BETA * power * logRatio;
    } else {
      t.term = -power + (BETA - 1) * logRatio + logShape - L;
      t.dL = clamped ? -1 : BETA * (power - 1);
      t.dLogShape = BETA * logRatio * (1 - power) + 1;
    }
    if (t.term < kLogTermLow || t.term > kLogTermHigh) {
      t.term = t.term < kLogTermLow ? kLogTermLow : kLogTermHigh;
      t.dL = 0;
      t.dLogShape = 0;
    }
    return t;
  }
  const double SIGMA = std::exp(logShape);
  const double z = logRatio / SIGMA;
  const double logRootTwoPi = std::log(boost::math::constants::root_two_pi<double>());
  if (runout) {
    const double survival = 0.5 * std::erfc(z / std::sqrt(2.0));
    t.term = std::log(survival);
    const double hazard = std::exp(-0.5 * z * z - logRootTwoPi - t.term);
    t.dL = clamped ? 0 : hazard / SIGMA;
    t.dLogShape = hazard * z;
    if (!(t.term > kLogTermLow)) t = {kLogTermLow, 0, 0};
  } else {
    t.term = -0.5 * z * z - logShape - logRootTwoPi - (L + logRatio);
    t.dL = clamped ? -1 : z / SIGMA;
    t.dLogShape = z * z - 1;
  }
  return t;
}

// A uniform number in (0, 1) from the 53 high bits of one draw: the same on
// every platform.
double Uniform(std::mt19937_64& generator) {
  return (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53;
}

// NLopt's view of Walker's Cost, gamma free (6 coordinates) or held (5).
struct WalkerObjective {
  const MeanStressCost* cost;
  double heldGamma;  // NaN: free

  WalkerPoint Point(const std::vector<double>& x) const {
    WalkerPoint p{};
    for (int i = 0; i < kParameterCount; ++i) p[i] = x[static_cast<std::size_t>(i)];
    p[kParameterCount] = std::isnan(heldGamma) ? x[kParameterCount] : heldGamma;
    return p;
  }
  static double Value(const std::vector<double>& x, std::vector<double>& grad, void* data) {
    const auto& self = *static_cast<const WalkerObjective*>(data);
    WalkerPoint gradient{};
    const double value = self.cost->Walker(self.Point(x), grad.empty() ? nullptr : gradient.data());
    for (std::size_t i = 0; i < grad.size(); ++i) grad[i] = gradient[i];
    return value;
  }
};

struct MorrowObjective {
  const MeanStressCost* cost;
  static double Value(const std::vector<double>& x, std::vector<double>& grad, void* data) {
    const auto& self = *static_cast<const MorrowObjective*>(data);
    Working w{}, gradient{};
    std::copy(x.begin(), x.end(), w.begin());
    const double value = self.cost->Morrow(w, grad.empty() ? nullptr : gradient.data());
    for (std::size_t i = 0; i < grad.size(); ++i) grad[i] = gradient[i];
    return value;
  }
};

Vector ParametersOf(const WalkerPoint& x, const SearchBounds& bounds) {
  Working w{};
  std::copy(x.begin(), x.begin() + kParameterCount, w.begin());
  return ToParameters(Snapped(w, bounds), bounds);
}

WalkerPoint PointOf(const Vector& parameters, double gamma, const SearchBounds& bounds) {
  const Working w = ToWorking(parameters, bounds);
  WalkerPoint x{};
  std::copy(w.begin(), w.end(), x.begin());
  x[kParameterCount] = gamma;
  return x;
}

// A fit is made when its local search ended usable, or when it stopped on
// an error at a finite Cost no higher than its start's: the limited-memory
// BFGS reports a generic failure where its line search can no longer lower
// the Cost, also at the minimum itself (a search restarted there stops at the
// same Cost), so that code alone does not make a fit failed. Else the fit is
// not made, with the search's reason.
Statement FitStatement(const SearchOutcome& outcome, double atStart, double reached) {
  if (std::isfinite(reached) && (outcome.Usable() || reached <= atStart)) return Statement();
  return Statement(outcome.Failure("its search failed: "));
}

MeanStressFit FitMorrow(const MeanStressCost& cost, const SearchBounds& bounds,
                        const Vector& start) {
  MeanStressFit fit;
  Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
  // sig_f' above every test's mean stress, else the elastic term vanishes.
  const double floor = cost.LargestMeanStress();
  if (floor > 0) lower[0] = std::max(lower[0], std::log(floor * (1 + 1e-6)));
  Working w = ToWorking(start, bounds);
  for (int i = 0; i < kParameterCount; ++i) w[i] = std::min(upper[i], std::max(lower[i], w[i]));
  std::vector<double> x(w.begin(), w.end());
  MorrowObjective objective{&cost};
  nlopt::opt optimiser(nlopt::LD_LBFGS, kParameterCount);
  optimiser.set_lower_bounds(std::vector<double>(lower.begin(), lower.end()));
  optimiser.set_upper_bounds(std::vector<double>(upper.begin(), upper.end()));
  optimiser.set_min_objective(MorrowObjective::Value, &objective);
  const double atStart = cost.Morrow(w, nullptr);
  const SearchOutcome outcome = RunLocalSearch(optimiser, kMinimumTolerances, x);
  Working reached{};
  std::copy(x.begin(), x.end(), reached.begin());
  fit.cost = cost.Morrow(reached, nullptr);
  fit.made = FitStatement(outcome, atStart, fit.cost);
  if (!(fit.cost <= atStart)) {
    reached = w;
    fit.cost = atStart;
  }
  fit.parameters = ToParameters(Snapped(reached, bounds), bounds);
  fit.parameterCount = kParameterCount;
  return fit;
}

// gamma's profile: Walker's minimum with gamma held, from the free fit.
struct GammaProfile {
  const MeanStressCost* cost;
  const SearchBounds* bounds;
  WalkerPoint from;
  double Value(double gamma) {
    WalkerPoint start = from;
    start[kParameterCount] = gamma;
    const MeanStressFit fit = FitWalker(*cost, *bounds, {start}, gamma);
    return fit.cost;
  }
};

// Where the profile crosses the threshold between gamma `inside` (below it)
// and `outside` (above it): bisection on gamma.
double Crossing(GammaProfile& profile, double inside, double outside, double threshold) {
  auto isInside = [&](double gamma) { return !(profile.Value(gamma) > threshold); };
  return FindEnd(inside, outside, isInside, {40, 1e-6}).Middle();
}

// One end of gamma's interval: steps of 0.05 outward from the estimate until
// the profile passes the threshold or the range ends.
double GammaEnd(GammaProfile& profile, double gamma, double direction, double threshold,
                bool& onBound) {
  const double limit = direction > 0 ? kGammaUpper : kGammaLower;
  double inside = gamma;
  onBound = false;
  for (;;) {
    double next = inside + direction * 0.05;
    if ((next - limit) * direction >= 0) next = limit;
    if (profile.Value(next) > threshold) return Crossing(profile, inside, next, threshold);
    if (next == limit) {
      onBound = true;
      return limit;
    }
    inside = next;
  }
}

// One simulated series of the test of gamma: its statistic (NAN where it
// could not be refitted) and, with the designs' calibration, the signed
// roots of each design at each design point, in that order.
struct TestSeries {
  double statistic = NAN;
  std::vector<double> roots;
};

// The profile Cost at a held life (defined below).
struct HeldLife;
double HeldLifeCost(HeldLife& held, WalkerPoint& from);
double DesignRootsOf(const MeanStressInput& in, const MeanStressCost& cost,
                     const WalkerPoint& truth, const MeanStressFit& free,
                     std::vector<double>& roots);

TestSeries RunTestSeries(const MeanStressInput& in, const MeanStressCost& dataCost,
                         const WalkerPoint& truth, bool withRoots, int index) {
  TestSeries out;
  const MeasurementTable series =
      SimulatedRatioSeries(*in.table, in.n, dataCost, in.ratio, truth, in.scatter,
                           static_cast<unsigned long long>(index) + 1);
  // The stresses, when fitted, drawn about the truth's implied curve with
  // the data's scatter about it, from a generator apart from the lives'.
  StressResponses stresses;
  if (!in.stresses.Empty()) {
    const Vector parameters = ParametersOf(truth, in.bounds);
    stresses = SimulatedStresses(in.stresses, parameters, StressScatter(in.stresses, parameters),
                                 kStressSeedOffset + static_cast<unsigned long long>(index) + 1);
  }
  const MeanStressCost cost(series, in.n, in.E, in.scatter, in.bounds, in.ratio, in.meanStress,
                            std::move(stresses));
  const double gamma0 = truth[kParameterCount];
  const MeanStressFit held = FitWalker(cost, in.bounds, {truth}, gamma0);
  const MeanStressFit free = FitWalker(cost, in.bounds, {truth}, NAN);
  if (!std::isfinite(held.cost) || !std::isfinite(free.cost)) return out;
  out.statistic = 2 * std::max(0.0, held.cost - std::min(free.cost, held.cost));
  if (withRoots) DesignRootsOf(in, cost, truth, free, out.roots);
  return out;
}

GammaTest TestGamma(const MeanStressInput& in, const MeanStressCost& cost,
                    const MeanStressFit& held, const MeanStressFit& free,
                    std::vector<std::vector<double>>* roots = nullptr) {
  GammaTest test;
  test.gamma0 = held.gamma;
  test.statistic = 2 * std::max(0.0, held.cost - std::min(free.cost, held.cost));
  test.plainPValue = ChiSquarePValue(test.statistic, 1);
  test.pValue.value = test.plainPValue;
  test.series = in.series;
  if (in.series <= 0) return test;
  const WalkerPoint truth = PointOf(held.parameters, held.gamma, in.bounds);
  const std::vector<TestSeries> simulated =
      SimulateEach(in.threads, in.series, TestSeries{},
                   [&](int k) { return RunTestSeries(in, cost, truth, roots != nullptr, k); });
  std::vector<double> statistics;
  for (const TestSeries& one : simulated) statistics.push_back(one.statistic);
  if (roots != nullptr) {
    roots->clear();
    for (const TestSeries& one : simulated) roots->push_back(one.roots);
  }
  double sum = 0;
  for (double w : statistics) {
    if (!std::isfinite(w)) continue;
    ++test.used;
    sum += w;
  }
  if (test.used > 0) test.meanStatistic = sum / test.used;
  test.pValue = MonteCarloPValue(test.statistic, statistics, test.plainPValue);
  return test;
}

// Walker's Cost with the life at one point held: the curve's equation at
// the held life is solved for one coefficient (sig_f' or eps_f'); the other
// working coordinates and gamma (when free) are searched. Where the solved
// coefficient leaves its box the point is outside the model searched, and
// its Cost infinite.
struct HeldLife {
  const MeanStressCost* cost;
  double heldGamma;  // NaN: free
  double eps_a, logH, p, logLife;
  int eliminated;        // working coordinate solved for: 0 (ln sig_f) or 2 (ln eps_f)
  Working lower, upper;  // the box

  std::size_t Dimension() const { return std::isnan(heldGamma) ? 5 : 4; }
  // The full coordinate (0..5, 5 gamma) of reduced coordinate j.
  int Full(std::size_t j) const {
    const int other = eliminated == 0 ? 2 : 0;
    const int order[5] = {other, 1, 3, 4, kParameterCount};
    return order[j];
  }

  // The full point and the derivatives of the solved coordinate in every
  // full coordinate; false where the other term alone already exceeds eps_a
  // at the held life, or the solved coordinate leaves the box.
  bool Expand(const std::vector<double>& y, WalkerPoint& x, WalkerPoint& solved) const {
    const SmoothCost& curve = cost->Curve();
    x.fill(0);
    for (std::size_t j = 0; j < y.size(); ++j) x[Full(j)] = y[j];
    if (std::isnan(heldGamma) == false) x[kParameterCount] = heldGamma;
    const double gamma = x[kParameterCount];
    const double b = x[1];
    double dq = 0;
    const double q = curve.LogQuantileShift(p, x[4], &dq);
    const double T = std::log(2.0) + logLife - q + (1 - gamma) / b * logH;
    const bool held = curve.DuctilityExponentCoordinate();
    const double S = held ? x[3] : b + x[3];
    const double dTdb = -(1 - gamma) * logH / (b * b);
    solved.fill(0);
    double byT = 0;
    if (eliminated == 2) {
      const double elastic = std::exp(x[0]) / curve.E() * std::exp(b * T);
      const double D = eps_a - elastic;
      if (!(D > 0)) return false;
      x[2] = std::log(D) - S * T;
      byT = -b * elastic / D - S;
      solved[0] = -elastic / D;
      solved[1] = -T * elastic / D - (held ? 0 : T);
      solved[3] = -T;
    } else {
      const double plastic = std::exp(x[2]) * std::exp(S * T);
      const double D = eps_a - plastic;
      if (!(D > 0)) return false;
      x[0] = std::log(curve.E() * D) - b * T;
      byT = -S * plastic / D - b;
      solved[2] = -plastic / D;
      solved[1] = -(held ? 0 : T * plastic / D) - T;
      solved[3] = -T * plastic / D;
    }
    if (!(x[eliminated] >= lower[eliminated] && x[eliminated] <= upper[eliminated])) return false;
    solved[1] += byT * dTdb;
    solved[4] = byT * (-dq);
    solved[kParameterCount] = byT * (-logH / b);
    return true;
  }

  static double Value(const std::vector<double>& y, std::vector<double>& grad, void* data) {
    const auto& self = *static_cast<const HeldLife*>(data);
    WalkerPoint x{}, solved{};
    if (!self.Expand(y, x, solved)) {
      std::fill(grad.begin(), grad.end(), 0.0);
      return HUGE_VAL;
    }
    WalkerPoint g{};
    const double value = self.cost->Walker(x, grad.empty() ? nullptr : g.data());
    for (std::size_t j = 0; j < grad.size(); ++j) {
      const int full = self.Full(j);
      grad[j] = g[full] + g[self.eliminated] * solved[full];
    }
    return value;
  }
};

// The profile Cost at a held life, searched from the full point `from`
// (updated to the minimiser when one is found) with each coefficient solved
// for in turn: where the one solved for would leave its box, the other one
// still moves.
double HeldLifeCost(HeldLife& held, WalkerPoint& from) {
  double best = HUGE_VAL;
  WalkerPoint bestPoint = from;
  for (int eliminated : {0, 2}) {
    held.eliminated = eliminated;
    std::vector<double> lo, hi, y;
    for (std::size_t j = 0; j < held.Dimension(); ++j) {
      const int full = held.Full(j);
      lo.push_back(full == kParameterCount ? kGammaLower : held.lower[full]);
      hi.push_back(full == kParameterCount ? kGammaUpper : held.upper[full]);
      y.push_back(std::min(hi.back(), std::max(lo.back(), from[full])));
    }
    std::vector<double> none;
    const double atStart = HeldLife::Value(y, none, &held);
    std::vector<double> x = y;
    nlopt::opt optimiser(nlopt::LD_LBFGS, static_cast<unsigned>(held.Dimension()));
    optimiser.set_lower_bounds(lo);
    optimiser.set_upper_bounds(hi);
    optimiser.set_min_objective(HeldLife::Value, &held);
    RunLocalSearch(optimiser, kProfileTolerances, x);
    double value = HeldLife::Value(x, none, &held);
    if (!(value < atStart)) {
      x = y;
      value = atStart;
    }
    WalkerPoint point{}, solved{};
    if (value < best && held.Expand(x, point, solved)) {
      best = value;
      bestPoint = point;
    }
  }
  from = bestPoint;
  return best;
}

// The signed roots of every design of `in` at every design point in one
// simulated series: W = 2 (profile Cost at the true life - free Cost), the
// profile started at the truth, which meets the constraint, so that W is at
// worst underestimated; the sign that of the estimate less the truth.
double DesignRootsOf(const MeanStressInput& in, const MeanStressCost& cost,
                     const WalkerPoint& truth, const MeanStressFit& free,
                     std::vector<double>& roots) {
  const Working w = ToWorking(free.parameters, in.bounds);
  WalkerPoint estimate{};
  std::copy(w.begin(), w.end(), estimate.begin());
  estimate[kParameterCount] = free.gamma;
  const double atTruth = cost.Walker(truth, nullptr);
  for (const MeanStressInput::Design& design : in.designs) {
    for (const std::array<double, 2>& point : in.designPoints) {
      const double p = 1 - design.R;
      const auto logLife = [&](const WalkerPoint& x) {
        return cost.WalkerLogScale(point[0], point[1], x, nullptr) +
               cost.Curve().LogQuantileShift(p, x[4], nullptr);
      };
      const double trueLife = logLife(truth);
      HeldLife held{&cost,
                    NAN,
                    point[0],
                    std::log((1 - point[1]) / 2),
                    p,
                    trueLife,
                    0,
                    WorkingLower(in.bounds),
                    WorkingUpper(in.bounds)};
      WalkerPoint from = truth;
      const double profile = std::min(atTruth, HeldLifeCost(held, from));
      const double root = std::sqrt(2 * std::max(0.0, profile - std::min(profile, free.cost)));
      roots.push_back(logLife(estimate) >= trueLife ? root : -root);
    }
  }
  return 0;
}

}  // namespace

LifeInterval WalkerLifeInterval(const MeanStressCost& cost, const SearchBounds& bounds,
                                const MeanStressFit& fit, double heldGamma, double eps_a, double R,
                                double p, double threshold) {
  LifeInterval interval;
  const Working w = ToWorking(fit.parameters, bounds);
  WalkerPoint x{};
  std::copy(w.begin(), w.end(), x.begin());
  x[kParameterCount] = fit.gamma;
  const double estimate =
      cost.WalkerLogScale(eps_a, R, x, nullptr) + cost.Curve().LogQuantileShift(p, w[4], nullptr);
  HeldLife held{&cost,
                heldGamma,
                eps_a,
                std::log((1 - R) / 2),
                p,
                estimate,
                0,
                WorkingLower(bounds),
                WorkingUpper(bounds)};
  for (double direction : {-1.0, 1.0}) {
    // Steps of 0.1 in ln N outward until the profile passes the threshold,
    // each search started at the last one's minimiser; then bisection.
    WalkerPoint y = x;
    double inside = estimate, outside = NAN;
    for (int step = 1; step <= 60; ++step) {
      held.logLife = estimate + direction * 0.1 * step;
      WalkerPoint trial = y;
      const double value = HeldLifeCost(held, trial);
      if (value > threshold) {
        outside = held.logLife;
        break;
      }
      y = trial;
      inside = held.logLife;
    }
    if (std::isnan(outside)) continue;
    auto isInside = [&](double logLife) {
      held.logLife = logLife;
      WalkerPoint trial = y;
      if (HeldLifeCost(held, trial) > threshold) return false;
      y = trial;
      return true;
    };
    (direction < 0 ? interval.lower : interval.upper) =
        FindEnd(inside, outside, isInside, {30, 1e-4}).Middle();
  }
  return interval;
}

const char* MeanStressModelName(MeanStressModel model) {
  switch (model) {
    case MeanStressModel::Walker:
      return "walker";
    case MeanStressModel::Swt:
      return "swt";
    case MeanStressModel::Morrow:
      return "morrow";
    case MeanStressModel::None:
      break;
  }
  return "none";
}

MeanStressCost::MeanStressCost(const MeasurementTable& table, int n, double E, Scatter scatter,
                               const SearchBounds& bounds, const std::vector<double>& ratio,
                               const std::vector<double>& meanStress, StressResponses stresses)
    : curve_(table, n, E, scatter, bounds), stresses_(std::move(stresses)) {
  for (int k = 1; k <= n; ++k) {
    amplitude_.push_back(table[k][1]);
    const double N = table[k][2];
    logLife_.push_back(N > 0 ? std::log(N) : -HUGE_VAL);
    runout_.push_back(table[k].runout ? 1 : 0);
    logHalfRange_.push_back(std::log((1 - ratio[static_cast<std::size_t>(k)]) / 2));
    meanStress_.push_back(meanStress[static_cast<std::size_t>(k)]);
  }
}

double MeanStressCost::StressPart(const double* w, double* gradient) const {
  if (stresses_.Empty()) return 0;
  Working byStress{};
  const double term = StressTerm(stresses_, w, curve_.DuctilityExponentCoordinate(),
                                 gradient ? byStress.data() : nullptr);
  if (gradient) {
    for (int i = 0; i < kParameterCount; ++i) gradient[i] += byStress[i];
  }
  return term;
}

double MeanStressCost::LargestMeanStress() const {
  double largest = -HUGE_VAL;
  for (double m : meanStress_) largest = std::max(largest, m);
  return largest;
}

double MeanStressCost::WalkerLogScale(double eps_a, double R, const WalkerPoint& x,
                                      double* gradient) const {
  Working w{};
  std::copy(x.begin(), x.begin() + kParameterCount, w.begin());
  const double logH = std::log((1 - R) / 2);
  const double b = x[1];
  const double gamma = x[kParameterCount];
  const double logEta = curve_.LogScale(eps_a, w, gradient);
  if (gradient) {
    gradient[1] += (1 - gamma) / (b * b) * logH;
    gradient[kParameterCount] = logH / b;
  }
  return logEta - (1 - gamma) / b * logH;
}

double MeanStressCost::Walker(const WalkerPoint& x, double* gradient) const {
  Working w{};
  std::copy(x.begin(), x.begin() + kParameterCount, w.begin());
  const double b = x[1];
  const double gamma = x[kParameterCount];
  if (gradient) std::fill(gradient, gradient + kParameterCount + 1, 0.0);
  double sum = 0;
  Working scaleGradient{};
  for (std::size_t k = 0; k < logLife_.size(); ++k) {
    const double logH = logHalfRange_[k];
    const double L = curve_.LogScale(amplitude_[k], w, gradient ? scaleGradient.data() : nullptr) -
                     (1 - gamma) / b * logH;
    const RowTerm t = TermOf(curve_.scatter(), L, logLife_[k], runout_[k] != 0, w[4]);
    sum += t.term;
    if (!gradient) continue;
    for (int i = 0; i < 4; ++i) gradient[i] -= t.dL * scaleGradient[i];
    gradient[1] -= t.dL * (1 - gamma) / (b * b) * logH;
    gradient[4] -= t.dLogShape;
    gradient[kParameterCount] -= t.dL * logH / b;
  }
  return -sum + StressPart(w.data(), gradient);
}

double MeanStressCost::Morrow(const Working& w, double* gradient) const {
  if (gradient) std::fill(gradient, gradient + kParameterCount, 0.0);
  const double sig_f = std::exp(w[0]);
  double sum = 0;
  Working scaleGradient{};
  for (std::size_t k = 0; k < logLife_.size(); ++k) {
    const double effective = sig_f - meanStress_[k];
    if (!(effective > 0)) {
      if (gradient) std::fill(gradient, gradient + kParameterCount, 0.0);
      return HUGE_VAL;
    }
    Working shifted = w;
    shifted[0] = std::log(effective);
    const double L =
        curve_.LogScale(amplitude_[k], shifted, gradient ? scaleGradient.data() : nullptr);
    const RowTerm t = TermOf(curve_.scatter(), L, logLife_[k], runout_[k] != 0, w[4]);
    sum += t.term;
    if (!gradient) continue;
    // d ln(sig_f - sigma_m) / d ln sig_f = sig_f / (sig_f - sigma_m).
    gradient[0] -= t.dL * scaleGradient[0] * (sig_f / effective);
    for (int i = 1; i < 4; ++i) gradient[i] -= t.dL * scaleGradient[i];
    gradient[4] -= t.dLogShape;
  }
  return -sum + StressPart(w.data(), gradient);
}

MeanStressFit FitWalker(const MeanStressCost& cost, const SearchBounds& bounds,
                        const std::vector<WalkerPoint>& starts, double heldGamma) {
  const bool held = !std::isnan(heldGamma);
  const std::size_t dimension = held ? kParameterCount : kParameterCount + 1;
  const Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
  std::vector<double> lo(lower.begin(), lower.end()), hi(upper.begin(), upper.end());
  if (!held) {
    lo.push_back(kGammaLower);
    hi.push_back(kGammaUpper);
  }
  WalkerObjective objective{&cost, heldGamma};
  MeanStressFit best;
  best.cost = HUGE_VAL;
  bool any = false;
  for (const WalkerPoint& start : starts) {
    std::vector<double> x(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(dimension));
    for (std::size_t i = 0; i < dimension; ++i) x[i] = std::min(hi[i], std::max(lo[i], x[i]));
    const std::vector<double> xStart = x;
    std::vector<double> none;
    const double atStart = WalkerObjective::Value(x, none, &objective);
    nlopt::opt optimiser(nlopt::LD_LBFGS, static_cast<unsigned>(dimension));
    optimiser.set_lower_bounds(lo);
    optimiser.set_upper_bounds(hi);
    optimiser.set_min_objective(WalkerObjective::Value, &objective);
    const SearchOutcome outcome = RunLocalSearch(optimiser, kMinimumTolerances, x);
    double value = WalkerObjective::Value(x, none, &objective);
    Statement made = FitStatement(outcome, atStart, value);
    if (!(value <= atStart)) {
      x = xStart;
      value = atStart;
    }
    if (any && !(value < best.cost)) continue;
    any = true;
    const WalkerPoint point = objective.Point(x);
    best.cost = value;
    best.gamma = point[kParameterCount];
    best.parameters = ParametersOf(point, bounds);
    best.made = std::move(made);
  }
  best.parameterCount = held ? kParameterCount : kParameterCount + 1;
  return best;
}

MeasurementTable SimulatedRatioSeries(const MeasurementTable& table, int n,
                                      const MeanStressCost& cost, const std::vector<double>& ratio,
                                      const WalkerPoint& x, Scatter scatter,
                                      unsigned long long seed) {
  bool censored = false;
  double limit = 0;  // the largest runout count
  for (int k = 1; k <= n; ++k) {
    if (table[k].runout) {
      limit = censored ? std::max(limit, table[k][2]) : table[k][2];
      censored = true;
    }
  }
  const double shape = std::exp(x[4]);
  std::mt19937_64 generator(DataSeed(table, n) + seed);
  MeasurementTable series(table.begin(), table.begin() + n + 1);
  for (int k = 1; k <= n; ++k) {
    const double ETA =
        std::exp(cost.WalkerLogScale(table[k][1], ratio[static_cast<std::size_t>(k)], x, nullptr));
    const double u = Uniform(generator);
    const double N =
        scatter == Scatter::Weibull
            ? ETA * std::pow(-std::log(u), 1 / shape)
            : ETA * std::exp(shape *
                             boost::math::quantile(boost::math::normal_distribution<double>(), u));
    series[k][2] = censored && N > limit ? limit : N;
    series[k].runout = censored && N > limit;
  }
  return series;
}

double RatioSpread(const std::vector<double>& ratio, int n) {
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (int k = 1; k <= n; ++k) {
    const double logH = std::log((1 - ratio[static_cast<std::size_t>(k)]) / 2);
    low = std::min(low, logH);
    high = std::max(high, logH);
  }
  return n > 0 ? high - low : 0;
}

double MeanStressStudy::ThresholdAbove(double cost, double level) const {
  return cost + factor * ChiSquareQuantile(level) / 2;
}

double MeanStressStudy::DesignThreshold(double cost, std::size_t d, double C) const {
  const double quantile = ChiSquareQuantile(2 * C - 1);
  const double root = d < designRoot.size() ? designRoot[d] : NAN;
  if (!std::isfinite(root)) return cost + factor * quantile / 2;
  return cost + std::max(quantile, root * root) / 2;
}

MeanStressStudy StudyMeanStress(const MeanStressInput& in) {
  MeanStressStudy study;
  const MeanStressCost cost(*in.table, in.n, in.E, in.scatter, in.bounds, in.ratio, in.meanStress,
                            in.stresses);
  study.spread = RatioSpread(in.ratio, in.n);
  study.estimable = study.spread >= kRatioSpreadNeeded;
  const WalkerPoint swtStart = PointOf(in.start, 0.5, in.bounds);
  const WalkerPoint noneStart = PointOf(in.start, 1, in.bounds);
  study.swt = FitWalker(cost, in.bounds, {swtStart, noneStart}, 0.5);
  study.none = FitWalker(cost, in.bounds, {noneStart, swtStart}, 1);
  study.morrow = FitMorrow(cost, in.bounds, in.start);
  study.morrowFitted = std::isfinite(study.morrow.cost);
  if (!study.estimable) return study;
  // Also from the held fits' optima: the free fit lies at or below both.
  study.walker = FitWalker(cost, in.bounds,
                           {swtStart, noneStart, PointOf(study.swt.parameters, 0.5, in.bounds),
                            PointOf(study.none.parameters, 1, in.bounds)},
                           NAN);
  if (in.series > 0) {
    // W at the true gamma of series drawn from Walker's fit: the test of
    // gamma held at its estimate, whose statistics are what is wanted.
    std::vector<std::vector<double>> roots;
    const GammaTest calibration =
        TestGamma(in, cost, study.walker, study.walker, in.designs.empty() ? nullptr : &roots);
    study.calibrationUsed = calibration.used;
    if (calibration.used > 0) study.factor = std::max(1.0, calibration.meanStatistic);
    // Each design's C-quantile of its signed roots, pooled over the points
    // and the series, in the order of the series; read at rank
    // ceil(C (count + 1)), as the Monte Carlo test a one-sided bound inverts.
    const std::size_t points = in.designPoints.size();
    for (std::size_t d = 0; d < in.designs.size(); ++d) {
      std::vector<double> pooled;
      for (const std::vector<double>& series : roots) {
        if (series.size() != in.designs.size() * points) continue;
        for (std::size_t k = 0; k < points; ++k) {
          if (std::isfinite(series[d * points + k])) pooled.push_back(series[d * points + k]);
        }
      }
      if (pooled.empty()) {
        study.designRoot.push_back(NAN);
        continue;
      }
      std::sort(pooled.begin(), pooled.end());
      const double rank = std::ceil(in.designs[d].C * (double(pooled.size()) + 1));
      const double held = std::min(double(pooled.size()), std::max(1.0, rank));
      study.designRoot.push_back(pooled[static_cast<std::size_t>(held) - 1]);
    }
  }
  const double threshold = study.ThresholdAbove(study.walker.cost, in.level);
  GammaProfile profile{&cost, &in.bounds,
                       PointOf(study.walker.parameters, study.walker.gamma, in.bounds)};
  study.lower = GammaEnd(profile, study.walker.gamma, -1, threshold, study.lowerOnBound);
  study.upper = GammaEnd(profile, study.walker.gamma, +1, threshold, study.upperOnBound);
  study.swtTest = TestGamma(in, cost, study.swt, study.walker);
  study.noneTest = TestGamma(in, cost, study.none, study.walker);
  return study;
}

}  // namespace enfit::confidence
