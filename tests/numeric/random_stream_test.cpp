// The run's uniform stream and its Gaussian deviates. Every result file
// depends on the exact sequence, so the tests pin values, slots and the number
// of draws, not just statistical shape.
#include "numeric/random_stream.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace enfit {
namespace {

std::vector<double> Draw(RandomStream& stream, int count) {
  std::vector<double> values;
  for (int i = 0; i < count; ++i) values.push_back(stream.Ran1());
  return values;
}

// A fresh stream restarted with seed word `seed`.
RandomStream Restarted(SeedWord seed) {
  RandomStream stream;
  stream.SetSeed(seed);
  return stream;
}

TEST(RandomStream, SeedMinus100HandsOutSlots95_13_64AndSetsTheSeedWordToOne) {
  RandomStream stream = Restarted(-100);
  // The first three values after the restart, as stored by the seeding fill
  // (double table entries built with the stored reciprocals).
  const double expected[3] = {0x1.ea1a5261471bfp-1, 0x1.3c2f4c67b0228p-1, 0x1.a62551b77a1afp-1};
  const int slots[3] = {95, 13, 64};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(stream.Ran1(), expected[k]) << "draw " << k + 1;
    EXPECT_EQ(stream.lastSlot(), slots[k]) << "draw " << k + 1;
    EXPECT_EQ(stream.seed(), 1) << "draw " << k + 1;
  }
  EXPECT_EQ(stream.draws(), 3);
}

TEST(RandomStream, First10000ValuesAfterSeedMinus100MatchTheirFingerprint) {
  // A hash over the exact bits: a table value built by dividing by the moduli
  // instead of multiplying by the stored reciprocals differs in the last bit
  // for about one value in six, which only a bitwise comparison notices.
  RandomStream stream = Restarted(-100);
  std::uint64_t hash = 1469598103934665603ULL;
  for (int i = 0; i < 10000; ++i) {
    const double u = stream.Ran1();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &u, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ULL;
  }
  EXPECT_EQ(hash, 0x154ecd65816d4df0ULL);
}

TEST(RandomStream, RestartWithTheSameSeedRepeatsTheSequenceWhateverCameBetween) {
  RandomStream stream = Restarted(-100);
  const std::vector<double> first = Draw(stream, 300);
  stream.SetSeed(-765);
  Draw(stream, 17);
  stream.SetSeed(-100);
  EXPECT_EQ(Draw(stream, 300), first);
  stream.SetSeed(-101);
  EXPECT_NE(Draw(stream, 300), first);
}

TEST(RandomStream, NonNegativeSeedWordAfterSeedingContinuesTheStream) {
  RandomStream reference = Restarted(-100);
  const std::vector<double> expected = Draw(reference, 40);

  for (SeedWord later : {0, 1, 5, 54773, 2147483647}) {
    RandomStream stream = Restarted(-100);
    std::vector<double> got = Draw(stream, 20);
    stream.SetSeed(later);
    const std::vector<double> rest = Draw(stream, 20);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, expected) << "seed word set to " << later;
    EXPECT_EQ(stream.seed(), later) << "a continuing draw leaves the seed word alone";
  }
}

TEST(RandomStream, VeryFirstCallSeedsFromANonNegativeSeedWord) {
  // 54773 - 5 and 54773 + 259195 leave the same remainder modulo 259200, so a
  // first call with 5 must give the stream of a restart with -259195.
  RandomStream first = Restarted(5);
  const std::vector<double> fromFirstCall = Draw(first, 50);
  EXPECT_EQ(first.seed(), 1);
  RandomStream restart = Restarted(-259195);
  EXPECT_EQ(Draw(restart, 50), fromFirstCall);
  // A stream nobody seeded starts from seed word 0.
  RandomStream unseeded;
  RandomStream zero = Restarted(0);
  EXPECT_EQ(Draw(unseeded, 50), Draw(zero, 50));
}

TEST(RandomStream, StreamsAreIndependentOfEachOther) {
  RandomStream a = Restarted(-100);
  const std::vector<double> alone = Draw(a, 50);
  RandomStream b = Restarted(-100);
  RandomStream other = Restarted(-765);
  std::vector<double> interleaved;
  for (int i = 0; i < 50; ++i) {
    interleaved.push_back(b.Ran1());
    other.Ran1();
    other.GaussianDeviate();
  }
  EXPECT_EQ(interleaved, alone);
  EXPECT_EQ(b.draws(), 50);
}

