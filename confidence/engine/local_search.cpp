#include "confidence/engine/local_search.hpp"

#include <exception>
#include <new>
#include <stdexcept>

namespace enfit::confidence {

namespace {

// The code's name without NLopt's prefix; null for a value that is no code.
const char* BareName(nlopt_result code) {
#ifdef ENFIT_HAVE_NLOPT_RESULT_TO_STRING
  return nlopt_result_to_string(code);
#else
  switch (code) {
    case NLOPT_FAILURE:
      return "FAILURE";
    case NLOPT_INVALID_ARGS:
      return "INVALID_ARGS";
    case NLOPT_OUT_OF_MEMORY:
      return "OUT_OF_MEMORY";
    case NLOPT_ROUNDOFF_LIMITED:
      return "ROUNDOFF_LIMITED";
    case NLOPT_FORCED_STOP:
      return "FORCED_STOP";
    case NLOPT_SUCCESS:
      return "SUCCESS";
    case NLOPT_STOPVAL_REACHED:
      return "STOPVAL_REACHED";
    case NLOPT_FTOL_REACHED:
      return "FTOL_REACHED";
    case NLOPT_XTOL_REACHED:
      return "XTOL_REACHED";
    case NLOPT_MAXEVAL_REACHED:
      return "MAXEVAL_REACHED";
    case NLOPT_MAXTIME_REACHED:
      return "MAXTIME_REACHED";
    default:
      return nullptr;
  }
#endif
}

const char* Words(nlopt_result code) {
  switch (code) {
    case NLOPT_FAILURE:
      return "a generic failure";
    case NLOPT_INVALID_ARGS:
      return "invalid arguments";
    case NLOPT_OUT_OF_MEMORY:
      return "out of memory";
    case NLOPT_ROUNDOFF_LIMITED:
      return "limited by roundoff";
    case NLOPT_FORCED_STOP:
      return "forced to stop";
    case NLOPT_SUCCESS:
      return "converged";
    case NLOPT_STOPVAL_REACHED:
      return "reached the stop value";
    case NLOPT_FTOL_REACHED:
      return "converged in the Cost";
    case NLOPT_XTOL_REACHED:
      return "converged in the parameters";
    case NLOPT_MAXEVAL_REACHED:
      return "stopped at its evaluation limit";
    case NLOPT_MAXTIME_REACHED:
      return "stopped at its time limit";
    default:
      return "an unknown result";
  }
}

}  // namespace

std::string ResultCodeName(nlopt_result code) {
  const char* name = BareName(code);
  if (name == nullptr) return "NLOPT_RESULT_" + std::to_string(static_cast<int>(code));
  return std::string("NLOPT_") + name;
}

std::string SearchOutcome::CodeName() const { return ResultCodeName(code); }

bool SearchOutcome::Converged() const {
  return code == NLOPT_SUCCESS || code == NLOPT_STOPVAL_REACHED || code == NLOPT_FTOL_REACHED ||
         code == NLOPT_XTOL_REACHED;
}

bool SearchOutcome::Usable() const {
  return Converged() || code == NLOPT_ROUNDOFF_LIMITED || code == NLOPT_MAXEVAL_REACHED ||
         code == NLOPT_MAXTIME_REACHED;
}

std::string SearchOutcome::Phrase() const {
  return std::string(Words(code)) + " (" + CodeName() + ")";
}

Reason SearchOutcome::Failure(const std::string& what) const {
  return SearchFailure(code, what + Phrase());
}

SearchOutcome RunLocalSearch(nlopt::opt& optimiser, const SearchTolerances& tolerances,
                             std::vector<double>& x) {
  SearchOutcome outcome;
  // NLopt's C++ interface turns every error code into an exception (and so
  // does an exception of the objective, by its kind); each is turned back
  // into its code here. x is updated in place before NLopt throws.
  try {
    optimiser.set_ftol_abs(tolerances.ftolAbs);
    optimiser.set_xtol_abs(tolerances.xtolAbs);
    optimiser.set_maxeval(tolerances.maxEvaluations);
    double value = 0;
    outcome.code = static_cast<nlopt_result>(optimiser.optimize(x, value));
  } catch (const nlopt::roundoff_limited& e) {
    outcome = {NLOPT_ROUNDOFF_LIMITED, e.what()};
  } catch (const nlopt::forced_stop& e) {
    outcome = {NLOPT_FORCED_STOP, e.what()};
  } catch (const std::bad_alloc& e) {
    outcome = {NLOPT_OUT_OF_MEMORY, e.what()};
  } catch (const std::invalid_argument& e) {
    outcome = {NLOPT_INVALID_ARGS, e.what()};
  } catch (const std::exception& e) {
    // NLopt's generic failure is a std::runtime_error; nothing else is
    // thrown by optimize, and anything that were would be a failure too.
    outcome = {NLOPT_FAILURE, e.what()};
  }
  return outcome;
}

}  // namespace enfit::confidence
