/*
 * Counts the simulated statistics that reach the observed one and turns the counts into a p-value,
 * falling back to the chi-square value when none is usable.
 */
#include "confidence/studies/simulated_p_value.hpp"

#include <cmath>

namespace enfit::confidence {

PValue MonteCarloPValue(double observed, const std::vector<double>& simulated,
                        double chiSquarePValue) {
  PValue p;
  p.value = chiSquarePValue;
  for (double w : simulated) {
    // Infinities are left out just like NaN.
    if (!std::isfinite(w)) continue;
    ++p.simulations;
    if (w >= observed) ++p.atLeast;
  }
  if (p.simulations == 0) return p;
  p.method = PValueMethod::MonteCarlo;
  p.value = (1.0 + p.atLeast) / (p.simulations + 1.0);
  return p;
}

const char* PValueMethodKey(PValueMethod method) {
  return method == PValueMethod::MonteCarlo ? "monte_carlo" : "chi_square";
}

}  // namespace enfit::confidence
