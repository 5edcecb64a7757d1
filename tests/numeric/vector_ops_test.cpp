// Rounding and the element-wise helpers of the linear crossover.
#include "numeric/vector_ops.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace enfit {
namespace {

// Pins a rounding function by a table of named cases and two vector helpers by small literal
// vectors. Each RoundCase becomes a test of its own through the parameterised fixture, and its
// name labels both the test and its failures. The vector tests call a helper repeatedly on one
// output vector, so values left by an earlier call show what a later one must not touch.
struct RoundCase {
  const char* name;
  double x;
  std::int32_t expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }

class RoundNearestTable : public ::testing::TestWithParam<RoundCase> {};

// Halves are where rules part: 2.5 must give 3 and -2.5 must give -3, while rounding half to even
// would give 2 and -2. The neighbour of 0.5 towards zero must give 0; adding 0.5 and truncating
// would give 1, because that sum rounds up to 1.0.
TEST_P(RoundNearestTable, HalvesGoAwayFromZeroSymmetrically) {
  EXPECT_EQ(RoundNearest(GetParam().x), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RoundNearestTable,
    ::testing::Values(RoundCase{"Zero", 0.0, 0}, RoundCase{"NegativeZero", -0.0, 0},
                      RoundCase{"PlusHalf", 0.5, 1}, RoundCase{"MinusHalf", -0.5, -1},
                      RoundCase{"JustBelowHalf", std::nextafter(0.5, 0.0), 0},
                      RoundCase{"JustAboveMinusHalf", std::nextafter(-0.5, 0.0), 0},
                      RoundCase{"Twelve", 12.0, 12}, RoundCase{"TwoAndAHalf", 2.5, 3},
                      RoundCase{"MinusTwoAndAHalf", -2.5, -3}, RoundCase{"TwoPoint49", 2.49, 2},
                      RoundCase{"MinusPoint4", -0.4, 0}, RoundCase{"MinusFourPoint6", -4.6, -5},
                      // Quotients of logarithms land a hair either side of a whole number.
                      RoundCase{"JustAboveMinusFive", std::nextafter(-5.0, 0.0), -5},
                      RoundCase{"JustBelowMinusFive", std::nextafter(-5.0, -10.0), -5},
                      RoundCase{"CrossoverTwelve", 0.6 * 20, 12},
                      RoundCase{"CrossoverThirteen", 0.65 * 20, 13}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VectorOps, ScaleVectorWritesPositionsOneToNOnly) {
  const Vector in{7.0, 1.5, -2.0, 4.0};
  Vector out{99.0, 5.0, 5.0, 5.0};
  ScaleVector(3, 0.0, in, out);
  EXPECT_EQ(out, (Vector{99.0, 0.0, 0.0, 0.0})) << "factor 0 zeroes 1..n, position 0 stays";

  // Reuses out from the call above: position 3 still holds 0.0 and would become -8 if n were
  // ignored.
  ScaleVector(2, -2.0, in, out);
  EXPECT_EQ(out, (Vector{99.0, -3.0, 4.0, 0.0})) << "positions beyond n stay";
}

// Expected values are written as sums because 0.1 + 0.2 is not the double 0.3, and the comparison
// is exact.
TEST(VectorOps, AddVectorsWritesPositionsOneToNOnly) {
  const Vector a{1.0, 0.1, 0.2, 0.3};
  const Vector b{2.0, 0.2, 0.4, 0.6};
  Vector out{99.0, 9.0, 9.0, 9.0};
  AddVectors(0, a, b, out);
  EXPECT_EQ(out, (Vector{99.0, 9.0, 9.0, 9.0})) << "n = 0 writes nothing";
  AddVectors(-1, a, b, out);
  EXPECT_EQ(out, (Vector{99.0, 9.0, 9.0, 9.0})) << "negative n writes nothing";
  AddVectors(3, a, b, out);
  EXPECT_EQ(out, (Vector{99.0, 0.1 + 0.2, 0.2 + 0.4, 0.3 + 0.6}));
}

}  // namespace
}  // namespace enfit
