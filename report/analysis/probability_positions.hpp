#pragma once
#include <cstddef>
#include <vector>

#include "confidence/engine/smooth_cost.hpp"

namespace enfit::report {

struct ReportAnalysis;
struct ScatterModel;

// One test on probability paper: its standardised life x (Weibull: ln u,
// u = (N/ETA)^BETA; lognormal: z = (ln N - ln ETA)/SIGMA), under the model
// a unit exponential u or a standard normal z. A failure carries its
// plotting position F, its ordinate on the paper and the pointwise 95 % band
// of that position's order statistic under the model, as standardised lives
// [bandLow, bandHigh]; a runout carries the position and ordinate of the last
// failure below it (position 0 and no ordinate if none).
struct ProbabilityPoint {
  double x = 0;
  bool runout = false;
  std::size_t amplitude = 0;  // index into ProbabilityPanel::amplitudes
  double adjustedRank = 0;    // Johnson's adjusted rank (failures)
  double position = 0;        // F: Bernard's median rank of the adjusted rank
  double ordinate = 0;        // PaperOrdinate of F, when F > 0
  double bandLow = 0, bandHigh = 0;
};

// A line of probability paper: a probability of failure in per cent and its
// ordinate.
struct PaperRuling {
  double percent = 0;
  double ordinate = 0;
};

// The probabilities of failure probability paper is ruled at, in per cent.
inline constexpr double kPaperPercents[] = {0.1, 1, 5, 10, 20, 30, 50, 70, 90, 95, 99, 99.9};

struct ProbabilityPanel {
  confidence::Scatter scatter = confidence::Scatter::Weibull;
  std::vector<double> amplitudes;        // distinct, from the highest down
  std::vector<ProbabilityPoint> points;  // by rising x; tests with N or eps_a not positive left out
  std::vector<PaperRuling> rulings;      // at kPaperPercents, in their order

  // The ordinate of a ruling's probability; percent must be one of
  // kPaperPercents.
  double Ordinate(double percent) const;
};

// The paper's ordinate of a probability F: ln(-ln(1 - F)) on Weibull paper,
// the standard normal quantile on normal paper.
double PaperOrdinate(confidence::Scatter scatter, double F);

// The ranking step of ProbabilityPositions: points with x, runout and
// amplitude set, returned sorted with their ranks, positions, ordinates and
// bands.
std::vector<ProbabilityPoint> PlottingPositions(std::vector<ProbabilityPoint> points,
                                                confidence::Scatter scatter);

// The plotting positions of all tests under a model's estimate: sorted by
// standardised life (a failure before a runout on a tie), Johnson's adjusted
// ranks r_i = r_(i-1) + (n + 1 - r_(i-1)) / (n + 2 - i) at the failures, so
// that each runout shifts the failures above it, and F = (r - 0.3) / (n +
// 0.4). The band at a failure is the 2.5 % and 97.5 % quantiles of the
// Beta(r, n + 1 - r) distribution of an order statistic mapped through the
// model's quantile function; with runouts r is not a whole number and the
// band is the same formula at the adjusted rank, an approximation. The band
// takes the estimate as the truth.
ProbabilityPanel ProbabilityPositions(const ReportAnalysis& a, const ScatterModel& model);

// One panel per fitted scatter model of the report (none before
// AnalyseScatter), in the models' order.
std::vector<ProbabilityPanel> ProbabilityPanels(const ReportAnalysis& a);

}  // namespace enfit::report
