#pragma once
#include <cstdint>

#include "evaluation/cost_evaluator.hpp"
#include "app/run_setup.hpp"

namespace enfit {

// Ten seeded GA repetitions; writes the GA result file and returns the lowest
// final Cost of the repetitions.
double RunGA(RunSetup& setup, CostEvaluator& evaluator);

// Ten seeded DASA repetitions, repetition r starting from member r; writes the
// DASA result file and returns the lowest final Cost.
double RunDASA(RunSetup& setup, CostEvaluator& evaluator);

// Tracks the checkpoints 10, 100, 1000 ... that lie below itMax. 64-bit, so no
// itMax a 32-bit integer can hold makes it overflow.
class Checkpoints {
 public:
  explicit Checkpoints(std::int32_t itMax) : itMax_(itMax) {}
  // True when iteration t gets a checkpoint block; advances to the next one.
  bool Due(std::int64_t t) {
    if (t == next_ && t < itMax_) {
      next_ *= 10;
      return true;
    }
    return false;
  }
  std::int64_t next() const { return next_; }

 private:
  std::int64_t itMax_;
  std::int64_t next_ = 10;
};

}  // namespace enfit
