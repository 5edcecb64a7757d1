#include "confidence/engine/smooth_cost.hpp"

#include <algorithm>
#include <boost/math/constants/constants.hpp>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <cstdio>
#include <utility>

#include "model/amplitude_scales.hpp"

namespace enfit::confidence {

namespace {

// The fit's clamps: the ratio N/ETA within 1e-15..1e15, every density (and
// survival probability) within 1e-50..1e50, ETA at 1e-8 or above.
const double kLogRatioLow = std::log(1e-15);
const double kLogRatioHigh = std::log(1e15);
const double kLogTermLow = std::log(1e-50);
const double kLogTermHigh = std::log(1e50);
const double kLogEtaLow = std::log(1e-8);
const double kLogTwo = std::log(2.0);
// Beyond this many reversals every ratio N/ETA is clamped anyway.
constexpr double kLogReversalsHigh = 700;

}  // namespace

const char* ScatterName(Scatter scatter) {
  return scatter == Scatter::Weibull ? "weibull" : "lognormal";
}

const char* ShapeName(Scatter scatter) { return scatter == Scatter::Weibull ? "BETA" : "SIGMA"; }

SearchBounds SearchBounds::For(Scatter scatter) {
  SearchBounds bounds;
  if (scatter == Scatter::Lognormal) {
    bounds.lower[kParameterCount] = kSigmaLower;
    bounds.upper[kParameterCount] = kSigmaUpper;
  }
  return bounds;
}

const char* ConstantName(Constant constant, Scatter scatter) {
  switch (constant) {
    case Constant::StrengthCoefficient:
      return "sig_f";
    case Constant::StrengthExponent:
      return "b";
    case Constant::DuctilityCoefficient:
      return "eps_f";
    case Constant::DuctilityExponent:
      return "c'";
    case Constant::Shape:
      break;
  }
  return ShapeName(scatter);
}

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Parameter position of a constant held by a bound; 0 for c', which is not
// a parameter of its own.
int PositionOf(Constant constant) {
  switch (constant) {
    case Constant::StrengthCoefficient:
      return 1;
    case Constant::StrengthExponent:
      return 2;
    case Constant::DuctilityCoefficient:
      return 3;
    case Constant::DuctilityExponent:
      return 0;
    case Constant::Shape:
      break;
  }
  return kParameterCount;
}

// What was asked for cannot be done, and why.
Check Invalid(std::string why) { return Check::NotMade(Unmade::InvalidInput, std::move(why)); }

}  // namespace

Check CheckFixedConstants(const FixedConstants& fixed, Scatter scatter) {
  const SearchBounds box = SearchBounds::For(scatter);
  double b = NAN, ductility = NAN;
  for (std::size_t i = 0; i < fixed.size(); ++i) {
    const FixedConstant& f = fixed[i];
    const char* name = ConstantName(f.constant, scatter);
    for (std::size_t j = 0; j < i; ++j) {
      if (fixed[j].constant == f.constant) return Invalid(std::string(name) + " is fixed twice");
    }
    const int position = PositionOf(f.constant);
    const double low = position > 0 ? box.lower[position] : box.lower[2] + box.lower[4];
    const double high = position > 0 ? box.upper[position] : box.upper[2] + box.upper[4];
    if (!(f.value >= low && f.value <= high)) {
      return Invalid(std::string(name) + " = " + Number(f.value) +
                     " is outside the range the analysis searches, " + Number(low) + " .. " +
                     Number(high));
    }
    if (f.constant == Constant::StrengthExponent) b = f.value;
    if (f.constant == Constant::DuctilityExponent) ductility = f.value;
  }
  // With both exponents held, c = c' - b must lie within its own range.
  if (!std::isnan(b) && !std::isnan(ductility)) {
    const double c = ductility - b;
    if (!(c >= box.lower[4] && c <= box.upper[4])) {
      return Invalid("c' - b = " + Number(c) +
                     " is outside the range the analysis searches for c, " + Number(box.lower[4]) +
                     " .. " + Number(box.upper[4]));
    }
  }
  return Check();
}

