#pragma once
#include <string>

#include "confidence/engine/local_search.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/engine/statement.hpp"
#include "confidence/studies/cyclic_curve.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit::confidence {

// Whether the strain-life constants and the cyclic stress-strain curve
// describe one material. The constants imply n'_c = b/c' and
// K'_c = sig_f/eps_f^n'_c (c' = b + c), since the elastic and plastic terms of
// one life are sigma_a/E and eps_pa. The joint likelihood multiplies the
// Weibull likelihood of the lives by the normal likelihood of ln sigma_a
// about the cyclic curve; the free model fits K', n' on their own (8
// parameters), the constrained one ties them to the life parameters (6:
// the five and the scatter of ln sigma_a). Twice the difference of the
// maximised log-likelihoods is the likelihood-ratio statistic, chi-square
// with 2 degrees of freedom when the two fits agree.
struct Compatibility {
  double nImplied = 0;  // of the estimate
  double KImplied = 0;
  Statement statement;  // not made: there is no test, and why
  double statistic = 0;
  double pValue = 0;           // exp(-statistic/2), chi-square with 2 degrees of freedom
  Vector constrained;          // the constrained joint estimate, positions 1..5
  double constrainedCost = 0;  // its Cost (the lives alone)
  double constrainedK = 0;
  double constrainedN = 0;
  // How the search that reached the constrained estimate ended; when no
  // search from any start reached a usable point the test is not computed.
  SearchOutcome constrainedSearch;
};

// n'_c and K'_c of a parameter vector (positions 1..5).
double ImpliedN(const Vector& p);
double ImpliedK(const Vector& p);

// The test at the estimate (positions 1..5, the life optimum) with Cost
// estimateCost, for the cyclic curve fitted to `stress` (1-based). Needs a
// curve of three tests or more. With constants held, both likelihoods are of
// the held model.
Compatibility TestCompatibility(const MeasurementTable& table, int n, double E,
                                const Vector& estimate, double estimateCost,
                                const CyclicCurve& curve, const std::vector<double>& stress,
                                const FixedConstants& fixed = {});

}  // namespace enfit::confidence
