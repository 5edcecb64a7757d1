// Each failure read against the fit made without it: series of 21 tests at
// seven amplitudes drawn from known curves with fixed seeds, clean or with
// one life planted far short or far long, under both scatters and with the
// Weibull shape held. A drawn series shows no outlier; a planted life is
// flagged on its own side and no other life is; the Weibull reading, which
// simulates the fit without each test, gives the same probabilities on every
// run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/region_search.hpp"
#include "report/analysis/outliers.hpp"

namespace {

using enfit::MeasurementPoint;
using enfit::MeasurementTable;
using enfit::Vector;
using namespace enfit::confidence;
using enfit::report::LeaveOneOutInput;
using enfit::report::LeaveOneOutTails;
using enfit::report::TailProbability;

constexpr double kE = 202000;

MeasurementTable Design() {
  MeasurementTable table(1);
  for (double eps_a : {0.02, 0.01, 0.008, 0.006, 0.004, 0.003, 0.0025}) {
    for (int i = 0; i < 3; ++i) {
      MeasurementPoint point;
      point[1] = eps_a;
      point[2] = 1000;
      table.push_back(point);
    }
  }
  return table;
}

struct Case {
  const char* name;
  Scatter scatter;
  double shape;  // BETA or SIGMA of the curve drawn from
  bool holdShape;
  int planted;    // record moved, 0 for none
  double factor;  // its life times this
};

std::vector<TailProbability> Read(const Case& c, const MeasurementTable& series, int n) {
  const Vector truth{0, 900, -0.09, 0.35, -0.6, c.shape};
  const SearchBounds bounds = SearchBounds::For(c.scatter);
  const SmoothCost cost(series, n, kE, c.scatter);
  LeaveOneOutInput input;
  input.table = &series;
  input.n = n;
  input.E = kE;
  input.scatter = c.scatter;
  input.estimate = ToParameters(MinimiseFrom(cost, ToWorking(truth), bounds).w, bounds);
  if (c.holdShape) {
    input.fixed = {{Constant::Shape, c.shape}};
    input.estimate[5] = c.shape;
  }
  return LeaveOneOutTails(input);
}

TEST(OutlierTails, APlantedLifeIsFlaggedOnItsSideAndADrawnSeriesShowsNone) {
  const Case cases[] = {
      {"Weibull, drawn", Scatter::Weibull, 4, false, 0, 1},
      {"Weibull, a life fifty times short", Scatter::Weibull, 4, false, 8, 1.0 / 50},
      {"Weibull, a life ten times long", Scatter::Weibull, 4, false, 14, 10},
      {"Weibull with BETA held, a life fifty times short", Scatter::Weibull, 4, true, 3, 1.0 / 50},
      {"lognormal, drawn", Scatter::Lognormal, 0.3, false, 0, 1},
      {"lognormal, a life ten times short", Scatter::Lognormal, 0.3, false, 8, 0.1},
  };
  const MeasurementTable design = Design();
  const int n = static_cast<int>(design.size()) - 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Vector truth{0, 900, -0.09, 0.35, -0.6, c.shape};
    MeasurementTable series = SimulatedSeries(design, n, kE, truth, 11, c.scatter);
    if (c.planted > 0) series[c.planted][2] *= c.factor;
    const std::vector<TailProbability> tails = Read(c, series, n);
    ASSERT_EQ(tails.size(), static_cast<std::size_t>(n));
    for (const TailProbability& t : tails) {
      SCOPED_TRACE(t.record);
      ASSERT_TRUE(t.computed) << t.why;
      EXPECT_GT(t.probability, 0);
      EXPECT_LE(t.probability, 1);
      EXPECT_GE(t.corrected, t.probability);
      EXPECT_EQ(t.flagged, t.record == c.planted);
      if (t.record == c.planted) {
        EXPECT_EQ(t.shortLife, c.factor < 1);
      }
    }
  }
}

TEST(OutlierTails, TheWeibullReadingIsTheSameOnEveryRun) {
  const Case c{"Weibull, a life ten times short", Scatter::Weibull, 4, false, 5, 0.1};
  const MeasurementTable design = Design();
  const int n = static_cast<int>(design.size()) - 1;
  MeasurementTable series =
      SimulatedSeries(design, n, kE, Vector{0, 900, -0.09, 0.35, -0.6, 4}, 12, c.scatter);
  series[c.planted][2] *= c.factor;
  const std::vector<TailProbability> first = Read(c, series, n), again = Read(c, series, n);
  ASSERT_EQ(first.size(), again.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].probability, again[i].probability) << first[i].record;
    EXPECT_EQ(first[i].corrected, again[i].corrected) << first[i].record;
  }
}

}  // namespace
