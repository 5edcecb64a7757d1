#pragma once
#include <string>
#include <vector>

#include "report/analysis/life_table.hpp"
#include "report/analysis/strain_life_curve.hpp"

namespace enfit::report {

// One test of the measurement file as the fit sees it: its values, where its
// life lies in the fitted scatter, and what marks it.
struct TestRow {
  int record = 0;        // 1..n, the file's order
  std::string specimen;  // as written; empty where the file names none
  double strainAmplitude = 0;
  double life = 0;  // cycles; a runout's count of cycles without failure
  bool runout = false;
  bool hasStress = false;
  double stressAmplitude = 0;  // unit of E, when the file gives it
  bool onCurve = false;        // eps_a and N positive and finite: a life on the curve
  double ETA = 0;              // the scale (Weibull) or median (lognormal) life at eps_a
  // The standardised life: ln u with u = (N/ETA)^BETA under the Weibull
  // scatter, z = (ln N - ln ETA)/SIGMA under the lognormal one.
  double residual = 0;
  // Probability that a specimen at eps_a fails before N under the fit, and
  // the complement, each computed directly so that both tails keep digits.
  double probability = 0, survival = 0;
  // short_life, long_life (outliers, see OutlierLimit), large_strain_amplitude,
  // not_on_curve; in this order.
  std::vector<std::string> flags;
};

// The tail probability below which a failure is flagged an outlier in a
// series of n tests: 0.025 / n on each side, so that under the fit a series
// shows any outlier at all with a chance of about 5 %.
double OutlierLimit(int n);

// Every test of the data, in file order, under the stated curve.
std::vector<TestRow> TestRows(const MeasurementData& data, const StrainLifeCurve& curve);

}  // namespace enfit::report
