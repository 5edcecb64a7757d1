#include "numeric/random_stream.hpp"

#include <cmath>
#include <cstdio>

namespace enfit {
namespace {

constexpr std::int32_t kHighMod = 259200, kHighMul = 7141, kHighInc = 54773;
constexpr std::int32_t kLowMod = 134456, kLowMul = 8121, kLowInc = 28411;
constexpr std::int32_t kSlotMod = 243000, kSlotMul = 4561, kSlotInc = 51349;
// Stored reciprocals: the table values are built by multiplication, never by
// division by the moduli, so that every build rounds them identically.
constexpr double RM1 = 1.0 / kHighMod;
constexpr double RM2 = 1.0 / kLowMod;

struct Ran1State {
  int seeded = 0;
  std::int32_t highState = 0;
  std::int32_t lowState = 0;
  std::int32_t slotState = 0;
  double shuffleTable[98] = {};
  int lastSlot = 0;
  long long draws = 0;
};

struct GaussianState {
  int hasCachedDeviate = 0;
  double cachedDeviate = 0.0;
};

Ran1State ran1State;
GaussianState gaussianState;

// Order fixed: l times RM2, plus h, times RM1.
double TableValue(std::int32_t h, std::int32_t l) {
  return (static_cast<double>(h) + static_cast<double>(l) * RM2) * RM1;
}

}  // namespace

double Ran1(SeedWord& seed) {
  Ran1State& st = ran1State;
  ++st.draws;
  if (seed < 0 || st.seeded == 0) {
    st.seeded = 1;
    st.highState = (kHighInc - seed) % kHighMod;
    st.highState = (kHighMul * st.highState + kHighInc) % kHighMod;
    st.lowState = st.highState % kLowMod;
    st.highState = (kHighMul * st.highState + kHighInc) % kHighMod;
    st.slotState = st.highState % kSlotMod;
    for (int j = 1; j <= 97; ++j) {
      st.highState = (kHighMul * st.highState + kHighInc) % kHighMod;
      st.lowState = (kLowMul * st.lowState + kLowInc) % kLowMod;
      st.shuffleTable[j] = TableValue(st.highState, st.lowState);
    }
    seed = 1;
  }
  st.highState = (kHighMul * st.highState + kHighInc) % kHighMod;
  st.lowState = (kLowMul * st.lowState + kLowInc) % kLowMod;
  st.slotState = (kSlotMul * st.slotState + kSlotInc) % kSlotMod;
  int j = 1 + (97 * st.slotState) / kSlotMod;
  if (j > 97 || j < 1) {
    // Only reachable with a seed outside the documented range (negative
    // states). Report it and stay inside the table.
    std::fputs("\nRan1: Napaka => nemogoc dogodek...", stdout);
    j = j < 1 ? 1 : 97;
  }
  st.lastSlot = j;
  const double result = st.shuffleTable[j];
  st.shuffleTable[j] = TableValue(st.highState, st.lowState);
  return result;
}

double GaussianDeviate(SeedWord& seed) {
  GaussianState& g = gaussianState;
  if (g.hasCachedDeviate == 1) {
    g.hasCachedDeviate = 0;
    return g.cachedDeviate;
  }
  double p, q, rsq;
  do {
    p = 2 * Ran1(seed) - 1.0;
    q = 2 * Ran1(seed) - 1.0;
    rsq = p * p + q * q;
  } while (!(rsq < 1));
  const double fac = std::sqrt(-2 * std::log(rsq) / rsq);
  g.cachedDeviate = p * fac;
  g.hasCachedDeviate = 1;
  return q * fac;
}

int Ran1LastSlot() { return ran1State.lastSlot; }

long long Ran1DrawCount() { return ran1State.draws; }

void ResetRandomStateForTesting() {
  ran1State = Ran1State{};
  gaussianState = GaussianState{};
}

}  // namespace enfit
