#include "confidence/studies/compatibility.hpp"

#include <algorithm>
#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <exception>
#include <nlopt.hpp>
#include <random>

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/data_seed.hpp"

#include "confidence/engine/local_search.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/engine/simulation_loop.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/studies/conventional_constants.hpp"

namespace enfit::confidence {

double ImpliedN(const Vector& p) { return p[2] / (p[2] + p[4]); }
double ImpliedK(const Vector& p) { return p[1] / std::pow(p[3], ImpliedN(p)); }

namespace {

// The constrained joint negative log-likelihood with the scatter of
// ln sigma_a profiled out: Cost + (m/2) ln SSE, constants left out.
struct Joint {
  const SmoothCost* cost;
  const CyclicCurve* curve;
  const std::vector<double>* stress;

  double Value(const Working& w, double* gradient) const {
    const double m = curve->TestsUsed();
    Working g{};
    const double life = cost->Value(w, gradient ? g.data() : nullptr);
    // With c' held, coordinate 4 is c' = b + c itself.
    const bool own = cost->DuctilityExponentCoordinate();
    const double b = w[1], c = own ? w[3] - b : w[3], sum = own ? w[3] : b + c;
    const double n = b / sum;
    const double lnK = w[0] - n * w[2];
    double byLnK = 0, byN = 0;
    const double sse = CyclicResiduals(*curve, *stress, lnK, n, &byLnK, &byN);
    if (gradient) {
      const double scale = m / (2 * sse);
      // lnK = w0 - n w2, n = b / (b + c).
      const double byNTotal = byN - byLnK * w[2];
      const double nByB = own ? 1 / sum : c / (sum * sum), nByC = -b / (sum * sum);
      gradient[0] = g[0] + scale * byLnK;
      gradient[1] = g[1] + scale * byNTotal * nByB;
      gradient[2] = g[2] + scale * byLnK * (-n);
      gradient[3] = g[3] + scale * byNTotal * nByC;
      gradient[4] = g[4];
    }
    return life + m / 2 * std::log(sse);
  }
};

double JointObjective(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  const Joint& joint = *static_cast<const Joint*>(data);
  Working w;
  std::copy(x.begin(), x.end(), w.begin());
  Working g{};
  const double v = joint.Value(w, grad.empty() ? nullptr : g.data());
  for (std::size_t i = 0; i < grad.size(); ++i) grad[i] = g[i];
  return std::isfinite(v) ? v : HUGE_VAL;
}

// A bounded local minimisation of the constrained joint Cost from start;
// reached receives the best point found, also when the search failed.
SearchOutcome MinimiseJoint(const Joint& joint, const Working& start, const SearchBounds& bounds,
                            Working& reached) {
  const Working lower = WorkingLower(bounds), upper = WorkingUpper(bounds);
  nlopt::opt optimiser(nlopt::LD_LBFGS, kParameterCount);
  optimiser.set_lower_bounds(std::vector<double>(lower.begin(), lower.end()));
  optimiser.set_upper_bounds(std::vector<double>(upper.begin(), upper.end()));
  optimiser.set_min_objective(JointObjective, const_cast<Joint*>(&joint));
  std::vector<double> x(kParameterCount);
  for (int i = 0; i < kParameterCount; ++i) x[i] = std::min(upper[i], std::max(lower[i], start[i]));
  const SearchOutcome outcome = RunLocalSearch(optimiser, kMinimumTolerances, x);
  std::copy(x.begin(), x.end(), reached.begin());
  return outcome;
}

// A joint Cost lower by less than this is the same minimum reached from
// another start.
constexpr double kJointResolution = 1e-6;

// start with its scatter's coordinate moved to the lives' best at start's
// curve: the stresses' term does not depend on it, and a shape carried over
// from another curve (the lives alone may leave it steep) makes every other
// curve look so unlikely that the search stays where it began. The lives'
// Cost is convex in the shape at a fixed curve, so a golden-section search
// over the box finds it.
Working WithScatterOfItsCurve(const SmoothCost& cost, Working start, const SearchBounds& bounds) {
  const double lower = WorkingLower(bounds)[4], upper = WorkingUpper(bounds)[4];
  if (!(upper > lower)) return start;
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  auto at = [&](double x) {
    Working w = start;
    w[4] = x;
    const double v = cost.Value(w, nullptr);
    return std::isfinite(v) ? v : HUGE_VAL;
  };
  double a = lower, b = upper;
  double x1 = b - ratio * (b - a), x2 = a + ratio * (b - a);
  double f1 = at(x1), f2 = at(x2);
  for (int step = 0; step < 80 && b - a > 1e-9; ++step) {
    if (f1 <= f2) {
      b = x2;
      x2 = x1;
      f2 = f1;
      x1 = b - ratio * (b - a);
      f1 = at(x1);
    } else {
      a = x1;
      x1 = x2;
      f1 = f2;
      x2 = a + ratio * (b - a);
      f2 = at(x2);
    }
  }
  const double x = f1 <= f2 ? x1 : x2;
  if (at(x) < at(start[4])) start[4] = x;
  return start;
}

// The likelihood-ratio statistic of one set of lives and stresses, and the
// constrained joint estimate that gave it.
struct JointFit {
  double statistic = NAN;
  double best = HUGE_VAL;  // the constrained joint Cost
  Vector constrained;
  double constrainedCost = 0;
  SearchOutcome search;  // of the search that reached `constrained`
  bool usable = false;   // a search from some start reached a usable point
};

// Both fits of the lives in `table` and the stresses `stress` about `curve`
// (the free one fitted to them): the constrained joint fit from the
// estimate and from the estimate moved onto the fitted curve, and the free
// life fit from the estimate, whose Cost is estimateCost.
JointFit FitJoint(const MeasurementTable& table, int n, double E, const SearchBounds& bounds,
                  const CyclicCurve& curve, const std::vector<double>& stress,
                  const Vector& estimate, double estimateCost) {
  JointFit fit;
  const int m = curve.TestsUsed();
  const SmoothCost cost(table, n, E, Scatter::Weibull, bounds);
  const Joint joint{&cost, &curve, &stress};

  // Starts: the life optimum, and the same with sig_f, b and c moved so that
  // its implied curve is the fitted one (c' and eps_f kept).
  std::vector<Working> starts{ToWorking(estimate, bounds)};
  const double sum = estimate[2] + estimate[4];
  const double b = curve.n * sum;
  if (b < 0 && sum - b < 0) {
    Vector moved = estimate;
    moved[2] = b;
    moved[4] = sum - b;
    moved[1] = curve.K * std::pow(estimate[3], curve.n);
    starts.push_back(ToWorking(moved, bounds));
  }
  // And the lab's own straight lines of ln sigma_a and ln eps_pa on ln 2N,
  // close to the joint optimum wherever the stresses fix the curve, also when
  // the lives alone left the estimate far off (on an exponent's bound).
  const ConventionalConstants lines = FitConventionalConstants(table, curve, stress, 0);
  if (lines.strength.fitted && lines.ductility.fitted) {
    Vector conventional = estimate;
    conventional[1] = lines.strength.coefficient;
    conventional[2] = lines.strength.exponent;
    conventional[3] = lines.ductility.coefficient;
    conventional[4] = lines.ductility.exponent - lines.strength.exponent;
    // The search moves it into the box (onto held values too).
    const Working w = ToWorking(conventional, bounds);
    if (std::all_of(w.begin(), w.end(), [](double x) { return std::isfinite(x); })) {
      starts.push_back(w);
    }
  }
  // The same curves with the shape the lives give them: the searches from
  // the shape carried over stop near the lives' own optimum when its shape
  // is steep. A minimum from them replaces an earlier one only when it is
  // lower by more than the searches' own resolution.
  const std::size_t carried = starts.size();
  for (std::size_t k = 1; k < carried; ++k) {
    starts.push_back(WithScatterOfItsCurve(cost, starts[k], bounds));
  }
  // The best of the minima by the fit's own Cost and the same stress term.
  const double half = m / 2.0;
  auto jointCost = [&](const Vector& p, double& lifeCost) {
    lifeCost = Cost(table, n, E, p);
    const double np = ImpliedN(p);
    const double lnK = std::log(p[1]) - np * std::log(p[3]);
    return lifeCost + half * std::log(CyclicResiduals(curve, stress, lnK, np, nullptr, nullptr));
  };
  // A search that failed still leaves a point whose Cost is checked as the
  // others are; but without one search that reached a usable point the
  // constrained maximum is not known, and the statistic would be too large.
  for (std::size_t k = 0; k < starts.size(); ++k) {
    Working reached{};
    const SearchOutcome outcome = MinimiseJoint(joint, starts[k], bounds, reached);
    fit.usable = fit.usable || outcome.Usable();
    const Vector p = ToParameters(reached, bounds);
    double lifeCost = 0;
    const double value = jointCost(p, lifeCost);
    const double margin = k < carried ? 0 : kJointResolution;
    if (value < fit.best - margin) {
      fit.best = value;
      fit.constrained = p;
      fit.constrainedCost = lifeCost;
      fit.search = outcome;
    }
  }
  if (!std::isfinite(fit.best) || !fit.usable) return fit;
  // The free model's life part is the lowest Cost known; the constrained
  // vector is one candidate, so the statistic is never negative.
  double freeLife = std::min(estimateCost, fit.constrainedCost);
  const LocalMinimum lifeMinimum = MinimiseFrom(cost, ToWorking(estimate, bounds), bounds);
  if (!lifeMinimum.Failed()) {
    freeLife = std::min(freeLife, Cost(table, n, E, ToParameters(lifeMinimum.w, bounds)));
  }
  const double freeJoint = freeLife + half * std::log(curve.sse);
  fit.statistic = std::max(0.0, 2 * (fit.best - freeJoint));
  return fit;
}

// A uniform number in (0, 1) from the 53 high bits of one draw, the same on
// every platform, as the simulated lives draw theirs.
double Uniform(std::mt19937_64& generator) {
  return (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53;
}

// One simulated series of the test: its statistic (NAN where the cyclic
// curve or the joint fit could not be refitted).
double RunSeries(const MeasurementTable& table, int n, double E, const SearchBounds& bounds,
                 const CyclicCurve& given, const std::vector<double>& measuredStress,
                 const Vector& p, double stressSd, int index) {
  const unsigned long long k = static_cast<unsigned long long>(index) + 1;
  const MeasurementTable lives = SimulatedSeries(table, n, E, p, k);
  // The stresses from a generator of their own, so that their draws are
  // not those of the lives; at the tested strain amplitudes, in file order,
  // seeded apart for every set of measured stresses.
  std::vector<double> measured;
  for (int r : given.used) measured.push_back(measuredStress[static_cast<std::size_t>(r)]);
  std::mt19937_64 generator(DataSeed(measured) + kStressSeedOffset + k);
  const double np = ImpliedN(p);
  const double lnK = std::log(p[1]) - np * std::log(p[3]);
  const boost::math::normal_distribution<double> normal;
  std::vector<double> stress = measuredStress;
  for (int r : given.used) {
    const double z = boost::math::quantile(normal, Uniform(generator));
    const double onCurve =
        CurveLogStress(given.strainAmplitude[r], given.modulus[r], lnK, np, nullptr, nullptr);
    stress[static_cast<std::size_t>(r)] = std::exp(onCurve + stressSd * z);
  }
  const CyclicCurve curve = RefitCyclicCurve(given, stress);
  if (!curve.fitted || !(curve.sse > 0)) return NAN;
  return FitJoint(lives, n, E, bounds, curve, stress, p, Cost(lives, n, E, p)).statistic;
}

// The lives' side of the verdict: at every tested strain amplitude, the
// constrained estimate's median life against the lives-alone estimate's
// two-sided profile-likelihood interval at `level` (the chi-square
// threshold of one degree of freedom about the lives' minimum).
void CompareLives(const MeasurementTable& table, int n, double E, const SearchBounds& bounds,
                  const Vector& estimate, double estimateCost, double level,
                  Compatibility& result) {
  result.lifeLevel = level;
  const SmoothCost cost(table, n, E, Scatter::Weibull, bounds);
  Working centre = ToWorking(estimate, bounds);
  double lowest = cost.Value(centre, nullptr);
  const LocalMinimum minimum = MinimiseFrom(cost, centre, bounds);
  if (!minimum.Failed() && minimum.cost < lowest) {
    centre = minimum.w;
    lowest = minimum.cost;
  }
  lowest = std::min(lowest, estimateCost);
  // In series of lab size the lives' likelihood-ratio statistic runs above
  // its chi-square law (five parameters fitted to a few lives fit them too
  // well: the shape alone then comes out steep), by about failures /
  // (failures - parameters) in its mean; the threshold is scaled by that
  // factor, and without more failures than parameters the lives bound no
  // median and cannot contradict one.
  int failures = 0;
  for (int k = 1; k <= n; ++k) failures += table[k].runout ? 0 : 1;
  int parameters = bounds.HoldsDuctilityExponent() ? kParameterCount - 1 : kParameterCount;
  for (int i = 1; i <= kParameterCount; ++i) parameters -= bounds.Held(i) ? 1 : 0;
  if (failures <= parameters) {
    result.livesAgree = true;
    return;
  }
  const double factor = double(failures) / double(failures - parameters);
  const double threshold = lowest + factor * ChiSquareQuantile(level) / 2;
  const Curvature curvature = CurvatureAt(cost, centre, bounds);
  const Working tied = ToWorking(result.constrained, bounds);
  std::vector<double> amplitudes;
  for (int k = 1; k <= n; ++k) amplitudes.push_back(table[k][1]);
  std::sort(amplitudes.begin(), amplitudes.end());
  amplitudes.erase(std::unique(amplitudes.begin(), amplitudes.end()), amplitudes.end());
  result.amplitudesOutside = 0;
  result.largestLifeShift = 0;
  for (double eps_a : amplitudes) {
    const Target median = Target::LogLife(eps_a, 0.5);
    const double own = median.Value(cost, centre, nullptr);
    const double joint = median.Value(cost, tied, nullptr);
    const double shift = std::exp(joint - own) - 1;
    if (std::fabs(shift) > std::fabs(result.largestLifeShift)) {
      result.largestLifeShift = shift;
      result.largestLifeShiftAt = eps_a;
    }
    // The end on the side the joint life lies; inside it is inside the interval.
    const int direction = joint < own ? -1 : 1;
    const Working end =
        ConstrainedExtreme(cost, median, direction, threshold, centre, curvature, bounds);
    const double bound = median.Value(cost, end, nullptr);
    const bool inside = !std::isfinite(bound) || (direction < 0 ? joint >= bound : joint <= bound);
    if (!inside) ++result.amplitudesOutside;
  }
  result.livesAgree = result.amplitudesOutside == 0;
}

}  // namespace

Compatibility TestCompatibility(const MeasurementTable& table, int n, double E,
                                const Vector& estimate, double estimateCost,
                                const CyclicCurve& curve, const std::vector<double>& stress,
                                const FixedConstants& fixed, int series, int threads,
                                double tolerance, double lifeLevel) {
  Compatibility result;
  result.nImplied = ImpliedN(estimate);
  result.KImplied = ImpliedK(estimate);
  const int m = curve.TestsUsed();
  if (!curve.fitted || m < 3 || !(curve.sse > 0)) {
    result.statement = Statement::NotMade(
        Unmade::TooFewData, "the cyclic curve needs three tests or more that scatter about it");
    return result;
  }
  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull, fixed);
  const JointFit fit = FitJoint(table, n, E, bounds, curve, stress, estimate, estimateCost);
  result.constrained = fit.constrained;
  result.constrainedCost = fit.constrainedCost;
  result.constrainedSearch = fit.search;
  if (!std::isfinite(fit.best)) {
    result.statement = Statement::NotMade(
        Unmade::NotFinite, "the constrained joint likelihood is not finite at any start");
    return result;
  }
  if (!fit.usable) {
    result.statement = result.constrainedSearch.Failure(
        "the search of the constrained joint likelihood failed from every start: ");
    return result;
  }
  result.statistic = fit.statistic;
  result.chiSquarePValue = std::exp(-result.statistic / 2);
  result.pValue.value = result.chiSquarePValue;
  result.constrainedN = ImpliedN(result.constrained);
  result.constrainedK = ImpliedK(result.constrained);
  // The practical verdict: the two curves' stresses at every tested test.
  const double constrainedLnK = std::log(result.constrainedK);
  for (int k : curve.used) {
    const double e = curve.strainAmplitude[k], specimenE = curve.modulus[k];
    const double free = CurveLogStress(e, specimenE, std::log(curve.K), curve.n, nullptr, nullptr);
    const double tied =
        CurveLogStress(e, specimenE, constrainedLnK, result.constrainedN, nullptr, nullptr);
    const double difference = std::fabs(std::exp(tied - free) - 1);
    if (difference > result.largestStressDifference) {
      result.largestStressDifference = difference;
      result.largestDifferenceAt = e;
    }
  }
  result.tolerance = tolerance;
  result.stressesAgree = result.largestStressDifference <= tolerance;
  CompareLives(table, n, E, bounds, estimate, estimateCost, lifeLevel, result);
  result.compatible = result.stressesAgree && result.livesAgree;
  result.series = series;
  if (series <= 0) return result;
  // Series drawn from the constrained estimate, the null: the lives with
  // Weibull scatter as the data's design has them, ln sigma_a normal about
  // the implied curve with the constrained fit's scatter.
  const double lnK =
      std::log(result.constrained[1]) - result.constrainedN * std::log(result.constrained[3]);
  const double sd =
      std::sqrt(CyclicResiduals(curve, stress, lnK, result.constrainedN, nullptr, nullptr) / m);
  const std::vector<double> statistics = SimulateEach(threads, series, double(NAN), [&](int k) {
    return RunSeries(table, n, E, bounds, curve, stress, result.constrained, sd, k);
  });
  result.pValue = MonteCarloPValue(result.statistic, statistics, result.chiSquarePValue);
  result.used = result.pValue.simulations;
  return result;
}

}  // namespace enfit::confidence
