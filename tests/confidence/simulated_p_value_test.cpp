/*
 * Checks how an observed statistic and a list of simulated ones become a p-value, with one loop
 * over a table of cases. NAN entries are dropped and the rest compared with the observed value;
 * when none remain, the chi-square value passed in is returned instead.
 */
#include "confidence/studies/simulated_p_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace enfit::confidence {
namespace {

TEST(MonteCarloPValue, CountsTheSimulatedStatisticsAtOrAboveTheData) {
  const struct {
    std::string what;
    double observed;
    std::vector<double> simulated;
    PValueMethod method;
    int simulations, atLeast;
    // Under Monte Carlo this is (1 + atLeast) / (simulations + 1), so it never reaches zero: two
    // of four give 3/5.
    double value;
  } cases[] = {
      {"two of four above", 2.0, {1, 3, 0.5, 4}, PValueMethod::MonteCarlo, 4, 2, 3.0 / 5},
      {"a tie counts as reached", 2.0, {2, 1, 1, 1}, PValueMethod::MonteCarlo, 4, 1, 2.0 / 5},
      {"failed series are left out",
       2.0,
       {NAN, 3, NAN, 1},
       PValueMethod::MonteCarlo,
       2,
       1,
       2.0 / 3},
      {"none reached: only bounded", 9.0, {1, 2, 3, 4}, PValueMethod::MonteCarlo, 4, 0, 1.0 / 5},
      {"a zero statistic is reached by all", 0.0, {0, 1, 0}, PValueMethod::MonteCarlo, 3, 3, 1.0},
      {"nothing simulated: chi-square", 2.0, {}, PValueMethod::ChiSquare, 0, 0, 0.25},
      {"every series failed: chi-square", 2.0, {NAN, NAN}, PValueMethod::ChiSquare, 0, 0, 0.25},
  };
  for (const auto& c : cases) {
    const PValue p = MonteCarloPValue(c.observed, c.simulated, 0.25);
    EXPECT_EQ(p.method, c.method) << c.what;
    EXPECT_EQ(p.simulations, c.simulations) << c.what;
    EXPECT_EQ(p.atLeast, c.atLeast) << c.what;
    EXPECT_DOUBLE_EQ(p.value, c.value) << c.what;
    // With none reached, 1/5 is merely the smallest value four simulations can give. The
    // chi-square fallback also has atLeast 0 but must not be flagged.
    EXPECT_EQ(p.BelowResolution(), c.method == PValueMethod::MonteCarlo && c.atLeast == 0)
        << c.what;
  }
  EXPECT_STREQ(PValueMethodKey(PValueMethod::MonteCarlo), "monte_carlo");
  EXPECT_STREQ(PValueMethodKey(PValueMethod::ChiSquare), "chi_square");
}

}  // namespace
}  // namespace enfit::confidence
