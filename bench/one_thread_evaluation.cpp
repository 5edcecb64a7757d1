// The fast evaluator on the calling thread only, for instruction profiles:
// callgrind runs threads one at a time, and a pool's worker watching for the
// next batch would count as work.
#include "app/program.hpp"
#include "evaluation/fast_cost_evaluator.hpp"

namespace enfit {

std::unique_ptr<CostEvaluator> MakeCostEvaluator(const MeasurementTable& table, int n, double E) {
  return std::make_unique<FastCostEvaluator>(table, n, E, 1);
}

}  // namespace enfit
