#pragma once
#include <string>

#include "measurement/plausibility_limits.hpp"
#include "model/likelihood.hpp"

namespace enfit {

// Throws RunFailure when the elastic modulus is not a positive finite number:
// every Cost would be nan or meaningless. `typed` is the modulus as given.
void RefuseUnusableModulus(const std::string& typed, double E);

// Values that run but are likely given in the wrong unit. Each returns one
// warning line (without a line end), or nothing when the value looks right.
std::string ModulusWarning(const std::string& typed, double E);
std::string StrainAmplitudeWarning(const MeasurementTable& table, int n,
                                   const std::string& fileName);

}  // namespace enfit
