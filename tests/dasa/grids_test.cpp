// The grids and the starting distributions of an optimiser built with the
// run driver's bounds and precision.
#include <gtest/gtest.h>

#include <cmath>

#include "dasa/dasa_class_modif.hpp"
#include "dasa_fixture.hpp"

namespace enfit {
namespace {

using testing::DasaProbe;
using testing::MakeDriverOptimiser;

// The weights use this value of pi, not the closer one of the library: the
// result files depend on it.
constexpr double kWeightPi = 3.141592653538979;

struct GridCase {
  const char* name;
  int parameter;
  int lowerExp;
  int upperExp;
  int levels;
  int positions;
  double centre;
};

// b and c span 0.99, whose decimal logarithm lies just below 0: upperExp 0.
const GridCase kGridCases[] = {
    {"sig_f", 1, -5, 4, 10, 21, 11}, {"b", 2, -5, 0, 6, 13, 7},    {"eps_f", 3, -5, 1, 7, 15, 8},
    {"c", 4, -5, 0, 6, 13, 7},       {"BETA", 5, -5, 1, 7, 15, 8},
};

TEST(DasaGrids, LevelsRowSizesAndCentresFollowFromBoundsAndPrecision) {
  const DasaProbe dasa = MakeDriverOptimiser<DasaProbe>();
  ASSERT_EQ(dasa.numParms, 5);
  ASSERT_EQ(dasa.numAnts, 20);
  EXPECT_EQ(dasa.levels[0], 1);
  EXPECT_EQ(dasa.offsets[0].size(), 4u);
  EXPECT_EQ(dasa.distribution[0].size(), 4u);
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    const int i = c.parameter;
    EXPECT_EQ(dasa.lowerExp[i], c.lowerExp);
    EXPECT_EQ(dasa.upperExp[i], c.upperExp);
    EXPECT_EQ(dasa.levels[i], c.levels);
    // Positions 1..2K+1 are used; position 0 is allocated and unused.
    EXPECT_EQ(dasa.offsets[i].size(), static_cast<std::size_t>(c.positions) + 1);
    EXPECT_EQ(dasa.distribution[i].size(), static_cast<std::size_t>(c.positions) + 1);
    EXPECT_EQ(dasa.centre[i], c.centre);
    EXPECT_EQ(dasa.step[i], 8.0 / (2 * c.levels));
    EXPECT_EQ(dasa.bestPath[i], c.levels + 1);
  }
}

TEST(DasaGrids, OffsetsAreSignedPowersMirroredAboutAZeroMiddle) {
  const DasaProbe dasa = MakeDriverOptimiser<DasaProbe>();
  // sig_f: 0 in the middle, the precision next to it, the bound range at the end.
  EXPECT_EQ(dasa.offsets[1][11], 0.0);
  EXPECT_EQ(dasa.offsets[1][12], 1e-5);
  EXPECT_EQ(dasa.offsets[1][21], 1e4);
  EXPECT_EQ(dasa.offsets[1][1], -1e4);
  EXPECT_EQ(dasa.offsets[1][10], -1e-5);
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    const int i = c.parameter;
    const int middle = c.levels + 1;
    for (int j = 1; j <= c.levels; ++j) {
      const double power = std::pow(10.0, c.lowerExp + j - 1);
      EXPECT_EQ(dasa.offsets[i][middle + j], power) << "position " << middle + j;
      EXPECT_EQ(dasa.offsets[i][middle - j], -power) << "position " << middle - j;
    }
    EXPECT_EQ(dasa.offsets[i][c.positions], std::pow(10.0, c.upperExp));
  }
}

TEST(DasaGrids, FreshRowIsASymmetricCauchyShapeAboutTheMiddle) {
  const DasaProbe dasa = MakeDriverOptimiser<DasaProbe>();
  EXPECT_EQ(dasa.scale, 4.0);
  EXPECT_EQ(dasa.evaporated, 0.0);
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.name);
    const Vector& row = dasa.distribution[c.parameter];
    const int middle = c.levels + 1;
    // Scale 4 and a step of 8/(2K): the middle is the density's peak 1/(4 pi)
    // and the ends lie one scale away from it, at half the peak.
    EXPECT_EQ(row[middle], 1 / (4 * kWeightPi));
    EXPECT_EQ(row[1], 1 / (8 * kWeightPi));
    EXPECT_EQ(row[c.positions], 1 / (8 * kWeightPi));
    for (int j = 1; j <= c.levels; ++j) {
      EXPECT_EQ(row[middle - j], row[middle + j]) << "distance " << j;
      EXPECT_LT(row[middle + j], row[middle + j - 1]) << "distance " << j;
    }
  }
}

TEST(DasaGrids, ResetRestoresTheStartingSpreadAndRowsOnly) {
  DasaProbe moved = MakeDriverOptimiser<DasaProbe>();
  const DasaProbe fresh = MakeDriverOptimiser<DasaProbe>();
  testing::PlaceBestPoint(moved);
  moved.bestPath = {0, 15, 2, 8, 13, 1};
  moved.AfterImprovement();
  moved.AfterNoImprovement();
  const Vector bestPoint = moved.bestPoint;
  const DASA_Base::IntVector bestPath = moved.bestPath;
  const Matrix offsets = moved.offsets;
  ASSERT_NE(moved.distribution, fresh.distribution);

  moved.ResetDistributions();

  EXPECT_EQ(moved.scale, 4.0);
  EXPECT_EQ(moved.evaporated, 0.0);
  EXPECT_EQ(moved.centre, fresh.centre);
  EXPECT_EQ(moved.step, fresh.step);
  EXPECT_EQ(moved.distribution, fresh.distribution);
  EXPECT_EQ(moved.bestPath, bestPath);
  EXPECT_EQ(moved.bestPoint, bestPoint);
  EXPECT_EQ(moved.bestCost, 1000);
  EXPECT_EQ(moved.offsets, offsets);
}

}  // namespace
}  // namespace enfit
