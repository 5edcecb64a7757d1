#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/likelihood.hpp"

namespace enfit {

// The exact bits of a double: equal bits give equal results in any
// computation, which value equality does not promise (-0.0 and 0.0, NaN).
inline std::uint64_t BitsOf(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

// The measurement table seen by amplitude: fatigue test series repeat each
// strain amplitude on several specimens, and the Weibull scale ETA depends on
// the amplitude only, so it needs solving once per distinct amplitude.
struct AmplitudeTable {
  int n = 0;                      // rows of the measurement table
  int count = 0;                  // distinct strain amplitudes
  std::vector<double> amplitude;  // 1..count, in order of first appearance
  std::vector<int> rowAmplitude;  // 1..n: index into amplitude of row k
  std::vector<double> life;       // 1..n: cycles N of row k
  std::vector<char> runout;       // 1..n: row k's life is a runout
};

// Groups amplitudes by their exact bits, so every row meets exactly the
// value the plain per-row solution would have used.
AmplitudeTable IndexAmplitudes(const MeasurementTable& table, int n);

// scales[a] = SolveEta(amplitude[a], E, sig_f, b, eps_f, c) for a = 1..count,
// bit for bit. Every Newton solution starts at ETA = 0.9, so the powers of the
// starting residual and of the first derivative are computed once for all
// amplitudes. scales needs count + 1 elements.
void SolveScales(const AmplitudeTable& amplitudes, double E, double sig_f, double b, double eps_f,
                 double c, double* scales);

// LogLikelihood from solved scales: ln WeibullDensity (ln WeibullSurvival for
// a runout) summed over the rows in table order, so the sum is rounded
// exactly as the plain row-by-row pass.
double LogLikelihoodFromScales(const AmplitudeTable& amplitudes, const double* scales, double BETA);

}  // namespace enfit
