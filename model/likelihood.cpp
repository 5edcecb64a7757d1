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

double WeibullDensity(double N, double ETA, double BETA) {
  double z = N / ETA;
  if (z < 1e-15) {
    z = 1e-15;
  } else if (z > 1e15) {
    z = 1e15;
  }
  const double d = std::exp(-(std::pow(z, BETA))) * (std::pow(z, BETA - 1) * (BETA / ETA));
  if (d < 1e-50) return 1e-50;
  if (d > 1e50) return 1e50;
  return d;
}

double LogLikelihood(const MeasurementTable& table, double E, double sig_f, double b,
                     double eps_f, double c, double BETA, int n) {
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    const double s = SolveEta(table[i][1], E, sig_f, b, eps_f, c);
    const double d = WeibullDensity(table[i][2], s, BETA);
    sum = sum + std::log(d);
  }
  return sum;
}

double Cost(const MeasurementTable& table, int n, double E, const std::vector<double>& p) {
  return -LogLikelihood(table, E, p[1], p[2], p[3], p[4], p[5], n);
}

}  // namespace enfit
