// The calibration's tail quantiles recomputed apart from the engine: the
// same simulated series, each refitted and profiled at the true value by a
// derivative-free minimiser of its own, the signed roots sorted and the
// quantile read at the rank the calibration states. A fault in the engine's
// refits, profiles, signs or order statistics moves the quantile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "confidence/engine/calibration.hpp"
#include "confidence_fixture.hpp"

namespace enfit::confidence {
namespace {

constexpr int kSeries = 40;
constexpr double kLevel = 0.5;  // tails at the 25 % and 75 % quantiles, ranks 10 and 30 of 40

TEST(CalibrationQuantiles, AsAnIndependentRefitAndProfileGiveThem) {
  testing::Series demo;
  testing::LoadDemo(demo);
  const Vector estimate = Refine(demo.input).refined;
  CalibrationInput input;
  input.table = &demo.table;
  input.n = demo.n;
  input.E = demo.input.E;
  input.estimate = estimate;
  input.series = kSeries;
  input.level = kLevel;
  // b (working coordinate 1) and ln BETA (4).
  const int coordinates[] = {1, 4};
  for (int i : coordinates) input.statements.push_back(Target::Coordinate(i));
  const Calibration calibration = Calibrate(input);
  ASSERT_EQ(calibration.used, kSeries);

  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull);
  const Working lowerW = WorkingLower(bounds), upperW = WorkingUpper(bounds);
  const Working truth = ToWorking(estimate, bounds);
  for (std::size_t t = 0; t < 2; ++t) {
    const int held = coordinates[t];
    SCOPED_TRACE("coordinate " + std::to_string(held));
    std::vector<double> roots;
    for (int k = 1; k <= kSeries; ++k) {
      const MeasurementTable series = SimulatedSeries(demo.table, demo.n, input.E, estimate,
                                                      static_cast<unsigned long long>(k));
      const SmoothCost cost(series, demo.n, input.E, Scatter::Weibull, bounds);
      auto value = [&](const std::vector<double>& x) {
        Working w;
        std::copy(x.begin(), x.end(), w.begin());
        return cost.Value(w, nullptr);
      };
      std::vector<double> at;
      const std::vector<double> start(truth.begin(), truth.end());
      const double minimum =
          testing::DirectMinimum({value}, std::vector<double>(lowerW.begin(), lowerW.end()),
                                 std::vector<double>(upperW.begin(), upperW.end()), {start}, &at);
      // The profile: the other four coordinates free, this one at the truth.
      std::vector<double> lower, upper, rest;
      for (int i = 0; i < kParameterCount; ++i) {
        if (i == held) continue;
        lower.push_back(lowerW[i]);
        upper.push_back(upperW[i]);
        rest.push_back(truth[i]);
      }
      auto withHeld = [&](const std::vector<double>& y) {
        std::vector<double> x(y);
        x.insert(x.begin() + held, truth[held]);
        return value(x);
      };
      const double profile = testing::DirectMinimum({withHeld}, lower, upper, {rest});
      const double root = std::sqrt(2 * std::max(0.0, std::min(profile, value(start)) - minimum));
      roots.push_back(at[held] >= truth[held] ? root : -root);
    }
    std::sort(roots.begin(), roots.end());
    const double low = roots[static_cast<std::size_t>(std::ceil((1 - kLevel) / 2 * kSeries)) - 1];
    const double high = roots[static_cast<std::size_t>(std::ceil((1 + kLevel) / 2 * kSeries)) - 1];
    const TwoSidedRoots& engine = calibration.twoSided[t];
    EXPECT_EQ(engine.count, kSeries);
    EXPECT_NEAR(engine.lowerTail.value, low, 0.02);
    EXPECT_NEAR(engine.upperTail.value, high, 0.02);
    EXPECT_LT(low, high);
  }
}

}  // namespace
}  // namespace enfit::confidence
