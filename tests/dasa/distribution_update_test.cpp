// How the spread, the centres and the distribution rows react to an
// iteration with and without improvement, in both optimiser classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "dasa/dasa_class_modif.hpp"
#include "dasa_fixture.hpp"

namespace enfit {
namespace {

using testing::DasaProbe;
using testing::Kind;
using testing::MakeDriverOptimiser;

// Runs update steps on a probe and compares the outcome with values worked out separately. The
// tables give the start state, the steps and the expected spread, centre or working scale; Make
// builds the probe for one class and Apply runs one step. ExpectRowsBuiltWith recomputes the rows
// from a copy of the distribution, which has to be taken directly before the step under test
// because the derived class adds to its old rows. A test sets bestPath before the step, since the
// centres are placed by it.
constexpr double kWeightPi = 3.141592653538979;

enum class Step { Improvement, NoImprovement };

const char* Name(Kind kind) { return kind == Kind::Base ? "DASA_Base" : "DASA_Class_Modif"; }

std::unique_ptr<DasaProbe> Make(Kind kind) {
  const RunSetup& s = testing::DriverSettings();
  return std::make_unique<DasaProbe>(DASA_Settings{}, s.lower, s.upper, kind);
}

void Apply(DasaProbe& dasa, Step step) {
  if (step == Step::Improvement) {
    dasa.AfterImprovement();
  } else {
    dasa.AfterNoImprovement();
  }
}

// A best path with parameters above, below and on the middle position.
const DASA_Base::IntVector kMixedPath{0, 15, 2, 8, 13, 1};

// The weight is largest, 1 / (kWeightPi * w), where p equals centre, and half of that where (p -
// centre) * step equals w. Rows are compared exactly, so regrouping these operations could fail
// the tests through rounding alone.
double Cauchy(const DasaProbe& dasa, int i, int p, double centre, double w) {
  const double x = ((p - centre) * dasa.step[i]) / w;
  return 1 / (kWeightPi * w * (1 + x * x));
}

// The rows a step must leave, from the rows before it and the working scale
// it should use: the base class replaces each row by the Cauchy shape about
// the new centre, the derived class adds that shape and rescales the row to a
// largest weight of 1.
void ExpectRowsBuiltWith(Kind kind, const DasaProbe& after, const Matrix& before, double w) {
  for (int i = 1; i <= after.numParms; ++i) {
    const int positions = 2 * after.levels[i] + 1;
    // Starting from a copy makes the comparison cover position 0 too, which a step must leave as
    // it was.
    Vector expected = before[i];
    for (int p = 1; p <= positions; ++p) {
      const double shape = Cauchy(after, i, p, after.centre[i], w);
      expected[p] = kind == Kind::Base ? shape : before[i][p] + shape;
    }
    if (kind == Kind::Modif) {
      const double peak = *std::max_element(expected.begin() + 1, expected.end());
      for (int p = 1; p <= positions; ++p) expected[p] = expected[p] / peak;
    }
    EXPECT_EQ(after.distribution[i], expected) << Name(kind) << ", parameter " << i;
  }
}

// The numbers are the state after the last step, with w = scale - evaporated. An improvement turns
// the fresh scale 4 into 4 * 1.02 = 4.08 and sets evaporated to 0.2 of that in the base class
// (0.816) and half of it in the derived one (2.04). A step without improvement multiplies scale by
// 0.99 and evaporated by 0.8, so a fresh object's 0 stays 0.
struct SpreadCase {
  const char* name;
  Kind kind;
  std::vector<Step> steps;
  double scale;
  double evaporated;
  double w;
};

// Starting from a fresh object with the driver's settings.
const SpreadCase kSpreadCases[] = {
    {"BaseImprovement", Kind::Base, {Step::Improvement}, 4.08, 0.2 * 4.08, 0.8 * 4.08},
    {"BaseImprovementThenNone",
     Kind::Base,
     {Step::Improvement, Step::NoImprovement},
     4.08 * 0.99,
     0.8 * 0.2 * 4.08,
     4.08 * 0.99 - 0.8 * 0.2 * 4.08},
    {"ModifImprovement", Kind::Modif, {Step::Improvement}, 4.08, 2.04, 2.04},
    {"ModifImprovementThenNone",
     Kind::Modif,
     {Step::Improvement, Step::NoImprovement},
     4.08 * 0.99,
     0.8 * 2.04,
     4.08 * 0.99 - 0.8 * 2.04},
    {"BaseFirstNone", Kind::Base, {Step::NoImprovement}, 3.96, 0.0, 3.96},
    {"ModifFirstNone", Kind::Modif, {Step::NoImprovement}, 3.96, 0.0, 3.96},
};

TEST(DasaDistributionUpdate, SpreadFollowsTheTableForBothClasses) {
  for (const SpreadCase& c : kSpreadCases) {
    SCOPED_TRACE(c.name);
    auto dasa = Make(c.kind);
    dasa->bestPath = kMixedPath;
    Matrix before;
    for (Step step : c.steps) {
      // Overwritten on each pass, so after the loop it holds the rows from before the last step.
      before = dasa->distribution;
      Apply(*dasa, step);
    }
    EXPECT_DOUBLE_EQ(dasa->scale, c.scale);
    EXPECT_DOUBLE_EQ(dasa->evaporated, c.evaporated);
    // Taken from the object and not from c.w, whose last bits may differ, because the rows are
    // compared exactly.
    const double w = dasa->scale - dasa->evaporated;
    EXPECT_DOUBLE_EQ(w, c.w);
    ExpectRowsBuiltWith(c.kind, *dasa, before, w);
  }
}

TEST(DasaDistributionUpdate, ImprovementCentresEveryRowOnTheBestPath) {
  for (Kind kind : {Kind::Base, Kind::Modif}) {
    SCOPED_TRACE(Name(kind));
    auto dasa = Make(kind);
    dasa->bestPath = kMixedPath;
    dasa->AfterImprovement();
    for (int i = 1; i <= dasa->numParms; ++i) EXPECT_EQ(dasa->centre[i], kMixedPath[i]);
  }
}

// While centre and bestPath lie on the same side of the middle, each step keeps 0.8 of the
// centre's distance from it: 15 goes to 11 + 0.8 * 4 = 14.2, then to 13.56. If either is on the
// middle, or they lie on opposite sides, the centre goes straight to 11.
struct SlideCase {
  const char* name;
  int bestPath;  // sig_f, whose middle position is 11
  double centre;
  double afterOne;
  double afterTwo;
};

const SlideCase kSlideCases[] = {
    {"UpperSide", 15, 15, 14.2, 11 + 0.64 * 4}, {"LowerSide", 7, 7, 7.8, 11 - 0.64 * 4},
    {"BestPathOnMiddle", 11, 15, 11, 11},       {"CentreOnMiddle", 15, 11, 11, 11},
    {"CentreOnFarSide", 15, 8, 11, 11},         {"CentreOnFarSideOfLowerPath", 7, 13.5, 11, 11},
};

TEST(DasaDistributionUpdate, CentreSlidesTowardsTheMiddleWithoutImprovement) {
  for (Kind kind : {Kind::Base, Kind::Modif}) {
    for (const SlideCase& c : kSlideCases) {
      SCOPED_TRACE(std::string(Name(kind)) + " " + c.name);
      auto dasa = Make(kind);
      dasa->bestPath[1] = c.bestPath;
      dasa->centre[1] = c.centre;
      Matrix before = dasa->distribution;
      dasa->AfterNoImprovement();
      EXPECT_DOUBLE_EQ(dasa->centre[1], c.afterOne);
      ExpectRowsBuiltWith(kind, *dasa, before, dasa->scale - dasa->evaporated);
      dasa->AfterNoImprovement();
      EXPECT_DOUBLE_EQ(dasa->centre[1], c.afterTwo);
      // The other parameters start on their middles and stay there.
      for (int i = 2; i <= dasa->numParms; ++i) EXPECT_EQ(dasa->centre[i], dasa->levels[i] + 1);
    }
  }
}

// w is the difference scale - evaporated after the step, held within 1e-8 and 8, while scaleAfter
// is not limited. From scale 10 the base class reaches 10.2 - 2.04 = 8.16, just over the limit;
// the derived class would only reach 5.1, so its case starts from 20 and gets 20.4 - 10.2 = 10.2.
struct ClampCase {
  const char* name;
  Kind kind;
  Step step;
  double scale;
  double evaporated;
  double scaleAfter;
  double w;
};

const ClampCase kClampCases[] = {
    {"BaseImprovementAbove8", Kind::Base, Step::Improvement, 10, 0, 10.2, 8},
    {"ModifImprovementAbove8", Kind::Modif, Step::Improvement, 20, 0, 20.4, 8},
    {"BaseNoneAbove8", Kind::Base, Step::NoImprovement, 20, 0, 19.8, 8},
    {"ModifNoneAbove8", Kind::Modif, Step::NoImprovement, 20, 0, 19.8, 8},
    {"BaseNoneBelow1e-8", Kind::Base, Step::NoImprovement, 1e-8, 0, 0.99e-8, 1e-8},
    {"ModifImprovementBelow1e-8", Kind::Modif, Step::Improvement, 1e-8, 0, 1.02e-8, 1e-8},
    // evaporated above scale: the unclamped difference would be negative.
    {"BaseNoneNegative", Kind::Base, Step::NoImprovement, 1, 2, 0.99, 1e-8},
    {"ModifNoneNegative", Kind::Modif, Step::NoImprovement, 1, 2, 0.99, 1e-8},
};

TEST(DasaDistributionUpdate, WorkingScaleIsClampedButScaleKeepsItsValue) {
  for (const ClampCase& c : kClampCases) {
    SCOPED_TRACE(c.name);
    auto dasa = Make(c.kind);
    dasa->bestPath = kMixedPath;
    dasa->scale = c.scale;
    dasa->evaporated = c.evaporated;
    const Matrix before = dasa->distribution;
    Apply(*dasa, c.step);
    EXPECT_DOUBLE_EQ(dasa->scale, c.scaleAfter);
    ExpectRowsBuiltWith(c.kind, *dasa, before, c.w);
    for (int i = 1; i <= dasa->numParms; ++i) {
      for (int p = 1; p <= 2 * dasa->levels[i] + 1; ++p) {
        // Even with w at 1e-8 the positions far from the centre keep a tiny positive weight. An
        // unclamped 0.99 - 1.6 = -0.61 would make the base class's whole row negative.
        EXPECT_GT(dasa->distribution[i][p], 0) << "parameter " << i << ", position " << p;
      }
    }
  }
}

TEST(DasaDistributionUpdate, DerivedRowsPeakAtExactlyOneAfterEveryUpdate) {
  DasaProbe dasa = MakeDriverOptimiser<DasaProbe>();
  const struct {
    Step step;
    DASA_Base::IntVector bestPath;
  } sequence[] = {
      {Step::Improvement, kMixedPath},
      {Step::NoImprovement, kMixedPath},
      {Step::NoImprovement, kMixedPath},
      {Step::Improvement, {0, 21, 13, 1, 7, 15}},
      {Step::NoImprovement, {0, 21, 13, 1, 7, 15}},
      {Step::Improvement, {0, 11, 7, 8, 7, 8}},
  };
  int n = 0;
  for (const auto& s : sequence) {
    ++n;
    // All steps act on one object, so each row carries the shapes of earlier centres, including
    // both ends of the grid.
    dasa.bestPath = s.bestPath;
    Apply(dasa, s.step);
    for (int i = 1; i <= dasa.numParms; ++i) {
      const int positions = 2 * dasa.levels[i] + 1;
      const Vector& row = dasa.distribution[i];
      EXPECT_EQ(*std::max_element(row.begin() + 1, row.begin() + positions + 1), 1.0)
          << "update " << n << ", parameter " << i;
      // Each update adds positive shapes and divides by a positive peak, so no position drops to a
      // weight of 0, at which the ants could no longer draw it.
      EXPECT_GT(*std::min_element(row.begin() + 1, row.begin() + positions + 1), 0.0)
          << "update " << n << ", parameter " << i;
    }
  }
}

}  // namespace
}  // namespace enfit
