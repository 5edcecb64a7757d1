// The end of a region by halving a bracket: where it closes, when it stops,
// and what it does with a bracket that holds no end or with values that are
// not numbers.
#include "numeric/end_finder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace enfit {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct EndCase {
  const char* name;
  double inside, outside;
  std::function<bool(double)> isInside;
  EndSearch search;
  double end;    // the true end: the bracket left must hold it
  int steps;     // the points asked about
  double width;  // the width of the bracket left, at most
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

// A profile whose minimisation fails beyond 0.6, before it would reach its
// threshold (0) at 0.8.
double FailsBeyond(double x) { return x < 0.6 ? x - 0.8 : kNaN; }

class FindEndTable : public ::testing::TestWithParam<EndCase> {};

TEST_P(FindEndTable, ClosesOnTheEndAndStopsByItsRule) {
  const EndCase& c = GetParam();
  std::vector<double> asked;
  double lastInside = c.inside;
  const EndBracket b = FindEnd(
      c.inside, c.outside,
      [&](double x) {
        asked.push_back(x);
        const bool in = c.isInside(x);
        if (in) lastInside = x;
        return in;
      },
      c.search);
  EXPECT_EQ(b.steps, c.steps);
  EXPECT_EQ(static_cast<int>(asked.size()), c.steps);
  // The end lies between the two points left, on the side each was found.
  EXPECT_LE(std::fabs(b.outside - b.inside), c.width);
  EXPECT_LE(std::fabs(c.end - b.inside), std::fabs(b.outside - b.inside));
  EXPECT_LE(std::fabs(c.end - b.outside), std::fabs(b.outside - b.inside));
  if (b.inside != c.inside) {
    EXPECT_TRUE(c.isInside(b.inside));
  }
  if (b.outside != c.outside) {
    EXPECT_FALSE(c.isInside(b.outside));
  }
  // A predicate that keeps a warm start keeps the one of the inside point left.
  EXPECT_EQ(lastInside, b.inside);
  // The first point asked is the middle, formed as the results were made.
  if (!asked.empty()) {
    EXPECT_EQ(asked.front(), 0.5 * (c.inside + c.outside));
  }
  EXPECT_EQ(b.Middle(), 0.5 * (b.inside + b.outside));
}

const auto kBelowThird = [](double x) { return x < 1.0 / 3; };

INSTANTIATE_TEST_SUITE_P(
    Cases, FindEndTable,
    ::testing::Values(
        // 1 / 2^30 is the first width below 1e-9.
        EndCase{"UpwardToWidth", 0, 1, kBelowThird, {60, 1e-9}, 1.0 / 3, 30, 1e-9},
        // The end below the start: 3 / 2^32 is the first width below 1e-9.
        EndCase{"DownwardToWidth",
                1,
                -2,
                [](double x) { return x > -0.7; },
                {60, 1e-9},
                -0.7,
                32,
                1e-9},
        // The cap comes first: five halvings of a unit bracket.
        EndCase{"CapFirst", 0, 1, kBelowThird, {5, 1e-9}, 1.0 / 3, 5, 1.0 / 32},
        // Width 0 halves to the cap: the bracket ends one rounding step wide.
        EndCase{"WidthZeroToTheCap",
                0,
                1,
                kBelowThird,
                {200, 0},
                1.0 / 3,
                200,
                std::nextafter(1.0 / 3, 1.0) - 1.0 / 3},
        // An end on the first middle: kept as the inside point it is.
        EndCase{"EndOnAMiddle", 0, 1, [](double x) { return x <= 0.5; }, {60, 1e-6}, 0.5, 20, 1e-6},
        EndCase{"NoStepsAsked", 0, 1, kBelowThird, {0, 0}, 1.0 / 3, 0, 1},
        EndCase{"AlreadyNarrow", 0.25, 0.5, kBelowThird, {40, 0.25}, 1.0 / 3, 0, 0.25},
        // No end in the bracket: it closes on the point whose side never
        // answered.
        EndCase{"AllInside", 0, 1, [](double) { return true; }, {40, 1e-6}, 1, 20, 1e-6},
        EndCase{"AllOutside", 0, 1, [](double) { return false; }, {40, 1e-6}, 0, 20, 1e-6},
        // Values that are not numbers count on the side the predicate's
        // comparison puts them: outside, so the end is where the values stop
        // being numbers; inside, so the bracket holds no end and closes on
        // its outside point.
        EndCase{"NotANumberOutside",
                0,
                1,
                [](double x) { return FailsBeyond(x) <= 0; },
                {60, 1e-9},
                0.6,
                30,
                1e-9},
        EndCase{"NotANumberInside",
                0,
                1,
                [](double x) { return !(FailsBeyond(x) > 0); },
                {60, 1e-9},
                1,
                30,
                1e-9}),
    [](const auto& info) { return std::string(info.param.name); });

// A bracket with a point that is not a number is left alone: no point is
// asked about and the end is not a number either.
TEST(FindEnd, BracketWithAPointNotANumberIsLeftAsItIs) {
  for (const auto& [inside, outside] :
       std::vector<std::pair<double, double>>{{kNaN, 1}, {0, kNaN}, {kNaN, kNaN}}) {
    int asked = 0;
    const EndBracket b = FindEnd(inside, outside,
                                 [&](double) {
                                   ++asked;
                                   return true;
                                 },
                                 {60, 0});
    EXPECT_EQ(asked, 0) << inside << " " << outside;
    EXPECT_EQ(b.steps, 0);
    EXPECT_TRUE(std::isnan(b.Middle()));
  }
}

TEST(FindEnd, RefusesACapOrWidthThatSaysNothing) {
  const auto never = [](double) -> bool { throw std::logic_error("asked"); };
  for (const EndSearch search : {EndSearch{-1, 0}, EndSearch{10, -1e-9}, EndSearch{10, kNaN}}) {
    EXPECT_THROW(FindEnd(0, 1, never, search), std::invalid_argument)
        << search.maxSteps << " " << search.width;
  }
}

}  // namespace
}  // namespace enfit
