// The calibration's tail quantiles recomputed apart from the engine: the
// same simulated series, each refitted and profiled at the true value by a
// derivative-free minimiser of its own, the signed roots sorted and the
// quantile read at the rank the calibration states. A fault in the engine's
// refits, profiles, signs, seeds or order statistics moves the quantile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/stress_response.hpp"
#include "confidence/studies/compatibility.hpp"
#include "confidence_fixture.hpp"

namespace enfit::confidence {
namespace {

constexpr double kLevel = 0.5;  // tails at the 25 % and 75 % quantiles

// The signed root of coordinate `held` at its true value in one simulated
// series: sign(refit - truth) sqrt(2 (profile at the truth - refit)), both
// minimised by Nelder-Mead from the truth; with stresses, of the joint Cost.
double IndependentRoot(const MeasurementTable& series, int n, double E, const Working& truth,
                       int held, const StressResponses& stresses = {}) {
  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull);
  const Working lowerW = WorkingLower(bounds), upperW = WorkingUpper(bounds);
  const SmoothCost cost(series, n, E, Scatter::Weibull, bounds, stresses);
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
  return at[held] >= truth[held] ? root : -root;
}

// The calibrated ends of working coordinate `index`, null when it has none.
const CalibratedEnds* EndsOf(const Analysis& a, int index) {
  for (const CalibratedEnds& e : a.calibratedEnds) {
    if (e.target.kind == Target::Kind::Coordinate && e.target.index == index) return &e;
  }
  return nullptr;
}

// The order statistic a Monte Carlo test of B = count series reads: rank
// ceil(q (B + 1)) for an upper tail, floor(q (B + 1)) for a lower one.
double QuantileOf(std::vector<double> roots, double q) {
  std::sort(roots.begin(), roots.end());
  const double scaled = q * (static_cast<double>(roots.size()) + 1);
  const double rank = q > 0.5 ? std::ceil(scaled) : std::floor(scaled);
  return roots[static_cast<std::size_t>(rank) - 1];
}

TEST(CalibrationQuantiles, AsAnIndependentRefitAndProfileGiveThem) {
  constexpr int kSeries = 40;  // ranks 10 and 31 of 40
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

  const Working truth = ToWorking(estimate, SearchBounds::For(Scatter::Weibull));
  for (std::size_t t = 0; t < 2; ++t) {
    SCOPED_TRACE("coordinate " + std::to_string(coordinates[t]));
    std::vector<double> roots;
    for (int k = 1; k <= kSeries; ++k) {
      const MeasurementTable series = SimulatedSeries(demo.table, demo.n, input.E, estimate,
                                                      static_cast<unsigned long long>(k));
      roots.push_back(IndependentRoot(series, demo.n, input.E, truth, coordinates[t]));
    }
    const double low = QuantileOf(roots, (1 - kLevel) / 2);
    const double high = QuantileOf(roots, (1 + kLevel) / 2);
    const TwoSidedRoots& engine = calibration.twoSided[t];
    EXPECT_EQ(engine.count, kSeries);
    EXPECT_NEAR(engine.lowerTail.value, low, 0.02);
    EXPECT_NEAR(engine.upperTail.value, high, 0.02);
    EXPECT_LT(low, high);
  }
}

// An end draws as many series as let its tail be read at exactly its level:
// the largest B up to a quarter of the calibration's with (B + 1) times the
// tail whole, or the quarter itself where there is none.
TEST(CalibrationQuantiles, AnEndDrawsTheSeriesThatReadItsTailAtItsLevel) {
  struct Case {
    int calibrationSeries;
    double level;
    int series;
  };
  const Case cases[] = {
      {400, 0.95, 79},   // ranks 2 and 78: 2/80 a side
      {800, 0.95, 199},  // ranks 5 and 195: 5/200
      {400, 0.90, 99},   // ranks 5 and 95: 5/100
      {80, 0.50, 19},    // ranks 5 and 15: 5/20
      {40, 0.95, 10},    // no B up to 10: the quarter, missing less than its level
      {400, 0.99, 100},  // none up to 100 either
      {3, 0.95, 1},      // never none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.calibrationSeries) + " at " + std::to_string(c.level));
    EXPECT_EQ(EndSeriesCount(c.calibrationSeries, c.level), c.series);
  }
}

// A curve constant's end is calibrated where it was first found: series
// drawn from that vector with the ends' own seeds, the end's tail read there
// (the lower end's upper tail, the upper end's lower), and the end searched
// again at that q. Drawn at the estimate instead, or with the tails the wrong
// way round, the q differs.
TEST(CalibrationQuantiles, AConstantsEndIsCalibratedWhereItLies) {
  testing::Series demo;
  testing::LoadDemo(demo);
  AnalysisInput input = demo.input;
  input.calibrationSeries = 80;  // 19 series at each end: ranks 5 and 15 of 19
  input.level = kLevel;
  const Analysis a = Analyse(input);
  const int series = EndSeriesCount(input.calibrationSeries, input.level);
  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull);
  // sig_f's (0) ends and b's (1).
  for (int held : {0, 1}) {
    SCOPED_TRACE("coordinate " + std::to_string(held));
    const CalibratedEnds* ends = EndsOf(a, held);
    ASSERT_NE(ends, nullptr);
    for (int direction : {-1, +1}) {
      SCOPED_TRACE(direction < 0 ? "lower end" : "upper end");
      ASSERT_EQ(direction < 0 ? ends->lowerEndRoots : ends->upperEndRoots, series);
      const Vector& drawnAt = direction < 0 ? ends->lowerDrawnAt : ends->upperDrawnAt;
      const Working truth = ToWorking(drawnAt, bounds);
      std::vector<double> roots;
      for (int k = 1; k <= series; ++k) {
        const MeasurementTable simulated =
            SimulatedSeries(demo.table, demo.n, input.E, drawnAt,
                            kEndSeedOffset + static_cast<unsigned long long>(k));
        roots.push_back(IndependentRoot(simulated, demo.n, input.E, truth, held));
      }
      const double root = QuantileOf(roots, direction < 0 ? (1 + kLevel) / 2 : (1 - kLevel) / 2);
      const double onSide = direction < 0 ? std::max(0.0, root) : std::min(0.0, root);
      const double q = std::max(a.quantile, onSide * onSide);
      EXPECT_NEAR(direction < 0 ? ends->lowerQ : ends->upperQ, q, 0.03 * q + 1e-3);
      // Searched again at that q.
      const Interval& interval = a.intervals[static_cast<std::size_t>(held)];
      const End& end = direction < 0 ? interval.lower : interval.upper;
      EXPECT_DOUBLE_EQ(end.threshold,
                       a.optimum.refinedCost + (direction < 0 ? ends->lowerQ : ends->upperQ) / 2);
    }
  }
}

