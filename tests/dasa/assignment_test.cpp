// Assignment as the run driver uses it: a long-lived, default-constructed
// object takes over each repetition's freshly built optimiser.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "dasa/dasa_class_modif.hpp"
#include "dasa_fixture.hpp"

namespace enfit {
namespace {

using testing::MakeDriverOptimiser;

// Checks move assignment in two ways. One test moves a changed object into a default-constructed
// one, then compares its state, its buffer addresses and the emptied source. ExpectSameState
// compares exactly against a twin built by the same calls, because the source has nothing left to
// compare with. The other tests assign an object of one class to a target of the other and run two
// updates, whose rows show which class's steps ran.
void ExpectSameState(const DASA_Base& actual, const DASA_Base& expected) {
  EXPECT_EQ(actual.numAnts, expected.numAnts);
  EXPECT_EQ(actual.numParms, expected.numParms);
  EXPECT_EQ(actual.b, expected.b);
  EXPECT_EQ(actual.ro, expected.ro);
  EXPECT_EQ(actual.s_plus, expected.s_plus);
  EXPECT_EQ(actual.s_minus, expected.s_minus);
  EXPECT_EQ(actual.scale, expected.scale);
  EXPECT_EQ(actual.evaporated, expected.evaporated);
  EXPECT_EQ(actual.scaleInit, expected.scaleInit);
  EXPECT_EQ(actual.evaporatedInit, expected.evaporatedInit);
  EXPECT_EQ(actual.upperExp, expected.upperExp);
  EXPECT_EQ(actual.lowerExp, expected.lowerExp);
  EXPECT_EQ(actual.levels, expected.levels);
  EXPECT_EQ(actual.centre, expected.centre);
  EXPECT_EQ(actual.lowerBound, expected.lowerBound);
  EXPECT_EQ(actual.upperBound, expected.upperBound);
  EXPECT_EQ(actual.eps, expected.eps);
  EXPECT_EQ(actual.offsets, expected.offsets);
  EXPECT_EQ(actual.distribution, expected.distribution);
  EXPECT_EQ(actual.step, expected.step);
  EXPECT_EQ(actual.antPath, expected.antPath);
  EXPECT_EQ(actual.antPoint, expected.antPoint);
  EXPECT_EQ(actual.antCost, expected.antCost);
  EXPECT_EQ(actual.bestPath, expected.bestPath);
  EXPECT_EQ(actual.bestPoint, expected.bestPoint);
  EXPECT_EQ(actual.bestCost, expected.bestCost);
}

// Serves for a default-constructed object and for one that was moved from. A plain integer keeps
// its value when moved, so the zero counts need more than a member-by-member move.
void ExpectOwnsNothing(const DASA_Base& dasa) {
  EXPECT_EQ(dasa.numAnts, 0);
  EXPECT_EQ(dasa.numParms, 0);
  for (const auto* v : {&dasa.upperExp, &dasa.lowerExp, &dasa.levels, &dasa.bestPath}) {
    EXPECT_TRUE(v->empty());
  }
  for (const auto* v : {&dasa.centre, &dasa.lowerBound, &dasa.upperBound, &dasa.eps, &dasa.step,
                        &dasa.antCost, &dasa.bestPoint}) {
    EXPECT_TRUE(v->empty());
  }
  EXPECT_TRUE(dasa.offsets.empty());
  EXPECT_TRUE(dasa.distribution.empty());
  EXPECT_TRUE(dasa.antPath.empty());
  EXPECT_TRUE(dasa.antPoint.empty());
}

// A state that differs from a fresh object's in every kind of member.
void MoveAway(DASA_Base& dasa) {
  testing::PlaceBestPoint(dasa);
  dasa.bestCost = 42;
  dasa.bestPath = {0, 15, 2, 8, 13, 1};
  // The order matters: the improvement reads the bestPath set above and makes evaporated nonzero,
  // and the next step then slides the centres, for parameter 1 from 15 to 14.2.
  dasa.AfterImprovement();
  dasa.AfterNoImprovement();
  for (int j = 1; j <= dasa.numAnts; ++j) {
    dasa.antCost[j] = j;
    dasa.antPath[j][1] = 1 + j;
    dasa.antPoint[j][2] = -0.1 * j;
  }
}

TEST(DasaAssignment, TargetTakesOverTheArraysAndTheSourceIsLeftEmpty) {
  DASA_Class_Modif target;
  ExpectOwnsNothing(target);

  DASA_Class_Modif source = MakeDriverOptimiser<DASA_Class_Modif>();
  MoveAway(source);
  DASA_Class_Modif reference = MakeDriverOptimiser<DASA_Class_Modif>();
  MoveAway(reference);
  // Taken while source still owns the buffers. Row addresses alone would also match if the rows
  // were moved one by one into a new table, so the tables' addresses are kept too.
  const double* distributionRow = source.distribution[1].data();
  const double* offsetRow = source.offsets[1].data();
  const Vector* distributionTable = source.distribution.data();
  const DASA_Base::IntVector* pathTable = source.antPath.data();
  const int* pathRow = source.antPath[3].data();
  const double* pointRow = source.antPoint[3].data();
  const double* bestPoint = source.bestPoint.data();
  const int* levels = source.levels.data();

  target = std::move(source);

  ExpectSameState(target, reference);
  // Handed over, not duplicated.
  EXPECT_EQ(target.distribution[1].data(), distributionRow);
  EXPECT_EQ(target.offsets[1].data(), offsetRow);
  EXPECT_EQ(target.distribution.data(), distributionTable);
  EXPECT_EQ(target.antPath.data(), pathTable);
  EXPECT_EQ(target.antPath[3].data(), pathRow);
  EXPECT_EQ(target.antPoint[3].data(), pointRow);
  EXPECT_EQ(target.bestPoint.data(), bestPoint);
  EXPECT_EQ(target.levels.data(), levels);
  ExpectOwnsNothing(source);

  // The next repetition: the target starts over from the new object alone.
  target = MakeDriverOptimiser<DASA_Class_Modif>();
  // Until this second assignment the target held the changed state, such as a bestCost of 42, so a
  // leftover member would show.
  ExpectSameState(target, MakeDriverOptimiser<DASA_Class_Modif>());
}

// The target's own distribution updates run after it took over an object of
// the other class: the derived class rescales rows to a peak of 1, the base
// class leaves the pure Cauchy shape, whose peak here is far below 1.
template <class Target, class Source>
void ExpectTargetsUpdatesRun(bool rowsPeakAtOne) {
  testing::Recording<Target> target;
  // Assigning through a base reference accepts either class as source and cannot change the
  // target's dynamic type.
  DASA_Base& asBase = target;
  asBase = MakeDriverOptimiser<Source>();
  // Has to follow the assignment: before it numParms is 0, so no coordinate would be written.
  testing::PlaceBestPoint(target);
  for (int j = 1; j <= target.numAnts; ++j) target.antCost[j] = target.bestCost + 1;
  // Ant 4 costs 999 against a bestCost of 1000 and the others cost 1001, so the first update
  // improves. The second finds 999 again, which is not strictly better, so each kind of step runs
  // once.
  target.antCost[4] = target.bestCost - 1;
  target.antPath[4] = {0, 15, 2, 8, 13, 1};

  target.UpdateBestPath();
  target.UpdateBestPath();

  EXPECT_EQ(target.improvements, 1);
  EXPECT_EQ(target.nonImprovements, 1);
  for (int i = 1; i <= target.numParms; ++i) {
    const Vector& row = target.distribution[i];
    const double peak = *std::max_element(row.begin() + 1, row.end());
    // A row divided by its own peak has a largest weight of exactly 1. The base class ends with w
    // = 4.0392 - 0.6528 = 3.3864, so its peak is at most 1 / (pi * w), about 0.094.
    EXPECT_EQ(peak == 1.0, rowsPeakAtOne) << "parameter " << i << ", peak " << peak;
  }
}

TEST(DasaAssignment, DerivedTargetKeepsItsClass) {
  ExpectTargetsUpdatesRun<DASA_Class_Modif, DASA_Base>(true);
}

TEST(DasaAssignment, BaseTargetKeepsItsClass) {
  ExpectTargetsUpdatesRun<DASA_Base, DASA_Class_Modif>(false);
}

}  // namespace
}  // namespace enfit
