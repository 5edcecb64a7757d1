#pragma once
#include <array>
#include <vector>

namespace enfit {

// One measured fatigue test: position 1 strain amplitude eps_a, position 2
// cycles N; position 0 unused. N is the life to failure, or for a runout the
// number of cycles at which the test was stopped without failure (a
// right-censored life).
struct MeasurementPoint : std::array<double, 3> {
  bool runout = false;
};
// Rows 0..n; row k (1..n) is the k-th test of the file, row 0 unused.
using MeasurementTable = std::vector<MeasurementPoint>;

// Scale ETA of the Weibull life at strain amplitude eps_a: Newton solution of
// eps_a = (sig_f/E)*(2*ETA)^b + eps_f*(2*ETA)^(b+c), started at ETA = 0.9,
// ETA held at 1e-8 or above, at most 500 steps. stepsTaken, when given,
// receives the number of Newton steps and residual the last residual.
double SolveEta(double eps_a, double E, double sig_f, double b, double eps_f, double c,
                int* stepsTaken = nullptr, double* residual = nullptr);

// Two-parameter Weibull density at N with scale ETA and shape BETA; the ratio
// N/ETA is held within 1e-15..1e15 and the density within 1e-50..1e50.
double WeibullDensity(double N, double ETA, double BETA);

// Weibull probability of surviving N cycles at scale ETA and shape BETA, the
// likelihood of a runout: exp(-(N/ETA)^BETA), with the ratio N/ETA held
// within 1e-15..1e15 as in the density and the result held at 1e-50 or above.
double WeibullSurvival(double N, double ETA, double BETA);

// Sum over rows 1..n of the log-likelihood of the row's life at scale
// SolveEta(eps_a, ...): ln WeibullDensity for a failure, ln WeibullSurvival
// for a runout.
double LogLikelihood(const MeasurementTable& table, double E, double sig_f, double b, double eps_f,
                     double c, double BETA, int n);

// Cost of a parameter vector p (positions 1..5: sig_f, b, eps_f, c, BETA):
// the negative log-likelihood. Lower is better.
double Cost(const MeasurementTable& table, int n, double E, const std::vector<double>& p);

}  // namespace enfit
