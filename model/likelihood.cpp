#include "model/likelihood.hpp"

#include <cmath>

namespace enfit {

double SolveEta(double eps_a, double E, double sig_f, double b, double eps_f, double c,
                int* stepsTaken, double* residual) {
  const double K = sig_f / E;
  double ETA = 0.9;
  double r = K * std::pow(1.8, b) + eps_f * std::pow(1.8, b + c) - eps_a;
  int step = 1;
  for (;; ++step) {
    double x = 2 * ETA;
    const double D = 2 * (b + c) * eps_f * std::pow(x, b + c - 1) + 2 * b * K * std::pow(x, b - 1);
    ETA = ETA - r / D;
    // Negative exponents need a positive base.
    if (ETA < 1e-8) ETA = 1e-8;
    x = 2 * ETA;
    r = K * std::pow(x, b) + eps_f * std::pow(x, b + c) - eps_a;
    if (std::fabs(r) < 1e-8 || step == 500) break;
  }
  if (stepsTaken) *stepsTaken = step;
  if (residual) *residual = r;
  return ETA;
}

namespace {

// N/ETA held within 1e-15..1e15, for the density and the survival alike.
double ClampedRatio(double N, double ETA) {
  double z = N / ETA;
  if (z < 1e-15) {
    z = 1e-15;
  } else if (z > 1e15) {
    z = 1e15;
  }
  return z;
}

}  // namespace

// Not inlined: the fast evaluation calls these from another file, and a copy
// inlined here could order the operands of a product differently, which
// changes the sign of a NaN result (NaN times NaN is either operand).
[[gnu::noinline]] double WeibullDensity(double N, double ETA, double BETA) {
  const double z = ClampedRatio(N, ETA);
  const double d = std::exp(-(std::pow(z, BETA))) * (std::pow(z, BETA - 1) * (BETA / ETA));
  if (d < 1e-50) return 1e-50;
  if (d > 1e50) return 1e50;
  return d;
}

[[gnu::noinline]] double WeibullSurvival(double N, double ETA, double BETA) {
  const double z = ClampedRatio(N, ETA);
  const double S = std::exp(-(std::pow(z, BETA)));
  if (S < 1e-50) return 1e-50;
  return S;
}

double LogLikelihood(const MeasurementTable& table, double E, double sig_f, double b, double eps_f,
                     double c, double BETA, int n) {
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    const double s = SolveEta(table[i][1], E, sig_f, b, eps_f, c);
    if (table[i].runout) {
      sum = sum + std::log(WeibullSurvival(table[i][2], s, BETA));
    } else {
      sum = sum + std::log(WeibullDensity(table[i][2], s, BETA));
    }
    // A sum that is not a number stays the first such term: NaN plus NaN is
    // either operand, as the compiler orders them, and runout and failure
    // terms carry NaNs of opposite signs, so the fast evaluation could
    // otherwise print "nan" where this one prints "-nan".
    if (std::isnan(sum)) break;
  }
  return sum;
}

double Cost(const MeasurementTable& table, int n, double E, const std::vector<double>& p) {
  return -LogLikelihood(table, E, p[1], p[2], p[3], p[4], p[5], n);
}

}  // namespace enfit