TEST(RandomStream, Ran1StaysInTheUnitIntervalAndInsideTheTable) {
  for (SeedWord start : {-100, -123, -765, -9684, -10000, -8675, -11, -24567, -3435, -1000, -1}) {
    RandomStream stream = Restarted(start);
    for (int i = 0; i < 200000; ++i) {
      const double u = stream.Ran1();
      ASSERT_GE(u, 0.0) << "seed " << start << ", draw " << i;
      ASSERT_LT(u, 1.0) << "seed " << start << ", draw " << i;
      const int slot = stream.lastSlot();
      ASSERT_TRUE(slot >= 1 && slot <= 97) << "seed " << start << ", draw " << i;
    }
    EXPECT_EQ(stream.slotsOutsideTable(), 0) << "seed " << start;
  }
}

TEST(RandomStream, SeedOutsideTheSupportedRangeIsCountedAndStaysInsideTheTable) {
  // Only a first call with a seed word above 54773 can drive the states
  // negative; the stream must say so and never index outside slots 1..97.
  RandomStream stream = Restarted(1000000);
  for (int i = 0; i < 20; ++i) {
    stream.Ran1();
    ASSERT_TRUE(stream.lastSlot() >= 1 && stream.lastSlot() <= 97) << "draw " << i;
  }
  EXPECT_GT(stream.slotsOutsideTable(), 0);
}

TEST(RandomStream, GaussianPairUsesTwoDrawsPerAttemptAndCachesTheFirstValue) {
  RandomStream uniformSource = Restarted(-100);
  // Rebuild the polar method's pair from the same uniforms.
  std::vector<double> uniforms = Draw(uniformSource, 400);
  double p = 0, q = 0, rsq = 0;
  std::size_t used = 0;
  do {
    p = 2 * uniforms[used] - 1.0;
    q = 2 * uniforms[used + 1] - 1.0;
    rsq = p * p + q * q;
    used += 2;
  } while (!(rsq < 1));
  const double fac = std::sqrt(-2 * std::log(rsq) / rsq);

  RandomStream stream = Restarted(-100);
  EXPECT_EQ(stream.GaussianDeviate(), q * fac);
  EXPECT_EQ(stream.draws(), static_cast<long long>(used));
  EXPECT_EQ(stream.GaussianDeviate(), p * fac) << "second call hands out the cached deviate";
  EXPECT_EQ(stream.draws(), static_cast<long long>(used)) << "the cached deviate draws nothing";
  // The stream then goes on where the pair left it.
  EXPECT_EQ(stream.Ran1(), uniforms[used]);
}

TEST(RandomStream, CachedDeviateSurvivesARestart) {
  // Read the pending value from a twin run of the same calls.
  RandomStream twin = Restarted(-123);
  twin.GaussianDeviate();
  const double pending = twin.GaussianDeviate();

  RandomStream stream = Restarted(-123);
  stream.GaussianDeviate();  // leaves one deviate pending
  stream.SetSeed(-100);      // restart, as every GA repetition does
  const long long before = stream.draws();
  EXPECT_EQ(stream.GaussianDeviate(), pending);
  EXPECT_EQ(stream.draws(), before);
  EXPECT_EQ(stream.seed(), -100) << "no Ran1 call yet, so the restart is still to come";

  // The restart itself is untouched by the pending deviate.
  const double afterRestart = stream.Ran1();
  RandomStream fresh = Restarted(-100);
  EXPECT_EQ(afterRestart, fresh.Ran1());
}

TEST(RandomStream, DeviatesHaveUnitSpread) {
  RandomStream stream = Restarted(-9684);
  const int count = 200000;
  double sum = 0, sumSq = 0;
  for (int i = 0; i < count; ++i) {
    const double g = stream.GaussianDeviate();
    sum += g;
    sumSq += g * g;
  }
  const double mean = sum / count;
  EXPECT_NEAR(mean, 0.0, 0.01);
  EXPECT_NEAR(sumSq / count - mean * mean, 1.0, 0.02);
}

}  // namespace
}  // namespace enfit
