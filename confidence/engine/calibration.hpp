#pragma once
#include <vector>

#include "confidence/engine/region_search.hpp"
#include "model/likelihood.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit::confidence {

// Small-sample calibration of the likelihood-ratio thresholds by a
// parametric bootstrap. Series of the data's own design (the same strain
// amplitudes and numbers of tests; every test censored at the file's largest
// runout count when the file has runouts) are drawn from the estimate, each
// is refitted by a local search started at the estimate, and for a few
// representative statements (the Weibull shape and lives across the tested
// range) the profile statistic W = 2 (profile Cost at the true value -
// refitted Cost) is recorded. Asymptotically each W is chi-square with one
// degree of freedom, mean 1; in series of ten to thirty tests it is larger,
// mostly because the Weibull shape comes out too high. Every chi-square
// quantile of the report is scaled by the mean of W over the statements and
// series (a Bartlett-type correction), never by less than 1.
//
// A one-sided lower bound at confidence C misses mostly on one side (a shape
// that comes out too high puts the lower quantiles too high), which a scale
// of the threshold cannot follow. For each design curve the signed root
// r = sign(estimate - truth) sqrt(W) of its life at the lowest, middle and
// highest tested amplitude is recorded instead, and the bound uses the
// threshold r_C^2 / 2 with r_C the C-quantile of r over the statements and
// series: the bound then misses in a fraction 1 - C of the simulated series.
struct OneSidedStatements {
  std::vector<Target> targets;  // lives whose lower bound is stated
  double C = 0.95;              // its one-sided confidence
};
struct CalibrationInput {
  const MeasurementTable* table = nullptr;
  int n = 0;
  double E = 0;
  Vector estimate;                 // 1-based sig_f, b, eps_f, c, BETA: the truth of the simulation
  int series = 0;                  // number of simulated series
  std::vector<Target> statements;  // representative statements
  std::vector<OneSidedStatements> oneSided;  // one group per design curve
  int threads = 2;  // counts the calling thread; the answer does not depend on it
  Scatter scatter = Scatter::Weibull;  // of the simulated lives; estimate's position 5 is its shape
  FixedConstants fixed;                // held in every refit, as in the estimate
  RangeLimits limits;                  // the engineer's ranges, as in the estimate
};

struct Calibration {
  int series = 0;  // simulated series asked for
  int used = 0;    // of which the refit gave a finite Cost
  double meanStatistic = 0;
  double factor = 1;  // scale of the chi-square quantiles, >= 1
  // The Monte Carlo error of the mean statistic: 1.96 times its standard
  // error over the series used (0 with fewer than two).
  double meanStatisticError = 0;
  // Per group of oneSided: the C-quantile r_C of the signed roots, NAN when
  // none could be computed.
  std::vector<double> oneSidedRoot;
  // Per group: a distribution-free 95 % Monte Carlo range of r_C, the order
  // statistics whose ranks lie 1.96 binomial standard deviations either side
  // of C times the number of roots.
  std::vector<double> oneSidedRootLow, oneSidedRootHigh;
};

// Deterministic: series k draws from its own generator seeded with k, and
// the statistics are summed in the order of k, whatever the thread count.
Calibration Calibrate(const CalibrationInput& input);

// One simulated series of the design of `table` (rows 1..n) drawn from the
// parameters with the generator seeded by `seed`; exposed for tests.
MeasurementTable SimulatedSeries(const MeasurementTable& table, int n, double E,
                                 const Vector& parameters, unsigned long long seed,
                                 Scatter scatter = Scatter::Weibull);

}  // namespace enfit::confidence