// With stress amplitudes the shape's ends are calibrated where they lie too:
// lives and stresses drawn at each end with the ends' seeds, refitted and
// profiled on the joint Cost apart from the engine, give the q the end was
// searched again at (the shape's own tail, no chi-square floor).
TEST(CalibrationQuantiles, AJointShapesEndIsCalibratedWhereItLies) {
  testing::Series demo;
  testing::LoadDemo(demo);
  AnalysisInput input = demo.input;
  // Stresses about the cyclic curve the demo's estimate implies, +-2 %.
  const Vector estimate = Refine(demo.input).refined;
  const double lnK = std::log(ImpliedK(estimate)), nPrime = ImpliedN(estimate);
  for (int k = 1; k <= demo.n; ++k) {
    const double eps_a = demo.table[k][1];
    input.stresses.strainAmplitude.push_back(eps_a);
    input.stresses.modulus.push_back(input.E);
    input.stresses.logStress.push_back(
        CurveLogStress(eps_a, input.E, lnK, nPrime, nullptr, nullptr) + (k % 2 ? 0.02 : -0.02));
  }
  input.fileCost +=
      StressTerm(input.stresses, ToWorking(input.fileParameters).data(), false, nullptr);
  input.calibrationSeries = 80;  // 20 series at each end: ranks 5 and 16 of 20
  input.level = kLevel;
  const Analysis a = Analyse(input);
  const int series = ShapeEndSeriesCount(input.calibrationSeries);
  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull);
  const int shape = kParameterCount - 1;
  const CalibratedEnds* ends = EndsOf(a, shape);
  ASSERT_NE(ends, nullptr);
  for (int direction : {-1, +1}) {
    SCOPED_TRACE(direction < 0 ? "lower end" : "upper end");
    ASSERT_EQ(direction < 0 ? ends->lowerEndRoots : ends->upperEndRoots, series);
    const Vector& drawnAt = direction < 0 ? ends->lowerDrawnAt : ends->upperDrawnAt;
    const Working truth = ToWorking(drawnAt, bounds);
    std::vector<double> roots;
    for (int k = 1; k <= series; ++k) {
      const unsigned long long seed = kEndSeedOffset + static_cast<unsigned long long>(k);
      const MeasurementTable lives = SimulatedSeries(demo.table, demo.n, input.E, drawnAt, seed);
      const StressResponses stresses =
          SimulatedStresses(input.stresses, drawnAt, StressScatter(input.stresses, drawnAt),
                            kStressSeedOffset + seed);
      roots.push_back(IndependentRoot(lives, demo.n, input.E, truth, shape, stresses));
    }
    const double root = QuantileOf(roots, direction < 0 ? (1 + kLevel) / 2 : (1 - kLevel) / 2);
    const double onSide = direction < 0 ? std::max(0.0, root) : std::min(0.0, root);
    const double q = onSide * onSide;
    EXPECT_NEAR(direction < 0 ? ends->lowerQ : ends->upperQ, q, 0.03 * q + 1e-3);
    const End& end = direction < 0 ? a.intervals[shape].lower : a.intervals[shape].upper;
    EXPECT_DOUBLE_EQ(end.threshold,
                     a.optimum.refinedCost + (direction < 0 ? ends->lowerQ : ends->upperQ) / 2);
  }
}

}  // namespace
}  // namespace enfit::confidence
