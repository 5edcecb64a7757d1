#pragma once
#include <nlopt.h>

#include <nlopt.hpp>
#include <string>
#include <vector>

#include "confidence/engine/statement.hpp"

namespace enfit::confidence {

// When a local search stops: a step of the Cost below ftolAbs, steps of every
// coordinate below xtolAbs, or maxEvaluations evaluations of the Cost.
struct SearchTolerances {
  double ftolAbs = 0;
  double xtolAbs = 0;
  int maxEvaluations = 0;
};

// The estimate and every other search for a minimum over the whole box (the
// joint models, the constrained fit of the cyclic curve): tight enough that
// the refined Cost is the optimum's to far below any threshold.
inline constexpr SearchTolerances kMinimumTolerances{1e-11, 1e-10, 3000};
// One point of a profile: many of them make one end, each started next to
// the last one's minimiser.
inline constexpr SearchTolerances kProfileTolerances{1e-10, 1e-10, 400};
// The refits and profiles of the simulated series that calibrate the
// thresholds: a statistic W = 2 (profile - minimum) needs the Cost to about
// 1e-6, far coarser than an estimate's, and these searches are most of the
// calibrated report's time.
inline constexpr SearchTolerances kSimulatedMinimumTolerances{1e-8, 1e-7, 3000};
inline constexpr SearchTolerances kSimulatedProfileTolerances{1e-8, 1e-7, 400};
// The fit with one shape per group of the test of a constant shape: four
// coordinates and one per group, hence the larger budget.
inline constexpr SearchTolerances kShapeGroupTolerances{1e-11, 1e-10, 5000};
// The same for the series simulated to calibrate that test, which need the
// statistic to about 1e-6 as the calibration's refits do.
inline constexpr SearchTolerances kSimulatedShapeGroupTolerances{1e-8, 1e-7, 5000};
// How far from the held life a profile with sig_f held may end (ln N).
inline constexpr double kHeldLifeTolerance = 1e-10;

// How a local search ended: NLopt's result code, kept exactly (also when
// NLopt's C++ interface reported it by an exception), and that exception's
// reason.
struct SearchOutcome {
  nlopt_result code = NLOPT_SUCCESS;
  std::string reason;  // the exception's what(); empty when none was thrown

  // NLopt's name of the code, e.g. "NLOPT_ROUNDOFF_LIMITED".
  std::string CodeName() const;
  // Stopped on one of the tolerances asked for (or the stop value).
  bool Converged() const;
  // The point reached counts: converged, or stopped by roundoff or by the
  // evaluation or time limit, which still leave the best point reached.
  bool Usable() const;
  // A few words for the report's notes that name the code, e.g. "limited by
  // roundoff (NLOPT_ROUNDOFF_LIMITED)".
  std::string Phrase() const;
  // The reason of a statement this search failed to make: `what` followed by
  // Phrase(), keeping the result code.
  Reason Failure(const std::string& what) const;
};

// NLopt's name of a result code, e.g. "NLOPT_MAXEVAL_REACHED".
std::string ResultCodeName(nlopt_result code);

// Runs the minimisation set up in `optimiser` (algorithm, bounds, objective,
// constraints) within `tolerances`, from x; x receives the best point NLopt
// reached, also when it stopped on an error. Never throws for the search
// itself: an exception of NLopt's C++ interface becomes its result code.
SearchOutcome RunLocalSearch(nlopt::opt& optimiser, const SearchTolerances& tolerances,
                             std::vector<double>& x);

}  // namespace enfit::confidence
