#pragma once
#include <vector>

#include "confidence/studies/cyclic_curve.hpp"
#include "model/likelihood.hpp"

namespace enfit::confidence {

// One straight line of the standard test-practice calculation:
// ln y = ln coefficient + exponent * ln 2N by least squares over the
// failures, with t intervals (used - 2 degrees of freedom).
struct ConventionalLine {
  bool fitted = false;  // two failures or more at distinct lives
  int used = 0;
  double coefficient = 0, exponent = 0;
  bool hasIntervals = false;  // three failures or more, and a level
  double coefficientLower = 0, coefficientUpper = 0;
  double exponentLower = 0, exponentUpper = 0;
};

// The constants a lab computes in its own spreadsheet, beside the
// likelihood's as a cross-check: sig_f', b from ln sigma_a on ln 2N, and
// eps_f', c' from ln eps_pa on ln 2N (eps_pa = eps_a - sigma_a/E measured),
// failures only (a runout's life is not a life to failure); a test whose
// eps_pa is not positive has no logarithm and is not in the second line.
struct ConventionalConstants {
  double level = 0;
  ConventionalLine strength;   // sig_f', b
  ConventionalLine ductility;  // eps_f', c'
};

// From the tests of `curve` (its strains and moduli) with stresses `stress`
// and lives in `table` (cycles, rows 1..n). level in (0, 1), or 0 for no
// intervals.
ConventionalConstants FitConventionalConstants(const MeasurementTable& table,
                                               const CyclicCurve& curve,
                                               const std::vector<double>& stress, double level);

}  // namespace enfit::confidence
