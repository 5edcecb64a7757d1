#pragma once
#include <string>
#include <vector>

#include "confidence/engine/stress_response.hpp"
#include "model/likelihood.hpp"

namespace enfit::confidence {

// The cyclic stress-strain curve eps_a = sigma_a/E + (sigma_a/K')^(1/n') of
// the tests' half-life stress amplitudes. The strain amplitude is what the
// machine controls and the stress what it measures, so the curve is fitted as
// the stress's response to the strain: ln sigma_a,i is normal about
// ln sigma(eps_a,i), the stress that solves the curve at the test's strain
// amplitude and modulus, with one scatter s. Its maximum-likelihood fit is the
// non-linear least squares of ln sigma_a; every test with a stress amplitude
// counts, and a nearly elastic one simply carries little information about K'.
// (A regression of ln sigma_a on ln eps_pa = ln(eps_a - sigma_a/E) would put
// the response on both sides: an error of the stress moves eps_pa by several
// times as much near the elastic limit.)
struct CyclicCurve {
  // Per record 1..n (position 0 unused): the controlled strain amplitude, the
  // modulus of the test (the specimen's where the file gives it, else the
  // run's), and the measured elastic part sigma_a/E and plastic part
  // eps_a - sigma_a/E, for the tables and plots.
  std::vector<double> strainAmplitude;
  std::vector<double> modulus;
  std::vector<double> elasticStrain;
  std::vector<double> plasticStrain;
  std::vector<int> used;  // records with a stress amplitude, in file order
  double runModulus = 0;  // the run's E, which sets the search box of K'

  bool fitted = false;  // two tests or more at distinct strain amplitudes
  double K = 0;         // K' (unit of the stresses)
  double n = 0;         // n'
  // Profile-likelihood intervals at `level`: the values of K' (n') at which
  // the residual sum of squares, minimised over the other constant, has
  // risen by t^2 * s^2, t the Student quantile with used - 2 degrees of
  // freedom (exact when the curve is linear in its constants); only with
  // three tests or more and some scatter (hasIntervals). An end that reaches
  // the search box (kLowestHardening .. kHighestHardening for n', a factor
  // of kStrengthRange about E for K') is the box's, marked atBound.
  bool hasIntervals = false;
  double level = 0;
  double KLower = 0, KUpper = 0;
  double nLower = 0, nUpper = 0;
  bool KLowerAtBound = false, KUpperAtBound = false;
  bool nLowerAtBound = false, nUpperAtBound = false;
  double residualSd = 0;  // of ln sigma_a, with used - 2 degrees of freedom
  double sse = 0;         // residual sum of squares of ln sigma_a

  int TestsUsed() const { return static_cast<int>(used.size()); }
};

// The range of n' the fit searches, and of K' about E: K' within
// E / kStrengthRange .. E * kStrengthRange / 1e4 is far wider than any metal.
inline constexpr double kLowestHardening = 1e-3;
inline constexpr double kHighestHardening = 1.0;
inline constexpr double kStrengthRange = 1e4;

// Fits the curve to the tests of `table` (rows 1..n) with stress amplitudes
// `stress` and the specimens' moduli `modulus` (both 1-based; modulus may be
// empty, or NaN where a specimen has none, for the run's E). A test counts
// when its stress amplitude is positive and finite. The search starts from
// the least-squares line of ln sigma_a on ln eps_pa of the tests with a
// positive plastic part. level in (0, 1), or 0 for no intervals.
CyclicCurve FitCyclicCurve(const MeasurementTable& table, int n, const std::vector<double>& stress,
                           const std::vector<double>& modulus, double E, double level);

// The curve of `design` (its tests, strains and moduli kept) fitted to other
// stress amplitudes `stress` (1-based), as a series simulated at the same
// strain amplitudes is; without intervals.
CyclicCurve RefitCyclicCurve(const CyclicCurve& design, const std::vector<double>& stress);

// The curve's tests with stresses `stress` (1-based) as the joint Cost's
// second response, in file order.
StressResponses ResponsesOf(const CyclicCurve& curve, const std::vector<double>& stress);

// The residual sum of squares of ln sigma_a of the curve's tests about the
// curve of ln K' = lnK and n', with its gradient by lnK and n' (either may
// be null).
double CyclicResiduals(const CyclicCurve& curve, const std::vector<double>& stress, double lnK,
                       double n, double* byLnK, double* byN);

}  // namespace enfit::confidence
