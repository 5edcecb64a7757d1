#pragma once
#include <cstdint>

namespace enfit {

// The seed word through which the stream is restarted (negative value) and
// advanced. It belongs to the caller and is passed by reference to every draw.
using SeedWord = std::int32_t;

// Uniform deviate in [0, 1) from the process-wide shuffled stream of three
// linear congruential generators. A negative seed word restarts the stream and
// is then set to 1.
double Ran1(SeedWord& seed);

// Standard normal deviate (polar Box-Muller). The second deviate of each pair is
// kept for the next call, and a restart of Ran1 does not discard it.
double GaussianDeviate(SeedWord& seed);

// Test support: the shuffle-table slot that the latest Ran1 call handed out,
// and a way back to the pristine process start state of both generators.
int Ran1LastSlot();
// Number of Ran1 calls since the process started (or the last reset).
long long Ran1DrawCount();
void ResetRandomStateForTesting();

}  // namespace enfit
