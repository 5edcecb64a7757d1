#pragma once
#include <string>
#include <vector>

#include "confidence/engine/local_search.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/engine/statement.hpp"
#include "confidence/studies/simulated_p_value.hpp"
#include "model/likelihood.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit::confidence {

// The fewest failures at one strain amplitude for its own shape to be
// estimated in the test of a constant shape.
inline constexpr int kShapeTestFailures = 3;

// One group of the test: a strain amplitude with at least
// kShapeTestFailures failures, the failures there, and its own shape (BETA
// or SIGMA) in the fit with one shape per group and the curve shared.
struct ShapeGroup {
  double eps_a = 0;
  int failures = 0;
  int rows = 0;  // tests in the group: its amplitude's and those that joined it
  double estimate = 0;
};

// Likelihood-ratio test of one shape for all amplitudes against one per
// amplitude with the curve shared. Tests at amplitudes with fewer failures
// join the group of the nearest such amplitude (on the log strain axis), so
// each of them still has a shape in the larger model and the degrees of
// freedom are the groups less one.
struct ShapeTest {
  Scatter scatter = Scatter::Weibull;
  // Not made until the test is computed; then the reason why it could not be.
  Statement statement = Statement::NotMade(Unmade::NotComputed, "not computed");
  std::vector<ShapeGroup> groups;
  double commonCost = 0;    // minimum of the smooth Cost, one shape
  double separateCost = 0;  // minimum with a shape per group
  Vector commonEstimate;    // the one-shape fit (positions 1..5)
  double statistic = 0;     // 2 (commonCost - separateCost)
  int dof = 0;
  // With groups of a few tests the statistic runs well above its
  // chi-square distribution, so it is read against its own: the share of
  // the statistics of series drawn from the one-shape fit at or above it
  // (MonteCarloPValue); the chi-square p-value without simulations. The
  // mean simulated statistic over dof, never below 1, is kept as the factor
  // by which the law is off in the mean.
  PValue pValue;
  double chiSquarePValue = 1;  // of the chi-square law alone
  int calibrationSeries = 0;   // simulated series asked for (0: chi-square)
  int calibrationUsed = 0;     // of which both fits gave a finite Cost
  double meanStatistic = 0;
  double factor = 1;
  // How the fit with a shape per group ended; the test is not computed when
  // it left no usable point.
  SearchOutcome separateSearch;
};

// From the model's estimate (positions 1..5, the fifth BETA or SIGMA); both
// fits are bounded local minimisations of the smooth Costs, the one-shape fit
// started at the estimate and the larger started at the one-shape optimum,
// so the statistic is never negative. Deterministic. Not computed with fewer
// than two amplitudes of kShapeTestFailures failures. calibrationSeries
// series (seeded 1, 2, ... plus the data's seed; the answer does not depend on threads, which
// counts the calling thread) are drawn from the one-shape fit with the
// data's design (SimulatedSeries) to calibrate the p-value.
// `levels` (rows 1..n; empty: each record's own amplitude) is the amplitude
// each record is grouped by: near-equal amplitudes then make one group. The
// fits use each record's own amplitude.
ShapeTest TestConstantShape(const MeasurementTable& table, int n, double E, Scatter scatter,
                            const Vector& estimate, int calibrationSeries = 0, int threads = 0,
                            const std::vector<double>& levels = {});

}  // namespace enfit::confidence
