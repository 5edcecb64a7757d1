// The real-valued GA: construction, selection weights, the roulette, breeding
// (pairs, elite, refill), mutation with momentum, the best record, and the
// exact number and order of random draws that make a run reproducible.
#include "ga/rvga_base.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace enfit {
namespace {

const Vector kLower{0.0, 100, -1, 0.0001, -1, 0.50001};
const Vector kUpper{0.0, 10000, -0.01, 10, -0.01, 10};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The GA with its state and steps opened to the tests.
class GaProbe : public RVGA_Base {
 public:
  using RVGA_Base::Generation;
  using RVGA_Base::Mutate;
  using RVGA_Base::Reproduce;
  using RVGA_Base::RVGA_Base;
  using RVGA_Base::SelectionWeights;
  using RVGA_Base::SetInitialCosts;
  using RVGA_Base::UpdateCosts;

  using RVGA_Base::bestCost;
  using RVGA_Base::bestMom;
  using RVGA_Base::bestPoint;
  using RVGA_Base::currentCost;
  using RVGA_Base::currentMom;
  using RVGA_Base::currentPop;
  using RVGA_Base::fractLinCrossover;
  using RVGA_Base::lowerBound;
  using RVGA_Base::momThresh;
  using RVGA_Base::momWeight;
  using RVGA_Base::mutStep;
  using RVGA_Base::numCross;
  using RVGA_Base::numParms;
  using RVGA_Base::parentCost;
  using RVGA_Base::parentMom;
  using RVGA_Base::parentPop;
  using RVGA_Base::popSize;
  using RVGA_Base::probCrossover;
  using RVGA_Base::probMutation;
  using RVGA_Base::upperBound;
};

RVGA_Settings Settings(double probCrossover = 0.6, double fractLinCrossover = 0.5,
                       double probMutation = 0.05) {
  RVGA_Settings settings;
  settings.probCrossover = probCrossover;
  settings.fractLinCrossover = fractLinCrossover;
  settings.probMutation = probMutation;
  return settings;
}

std::unique_ptr<GaProbe> MakeGa(double probCrossover = 0.6, double fractLinCrossover = 0.5,
                                double probMutation = 0.05) {
  return std::make_unique<GaProbe>(Settings(probCrossover, fractLinCrossover, probMutation), kLower,
                                   kUpper);
}

// A stream restarted with `seed`, as every repetition starts.
RandomStream Restarted(SeedWord seed) {
  RandomStream stream;
  stream.SetSeed(seed);
  return stream;
}

// Parents whose every value and momentum says which member and position it
// came from, so a copied row can be traced back to its parent.
void LoadParents(GaProbe& ga, const std::vector<double>& costs, double bestCost) {
  for (int m = 1; m <= 20; ++m) {
    for (int j = 1; j <= 5; ++j) {
      const double range = kUpper[j] - kLower[j];
      ga.parentPop[m][j] = kLower[j] + range * (m + 0.1 * j) / 25;
      ga.parentMom[m][j] = -range * (m * 10 + j) * 1e-4;
      ga.currentPop[m][j] = -999;  // Reproduce must overwrite every row
      ga.currentMom[m][j] = -999;
    }
    ga.parentCost[m] = costs[m - 1];
  }
  ga.bestCost = bestCost;
  for (int j = 1; j <= 5; ++j) {
    ga.bestPoint[j] = kLower[j] + (kUpper[j] - kLower[j]) * 0.987;
    ga.bestMom[j] = 0.5 * j;
  }
}

// The member whose parent row (values and momentum) row r of the current
// population copies, or 0 when it copies none.
int CopiedParent(const GaProbe& ga, int r) {
  for (int m = 1; m <= 20; ++m) {
    if (ga.currentPop[r] == ga.parentPop[m] && ga.currentMom[r] == ga.parentMom[m]) return m;
  }
  return 0;
}

std::vector<double> UniformsAfterRestart(SeedWord seed, int count) {
  RandomStream stream = Restarted(seed);
  std::vector<double> u;
  for (int i = 0; i < count; ++i) u.push_back(stream.Ran1());
  return u;
}

// Costs 40..60 in a scrambled order, all different, lowest at member 9.
std::vector<double> VariedCosts() {
  std::vector<double> c;
  for (int m = 1; m <= 20; ++m) c.push_back(40 + (m * 7) % 20 + 0.25 * m);
  return c;
}

// Members 7 and 12 share the lowest Cost.
std::vector<double> TiedLowestCosts() {
  std::vector<double> c = VariedCosts();
  c[6] = 10;
  c[11] = 10;
  return c;
}

// ---------------------------------------------------------------- construction

struct CrossCase {
  const char* name;
  double probCrossover;
  int numCross;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const CrossCase& c, std::ostream* os) { *os << c.name; }

class NumCross : public ::testing::TestWithParam<CrossCase> {};

TEST_P(NumCross, IsTheRoundedShareOfTwentyMadeEvenAndCapped) {
  EXPECT_EQ(MakeGa(GetParam().probCrossover)->numCross, GetParam().numCross);
}

INSTANTIATE_TEST_SUITE_P(Settings, NumCross,
                         ::testing::Values(CrossCase{"P0_6", 0.6, 12},
                                           CrossCase{"P0_65LoweredToEven", 0.65, 12},
                                           CrossCase{"P0_97LoweredToEven", 0.97, 18},
                                           CrossCase{"P1_0", 1.0, 20}, CrossCase{"P0_02", 0.02, 0},
                                           CrossCase{"P0_05OneLoweredToZero", 0.05, 0},
                                           CrossCase{"P1_2CappedAtTwenty", 1.2, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RvgaConstruction, StoresSettingsAndASixteenthOfEachRangeAsMutationStep) {
  const GaProbe ga(RVGA_Settings{}, kLower, kUpper);
  EXPECT_EQ(ga.numParms, 5);
  EXPECT_EQ(ga.popSize, 20);
  EXPECT_EQ(ga.probCrossover, 0.6);
  EXPECT_EQ(ga.fractLinCrossover, 0.5);
  EXPECT_EQ(ga.probMutation, 0.05);
  EXPECT_EQ(ga.momWeight, 1.0);
  EXPECT_EQ(ga.momThresh, 2.0);
  const double steps[6] = {0,         (10000 - 100) / 16.0, 0.99 / 16, (10 - 0.0001) / 16,
                           0.99 / 16, (10 - 0.50001) / 16};
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(ga.lowerBound[j], kLower[j]) << j;
    EXPECT_EQ(ga.upperBound[j], kUpper[j]) << j;
    EXPECT_DOUBLE_EQ(ga.mutStep[j], steps[j]) << j;
    EXPECT_EQ(ga.mutStep[j], (kUpper[j] - kLower[j]) / 16) << j;
    for (int i = 1; i <= 20; ++i) {
      EXPECT_EQ(ga.parentMom[i][j], 0.0);
      EXPECT_EQ(ga.currentMom[i][j], 0.0);
    }
  }
  EXPECT_EQ(ga.parentPop.size(), 21u);
  EXPECT_EQ(ga.currentPop[20].size(), 6u);
}

// ----------------------------------------------------------- selection weights

struct WeightCase {
  const char* name;
  std::vector<double> costs;
  std::vector<double> weights;
};

void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

class SelectionWeightsTable : public ::testing::TestWithParam<WeightCase> {};

TEST_P(SelectionWeightsTable, GiveLowerCostsLargerWeightsSummingToOne) {
  const WeightCase& c = GetParam();
  auto ga = MakeGa();
  const int n = static_cast<int>(c.costs.size());
  Vector costs{-1.0}, weights(static_cast<std::size_t>(n) + 1, -1.0);
  costs.insert(costs.end(), c.costs.begin(), c.costs.end());
  ga->SelectionWeights(costs, n, weights);
  EXPECT_EQ(weights[0], -1.0) << "position 0 lies outside the vector";
  double sum = 0;
  for (int i = 1; i <= n; ++i) {
    EXPECT_NEAR(weights[i], c.weights[i - 1], 1e-12) << "member " << i;
    EXPECT_GT(weights[i], 0.0) << "member " << i;
    sum += weights[i];
  }
  EXPECT_NEAR(sum, 1.0, 1e-15);
}

const double kMx = -1e6;
INSTANTIATE_TEST_SUITE_P(
    Costs, SelectionWeightsTable,
    ::testing::Values(WeightCase{"OneMember", {7.0}, {1.0}},
                      // Reference point a = 3.000003: distances 2.000003, 1.000003, 0.000003.
                      WeightCase{"OneTwoThree",
                                 {1, 2, 3},
                                 {2.000003 / 3.000009, 1.000003 / 3.000009, 0.000003 / 3.000009}},
                      // a = 400.0004: close to 6/15, 5/15, 4/15 and a few ten-millionths.
                      WeightCase{"HundredToFourHundred",
                                 {100, 150, 200, 400},
                                 {300.0004 / 750.0016, 250.0004 / 750.0016, 200.0004 / 750.0016,
                                  0.0004 / 750.0016}},
                      WeightCase{"ScrambledOrder",
                                 {3, 1, 2},
                                 {0.000003 / 3.000009, 2.000003 / 3.000009, 1.000003 / 3.000009}},
                      // a = -1.000001 lies just below the largest Cost.
                      WeightCase{"NegativeCosts",
                                 {-3, -2, -1},
                                 {1.999999 / 2.999999, 0.999999 / 2.999999, 0.000001 / 2.999999}},
                      WeightCase{"EqualNonZero", {5, 5, 5, 5}, {0.25, 0.25, 0.25, 0.25}},
                      // The reference point equals the smallest Cost: no Cost is better.
                      WeightCase{"AllZero", {0, 0, 0}, {1.0 / 3, 1.0 / 3, 1.0 / 3}},
                      WeightCase{"SmallestIsTheReferencePoint", {kMx * 1.000001, kMx}, {0.5, 0.5}}),
    [](const auto& info) { return std::string(info.param.name); });

// -------------------------------------------------------------------- roulette

struct RouletteCase {
  const char* name;
  double u;
  int chosen;
};

void PrintTo(const RouletteCase& c, std::ostream* os) { *os << c.name; }

class RouletteTable : public ::testing::TestWithParam<RouletteCase> {};

TEST_P(RouletteTable, BothEndsInclusiveLowerIndexFirst) {
  // Member 3 has weight 0: its interval is the single point 0.5, which
  // member 2 claims first.
  const Vector cum{0.0, 0.25, 0.5, 0.5, 1.0};
  EXPECT_EQ(RouletteIndex(cum, 4, GetParam().u), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, RouletteTable,
    ::testing::Values(RouletteCase{"Zero", 0.0, 1}, RouletteCase{"OnFirstEdge", 0.25, 1},
                      RouletteCase{"JustPastFirstEdge", std::nextafter(0.25, 1.0), 2},
                      RouletteCase{"OnZeroWidthInterval", 0.5, 2},
                      RouletteCase{"JustPastZeroWidthInterval", std::nextafter(0.5, 1.0), 4},
                      RouletteCase{"OnLastEdge", 1.0, 4},
                      RouletteCase{"AboveTheTableChoosesNone", std::nextafter(1.0, 2.0), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ one-point cut

struct CutCase {
  const char* name;
  double u;
  int cut;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class OnePointCutTable : public ::testing::TestWithParam<CutCase> {};

TEST_P(OnePointCutTable, FourIntervalsNeverZeroOrFive) {
  EXPECT_EQ(OnePointCut(GetParam().u, 5), GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, OnePointCutTable,
    ::testing::Values(CutCase{"Zero", 0.0, 1}, CutCase{"RoundsToZero", 0.1, 1},
                      CutCase{"JustBelowThreeEighths", std::nextafter(0.375, 0.0), 1},
                      CutCase{"ThreeEighths", 0.375, 2},
                      CutCase{"JustBelowFiveEighths", std::nextafter(0.625, 0.0), 2},
                      CutCase{"FiveEighths", 0.625, 3},
                      CutCase{"JustBelowSevenEighths", std::nextafter(0.875, 0.0), 3},
                      CutCase{"SevenEighths", 0.875, 4},
                      CutCase{"LargestDraw", std::nextafter(1.0, 0.0), 4}),
    [](const auto& info) { return std::string(info.param.name); });

// -------------------------------------------------------------------- breeding

// The member a roulette draw u picks from `members`, weighted by their parent
// Costs through the object's own SelectionWeights; the first member when no
// interval holds u.
int Spin(GaProbe& ga, const std::vector<int>& members, double u) {
  const int m = static_cast<int>(members.size());
  Vector costs = MakeVector(m), weights = MakeVector(m), cum = MakeVector(m);
  for (int k = 1; k <= m; ++k) costs[k] = ga.parentCost[members[k - 1]];
  ga.SelectionWeights(costs, m, weights);
  for (int l = 1; l <= m; ++l) cum[l] = cum[l - 1] + weights[l];
  const int chosen = RouletteIndex(cum, m, u);
  return members[chosen == 0 ? 0 : chosen - 1];
}

// What Reproduce must leave in currentPop and currentMom, given the uniforms
// it will draw, taken in the fixed order: per pair first parent, second
// parent, kind, shift or cut; then one draw per refilled row.
struct Bred {
  Matrix pop, mom;
  int draws = 0;
};

Bred ExpectedBreeding(GaProbe& ga, const std::vector<double>& u) {
  Bred out{ga.currentPop, ga.currentMom, 0};
  std::vector<int> everyone;
  for (int m = 1; m <= 20; ++m) everyone.push_back(m);
  for (int pair = 1; pair <= ga.numCross / 2; ++pair) {
    const int p1 = Spin(ga, everyone, u[out.draws++]);
    std::vector<int> others;
    for (int m : everyone) {
      if (m != p1) others.push_back(m);
    }
    const int p2 = Spin(ga, others, u[out.draws++]);
    const bool linear = u[out.draws++] < ga.fractLinCrossover;
    const double v = u[out.draws++];
    Vector& a = out.pop[2 * pair - 1];
    Vector& b = out.pop[2 * pair];
    const Vector& x = ga.parentPop[p1];
    const Vector& y = ga.parentPop[p2];
    if (linear) {
      const double s = (v - 0.5) * 0.2;
      for (int j = 1; j <= 5; ++j) {
        a[j] = (0.6667 + s) * x[j] + (0.3333 - s) * y[j];
        b[j] = (0.3333 + s) * x[j] + (0.6667 - s) * y[j];
        out.mom[2 * pair - 1][j] = 0;
        out.mom[2 * pair][j] = 0;
      }
    } else {
      const int cut = OnePointCut(v, 5);
      for (int j = 1; j <= 5; ++j) {
        const int first = j <= cut ? p1 : p2, second = j <= cut ? p2 : p1;
        a[j] = ga.parentPop[first][j];
        b[j] = ga.parentPop[second][j];
        out.mom[2 * pair - 1][j] = ga.parentMom[first][j];
        out.mom[2 * pair][j] = ga.parentMom[second][j];
      }
    }
  }
  if (ga.numCross < 20) {
    const int e = ga.numCross + 1;
    int K = 1;
    for (int m = 2; m <= 20; ++m) {
      if (ga.parentCost[m] < ga.parentCost[K]) K = m;
    }
    int excluded = 0;
    if (ga.bestCost < ga.parentCost[K]) {
      for (int j = 1; j <= 5; ++j) out.pop[e][j] = ga.bestPoint[j], out.mom[e][j] = ga.bestMom[j];
    } else {
      out.pop[e] = ga.parentPop[K];
      out.mom[e] = ga.parentMom[K];
      excluded = K;
    }
    std::vector<int> left;
    for (int m : everyone) {
      if (m != excluded) left.push_back(m);
    }
    for (int r = e + 1; r <= 20; ++r) {
      const int member = Spin(ga, left, u[out.draws++]);
      out.pop[r] = ga.parentPop[member];
      out.mom[r] = ga.parentMom[member];
      left.erase(std::find(left.begin(), left.end(), member));
    }
  }
  return out;
}

struct BreedCase {
  const char* name;
  double probCrossover;
  double fractLinCrossover;
  std::vector<double> costs;
  double bestCostShift;  // bestCost = smallest Cost + shift (NaN: bestCost NaN)
  SeedWord seed;
};

void PrintTo(const BreedCase& c, std::ostream* os) { *os << c.name; }

class ReproduceDraws : public ::testing::TestWithParam<BreedCase> {};

TEST_P(ReproduceDraws, FollowTheFixedOrderOfDraws) {
  const BreedCase& c = GetParam();
  auto ga = MakeGa(c.probCrossover, c.fractLinCrossover);
  const double smallest = *std::min_element(c.costs.begin(), c.costs.end());
  LoadParents(*ga, c.costs, std::isnan(c.bestCostShift) ? kNaN : smallest + c.bestCostShift);
  const Bred expected = ExpectedBreeding(*ga, UniformsAfterRestart(c.seed, 80));

  RandomStream stream = Restarted(c.seed);
  ga->Reproduce(stream);
  EXPECT_EQ(stream.draws(), expected.draws);
  for (int r = 1; r <= 20; ++r) {
    EXPECT_EQ(ga->currentPop[r], expected.pop[r]) << "row " << r;
    EXPECT_EQ(ga->currentMom[r], expected.mom[r]) << "row " << r;
  }
}

const std::vector<double> kAllNaN(20, kNaN);
const std::vector<double> kAllZero(20, 0.0);

INSTANTIATE_TEST_SUITE_P(
    Parents, ReproduceDraws,
    ::testing::Values(BreedCase{"DriverSettings", 0.6, 0.5, VariedCosts(), 0.0, -100},
                      BreedCase{"DriverSettingsOtherSeed", 0.6, 0.5, VariedCosts(), 0.0, -24567},
                      BreedCase{"TiedLowestCosts", 0.6, 0.5, TiedLowestCosts(), 0.0, -765},
                      BreedCase{"BestLeftTheParents", 0.6, 0.5, TiedLowestCosts(), -1.0, -9684},
                      // Every draw lies below 1 and none below 0: all linear, all one-point.
                      BreedCase{"AllLinear", 0.6, 1.0, VariedCosts(), 0.0, -11},
                      BreedCase{"AllOnePoint", 0.6, 0.0, VariedCosts(), 0.0, -11},
                      BreedCase{"NoCrossover", 0.02, 0.5, VariedCosts(), 0.0, -123},
                      BreedCase{"NineteenFromPairs", 0.97, 0.5, VariedCosts(), 0.0, -3435},
                      BreedCase{"AllFromPairs", 1.0, 0.5, VariedCosts(), 0.0, -1000},
                      // Costs that are not numbers: every draw falls back to its default.
                      BreedCase{"CostsNotNumbers", 0.6, 0.5, kAllNaN, kNaN, -100},
                      BreedCase{"AllCostsZero", 0.6, 0.5, kAllZero, 0.0, -8675}),
    [](const auto& info) { return std::string(info.param.name); });

struct ShapeCase {
  const char* name;
  double probCrossover;
  int elite;  // row of the elite member, 0 when there is none
  int draws;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class BreedingShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BreedingShape, EliteIsTheLowestIndexedBestParentAndRefillTakesEachOtherParentOnce) {
  const ShapeCase& c = GetParam();
  for (SeedWord seed0 : {-100, -123, -765, -9684, -10000}) {
    auto ga = MakeGa(c.probCrossover);
    LoadParents(*ga, TiedLowestCosts(), 10.0);  // the best record is parent 7
    const Vector bestBefore = ga->bestPoint;
    RandomStream stream = Restarted(seed0);
    ga->Reproduce(stream);
    EXPECT_EQ(stream.draws(), c.draws) << "seed " << seed0;
    EXPECT_EQ(ga->bestPoint, bestBefore) << "breeding leaves the best record alone";
    EXPECT_EQ(ga->bestCost, 10.0);

    if (c.elite == 0) continue;
    EXPECT_EQ(CopiedParent(*ga, c.elite), 7) << "seed " << seed0 << ": 7 and 12 tie, 7 is first";
    std::set<int> refilled;
    for (int r = c.elite + 1; r <= 20; ++r) {
      const int m = CopiedParent(*ga, r);
      EXPECT_NE(m, 0) << "seed " << seed0 << ", row " << r << " is a parent with its momentum";
      EXPECT_NE(m, 7) << "seed " << seed0 << ", row " << r << ": the elite parent is excluded";
      EXPECT_TRUE(refilled.insert(m).second) << "seed " << seed0 << ", member " << m << " twice";
    }
    if (c.elite == 1) {
      EXPECT_EQ(refilled.size(), 19u) << "rows 1..20 hold every parent once";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(NumCross, BreedingShape,
                         ::testing::Values(ShapeCase{"Zero", 0.02, 1, 19},
                                           ShapeCase{"Twelve", 0.6, 13, 31},
                                           ShapeCase{"Eighteen", 0.97, 19, 37},
                                           ShapeCase{"Twenty", 1.0, 0, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Reproduce, BestRecordBelowEveryParentTakesTheEliteRowAndExcludesNoOne) {
  bool bestParentRefilled = false;
  for (SeedWord seed0 : {-100, -123, -765, -9684, -10000, -8675, -11, -24567}) {
    auto ga = MakeGa();
    LoadParents(*ga, TiedLowestCosts(), 9.5);
    RandomStream stream = Restarted(seed0);
    ga->Reproduce(stream);
    for (int j = 1; j <= 5; ++j) {
      EXPECT_EQ(ga->currentPop[13][j], ga->bestPoint[j]) << "seed " << seed0;
      EXPECT_EQ(ga->currentMom[13][j], ga->bestMom[j]) << "seed " << seed0;
    }
    std::set<int> refilled;
    for (int r = 14; r <= 20; ++r) {
      const int m = CopiedParent(*ga, r);
      EXPECT_NE(m, 0) << "seed " << seed0 << ", row " << r;
      EXPECT_TRUE(refilled.insert(m).second) << "seed " << seed0 << ", member " << m << " twice";
    }
    bestParentRefilled = bestParentRefilled || refilled.count(7) > 0;
  }
  EXPECT_TRUE(bestParentRefilled) << "with nobody excluded, the favourite parent gets drawn";
}

// -------------------------------------------------------------------- mutation

// Weights chosen by the test instead of computed from Costs: odd rows sit
// exactly on the momentum threshold 2/20, even rows just above it.
class FixedWeightsGa : public GaProbe {
 public:
  using GaProbe::GaProbe;
  void SelectionWeights(const Vector&, int n, Vector& weights) override {
    for (int i = 1; i <= n; ++i) weights[i] = i % 2 == 1 ? 0.1 : std::nextafter(0.1, 1.0);
  }
};

// Members near the bounds (rows 4k: just below the upper bound, 4k+1: just
// above the lower one) with momentum, so steps both cross bounds and use
// the momentum term.
void LoadCurrent(GaProbe& ga) {
  for (int i = 1; i <= 20; ++i) {
    ga.parentCost[i] = 50.0 + i;
    for (int j = 1; j <= 5; ++j) {
      const double step = ga.mutStep[j];
      double x = kLower[j] + (kUpper[j] - kLower[j]) * (0.3 + 0.02 * i);
      if (i % 4 == 0) x = kUpper[j] - 0.01 * step;
      if (i % 4 == 1) x = kLower[j] + 0.01 * step;
      ga.currentPop[i][j] = x;
      ga.currentMom[i][j] = (j % 2 == 0 ? 0.5 : -0.5) * step;
    }
  }
}

struct MutationCase {
  const char* name;
  double probMutation;
  bool fixedWeights;
};

void PrintTo(const MutationCase& c, std::ostream* os) { *os << c.name; }

class MutateDraws : public ::testing::TestWithParam<MutationCase> {};

TEST_P(MutateDraws, OneTestDrawPerParameterThenAGaussianStepForThoseThatMutate) {
  const MutationCase& c = GetParam();
  std::unique_ptr<GaProbe> ga =
      c.fixedWeights
          ? std::make_unique<FixedWeightsGa>(Settings(0.6, 0.5, c.probMutation), kLower, kUpper)
          : MakeGa(0.6, 0.5, c.probMutation);
  LoadCurrent(*ga);
  Vector weights = MakeVector(20);
  ga->SelectionWeights(ga->parentCost, 20, weights);
  const double threshold = 2.0 / 20;

  // Deviates in the order the parameters claim them: row by row, one test
  // draw each, a deviate only for those that pass.
  RandomStream twin = Restarted(-765);
  std::vector<std::vector<double>> deviate(21, std::vector<double>(6, kNaN));
  int mutated = 0;
  for (int i = 1; i <= 20; ++i) {
    for (int j = 1; j <= 5; ++j) {
      if (twin.Ran1() < c.probMutation) deviate[i][j] = twin.GaussianDeviate(), ++mutated;
    }
  }
  const long long twinDraws = twin.draws();
  EXPECT_GE(twinDraws, 100 + mutated);

  const Matrix oldPop = ga->currentPop, oldMom = ga->currentMom;
  RandomStream stream = Restarted(-765);
  ga->Mutate(stream);
  EXPECT_EQ(stream.draws(), twinDraws) << "100 test draws plus the deviates' draws";

  int onUpper = 0, onLower = 0, momentumBranch = 0;
  for (int i = 1; i <= 20; ++i) {
    for (int j = 1; j <= 5; ++j) {
      const double old = oldPop[i][j], g = deviate[i][j];
      if (std::isnan(g)) {
        EXPECT_EQ(ga->currentPop[i][j], old) << i << "," << j << " not mutated keeps its value";
        EXPECT_EQ(ga->currentMom[i][j], oldMom[i][j]) << i << "," << j << " and its momentum";
        continue;
      }
      // A weight at the threshold gets the momentum term; above it, none.
      const bool withMomentum = !(threshold < weights[i]);
      momentumBranch += withMomentum;
      double moved =
          withMomentum ? g * ga->mutStep[j] + (oldMom[i][j] * 1.0 + old) : g * ga->mutStep[j] + old;
      if (moved > kUpper[j]) moved = kUpper[j], ++onUpper;
      if (moved < kLower[j]) moved = kLower[j], ++onLower;
      EXPECT_EQ(ga->currentPop[i][j], moved) << "row " << i << ", parameter " << j;
      EXPECT_EQ(ga->currentMom[i][j], old - moved) << "row " << i << ", parameter " << j;
    }
  }
  if (c.probMutation == 1.0) {
    EXPECT_EQ(mutated, 100);
    EXPECT_GT(onUpper, 0) << "some steps cross the upper bound and end on it";
    EXPECT_GT(onLower, 0) << "some steps cross the lower bound and end on it";
    if (c.fixedWeights) {
      EXPECT_EQ(momentumBranch, 50);
    }
  }
  if (c.probMutation == 0.0) {
    EXPECT_EQ(twinDraws, 100);
  }
}

INSTANTIATE_TEST_SUITE_P(Settings, MutateDraws,
                         ::testing::Values(MutationCase{"DriverSettings", 0.05, false},
                                           MutationCase{"NoMutation", 0.0, false},
                                           MutationCase{"EveryParameter", 1.0, false},
                                           MutationCase{"WeightsOnTheThreshold", 1.0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Mutate, TestDrawEqualToTheProbabilityDoesNotMutate) {
  const double first = UniformsAfterRestart(-100, 1)[0];
  for (double probability : {first, std::nextafter(first, 1.0)}) {
    auto ga = MakeGa(0.6, 0.5, probability);
    LoadCurrent(*ga);
    const double value = ga->currentPop[1][1], momentum = ga->currentMom[1][1];
    RandomStream stream = Restarted(-100);
    ga->Mutate(stream);
    if (probability == first) {
      EXPECT_EQ(ga->currentPop[1][1], value);
      EXPECT_EQ(ga->currentMom[1][1], momentum);
    } else {
      EXPECT_NE(ga->currentPop[1][1], value) << "a draw just below the probability mutates";
    }
  }
}

// --------------------------------------------------------- bookkeeping, slots

TEST(RvgaBookkeeping, BestRecordKeepsTheFirstOfEqualCostsAndOnlyMovesOnStrictImprovement) {
  auto ga = MakeGa();
  Matrix population = MakeMatrix(20, 5);
  for (int i = 1; i <= 20; ++i) {
    for (int j = 1; j <= 5; ++j) population[i][j] = kLower[j] + (kUpper[j] - kLower[j]) * i / 21.0;
  }
  ga->SetPopulation(population);
  Vector costs = MakeVector(20);
  for (int i = 1; i <= 20; ++i) costs[i] = 100 + i;
  costs[5] = costs[9] = 50;
  ga->SetInitialCosts(costs);
  EXPECT_EQ(ga->bestCost, 50);
  EXPECT_EQ(ga->bestPoint, population[5]);
  EXPECT_EQ(ga->parentCost, costs);
  EXPECT_EQ(ga->currentCost, costs);

  // Equal to the record: nothing changes, even from another row.
  ga->currentPop[3][1] = 4321;
  ga->currentMom[3][1] = -7;
  Vector next = costs;
  next[5] = 60;
  next[3] = 50;
  ga->UpdateCosts(next);
  EXPECT_EQ(ga->bestPoint, population[5]);
  EXPECT_EQ(ga->parentCost, costs) << "the Costs delivered before become the parents' Costs";
  EXPECT_EQ(ga->currentCost, next);

  // Strictly lower: the row and its momentum are recorded.
  next[3] = 49;
  ga->UpdateCosts(next);
  EXPECT_EQ(ga->bestCost, 49);
  EXPECT_EQ(ga->bestPoint, ga->currentPop[3]);
  EXPECT_EQ(ga->bestMom, ga->currentMom[3]);
  EXPECT_EQ(ga->bestMom[1], -7);
}

// Records what Generation hands to the virtual operations.
class RecordingGa : public GaProbe {
 public:
  using GaProbe::GaProbe;
  std::vector<std::string> calls;
  std::vector<int> weightSizes;
  Matrix currentBefore, momBefore;
  bool promotedBeforeReproduce = false;
  RandomStream* seenStream = nullptr;

  void SelectionWeights(const Vector& costs, int n, Vector& weights) override {
    weightSizes.push_back(n);
    RVGA_Base::SelectionWeights(costs, n, weights);
  }
  void Reproduce(RandomStream& stream) override {
    calls.push_back("Reproduce");
    promotedBeforeReproduce =
        parentPop == currentBefore && parentMom == momBefore && parentCost == currentCost;
    seenStream = &stream;
    RVGA_Base::Reproduce(stream);
  }
  void Mutate(RandomStream& stream) override {
    calls.push_back("Mutate");
    EXPECT_EQ(&stream, seenStream) << "both operations draw from the caller's stream";
    RVGA_Base::Mutate(stream);
  }
};

TEST(RvgaSlots, GenerationPromotesThenCallsTheDerivedOperationsInOrder) {
  RecordingGa ga(RVGA_Settings{}, kLower, kUpper);
  Matrix population = MakeMatrix(20, 5);
  for (int i = 1; i <= 20; ++i) {
    for (int j = 1; j <= 5; ++j) population[i][j] = kLower[j] + (kUpper[j] - kLower[j]) * i / 21.0;
  }
  ga.SetPopulation(population);
  Vector costs = MakeVector(20);
  for (int i = 1; i <= 20; ++i) costs[i] = 100 + (i * 3) % 20;  // lowest at member 20
  ga.SetInitialCosts(costs);
  // As after an earlier generation: new members, momenta and Costs.
  Vector delivered = MakeVector(20);
  for (int i = 1; i <= 20; ++i) {
    delivered[i] = costs[i] - 1;
    for (int j = 1; j <= 5; ++j) {
      ga.currentPop[i][j] += 0.001 * (kUpper[j] - kLower[j]);
      ga.currentMom[i][j] = -0.001 * (kUpper[j] - kLower[j]);
    }
  }
  ga.UpdateCosts(delivered);
  ga.currentBefore = ga.currentPop;
  ga.momBefore = ga.currentMom;

  RandomStream stream = Restarted(-100);
  ga.Generation(stream);
  EXPECT_EQ(ga.calls, (std::vector<std::string>{"Reproduce", "Mutate"}));
  EXPECT_TRUE(ga.promotedBeforeReproduce);
  EXPECT_EQ(ga.seenStream, &stream);
  EXPECT_EQ(stream.seed(), 1);
  // Weights for the parents, afresh for each second parent (19 candidates),
  // then before every refill draw over the shrinking list (the elite parent
  // excluded), then once more for Mutate.
  EXPECT_EQ(ga.weightSizes,
            (std::vector<int>{20, 19, 19, 19, 19, 19, 19, 19, 18, 17, 16, 15, 14, 13, 20}));
}

// ------------------------------------------------------------------ protocol

TEST(RvgaProtocol, FirstAskHandsOutThePopulationUndrawnAndEachLaterAskIsOneGeneration) {
  Matrix population = MakeMatrix(20, 5);
  for (int i = 1; i <= 20; ++i) {
    for (int j = 1; j <= 5; ++j) population[i][j] = kLower[j] + (kUpper[j] - kLower[j]) * i / 21.0;
  }
  Vector costs = MakeVector(20);
  for (int i = 1; i <= 20; ++i) costs[i] = 100 + (i * 7) % 20;  // lowest at member 20

  GaProbe ga(RVGA_Settings{}, kLower, kUpper);
  ga.SetPopulation(population);
  RandomStream stream = Restarted(-765);
  const Candidates start = ga.Ask(stream);
  EXPECT_EQ(start.count, 20);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(start.rows[i], population[i]) << "member " << i;
  EXPECT_EQ(stream.draws(), 0) << "the starting population draws nothing";
  ga.Tell(costs);
  EXPECT_EQ(ga.BestCost(), 100);
  EXPECT_EQ(ga.BestPoint(), population[20]);

  // A twin driven through the steps directly must agree at every iteration.
  GaProbe twin(RVGA_Settings{}, kLower, kUpper);
  twin.SetPopulation(population);
  twin.SetInitialCosts(costs);
  RandomStream twinStream = Restarted(-765);
  for (int t = 1; t <= 5; ++t) {
    const Candidates next = ga.Ask(stream);
    twin.Generation(twinStream);
    EXPECT_EQ(next.count, 20);
    EXPECT_EQ(&next.rows, &ga.currentPop) << "the candidates are the new generation itself";
    EXPECT_EQ(ga.currentPop, twin.currentPop) << "iteration " << t;
    EXPECT_EQ(stream.draws(), twinStream.draws()) << "iteration " << t;
    Vector told = MakeVector(20);
    for (int i = 1; i <= 20; ++i) told[i] = 99.5 - t + (i * 3) % 20;
    ga.Tell(told);
    twin.UpdateCosts(told);
    EXPECT_EQ(ga.BestCost(), twin.bestCost) << "iteration " << t;
    EXPECT_EQ(ga.BestPoint(), twin.bestPoint) << "iteration " << t;
    EXPECT_EQ(ga.BestCost(), 99.5 - t) << "every iteration here improves the record";
  }
}

}  // namespace
}  // namespace enfit
