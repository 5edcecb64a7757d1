#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "app/result_file.hpp"
#include "app/run_setup.hpp"
#include "evaluation/cost_evaluator.hpp"
#include "numeric/optimiser.hpp"
#include "numeric/random_stream.hpp"

namespace enfit {

// Builds the optimiser of repetition r, after shaking the members it starts
// from (the shakes draw from the run's stream).
using RepetitionStart = std::function<std::unique_ptr<Optimiser>(int r)>;

// The repetitions of one optimiser: each restarts the stream with its seed,
// builds the optimiser through `start`, evaluates the starting points and
// then runs itMax Ask/Evaluate/Tell iterations, writing the best point at
// the checkpoints and at the end. Completes `file` with the best repetition
// and returns its Cost. `name` labels the progress line.
double RunRepetitions(const char* name, ResultFile& file, RunSetup& setup, CostEvaluator& evaluator,
                      RandomStream& stream, const RepetitionStart& start);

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
