#pragma once

namespace enfit {

// The box within which the optimisers search the five parameters, positions
// 1..5 in the order sig_f, b, eps_f, c, BETA; position 0 unused. A fitted
// value on one of these walls is where the search stopped, not where the
// data put it.
inline constexpr double kLowerSearchBounds[6] = {0.0, 100, -1, 0.0001, -1, 0.50001};
inline constexpr double kUpperSearchBounds[6] = {0.0, 10000, -0.01, 10, -0.01, 10};

}  // namespace enfit
