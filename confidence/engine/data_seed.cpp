#include "confidence/engine/data_seed.hpp"

#include <cstring>

namespace enfit::confidence {

void MeasurementDigest::AddWord(std::uint64_t word) {
  for (int byte = 0; byte < 8; ++byte) {
    state_ ^= (word >> (8 * byte)) & 0xffU;
    state_ *= 1099511628211ULL;  // the FNV prime
  }
}

void MeasurementDigest::Add(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  AddWord(bits);
}

void MeasurementDigest::Add(bool flag) { AddWord(flag ? 1U : 0U); }

std::uint64_t MeasurementDigest::Value() const {
  // The finaliser of SplitMix64: every input bit moves every output bit.
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

unsigned long long DataSeed(const MeasurementTable& table, int n) {
  MeasurementDigest digest;
  for (int k = 1; k <= n; ++k) {
    digest.Add(table[k][1]);
    digest.Add(table[k][2]);
    digest.Add(table[k].runout);
  }
  return digest.Value();
}

unsigned long long DataSeed(const StressResponses& stresses) {
  MeasurementDigest digest;
  for (std::size_t i = 0; i < stresses.logStress.size(); ++i) {
    digest.Add(stresses.strainAmplitude[i]);
    digest.Add(stresses.modulus[i]);
    digest.Add(stresses.logStress[i]);
  }
  return digest.Value();
}

unsigned long long DataSeed(const std::vector<double>& values) {
  MeasurementDigest digest;
  for (double value : values) digest.Add(value);
  return digest.Value();
}

}  // namespace enfit::confidence
