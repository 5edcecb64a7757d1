#pragma once
#include <cstdint>

namespace enfit {

// The seed word through which the stream is restarted (negative value) and
// advanced; it is set to 1 once a restart has been made.
using SeedWord = std::int32_t;

// The run's source of random numbers: a shuffled stream of three linear
// congruential generators and the polar Box-Muller deviates drawn from it.
// The run owns one and passes it to whoever draws, so every draw is a call on
// this object at the place that needs it, and runs never share state.
class RandomStream {
 public:
  // A stream that seeds itself from seed word 0 at its first draw unless
  // SetSeed says otherwise.
  RandomStream() = default;

  // A negative seed word restarts the stream at the next draw; a non-negative
  // one continues a stream that is already seeded (and seeds a fresh one).
  void SetSeed(SeedWord seed) { seed_ = seed; }
  SeedWord seed() const { return seed_; }

  // Uniform deviate in [0, 1).
  double Ran1();

  // Standard normal deviate. The second deviate of each pair is kept for the
  // next call, and a restart of Ran1 does not discard it.
  double GaussianDeviate();

  // The shuffle-table slot that the latest Ran1 call handed out.
  int lastSlot() const { return lastSlot_; }
  // Number of Ran1 calls so far.
  long long draws() const { return draws_; }
  // Draws whose slot fell outside the table and was held at its edge; only a
  // seed word outside the range the run uses gets there.
  long long slotsOutsideTable() const { return slotsOutsideTable_; }

 private:
  SeedWord seed_ = 0;
  bool seeded_ = false;
  std::int32_t highState_ = 0;
  std::int32_t lowState_ = 0;
  std::int32_t slotState_ = 0;
  double shuffleTable_[98] = {};
  int lastSlot_ = 0;
  long long draws_ = 0;
  long long slotsOutsideTable_ = 0;
  bool hasCachedDeviate_ = false;
  double cachedDeviate_ = 0.0;
};

}  // namespace enfit
