#include "report/analysis/strain_life_curve.hpp"

#include <boost/math/distributions/normal.hpp>
#include <cassert>
#include <cmath>

namespace enfit::report {

bool StrainLifeCurve::IsFalling() const {
  const double shape = Shape();
  for (double v : {E, sig_f, b, eps_f, c, shape}) {
    if (!std::isfinite(v)) return false;
  }
  return E > 0 && sig_f > 0 && eps_f > 0 && shape > 0 && b < 0 && c < 0;
}

double StrainLifeCurve::ElasticStrain(double reversals) const {
  return sig_f / E * std::pow(reversals, b);
}

double StrainLifeCurve::PlasticStrain(double reversals) const {
  return eps_f * std::pow(reversals, b + c);
}

double StrainLifeCurve::EtaAtStrain(double eps_a) const {
  assert(IsFalling() && eps_a > 0);
  // In x = ln(2*ETA) the logarithm of the right-hand side is the log of a sum
  // of two exponentials of x, a convex function whose slope lies between b + c
  // and b, both negative. Newton's method on a convex monotone function
  // converges from any start, and the slope never vanishes, so no bracketing
  // is needed.
  const double lnElastic = std::log(sig_f / E);
  const double lnPlastic = std::log(eps_f);
  const double lnTarget = std::log(eps_a);
  double x = 0;
  for (int step = 0; step < 200; ++step) {
    const double e = lnElastic + b * x;
    const double p = lnPlastic + (b + c) * x;
    const double top = e > p ? e : p;
    const double we = std::exp(e - top);
    const double wp = std::exp(p - top);
    const double g = top + std::log(we + wp) - lnTarget;
    const double slope = (b * we + (b + c) * wp) / (we + wp);
    const double dx = g / slope;
    x -= dx;
    if (std::fabs(dx) <= 1e-15 * (1 + std::fabs(x))) break;
  }
  return std::exp(x) / 2;
}

double StrainLifeCurve::TransitionReversals() const {
  // (sig_f/E) r^b = eps_f r^(b+c)  <=>  r^c = sig_f / (E * eps_f)
  return std::pow(sig_f / (E * eps_f), 1 / c);
}

double StrainLifeCurve::ProbabilityFactor(double p) const {
  if (scatter == confidence::Scatter::Lognormal) {
    return std::exp(SIGMA * boost::math::quantile(boost::math::normal_distribution<double>(), p));
  }
  return std::pow(-std::log1p(-p), 1 / BETA);
}

double StrainLifeCurve::LifeAtProbability(double ETA, double p) const {
  return ETA * ProbabilityFactor(p);
}

}  // namespace enfit::report
