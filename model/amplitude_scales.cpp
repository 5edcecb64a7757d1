#include "model/amplitude_scales.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace enfit {

AmplitudeTable IndexAmplitudes(const MeasurementTable& table, int n) {
  AmplitudeTable t;
  t.n = n < 0 ? 0 : n;
  t.amplitude.assign(1, 0.0);
  t.rowAmplitude.assign(static_cast<std::size_t>(t.n) + 1, 0);
  t.life.assign(static_cast<std::size_t>(t.n) + 1, 0.0);
  t.runout.assign(static_cast<std::size_t>(t.n) + 1, 0);
  // A hash of the bits keeps large tables of mostly distinct amplitudes linear.
  std::unordered_map<std::uint64_t, int> indexOf;
  for (int k = 1; k <= t.n; ++k) {
    const double eps_a = table[k][1];
    const auto [it, isNew] = indexOf.try_emplace(BitsOf(eps_a), t.count + 1);
    if (isNew) {
      t.amplitude.push_back(eps_a);
      t.count = it->second;
    }
    t.rowAmplitude[k] = it->second;
    t.life[k] = table[k][2];
    t.runout[k] = table[k].runout ? 1 : 0;
  }
  return t;
}

// The Newton iteration below is SolveEta's, operation for operation; only the
// first derivative and the start residual, which do not depend on eps_a, are
// taken out of the loop over amplitudes. Products are hoisted only where they
// are a left-to-right prefix of the same expression, so every rounding stays.
void SolveScales(const AmplitudeTable& amplitudes, double E, double sig_f, double b, double eps_f,
                 double c, double* scales) {
  const double K = sig_f / E;
  const double startSum = K * std::pow(1.8, b) + eps_f * std::pow(1.8, b + c);
  const double startX = 2 * 0.9;
  const double elasticExponent = b - 1;
  const double plasticExponent = b + c - 1;
  const double plasticFactor = 2 * (b + c) * eps_f;
  const double elasticFactor = 2 * b * K;
  const double firstD = plasticFactor * std::pow(startX, plasticExponent) +
                        elasticFactor * std::pow(startX, elasticExponent);
  for (int a = 1; a <= amplitudes.count; ++a) {
    const double eps_a = amplitudes.amplitude[a];
    double ETA = 0.9;
    double r = startSum - eps_a;
    double D = firstD;
    for (int step = 1;; ++step) {
      if (step > 1) {
        const double x = 2 * ETA;
        D = plasticFactor * std::pow(x, plasticExponent) +
            elasticFactor * std::pow(x, elasticExponent);
      }
      ETA = ETA - r / D;
      if (ETA < 1e-8) ETA = 1e-8;
      const double x = 2 * ETA;
      r = K * std::pow(x, b) + eps_f * std::pow(x, b + c) - eps_a;
      if (std::fabs(r) < 1e-8 || step == 500) break;
    }
    scales[a] = ETA;
  }
}

double LogLikelihoodFromScales(const AmplitudeTable& amplitudes, const double* scales,
                               double BETA) {
  double sum = 0;
  for (int k = 1; k <= amplitudes.n; ++k) {
    const double s = scales[amplitudes.rowAmplitude[k]];
    if (amplitudes.runout[k]) {
      sum = sum + std::log(WeibullSurvival(amplitudes.life[k], s, BETA));
    } else {
      sum = sum + std::log(WeibullDensity(amplitudes.life[k], s, BETA));
    }
    if (std::isnan(sum)) break;  // see LogLikelihood
  }
  return sum;
}

}  // namespace enfit
