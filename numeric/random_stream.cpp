#include "numeric/random_stream.hpp"

#include <cmath>

namespace enfit {
namespace {

constexpr std::int32_t kHighMod = 259200, kHighMul = 7141, kHighInc = 54773;
constexpr std::int32_t kLowMod = 134456, kLowMul = 8121, kLowInc = 28411;
constexpr std::int32_t kSlotMod = 243000, kSlotMul = 4561, kSlotInc = 51349;
// Stored reciprocals: the table values are built by multiplication, never by
// division by the moduli, so that every build rounds them identically.
constexpr double RM1 = 1.0 / kHighMod;
constexpr double RM2 = 1.0 / kLowMod;

// Order fixed: l times RM2, plus h, times RM1.
double TableValue(std::int32_t h, std::int32_t l) {
  return (static_cast<double>(h) + static_cast<double>(l) * RM2) * RM1;
}

}  // namespace

double RandomStream::Ran1() {
  ++draws_;
  if (seed_ < 0 || !seeded_) {
    seeded_ = true;
    highState_ = (kHighInc - seed_) % kHighMod;
    highState_ = (kHighMul * highState_ + kHighInc) % kHighMod;
    lowState_ = highState_ % kLowMod;
    highState_ = (kHighMul * highState_ + kHighInc) % kHighMod;
    slotState_ = highState_ % kSlotMod;
    for (int j = 1; j <= 97; ++j) {
      highState_ = (kHighMul * highState_ + kHighInc) % kHighMod;
      lowState_ = (kLowMul * lowState_ + kLowInc) % kLowMod;
      shuffleTable_[j] = TableValue(highState_, lowState_);
    }
    seed_ = 1;
  }
  highState_ = (kHighMul * highState_ + kHighInc) % kHighMod;
  lowState_ = (kLowMul * lowState_ + kLowInc) % kLowMod;
  slotState_ = (kSlotMul * slotState_ + kSlotInc) % kSlotMod;
  int j = 1 + (97 * slotState_) / kSlotMod;
  if (j > 97 || j < 1) {
    // Only reachable with a seed word outside the range the run uses
    // (negative states): count it and stay inside the table.
    ++slotsOutsideTable_;
    j = j < 1 ? 1 : 97;
  }
  lastSlot_ = j;
  const double result = shuffleTable_[j];
  shuffleTable_[j] = TableValue(highState_, lowState_);
  return result;
}

double RandomStream::GaussianDeviate() {
  if (hasCachedDeviate_) {
    hasCachedDeviate_ = false;
    return cachedDeviate_;
  }
  double p, q, rsq;
  do {
    p = 2 * Ran1() - 1.0;
    q = 2 * Ran1() - 1.0;
    rsq = p * p + q * q;
  } while (!(rsq < 1));
  const double fac = std::sqrt(-2 * std::log(rsq) / rsq);
  cachedDeviate_ = p * fac;
  hasCachedDeviate_ = true;
  return q * fac;
}

}  // namespace enfit
