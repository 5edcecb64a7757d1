// Choosing the iteration's best ant and keeping it only on a strict improvement.
#include <gtest/gtest.h>

#include <map>

#include "dasa/dasa_class_modif.hpp"
#include "dasa_fixture.hpp"

namespace enfit {
namespace {

using testing::DasaProbe;
using testing::MakeDriverOptimiser;
using RecordingModif = testing::Recording;

constexpr int kAnts = 20;
constexpr int kParms = 5;

struct BestPathCase {
  const char* name;
  std::map<int, double> costs;  // ants not listed cost 10
  double bestCost;
  int expectedBestAnt;  // 0: no improvement
};

const BestPathCase kCases[] = {
    {"TieKeepsTheFirstAnt", {{1, 5}, {2, 3}, {3, 3}}, 100, 2},
    {"FirstAnt", {{1, 2}}, 100, 1},
    {"LastAnt", {{19, 4}, {20, 2}}, 100, 20},
    {"EqualToBestCostIsNoImprovement", {{4, 3}, {9, 3}}, 3, 0},
    {"EveryAntEqualToBestCost", {}, 10, 0},
    {"WorseThanBestCost", {{7, 6}}, 5, 0},
};

// Every ant gets its own path and candidate so the copied one is recognisable.
void FillAnts(DasaProbe& dasa, const std::map<int, double>& costs) {
  for (int j = 1; j <= kAnts; ++j) {
    for (int k = 1; k <= kParms; ++k) {
      dasa.antPath[j][k] = 1 + (j + k) % (2 * dasa.levels[k] + 1);
      dasa.antPoint[j][k] = 100 * j + k;
    }
    const auto it = costs.find(j);
    dasa.antCost[j] = it == costs.end() ? 10 : it->second;
  }
}

TEST(DasaBestPath, KeepsTheFirstLowestAntOnlyWhenStrictlyBetter) {
  for (const BestPathCase& c : kCases) {
    SCOPED_TRACE(c.name);
    RecordingModif dasa = MakeDriverOptimiser<RecordingModif>();
    testing::PlaceBestPoint(dasa);
    dasa.bestCost = c.bestCost;
    FillAnts(dasa, c.costs);
    const DASA_Base::IntVector pathBefore = dasa.bestPath;
    const Vector pointBefore = dasa.bestPoint;

    dasa.UpdateBestPath();

    if (c.expectedBestAnt == 0) {
      EXPECT_EQ(dasa.improvements, 0);
      EXPECT_EQ(dasa.nonImprovements, 1);
      EXPECT_EQ(dasa.bestPath, pathBefore);
      EXPECT_EQ(dasa.bestPoint, pointBefore);
      EXPECT_EQ(dasa.bestCost, c.bestCost);
      continue;
    }
    const int best = c.expectedBestAnt;
    EXPECT_EQ(dasa.improvements, 1);
    EXPECT_EQ(dasa.nonImprovements, 0);
    EXPECT_EQ(dasa.bestCost, dasa.antCost[best]);
    // The distributions are updated after the new best path is in place.
    EXPECT_EQ(dasa.bestPathSeenAtImprovement, dasa.bestPath);
    EXPECT_EQ(dasa.bestCostSeenAtImprovement, dasa.antCost[best]);
    for (int k = 1; k <= kParms; ++k) {
      EXPECT_EQ(dasa.bestPath[k], dasa.antPath[best][k]) << "parameter " << k;
      EXPECT_EQ(dasa.bestPoint[k], dasa.antPoint[best][k]) << "parameter " << k;
      EXPECT_EQ(dasa.centre[k], dasa.antPath[best][k]) << "parameter " << k;
    }
  }
}

}  // namespace
}  // namespace enfit
