/*
 * Rounds doubles to 32-bit integers and does elementwise arithmetic on 1-based vectors, leaving
 * element 0 of the output untouched.
 */
#include "numeric/vector_ops.hpp"

#include <cmath>
#include <cstdint>

namespace enfit {

std::int32_t RoundNearest(double x) {
  // No caller passes these; answer them without undefined conversions.
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483647.0) return -INT32_MAX;
  if (x >= 0) {
    double k = std::floor(x);
    if (x - k >= 0.5) k = k + 1;
    return static_cast<std::int32_t>(k);
  }
  // Rounding the magnitude and then negating sends halves away from zero: -2.5 has floor 2 and
  // remainder 0.5, so k becomes 3 and the result -3.
  const double ax = std::fabs(x);
  double k = std::floor(ax);
  if (ax - k >= 0.5) k = k + 1;
  return -static_cast<std::int32_t>(k);
}

void ScaleVector(int n, double factor, const Vector& in, Vector& out) {
  for (int i = 1; i <= n; ++i) out[i] = factor * in[i];
}

void AddVectors(int n, const Vector& a, const Vector& b, Vector& out) {
  for (int i = 1; i <= n; ++i) out[i] = a[i] + b[i];
}

}  // namespace enfit
