#pragma once

namespace enfit {

// The five fitted parameters, one place for the fit, the report, the
// confidence analysis and the JSON file. Positions are those of a parameter
// vector, 1..5; position 0 is unused (E is typed in, not fitted).
inline constexpr int kParameterCount = 5;

struct ParameterDescription {
  const char* name;     // as in the curve's equation and the result files
  const char* meaning;  // with its unit, as the report prints it
};
inline constexpr ParameterDescription kParameters[kParameterCount + 1] = {
    {"", ""},
    {"sig_f", "fatigue strength coefficient (unit of E)"},
    {"b", "fatigue strength exponent (-)"},
    {"eps_f", "fatigue ductility coefficient (strain, -)"},
    {"c", "increment of the plastic exponent over b, c' = b + c (-)"},
    {"BETA", "Weibull shape parameter (-)"},
};

// The box within which the optimisers search the five parameters, positions
// 1..5 in the order sig_f, b, eps_f, c, BETA; position 0 unused. A fitted
// value on one of these walls is where the search stopped, not where the
// data put it.
inline constexpr double kLowerSearchBounds[kParameterCount + 1] = {0.0,    100, -1,
                                                                   0.0001, -1,  0.50001};
inline constexpr double kUpperSearchBounds[kParameterCount + 1] = {0.0, 10000, -0.01,
                                                                   10,  -0.01, 10};

}  // namespace enfit
