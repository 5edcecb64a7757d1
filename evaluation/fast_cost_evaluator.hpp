#pragma once
#include <cstdint>
#include <vector>

#include "evaluation/cost_evaluator.hpp"
#include "evaluation/worker_pool.hpp"
#include "model/amplitude_scales.hpp"

namespace enfit {

// Gives exactly the Costs of PlainCostEvaluator, bit for bit, with less work:
// - the scale ETA is solved once per distinct strain amplitude, not per row;
// - a candidate whose first four parameters equal, bit for bit, those of a
//   candidate of the current or the previous batch reuses its scales, and one
//   that equals it in all five reuses its Cost (the GA's elite and refill rows
//   are copies, and a mutation of BETA alone leaves every scale unchanged);
// - the remaining candidates of a batch are shared out over a persistent
//   pool of threads; each Cost is computed by one thread in the plain order of
//   operations, so the result does not depend on the thread count.
// All working storage is allocated up front; a batch allocates nothing unless
// it is larger than every batch before it.
class FastCostEvaluator : public CostEvaluator {
 public:
  // threads counts the calling thread; 0 picks the processors this process
  // may run on. Either way at most kThreadCap.
  FastCostEvaluator(const MeasurementTable& table, int n, double E, int threads = 0);

  void EvaluateRows(const Matrix& rows, int count, Vector& costs) override;
  double EvaluateOne(const Vector& p) override;

  void UseThreads(int threads) override { pool_.UseThreads(threads); }

  int threads() const { return pool_.threads(); }

  // A batch holds at most a population's twenty candidates, and the GA's
  // hold 11 to 17 Costs once the repeats are taken out (14 on average): a
  // generation gains until it runs in one round of its Costs, and beyond
  // this many threads most of them would find nothing to do
  // (docs/performance.md).
  static constexpr int kThreadCap = 16;

 private:
  static constexpr int kCostsPerEntry = 4;

  // The scales of one set of the first four parameters and the last few Costs
  // computed with them.
  struct Entry {
    std::uint64_t key[4] = {0, 0, 0, 0};
    const double* p = nullptr;  // parameters (positions 1..5) of the candidate that made it
    bool solved = false;
    int firstPending = 0;  // candidates (1-based) still to evaluate with these scales
    int lastPending = 0;
    int costCount = 0;
    int costNext = 0;
    std::uint64_t betaKey[kCostsPerEntry] = {0, 0, 0, 0};
    double cost[kCostsPerEntry] = {0, 0, 0, 0};
  };

  struct Generation {
    std::vector<Entry> entries;
    std::vector<double> scales;  // entry e's scales at e * stride_, positions 1..count
    int size = 0;
  };

  void Reserve(int batch);
  void EvaluateBatch(int count);
  Entry* Find(Generation& g, const std::uint64_t* key);
  double* ScalesOf(Generation& g, const Entry& e);
  void EvaluateEntry(int task);

  AmplitudeTable amplitudes_;
  double E_;
  std::size_t stride_;  // scales per entry: distinct amplitudes + 1
  Generation previous_;
  Generation current_;

  // Per candidate of the batch in progress, 1-based.
  std::vector<const double*> row_;
  std::vector<double> cost_;
  std::vector<int> sameAs_;       // earlier candidate of the batch with the same five parameters
  std::vector<int> nextPending_;  // next candidate in its entry's pending list
  std::vector<int> taskEntry_;    // 0-based: entry of task t
  int capacity_ = 0;

  WorkerPool pool_;
};

}  // namespace enfit
