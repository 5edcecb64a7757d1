#pragma once
#include <cstdint>
#include <vector>

namespace enfit {

// 1-based storage: a vector of n values has n + 1 elements, position 0 unused.
using Vector = std::vector<double>;
using Matrix = std::vector<Vector>;

inline Vector MakeVector(int n) { return Vector(static_cast<std::size_t>(n) + 1, 0.0); }
inline Matrix MakeMatrix(int rows, int cols) {
  return Matrix(static_cast<std::size_t>(rows) + 1, MakeVector(cols));
}

// Nearest integer, halves away from zero, symmetric for negative arguments.
std::int32_t RoundNearest(double x);

// out[i] = factor * in[i], i = 1..n.
void ScaleVector(int n, double factor, const Vector& in, Vector& out);

// out[i] = a[i] + b[i], i = 1..n.
void AddVectors(int n, const Vector& a, const Vector& b, Vector& out);

}  // namespace enfit
