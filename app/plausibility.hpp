#pragma once
#include <string>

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

// Below this a modulus in MPa is not a metal's: likely typed in GPa.
constexpr double kLeastLikelyModulus = 1000;
// A strain amplitude of 10 % breaks a specimen in a few cycles: an amplitude
// this large is likely typed in percent.
constexpr double kLargestLikelyStrainAmplitude = 0.1;

}  // namespace enfit