Check CheckRangeLimits(const RangeLimits& limits, Scatter scatter, const FixedConstants& fixed) {
  const SearchBounds box = SearchBounds::For(scatter);
  auto nameOf = [scatter](int position) {
    static const char* const names[] = {"", "sig_f", "b", "eps_f", "c"};
    return std::string(position == kParameterCount ? ShapeName(scatter) : names[position]);
  };
  for (std::size_t i = 0; i < limits.size(); ++i) {
    const RangeLimit& l = limits[i];
    const std::string name = nameOf(l.position);
    for (std::size_t j = 0; j < i; ++j) {
      if (limits[j].position == l.position) return Invalid(name + " is bounded twice");
    }
    const std::string range = Number(l.lower) + " .. " + Number(l.upper);
    if (!(l.lower < l.upper)) {
      return Invalid(name + " " + range +
                     (l.lower == l.upper ? " is a single value: hold it with --fix instead"
                                         : " is inverted: the lower end comes first"));
    }
    if (l.lower < box.lower[l.position] || l.upper > box.upper[l.position]) {
      return Invalid(name + " " + range + " reaches beyond the range the analysis searches, " +
                     Number(box.lower[l.position]) + " .. " + Number(box.upper[l.position]));
    }
  }
  for (const FixedConstant& f : fixed) {
    const int position = PositionOf(f.constant);
    for (const RangeLimit& l : limits) {
      if (l.position == position && (f.value < l.lower || f.value > l.upper)) {
        return Invalid(nameOf(position) + " = " + Number(f.value) + " is held outside its range " +
                       Number(l.lower) + " .. " + Number(l.upper));
      }
    }
  }
  const SearchBounds narrowed = SearchBounds::For(scatter, fixed, limits);
  for (int i = 1; i <= kParameterCount; ++i) {
    if (narrowed.lower[i] > narrowed.upper[i]) {
      return Invalid("no value of " + nameOf(i) +
                     " is left: with c' held, c = c' - b leaves b no room "
                     "within the ranges given");
    }
  }
  return Check();
}

SearchBounds SearchBounds::For(Scatter scatter, const FixedConstants& fixed) {
  return For(scatter, fixed, {});
}

SearchBounds SearchBounds::For(Scatter scatter, const FixedConstants& fixed,
                               const RangeLimits& limits) {
  SearchBounds bounds = For(scatter);
  for (const RangeLimit& limit : limits) {
    if (limit.position == kParameterCount && limit.scatter != scatter) continue;
    bounds.lower[limit.position] = std::max(bounds.lower[limit.position], limit.lower);
    bounds.upper[limit.position] = std::min(bounds.upper[limit.position], limit.upper);
  }
  for (const FixedConstant& f : fixed) {
    const int position = PositionOf(f.constant);
    if (position > 0) {
      bounds.lower[position] = bounds.upper[position] = f.value;
    } else {
      bounds.ductilityExponent = f.value;
    }
  }
  if (bounds.HoldsDuctilityExponent() && !bounds.Held(2)) {
    // c = c' - b within c's bounds holds b within c' less c's bounds.
    bounds.lower[2] = std::max(bounds.lower[2], bounds.ductilityExponent - bounds.upper[4]);
    bounds.upper[2] = std::min(bounds.upper[2], bounds.ductilityExponent - bounds.lower[4]);
  }
  return bounds;
}

bool SearchBounds::AnyHeld() const {
  if (HoldsDuctilityExponent()) return true;
  for (int i = 1; i <= kParameterCount; ++i) {
    if (Held(i)) return true;
  }
  return false;
}

Working WorkingLower(const SearchBounds& bounds) {
  Working w = ToWorking(bounds.lower);
  if (bounds.HoldsDuctilityExponent()) w[3] = bounds.ductilityExponent;
  return w;
}
Working WorkingUpper(const SearchBounds& bounds) {
  Working w = ToWorking(bounds.upper);
  if (bounds.HoldsDuctilityExponent()) w[3] = bounds.ductilityExponent;
  return w;
}

Working ToWorking(const Vector& p) {
  return {std::log(p[1]), p[2], std::log(p[3]), p[4], std::log(p[5])};
}

