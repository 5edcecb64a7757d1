#pragma once
#include "model/likelihood.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit {

// Turns candidate parameter vectors into Costs for the run driver. The
// optimisers only see the Costs, so how they are computed (plainly, with
// reuse, on several cores) stays behind this seam.
class CostEvaluator {
 public:
  virtual ~CostEvaluator() = default;
  // costs[j] = Cost of rows[j], j = 1..count, in candidate order.
  virtual void EvaluateRows(const Matrix& rows, int count, Vector& costs) = 0;
  virtual double EvaluateOne(const Vector& p) = 0;
  // From now on at most `threads` threads (counting the caller) compute the
  // Costs, fewer than it was made with when another block of work needs the
  // rest for a while. Which threads compute them never changes a Cost.
  virtual void UseThreads(int threads) { (void)threads; }
};

// Straightforward evaluation: one full likelihood pass per candidate.
class PlainCostEvaluator : public CostEvaluator {
 public:
  PlainCostEvaluator(const MeasurementTable& table, int n, double E)
      : table_(table), n_(n), E_(E) {}
  void EvaluateRows(const Matrix& rows, int count, Vector& costs) override {
    for (int j = 1; j <= count; ++j) costs[j] = Cost(table_, n_, E_, rows[j]);
  }
  double EvaluateOne(const Vector& p) override { return Cost(table_, n_, E_, p); }

 private:
  const MeasurementTable& table_;
  int n_;
  double E_;
};

}  // namespace enfit
