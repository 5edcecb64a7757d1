// Bounds, the initial population and the shake of a member.
#include "app/run_setup.hpp"

#include "dasa/dasa_settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace enfit {
namespace {

class RunSetupFixture : public ::testing::Test {
 protected:
  void SetUp() override { InitialiseBoundsAndStorage(setup); }

  // The first `count` uniforms after a restart with `seed`, read from a
  // stream of their own.
  static std::vector<double> UniformsAfterRestart(SeedWord seed, int count) {
    RandomStream twin;
    twin.SetSeed(seed);
    std::vector<double> u;
    for (int i = 0; i < count; ++i) u.push_back(twin.Ran1());
    return u;
  }

  RunSetup setup;
  RandomStream stream;
};

TEST_F(RunSetupFixture, BoundsEpsAndStorageHaveTheirFixedValues) {
  EXPECT_EQ(setup.lower, (Vector{0.0, 100, -1, 0.0001, -1, 0.50001}));
  EXPECT_EQ(setup.upper, (Vector{0.0, 10000, -0.01, 10, -0.01, 10}));
  EXPECT_EQ(DASA_Settings{}.eps, 1e-5) << "the grid precision of every parameter";
  EXPECT_EQ(setup.population.size(), 21u);
  EXPECT_EQ(setup.candidateCosts.size(), 21u);
  EXPECT_EQ(setup.population[20].size(), 6u);
  const std::int32_t seeds[] = {-100, -123, -765, -9684, -10000, -8675, -11, -24567, -3435, -1000};
  for (int r = 1; r <= 10; ++r) EXPECT_EQ(setup.repSeeds[r], seeds[r - 1]) << "repetition " << r;
}

TEST_F(RunSetupFixture, InitialPopulationTakesTheFirst100DrawsAfterSeedMinus100MemberByMember) {
  const std::vector<double> u = UniformsAfterRestart(-100, 100);
  stream.SetSeed(12345);  // whatever it held, the draw restarts the stream
  DrawInitialPopulation(setup, stream);
  EXPECT_EQ(stream.draws(), 100);
  EXPECT_EQ(stream.seed(), 1);
  for (int m = 1; m <= 20; ++m) {
    for (int i = 1; i <= 5; ++i) {
      const double expected =
          setup.lower[i] + u[(m - 1) * 5 + (i - 1)] * std::fabs(setup.upper[i] - setup.lower[i]);
      EXPECT_EQ(setup.population[m][i], expected) << "member " << m << ", parameter " << i;
      EXPECT_GE(setup.population[m][i], setup.lower[i]) << "member " << m << ", parameter " << i;
      EXPECT_LE(setup.population[m][i], setup.upper[i]) << "member " << m << ", parameter " << i;
    }
  }
  // A second draw, after anything else, gives the same population.
  const Matrix first = setup.population;
  stream.SetSeed(-765);
  stream.Ran1();
  DrawInitialPopulation(setup, stream);
  EXPECT_EQ(setup.population, first);
}

TEST_F(RunSetupFixture, ShakeWithTheInitialSeedMovesEveryValueByAnEighthOfItsRange) {
  // Repetition 1 restarts with -100, so its shake redraws the very uniforms
  // that placed each value: x = lower + range * (1.25u - 0.125), clamped.
  const std::vector<double> u = UniformsAfterRestart(-100, 100);
  DrawInitialPopulation(setup, stream);
  stream.SetSeed(-100);
  for (int m = 1; m <= 20; ++m)
    PerturbMember(stream, setup.population[m], setup.lower, setup.upper);
  EXPECT_EQ(stream.draws(), 200);
  int clamped = 0;
  for (int m = 1; m <= 20; ++m) {
    for (int i = 1; i <= 5; ++i) {
      const double range = std::fabs(setup.upper[i] - setup.lower[i]);
      double expected = setup.lower[i] + range * (1.25 * u[(m - 1) * 5 + (i - 1)] - 0.125);
      if (expected < setup.lower[i]) expected = setup.lower[i], ++clamped;
      if (expected > setup.upper[i]) expected = setup.upper[i], ++clamped;
      EXPECT_NEAR(setup.population[m][i], expected, 1e-12 * range)
          << "member " << m << ", parameter " << i;
    }
  }
  EXPECT_GT(clamped, 0) << "the first shake pushes some values onto a bound";
}

TEST_F(RunSetupFixture, ShakeDrawsFivePerMemberAndEndsOnABoundWhenItCrossesOne) {
  const std::vector<double> u = UniformsAfterRestart(-11, 5);
  // Members sitting on a bound: the shake either moves inward or stays on it.
  Vector member{-7.0, 10000, -1, 10, -0.01, 0.50001};
  stream.SetSeed(-11);
  PerturbMember(stream, member, setup.lower, setup.upper);
  EXPECT_EQ(stream.draws(), 5);
  EXPECT_EQ(member[0], -7.0) << "position 0 lies outside the vector";
  const Vector start{-7.0, 10000, -1, 10, -0.01, 0.50001};
  for (int i = 1; i <= 5; ++i) {
    const double moved =
        start[i] + (u[i - 1] - 0.5) * 0.25 * std::fabs(setup.upper[i] - setup.lower[i]);
    const double expected = std::min(std::max(moved, setup.lower[i]), setup.upper[i]);
    EXPECT_EQ(member[i], expected) << "parameter " << i << ", u " << u[i - 1];
  }
  // With this seed sig_f and eps_f are pushed past their upper bounds and b
  // past its lower one; c and BETA move inward.
  EXPECT_EQ(member[1], setup.upper[1]);
  EXPECT_EQ(member[2], setup.lower[2]);
  EXPECT_EQ(member[3], setup.upper[3]);
  EXPECT_LT(member[4], setup.upper[4]);
  EXPECT_GT(member[5], setup.lower[5]);
}

TEST_F(RunSetupFixture, RepeatedShakesKeepEveryMemberWithinTheBounds) {
  DrawInitialPopulation(setup, stream);
  for (int r = 1; r <= 10; ++r) {
    stream.SetSeed(setup.repSeeds[r]);
    for (int m = 1; m <= 20; ++m) {
      PerturbMember(stream, setup.population[m], setup.lower, setup.upper);
      for (int i = 1; i <= 5; ++i) {
        ASSERT_GE(setup.population[m][i], setup.lower[i]) << "repetition " << r << ", member " << m;
        ASSERT_LE(setup.population[m][i], setup.upper[i]) << "repetition " << r << ", member " << m;
      }
    }
  }
}

}  // namespace
}  // namespace enfit
