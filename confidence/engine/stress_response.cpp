/*
 * Turns strain-life constants into a cyclic stress curve and measures how far the observed
 * stresses lie from it. A parameter vector or working point is first reduced to ln K' and n'.
 * CurveLogStress then solves each test's stress, and Residuals sums the squared log differences
 * and their derivatives. StressTerm carries those derivatives back to the working coordinates by
 * the chain rule, while StressScatter and SimulatedStresses use the same curve, so drawn stresses
 * follow the model that is fitted.
 */
#include "confidence/engine/stress_response.hpp"

#include <algorithm>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <random>

#include "confidence/engine/data_seed.hpp"

namespace enfit::confidence {

double CurveLogStress(double eps_a, double E, double lnK, double n, double* byLnK, double* byN) {
  const double lnEps = std::log(eps_a), lnE = std::log(E), ln2 = std::log(2.0);
  // Either term alone reaching eps_a bounds sigma from above; both at half
  // of it, from below.
  double high = std::min(lnE + lnEps, lnK + n * lnEps);
  double low = std::min(lnE + lnEps - ln2, lnK + n * (lnEps - ln2));
  double x = high, weightA = 0, weightP = 0;
  for (int i = 0; i < 200; ++i) {
    // a and p are the logs of the elastic and plastic strain at x. Factoring out the larger keeps
    // the exponentials from overflowing, since 1/n can make p very large or very negative.
    const double a = x - lnE, p = (x - lnK) / n, top = std::max(a, p);
    const double total = top + std::log(std::exp(a - top) + std::exp(p - top));
    const double h = total - lnEps;
    weightA = std::exp(a - total);
    weightP = std::exp(p - total);
    if (h > 0) {
      high = x;
    } else {
      low = x;
    }
    // ln(sigma/E + (sigma/K')^(1/n')) is convex in ln sigma: Newton from
    // above stays above the root; the bracket guards against rounding.
    double next = x - h / (weightA + weightP / n);
    // Written as a negation so that a NaN step also falls back to bisection.
    if (!(next >= low && next <= high)) next = (low + high) / 2;
    if (std::fabs(next - x) <= 1e-15 * std::max(1.0, std::fabs(x))) {
      x = next;
      break;
    }
    x = next;
  }
  {
    // The loop's weights belong to the x before the last step, so they are taken again at the
    // final x for the derivatives.
    const double a = x - lnE, p = (x - lnK) / n, top = std::max(a, p);
    const double total = top + std::log(std::exp(a - top) + std::exp(p - top));
    weightA = std::exp(a - total);
    weightP = std::exp(p - total);
  }
  // The weights are each term's share of the strain, so this is the slope of ln strain in ln
  // sigma; dividing by it gives the implicit derivatives.
  const double slope = weightA + weightP / n;
  if (byLnK) *byLnK = weightP / n / slope;
  if (byN) *byN = weightP * (x - lnK) / (n * n) / slope;
  return x;
}

// With b = -0.1 and c = -0.6 this gives -0.1 / -0.7 = 0.143; both exponents must be negative for
// it to lie between 0 and 1.
double ImpliedHardening(const Vector& p) { return p[2] / (p[2] + p[4]); }

double ImpliedLogStrength(const Vector& p) {
  return std::log(p[1]) - ImpliedHardening(p) * std::log(p[3]);
}

namespace {

// SSE with its derivatives by ln K' and n'.
double Residuals(const StressResponses& s, double lnK, double n, double* byLnK, double* byN) {
  double sse = 0, dLnK = 0, dN = 0;
  for (int k = 0; k < s.Count(); ++k) {
    const auto i = static_cast<std::size_t>(k);
    double xByLnK = 0, xByN = 0;
    const double r =
        s.logStress[i] - CurveLogStress(s.strainAmplitude[i], s.modulus[i], lnK, n,
                                        byLnK ? &xByLnK : nullptr, byN ? &xByN : nullptr);
    sse += r * r;
    // The curve enters r with a minus sign, hence the subtraction.
    dLnK -= 2 * r * xByLnK;
    dN -= 2 * r * xByN;
  }
  if (byLnK) *byLnK = dLnK;
  if (byN) *byN = dN;
  return sse;
}

// A uniform number in (0, 1) from the 53 high bits of one draw, the same on
// every platform.
double Uniform(std::mt19937_64& generator) {
  return (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53;
}

}  // namespace

double StressResiduals(const StressResponses& stresses, double lnK, double n, double* byLnK,
                       double* byN) {
  return Residuals(stresses, lnK, n, byLnK, byN);
}

// Needs at least one stress, because an empty set would give 0 times ln 0.
double StressTerm(const StressResponses& stresses, const double* w, bool ductilityCoordinate,
                  double* gradient) {
  const double m = stresses.Count();
  const double b = w[1];
  const double sum = ductilityCoordinate ? w[3] : b + w[3];  // c'
  const double n = b / sum;
  const double lnK = w[0] - n * w[2];
  double byLnK = 0, byN = 0;
  const double sse =
      Residuals(stresses, lnK, n, gradient ? &byLnK : nullptr, gradient ? &byN : nullptr);
  if (gradient) {
    const double scale = m / (2 * sse);
    // Through ln K' = w0 - n w2 and n = b / c'.
    const double byNTotal = byN - byLnK * w[2];
    // With c' held as the coordinate, b moves only the numerator; otherwise it also moves c',
    // leaving c / c'^2.
    const double nByB = ductilityCoordinate ? 1 / sum : (sum - b) / (sum * sum);
    const double nByCoordinate4 = -b / (sum * sum);
    gradient[0] = scale * byLnK;
    gradient[1] = scale * byNTotal * nByB;
    gradient[2] = scale * byLnK * (-n);
    gradient[3] = scale * byNTotal * nByCoordinate4;
    gradient[4] = 0;
  }
  return m / 2 * std::log(sse);
}

double StressScatter(const StressResponses& stresses, const Vector& parameters) {
  if (stresses.Empty()) return 0;
  const double sse =
      StressResiduals(stresses, ImpliedLogStrength(parameters), ImpliedHardening(parameters));
  // Divides by m, not by m less the fitted constants, as maximum likelihood does.
  return std::sqrt(sse / stresses.Count());
}

StressResponses SimulatedStresses(const StressResponses& design, const Vector& parameters,
                                  double sd, unsigned long long seed) {
  StressResponses drawn = design;
  std::mt19937_64 generator(DataSeed(design) + seed);
  const boost::math::normal_distribution<double> normal;
  const double n = ImpliedHardening(parameters), lnK = ImpliedLogStrength(parameters);
  for (std::size_t i = 0; i < drawn.logStress.size(); ++i) {
    // Inverting the normal distribution uses exactly one draw per test, whereas the algorithm of
    // std::normal_distribution is left to each library.
    const double z = boost::math::quantile(normal, Uniform(generator));
    drawn.logStress[i] =
        CurveLogStress(design.strainAmplitude[i], design.modulus[i], lnK, n, nullptr, nullptr) +
        sd * z;
  }
  return drawn;
}

}  // namespace enfit::confidence
