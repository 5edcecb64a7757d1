// The process-wide uniform stream and its Gaussian deviates. Every result file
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

// Each test starts from the state of a fresh process: the stream is shared by
// everything in this executable.
class RandomStream : public ::testing::Test {
 protected:
  void SetUp() override { ResetRandomStateForTesting(); }

  static std::vector<double> Draw(SeedWord& seed, int count) {
    std::vector<double> values;
    for (int i = 0; i < count; ++i) values.push_back(Ran1(seed));
    return values;
  }
};

TEST_F(RandomStream, SeedMinus100HandsOutSlots95_13_64AndSetsTheSeedWordToOne) {
  SeedWord seed = -100;
  // The first three values after the restart, as stored by the seeding fill
  // (double table entries built with the stored reciprocals).
  const double expected[3] = {0x1.ea1a5261471bfp-1, 0x1.3c2f4c67b0228p-1, 0x1.a62551b77a1afp-1};
  const int slots[3] = {95, 13, 64};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(Ran1(seed), expected[k]) << "draw " << k + 1;
    EXPECT_EQ(Ran1LastSlot(), slots[k]) << "draw " << k + 1;
    EXPECT_EQ(seed, 1) << "draw " << k + 1;
  }
  EXPECT_EQ(Ran1DrawCount(), 3);
}

TEST_F(RandomStream, First10000ValuesAfterSeedMinus100MatchTheirFingerprint) {
  // A hash over the exact bits: a table value built by dividing by the moduli
  // instead of multiplying by the stored reciprocals differs in the last bit
  // for about one value in six, which only a bitwise comparison notices.
  SeedWord seed = -100;
  std::uint64_t hash = 1469598103934665603ULL;
  for (int i = 0; i < 10000; ++i) {
    const double u = Ran1(seed);
    std::uint64_t bits = 0;
    std::memcpy(&bits, &u, sizeof bits);
    hash = (hash ^ bits) * 1099511628211ULL;
  }
  EXPECT_EQ(hash, 0x154ecd65816d4df0ULL);
}

TEST_F(RandomStream, RestartWithTheSameSeedRepeatsTheSequenceWhateverCameBetween) {
  SeedWord seed = -100;
  const std::vector<double> first = Draw(seed, 300);
  seed = -765;
  Draw(seed, 17);
  seed = -100;
  EXPECT_EQ(Draw(seed, 300), first);
  seed = -101;
  EXPECT_NE(Draw(seed, 300), first);
}

TEST_F(RandomStream, NonNegativeSeedWordAfterSeedingContinuesTheStream) {
  SeedWord seed = -100;
  const std::vector<double> reference = Draw(seed, 40);

  for (SeedWord later : {0, 1, 5, 54773, 2147483647}) {
    SeedWord s = -100;
    std::vector<double> got = Draw(s, 20);
    s = later;
    const std::vector<double> rest = Draw(s, 20);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, reference) << "seed word set to " << later;
    EXPECT_EQ(s, later) << "a continuing draw leaves the seed word alone";
  }
}

TEST_F(RandomStream, VeryFirstCallSeedsFromANonNegativeSeedWord) {
  // 54773 - 5 and 54773 + 259195 leave the same remainder modulo 259200, so a
  // first call with 5 must give the stream of a restart with -259195.
  SeedWord first = 5;
  const std::vector<double> fromFirstCall = Draw(first, 50);
  EXPECT_EQ(first, 1);
  SeedWord restart = -259195;
  EXPECT_EQ(Draw(restart, 50), fromFirstCall);
}

TEST_F(RandomStream, Ran1StaysInTheUnitIntervalAndInsideTheTable) {
  for (SeedWord start : {-100, -123, -765, -9684, -10000, -8675, -11, -24567, -3435, -1000, -1}) {
    SeedWord seed = start;
    for (int i = 0; i < 200000; ++i) {
      const double u = Ran1(seed);
      ASSERT_GE(u, 0.0) << "seed " << start << ", draw " << i;
      ASSERT_LT(u, 1.0) << "seed " << start << ", draw " << i;
      const int slot = Ran1LastSlot();
      ASSERT_TRUE(slot >= 1 && slot <= 97) << "seed " << start << ", draw " << i;
    }
  }
}

TEST_F(RandomStream, SeedOutsideTheSupportedRangeReportsAndStaysInsideTheTable) {
  // Only a first call with a seed word above 54773 can drive the states
  // negative; the stream must say so and never index outside slots 1..97.
  SeedWord seed = 1000000;
  ::testing::internal::CaptureStdout();
  for (int i = 0; i < 20; ++i) {
    Ran1(seed);
    ASSERT_TRUE(Ran1LastSlot() >= 1 && Ran1LastSlot() <= 97) << "draw " << i;
  }
  const std::string printed = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(printed.find("\nRan1: Napaka => nemogoc dogodek..."), std::string::npos);
}

TEST_F(RandomStream, GaussianPairUsesTwoDrawsPerAttemptAndCachesTheFirstValue) {
  SeedWord seed = -100;
  // Rebuild the polar method's pair from the same uniforms.
  std::vector<double> uniforms = Draw(seed, 400);
  double p = 0, q = 0, rsq = 0;
  std::size_t used = 0;
  do {
    p = 2 * uniforms[used] - 1.0;
    q = 2 * uniforms[used + 1] - 1.0;
    rsq = p * p + q * q;
    used += 2;
  } while (!(rsq < 1));
  const double fac = std::sqrt(-2 * std::log(rsq) / rsq);

  ResetRandomStateForTesting();
  seed = -100;
  EXPECT_EQ(GaussianDeviate(seed), q * fac);
  EXPECT_EQ(Ran1DrawCount(), static_cast<long long>(used));
  EXPECT_EQ(GaussianDeviate(seed), p * fac) << "second call hands out the cached deviate";
  EXPECT_EQ(Ran1DrawCount(), static_cast<long long>(used)) << "the cached deviate draws nothing";
  // The stream then goes on where the pair left it.
  EXPECT_EQ(Ran1(seed), uniforms[used]);
}

TEST_F(RandomStream, CachedDeviateSurvivesARestart) {
  SeedWord seed = -123;
  GaussianDeviate(seed);  // leaves one deviate pending
  const double pending = [&] {
    // Read the pending value from a twin run of the same calls.
    ResetRandomStateForTesting();
    SeedWord twin = -123;
    GaussianDeviate(twin);
    return GaussianDeviate(twin);
  }();

  ResetRandomStateForTesting();
  seed = -123;
  GaussianDeviate(seed);
  seed = -100;  // restart, as every GA repetition does
  const long long before = Ran1DrawCount();
  EXPECT_EQ(GaussianDeviate(seed), pending);
  EXPECT_EQ(Ran1DrawCount(), before);
  EXPECT_EQ(seed, -100) << "no Ran1 call yet, so the restart is still to come";

  // The restart itself is untouched by the pending deviate.
  const double afterRestart = Ran1(seed);
  ResetRandomStateForTesting();
  SeedWord fresh = -100;
  EXPECT_EQ(afterRestart, Ran1(fresh));
}

TEST_F(RandomStream, DeviatesHaveUnitSpread) {
  SeedWord seed = -9684;
  const int count = 200000;
  double sum = 0, sumSq = 0;
  for (int i = 0; i < count; ++i) {
    const double g = GaussianDeviate(seed);
    sum += g;
    sumSq += g * g;
  }
  const double mean = sum / count;
  EXPECT_NEAR(mean, 0.0, 0.01);
  EXPECT_NEAR(sumSq / count - mean * mean, 1.0, 0.02);
}

}  // namespace
}  // namespace enfit