Working ToWorking(const Vector& p, const SearchBounds& bounds) {
  Working w = ToWorking(p);
  if (bounds.HoldsDuctilityExponent()) w[3] = p[2] + p[4];
  return w;
}

Vector ToParameters(const Working& w, const SearchBounds& bounds) {
  Vector p{0, std::exp(w[0]), w[1], std::exp(w[2]), w[3], std::exp(w[4])};
  const Working lower = WorkingLower(bounds);
  const Working upper = WorkingUpper(bounds);
  if (bounds.HoldsDuctilityExponent()) {
    // c follows b; b's bounds keep it within its own.
    const double b = std::min(bounds.upper[2], std::max(bounds.lower[2], w[1]));
    p[4] = std::min(bounds.upper[4], std::max(bounds.lower[4], w[3] - b));
  }
  for (int i = 1; i <= kParameterCount; ++i) {
    if (i == 4 && bounds.HoldsDuctilityExponent()) continue;
    // A working coordinate on its bound maps to the bound itself, not to
    // exp(log(bound)), which may differ in the last bit.
    if (w[i - 1] <= lower[i - 1]) p[i] = bounds.lower[i];
    if (w[i - 1] >= upper[i - 1]) p[i] = bounds.upper[i];
    p[i] = std::min(bounds.upper[i], std::max(bounds.lower[i], p[i]));
  }
  return p;
}

SmoothCost::SmoothCost(const MeasurementTable& table, int n, double E, Scatter scatter,
                       const SearchBounds& bounds)
    : SmoothCost(table, n, E, scatter) {
  ductilityCoordinate_ = bounds.HoldsDuctilityExponent();
}

SmoothCost::SmoothCost(const MeasurementTable& table, int n, double E, Scatter scatter,
                       const SearchBounds& bounds, StressResponses stresses)
    : SmoothCost(table, n, E, scatter, bounds) {
  stresses_ = std::move(stresses);
}

SmoothCost::SmoothCost(const MeasurementTable& table, int n, double E, Scatter scatter)
    : E_(E), scatter_(scatter) {
  const AmplitudeTable amplitudes = IndexAmplitudes(table, n);
  amplitude_.assign(amplitudes.amplitude.begin() + 1, amplitudes.amplitude.end());
  for (int k = 1; k <= amplitudes.n; ++k) {
    rowAmplitude_.push_back(amplitudes.rowAmplitude[k] - 1);
    const double N = table[k][2];
    logLife_.push_back(N > 0 ? std::log(N) : -HUGE_VAL);
    runout_.push_back(table[k].runout ? 1 : 0);
  }
}

SmoothCost::CurveTerms SmoothCost::TermsOf(const Working& w) const {
  // The plastic exponent b + c; with c' held, coordinate 4 is c' itself.
  return {std::exp(w[0]) / E_, w[1], std::exp(w[2]), ductilityCoordinate_ ? w[3] : w[1] + w[3]};
}

double SmoothCost::LogScale(double eps_a, const Working& w, double* gradient) const {
  return LogScaleOf(eps_a, TermsOf(w), gradient);
}

double SmoothCost::LogScaleOf(double eps_a, const CurveTerms& curve, double* gradient) const {
  if (gradient) std::fill(gradient, gradient + kParameterCount, 0.0);
  const double K = curve.K;
  const double b = curve.b;
  const double eps_f = curve.eps_f;
  const double sum = curve.sum;
  if (!(eps_a > 0)) return kLogEtaLow;
  // t = ln(2 ETA) solves g(t) = K e^(b t) + eps_f e^((b+c) t) - eps_a = 0. g
  // falls and is convex, and each term alone reaches eps_a before the sum
  // does, so Newton's method started at the larger of the two one-term roots
  // rises monotonically to the root.
  double t = std::max(std::log(eps_a / K) / b, std::log(eps_a / eps_f) / sum);
  double elastic = 0, plastic = 0, slope = -1;
  for (int step = 0; step < 100; ++step) {
    if (t > kLogReversalsHigh) break;
    elastic = K * std::exp(b * t);
    plastic = eps_f * std::exp(sum * t);
    slope = b * elastic + sum * plastic;
    const double delta = (elastic + plastic - eps_a) / slope;
    t -= delta;
    if (std::fabs(delta) <= 1e-15 * (1 + std::fabs(t))) break;
  }
  if (t > kLogReversalsHigh) return kLogReversalsHigh - kLogTwo;
  const double logEta = t - kLogTwo;
  if (logEta < kLogEtaLow) return kLogEtaLow;
  if (gradient) {
    elastic = K * std::exp(b * t);
    plastic = eps_f * std::exp(sum * t);
    slope = b * elastic + sum * plastic;
    // dt/dx = -(dg/dx) / (dg/dt) for each working coordinate x.
    gradient[0] = -elastic / slope;
    // With c' held, b no longer moves the plastic term.
    gradient[1] = ductilityCoordinate_ ? -t * elastic / slope : -t * (elastic + plastic) / slope;
    gradient[2] = -plastic / slope;
    gradient[3] = -t * plastic / slope;
  }
  return logEta;
}

