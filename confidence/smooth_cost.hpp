#pragma once
#include <array>
#include <iterator>
#include <vector>

#include "model/likelihood.hpp"
#include "model/parameters.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit::confidence {

using enfit::kParameterCount;
// A point in working coordinates, 0-based: ln sig_f, b, ln eps_f, c, ln BETA.
// The three positive parameters enter the likelihood as powers, so on a log
// scale the Cost is far closer to a quadratic and all five coordinates have
// comparable ranges, which the local optimisers need.
using Working = std::array<double, kParameterCount>;

// The box the fit searches, 1-based like a parameter vector.
struct SearchBounds {
  Vector lower{std::begin(kLowerSearchBounds), std::end(kLowerSearchBounds)};
  Vector upper{std::begin(kUpperSearchBounds), std::end(kUpperSearchBounds)};
};
Working WorkingLower(const SearchBounds& bounds);
Working WorkingUpper(const SearchBounds& bounds);

// Working coordinates of a parameter vector (positions 1..5) and back; the
// way back holds every parameter within the bounds, so that a point the
// optimiser left on a bound is exactly the bound.
Working ToWorking(const Vector& parameters);
Vector ToParameters(const Working& w, const SearchBounds& bounds);

// The Cost of the fit with every scale ETA solved to full precision: the fit's
// own Newton iteration stops at a residual of 1e-8 in strain, which leaves the
// Cost with small steps wherever the number of Newton steps changes. This
// smooth twin differs from it by far less than any confidence threshold and
// has an exact gradient (by implicit differentiation of the curve's
// equation), so gradient-based local optimisers can work on it; every Cost
// the report prints is the fit's own, evaluated afterwards. A runout row
// enters with the log of its survival probability.
class SmoothCost {
 public:
  SmoothCost(const MeasurementTable& table, int n, double E);

  // Cost at w; gradient (may be null) receives dCost/dw.
  double Value(const Working& w, double* gradient) const;

  // ln ETA at strain amplitude eps_a > 0; gradient (may be null) receives
  // d ln ETA / dw.
  double LogScale(double eps_a, const Working& w, double* gradient) const;

  // ln N(p) = ln(ETA * (-ln(1-p))^(1/BETA)) at eps_a, with its gradient.
  double LogLife(double eps_a, double p, const Working& w, double* gradient) const;

  double E() const { return E_; }

 private:
  double E_;
  std::vector<double> amplitude_;  // distinct amplitudes, 0-based
  std::vector<int> rowAmplitude_;  // per row, index into amplitude_
  std::vector<double> logLife_;    // per row, ln N
  std::vector<char> runout_;       // per row
};

}  // namespace enfit::confidence
