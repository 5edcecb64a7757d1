/*
 * Checks that a result file belongs to a measurement file by recomputing its Cost, and tells
 * whether a fitted parameter lies on a bound of the search box.
 */
#include "report/analysis/data_check.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "model/likelihood.hpp"
#include "model/parameters.hpp"
#include "report/format.hpp"

namespace enfit::report {

bool CostsAgree(double inFile, double recomputed, int points) {
  if (std::isnan(inFile) || std::isnan(recomputed)) {
    return std::isnan(inFile) && std::isnan(recomputed);
  }
  // Equal infinities must agree here, before the next test rejects whatever is not finite.
  if (inFile == recomputed) return true;
  if (!std::isfinite(inFile) || !std::isfinite(recomputed)) return false;
  // The number of points is a floor for the scale: with 20 points, a Cost of 3 may differ by 1e-5
  // * 20 = 2e-4, and a Cost of 500 by 5e-3.
  const double scale =
      std::max({std::fabs(inFile), std::fabs(recomputed), static_cast<double>(points)});
  return std::fabs(inFile - recomputed) <= 1e-5 * scale;
}

void CheckFittedTo(const ResultSummary& result, const MeasurementData& data) {
  // The same Cost the fit minimised, runouts included.
  const double recomputed = Cost(data.table, data.n, result.E, result.parameters);
  if (CostsAgree(result.bestCost, recomputed, data.n)) return;
  throw ReportError(Format(
      "measurement file %s is not the one result file %s was fitted to: the Cost of its best "
      "parameters on it is %e, the result file says %s",
      data.path.c_str(), result.path.c_str(), recomputed, result.bestCostText.c_str()));
}

// The margin is relative to the bound: for an upper bound of 100 it is 1e-4, so 99.99995 counts as
// on it. A bound of 0 has no margin. The lower bound is tested first and wins if both match.
SearchBound SearchBoundOf(int position, double value, const confidence::SearchBounds& box) {
  const double lower = box.lower[position];
  const double upper = box.upper[position];
  if (value <= lower || std::fabs(value - lower) <= 1e-6 * std::fabs(lower)) {
    return SearchBound::Lower;
  }
  if (value >= upper || std::fabs(value - upper) <= 1e-6 * std::fabs(upper)) {
    return SearchBound::Upper;
  }
  return SearchBound::None;
}

confidence::SearchBounds OptimiserBox() {
  confidence::SearchBounds box;
  box.lower.assign(std::begin(kLowerSearchBounds), std::end(kLowerSearchBounds));
  box.upper.assign(std::begin(kUpperSearchBounds), std::end(kUpperSearchBounds));
  return box;
}

}  // namespace enfit::report
