#pragma once
#include <string>
#include <vector>

#include "model/likelihood.hpp"

namespace enfit::confidence {

// The cyclic stress-strain curve sigma_a = K' * eps_pa^n' of the tests'
// half-life stress amplitudes, fitted by least squares of ln sigma_a on
// ln eps_pa, the maximum-likelihood fit when ln sigma_a scatters normally
// about the line.
struct CyclicCurve {
  // Per record 1..n (position 0 unused): the elastic part sigma_a/E and the
  // plastic part eps_a - sigma_a/E of the strain amplitude, with the
  // specimen's E where the file gives it, else the run's.
  std::vector<double> elasticStrain;
  std::vector<double> plasticStrain;
  std::vector<int> used;     // records in the fit, in file order
  std::vector<int> leftOut;  // records whose eps_pa is not above the threshold
  double minPlasticStrain = 0;

  bool fitted = false;  // at least two tests with distinct eps_pa were used
  double K = 0;         // K' (unit of the stresses)
  double n = 0;         // n'
  // Intervals at `level` from the t distribution with used - 2 degrees of
  // freedom; only with three tests or more (hasIntervals).
  bool hasIntervals = false;
  double level = 0;
  double KLower = 0, KUpper = 0;
  double nLower = 0, nUpper = 0;
  double residualSd = 0;  // of ln sigma_a, with used - 2 degrees of freedom
  double sse = 0;         // residual sum of squares of ln sigma_a

  int TestsUsed() const { return static_cast<int>(used.size()); }
};

// Fits the curve to the tests of `table` (rows 1..n) with stress amplitudes
// `stress` and the specimens' moduli `modulus` (both 1-based; modulus may be
// empty, or NaN where a specimen has none, for the run's E). Tests whose
// plastic strain amplitude is not above minPlasticStrain are left out: their
// eps_pa is mostly measurement error. level in (0, 1), or 0 for no
// intervals.
CyclicCurve FitCyclicCurve(const MeasurementTable& table, int n, const std::vector<double>& stress,
                           const std::vector<double>& modulus, double E, double minPlasticStrain,
                           double level);

// The line of `design` (its tests and their plastic strains kept) fitted by
// least squares to other stress amplitudes `stress` (1-based), as a series
// simulated at the same plastic strains is; without intervals.
CyclicCurve RefitCyclicCurve(const CyclicCurve& design, const std::vector<double>& stress);

// The residual sum of squares of ln sigma_a of the curve's tests about the
// line ln sigma_a = lnK + n' ln eps_pa, with its gradient by lnK and n'
// (either may be null).
double CyclicResiduals(const CyclicCurve& curve, const std::vector<double>& stress, double lnK,
                       double n, double* byLnK, double* byN);

}  // namespace enfit::confidence
