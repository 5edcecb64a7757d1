#pragma once
#include <memory>

#include "evaluation/cost_evaluator.hpp"

namespace enfit {

// The evaluator the run uses; the build picks the implementation.
std::unique_ptr<CostEvaluator> MakeCostEvaluator(const MeasurementTable& table, int n, double E);

// The whole run: banner, dialogue, fit, result files, closing line and key
// wait. Returns the process exit status (0 normal end, 1 failure).
int RunProgram();

}  // namespace enfit
