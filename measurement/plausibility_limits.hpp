#pragma once

namespace enfit {

// Values that run but are likely given in the wrong unit; the fit warns of
// them and the report repeats the warnings.
// Below this a modulus in MPa is not a metal's: likely typed in GPa.
constexpr double kLeastLikelyModulus = 1000;
// A strain amplitude of 10 % breaks a specimen in a few cycles: an amplitude
// this large is likely typed in percent.
constexpr double kLargestLikelyStrainAmplitude = 0.1;

}  // namespace enfit
