#pragma once
#include <memory>
#include <string>
#include <vector>

#include "evaluation/cost_evaluator.hpp"

namespace enfit {

// The evaluator the run uses; the build picks the implementation.
std::unique_ptr<CostEvaluator> MakeCostEvaluator(const MeasurementTable& table, int n, double E);

// The whole run. Without arguments: banner, dialogue, fit, result files,
// closing line and key wait. With arguments (those after the program name):
// the fit they describe, or help, version or a usage error. Returns the
// process exit status: 0 normal end, 1 failure, 2 wrong arguments.
int RunProgram(const std::vector<std::string>& args);

}  // namespace enfit
