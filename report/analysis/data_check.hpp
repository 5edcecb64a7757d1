#pragma once
#include "confidence/engine/smooth_cost.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/result_summary.hpp"

namespace enfit::report {

// Recomputes the Cost of the file's best parameters on `data` and throws
// ReportError, naming both Costs, when it is not the Cost the file holds:
// the measurement file is then not the one the run fitted.
void CheckFittedTo(const ResultSummary& result, const MeasurementData& data);

// Whether the Cost written in a result file and the one recomputed from its
// parameters on `points` records agree. The file prints seven significant
// digits of both the parameters and the Cost, so they may differ by 1e-5
// relative; the rounding of the parameters moves each record's term by about
// the same amount whatever the total, so a Cost near zero may differ by 1e-5
// per record. Two not-a-number Costs agree (the fit writes what it computed).
bool CostsAgree(double inFile, double recomputed, int points);

enum class SearchBound { None, Lower, Upper };

// The bound of `box` that parameter `position` (1..5: sig_f, b, eps_f, c,
// BETA or SIGMA) lies on: within 1e-6 relative of it, or beyond it (a file
// edited by hand).
SearchBound SearchBoundOf(int position, double value, const confidence::SearchBounds& box);

// The box the optimisers search, as the result files were made in it: the
// box of an estimate that was not refined.
confidence::SearchBounds OptimiserBox();

}  // namespace enfit::report
