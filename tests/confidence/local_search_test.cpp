// How a local search ended, as RunLocalSearch reports it: real NLopt runs
// on a small bowl, each driven to one of NLopt's results (the errors through
// the objective or the arguments, as they arise in a search), named and
// classified. Whether the point counts decides whether the report keeps it.
#include "confidence/engine/local_search.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <stdexcept>
#include <string>

namespace enfit::confidence {
namespace {

// What the objective does once it has been called `after` times.
enum class Then { Continue, RoundoffLimited, ForcedStop, OutOfMemory, InvalidArgument, Fail };

struct Bowl {
  Then then = Then::Continue;
  int after = 0;
  int calls = 0;
};

// (x0 - 1)^2 + 10 (x1 + 2)^2, least at (1, -2).
double BowlValue(const std::vector<double>& x, std::vector<double>& grad, void* data) {
  Bowl& bowl = *static_cast<Bowl*>(data);
  if (++bowl.calls > bowl.after) {
    switch (bowl.then) {
      case Then::Continue:
        break;
      case Then::RoundoffLimited:
        throw nlopt::roundoff_limited();
      case Then::ForcedStop:
        throw nlopt::forced_stop();
      case Then::OutOfMemory:
        throw std::bad_alloc();
      case Then::InvalidArgument:
        throw std::invalid_argument("a negative modulus");
      case Then::Fail:
        throw std::runtime_error("the Cost could not be evaluated");
    }
  }
  const double u = x[0] - 1, v = x[1] + 2;
  if (!grad.empty()) {
    grad[0] = 2 * u;
    grad[1] = 20 * v;
  }
  return u * u + 10 * v * v;
}

struct Case {
  const char* name;
  nlopt::algorithm algorithm;
  SearchTolerances tolerances;
  Then then;
  int after;
  bool crossedBounds;  // lower bound above the upper one
  nlopt_result code;
  const char* codeName;
  bool converged;
  bool usable;
};

// Tolerances that leave one way to stop: on the Cost's steps, on the
// coordinates' steps, or on the evaluation budget.
constexpr SearchTolerances kCostSteps{1e-12, 0, 10000};
constexpr SearchTolerances kCoordinateSteps{0, 1e-9, 10000};
constexpr SearchTolerances kThreeEvaluations{0, 0, 3};

// The objective's stops go through Nelder-Mead: NLopt's limited-memory BFGS
// reports any stop from the objective as a generic failure.
const Case kCases[] = {
    {"converged in the Cost", nlopt::LN_NELDERMEAD, kCostSteps, Then::Continue, 0, false,
     NLOPT_FTOL_REACHED, "NLOPT_FTOL_REACHED", true, true},
    {"converged in the parameters", nlopt::LN_NELDERMEAD, kCoordinateSteps, Then::Continue, 0,
     false, NLOPT_XTOL_REACHED, "NLOPT_XTOL_REACHED", true, true},
    // The budget used up: the best point so far still counts, but it is no
    // minimum to the tolerances asked for.
    {"evaluation limit", nlopt::LD_LBFGS, kThreeEvaluations, Then::Continue, 0, false,
     NLOPT_MAXEVAL_REACHED, "NLOPT_MAXEVAL_REACHED", false, true},
    {"roundoff", nlopt::LN_NELDERMEAD, kMinimumTolerances, Then::RoundoffLimited, 4, false,
     NLOPT_ROUNDOFF_LIMITED, "NLOPT_ROUNDOFF_LIMITED", false, true},
    {"invalid arguments", nlopt::LD_LBFGS, kMinimumTolerances, Then::Continue, 0, true,
     NLOPT_INVALID_ARGS, "NLOPT_INVALID_ARGS", false, false},
    {"invalid argument in the objective", nlopt::LN_NELDERMEAD, kMinimumTolerances,
     Then::InvalidArgument, 2, false, NLOPT_INVALID_ARGS, "NLOPT_INVALID_ARGS", false, false},
    {"forced stop", nlopt::LN_NELDERMEAD, kMinimumTolerances, Then::ForcedStop, 2, false,
     NLOPT_FORCED_STOP, "NLOPT_FORCED_STOP", false, false},
    {"out of memory", nlopt::LN_NELDERMEAD, kMinimumTolerances, Then::OutOfMemory, 2, false,
     NLOPT_OUT_OF_MEMORY, "NLOPT_OUT_OF_MEMORY", false, false},
    {"failure", nlopt::LN_NELDERMEAD, kMinimumTolerances, Then::Fail, 2, false, NLOPT_FAILURE,
     "NLOPT_FAILURE", false, false},
};

TEST(LocalSearch, EveryOutcomeIsNamedAndClassified) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bowl bowl{c.then, c.after};
    nlopt::opt optimiser(c.algorithm, 2);
    optimiser.set_lower_bounds(c.crossedBounds ? std::vector<double>{6, -5}
                                               : std::vector<double>{-5, -5});
    optimiser.set_upper_bounds({5, 5});
    optimiser.set_min_objective(BowlValue, &bowl);
    optimiser.set_initial_step(0.5);
    std::vector<double> x{4, 3};
    const SearchOutcome outcome = RunLocalSearch(optimiser, c.tolerances, x);
    EXPECT_EQ(outcome.code, c.code) << outcome.CodeName();
    EXPECT_EQ(outcome.CodeName(), c.codeName);
    EXPECT_EQ(outcome.Converged(), c.converged);
    EXPECT_EQ(outcome.Usable(), c.usable);
    // The report's note names the code.
    EXPECT_NE(outcome.Phrase().find(std::string("(") + c.codeName + ")"), std::string::npos)
        << outcome.Phrase();
    // An error that NLopt reported by an exception keeps its reason.
    EXPECT_EQ(outcome.reason.empty(), c.code > 0) << outcome.reason;
    if (c.converged) {
      EXPECT_NEAR(x[0], 1, 1e-4);
      EXPECT_NEAR(x[1], -2, 1e-4);
    }
  }
}

TEST(LocalSearch, EvaluationLimitKeepsTheBestPointReached) {
  Bowl bowl;
  nlopt::opt optimiser(nlopt::LD_LBFGS, 2);
  optimiser.set_lower_bounds({-5, -5});
  optimiser.set_upper_bounds({5, 5});
  optimiser.set_min_objective(BowlValue, &bowl);
  std::vector<double> x{4, 3};
  std::vector<double> none;
  const double atStart = BowlValue(x, none, &bowl);
  const SearchOutcome outcome = RunLocalSearch(optimiser, {0, 0, 5}, x);
  ASSERT_EQ(outcome.code, NLOPT_MAXEVAL_REACHED);
  EXPECT_LT(BowlValue(x, none, &bowl), atStart);
}

TEST(LocalSearch, PhrasesForTheReportsNotes) {
  const struct {
    nlopt_result code;
    const char* phrase;
  } phrases[] = {
      {NLOPT_ROUNDOFF_LIMITED, "limited by roundoff (NLOPT_ROUNDOFF_LIMITED)"},
      {NLOPT_MAXEVAL_REACHED, "stopped at its evaluation limit (NLOPT_MAXEVAL_REACHED)"},
      {NLOPT_FAILURE, "a generic failure (NLOPT_FAILURE)"},
  };
  for (const auto& p : phrases) {
    const SearchOutcome outcome{p.code, ""};
    EXPECT_EQ(outcome.Phrase(), p.phrase);
  }
}

}  // namespace
}  // namespace enfit::confidence
