#include "app/program.hpp"
#include "evaluation/fast_cost_evaluator.hpp"

namespace enfit {

std::unique_ptr<CostEvaluator> MakeCostEvaluator(const MeasurementTable& table, int n, double E) {
  return std::make_unique<FastCostEvaluator>(table, n, E);
}

}  // namespace enfit
