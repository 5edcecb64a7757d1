// The simulated series of a report are seeded from its data: the same
// measurements give the same series on every run and platform, different
// measurements independent ones.
#include <gtest/gtest.h>

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/data_seed.hpp"

namespace enfit::confidence {
namespace {

constexpr double kE = 202000;
const Vector kCurve{0, 7000, -0.245, 6.0, -0.9, 5.0};

MeasurementTable Design() {
  MeasurementTable table(1);
  for (double eps_a : {0.02, 0.008, 0.004, 0.002}) {
    for (double N : {1e3, 2e3, 3e3}) {
      MeasurementPoint point;
      point[1] = eps_a;
      point[2] = N / eps_a * 1e-2;
      table.push_back(point);
    }
  }
  return table;
}

// The digest is part of what makes a report reproducible across machines:
// it reads the values' bit patterns byte by byte, not the machine's words.
TEST(DataSeed, IsTheSameOnEveryPlatform) {
  // FNV-1a and the SplitMix64 finaliser over the twelve rows, computed apart.
  EXPECT_EQ(DataSeed(Design(), 12), 0x8651617344536bc9ULL);
}

TEST(DataSeed, ChangesWithEveryMeasuredValue) {
  const MeasurementTable design = Design();
  const unsigned long long seed = DataSeed(design, 12);
  MeasurementTable life = design, strain = design, runout = design;
  life[7][2] *= 1 + 1e-15;
  strain[12][1] = 0.0021;
  runout[3].runout = true;
  EXPECT_NE(DataSeed(life, 12), seed);
  EXPECT_NE(DataSeed(strain, 12), seed);
  EXPECT_NE(DataSeed(runout, 12), seed);
  EXPECT_NE(DataSeed(design, 11), seed);  // a test fewer
}

TEST(DataSeed, SameDataSameSeriesOtherDataOtherSeries) {
  const MeasurementTable design = Design();
  MeasurementTable other = design;
  other[1][2] *= 1.01;  // a different file of the same design
  const MeasurementTable a = SimulatedSeries(design, 12, kE, kCurve, 1);
  const MeasurementTable again = SimulatedSeries(design, 12, kE, kCurve, 1);
  const MeasurementTable b = SimulatedSeries(other, 12, kE, kCurve, 1);
  int differing = 0;
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(a[k][2], again[k][2]);
    if (a[k][2] != b[k][2]) ++differing;
  }
  EXPECT_EQ(differing, 12);
}

}  // namespace
}  // namespace enfit::confidence
