#pragma once
// The seeds of a report's simulated series come from the data they imitate.
//
// Every simulated series draws from a generator of its own, seeded with its
// number plus a number computed here from the measured values. The same data
// give the same series on every run and every machine; two different data
// files get independent series. With one seed set for every file, every
// report would carry that one set's Monte Carlo error the same way: a
// threshold a little too small for one design would be too small for every
// lab's series of that design.
#include <cstdint>
#include <vector>

#include "confidence/engine/stress_response.hpp"
#include "model/likelihood.hpp"

namespace enfit::confidence {

// A 64-bit digest of a sequence of values: FNV-1a over the bytes of each
// value's IEEE bit pattern, least significant first (so the same on every
// platform), then a final avalanche so that nearby data give unrelated seeds.
class MeasurementDigest {
 public:
  void Add(double value);
  void Add(bool flag);
  std::uint64_t Value() const;

 private:
  void AddWord(std::uint64_t word);
  std::uint64_t state_ = 14695981039346656037ULL;  // the FNV offset basis
};

// The seed offset of series drawn on the design of `table`: the strain
// amplitude, cycles and runout mark of rows 1..n.
unsigned long long DataSeed(const MeasurementTable& table, int n);

// The seed offset of stresses drawn about measured ones: each test's strain
// amplitude, modulus and measured ln sigma_a.
unsigned long long DataSeed(const StressResponses& stresses);

// The same for measured ln sigma_a alone.
unsigned long long DataSeed(const std::vector<double>& values);

}  // namespace enfit::confidence