double SmoothCost::LogQuantileShift(double p, double logShape, double* byLogShape) const {
  if (scatter_ == Scatter::Lognormal) {
    const double SIGMA = std::exp(logShape);
    const double z = boost::math::quantile(boost::math::normal_distribution<double>(), p);
    if (byLogShape) *byLogShape = SIGMA * z;
    return SIGMA * z;
  }
  const double BETA = std::exp(logShape);
  const double logFactor = std::log(-std::log1p(-p));
  if (byLogShape) *byLogShape = -logFactor / BETA;
  return logFactor / BETA;
}

double SmoothCost::LogLife(double eps_a, double p, const Working& w, double* gradient) const {
  double byLogShape = 0;
  const double shift = LogQuantileShift(p, w[4], &byLogShape);
  const double logLife = LogScale(eps_a, w, gradient) + shift;
  if (gradient) gradient[4] = byLogShape;
  return logLife;
}

namespace {

// One test's term of the log-likelihood and its derivatives in ln ETA and in
// the log of the shape, from ln(N/ETA) already held within its clamps:
// L = ln ETA, ratioClamped when ln(N/ETA) was outside them (the term then no
// longer moves with ETA through the ratio).
struct TestTerm {
  double term, dL, dLogShape;
};

// The Weibull scatter: a failure's density of N in cycles, a runout's
// survival probability exp(-(N/ETA)^BETA); every term within the fit's
// clamps at both ends.
struct WeibullTerm {
  explicit WeibullTerm(double logBeta) : BETA(std::exp(logBeta)), logBeta(logBeta) {}

  TestTerm operator()(double L, double logRatio, bool ratioClamped, bool runout) const {
    const double power = std::exp(BETA * logRatio);  // (N/ETA)^BETA
    double term, dL, dLogBeta;
    if (runout) {
      // ln of the survival probability exp(-(N/ETA)^BETA).
      term = -power;
      dL = ratioClamped ? 0 : BETA * power;
      dLogBeta = -BETA * power * logRatio;
    } else {
      term = -power + (BETA - 1) * logRatio + logBeta - L;
      dL = ratioClamped ? -1 : BETA * (power - 1);
      dLogBeta = BETA * logRatio * (1 - power) + 1;
    }
    if (term < kLogTermLow || term > kLogTermHigh) {
      term = term < kLogTermLow ? kLogTermLow : kLogTermHigh;
      dL = 0;
      dLogBeta = 0;
    }
    return {term, dL, dLogBeta};
  }

  const double BETA, logBeta;
};

// The lognormal scatter: ln N normal about ln ETA with standard deviation
// SIGMA; densities of N in cycles (comparable with the Weibull ones), a
// runout by its survival probability, held at 1e-50 or above as the fit
// holds the Weibull's. A failure's term is not clamped.
struct LognormalTerm {
  explicit LognormalTerm(double logSigma) : SIGMA(std::exp(logSigma)), logSigma(logSigma) {}

  TestTerm operator()(double L, double logRatio, bool ratioClamped, bool runout) const {
    const double z = logRatio / SIGMA;
    double term, dL, dLogSigma;
    if (runout) {
      // ln of the survival probability Q(z) = erfc(z / sqrt 2) / 2; its
      // derivative in z is minus the hazard phi(z) / Q(z).
      const double survival = 0.5 * std::erfc(z / rootTwo);
      term = std::log(survival);
      const double hazard = std::exp(-0.5 * z * z - logRootTwoPi - term);
      dL = ratioClamped ? 0 : hazard / SIGMA;
      dLogSigma = hazard * z;
      if (!(term > kLogTermLow)) {
        term = kLogTermLow;
        dL = 0;
        dLogSigma = 0;
      }
    } else {
      // ln of the density of N in cycles: the normal density of ln N over N.
      term = -0.5 * z * z - logSigma - logRootTwoPi - (L + logRatio);
      dL = ratioClamped ? -1 : z / SIGMA;
      dLogSigma = z * z - 1;
    }
    return {term, dL, dLogSigma};
  }

  const double SIGMA, logSigma;
  const double logRootTwoPi = std::log(boost::math::constants::root_two_pi<double>());
  const double rootTwo = std::sqrt(2.0);
};

}  // namespace

double SmoothCost::Value(const Working& w, double* gradient) const {
  const double lives = scatter_ == Scatter::Weibull ? ValueWith(WeibullTerm(w[4]), w, gradient)
                                                    : ValueWith(LognormalTerm(w[4]), w, gradient);
  if (stresses_.Empty()) return lives;
  Working byStress{};
  const double stress =
      StressTerm(stresses_, w.data(), ductilityCoordinate_, gradient ? byStress.data() : nullptr);
  if (gradient) {
    for (int i = 0; i < kParameterCount; ++i) gradient[i] += byStress[i];
  }
  return lives + stress;
}

double SmoothCost::StressPart(const Working& w) const {
  if (stresses_.Empty()) return 0;
  return StressTerm(stresses_, w.data(), ductilityCoordinate_, nullptr);
}

template <class Term>
double SmoothCost::ValueWith(const Term& termOf, const Working& w, double* gradient) const {
  const std::size_t count = amplitude_.size();
  // Per amplitude: ln ETA, its gradient, and the sum of dTerm/d ln ETA; in
  // each thread's own buffers, since the optimisers call this in their
  // innermost loop.
  thread_local std::vector<double> logEta, byLogEta;
  thread_local std::vector<Working> etaGradient;
  logEta.resize(count);
  etaGradient.resize(count);
  byLogEta.assign(count, 0.0);
  // The curve's constants once per evaluation rather than once per amplitude.
  const CurveTerms curve = TermsOf(w);
  for (std::size_t a = 0; a < count; ++a) {
    logEta[a] = LogScaleOf(amplitude_[a], curve, gradient ? etaGradient[a].data() : nullptr);
  }
  double sum = 0;
  double byLogShape = 0;
  for (std::size_t k = 0; k < logLife_.size(); ++k) {
    const int a = rowAmplitude_[k];
    const double L = logEta[a];
    double logRatio = logLife_[k] - L;
    const bool ratioClamped = !(logRatio > kLogRatioLow && logRatio < kLogRatioHigh);
    logRatio = std::min(kLogRatioHigh, std::max(kLogRatioLow, logRatio));
    const TestTerm t = termOf(L, logRatio, ratioClamped, runout_[k] != 0);
    sum += t.term;
    byLogEta[a] += t.dL;
    byLogShape += t.dLogShape;
  }
  if (gradient) {
    for (int i = 0; i < kParameterCount; ++i) gradient[i] = 0;
    for (std::size_t a = 0; a < count; ++a) {
      for (int i = 0; i < 4; ++i) gradient[i] -= byLogEta[a] * etaGradient[a][i];
    }
    gradient[4] = -byLogShape;
  }
  return -sum;
}

Working Snapped(Working w, const SearchBounds& bounds) {
  const Working lower = WorkingLower(bounds);
  const Working upper = WorkingUpper(bounds);
  for (int i = 0; i < kParameterCount; ++i) {
    if (w[i] < lower[i] + 1e-10) w[i] = lower[i];
    if (w[i] > upper[i] - 1e-10) w[i] = upper[i];
  }
  return w;
}

}  // namespace enfit::confidence
