// Values that cannot give a fit are refused; values that run but are likely
// in the wrong unit are named in one warning line.
#include "app/plausibility.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/run_setup.hpp"

namespace enfit {
namespace {

struct ModulusCase {
  const char* name;
  const char* typed;
  double E;
  bool refused;
  bool warned;
};

void PrintTo(const ModulusCase& c, std::ostream* os) { *os << c.name; }

class Modulus : public ::testing::TestWithParam<ModulusCase> {};

TEST_P(Modulus, IsRefusedWarnedOrTaken) {
  const ModulusCase& c = GetParam();
  if (c.refused) {
    try {
      RefuseUnusableModulus(c.typed, c.E);
      FAIL() << "taken";
    } catch (const RunFailure& failure) {
      EXPECT_EQ(failure.Line(), std::string("The elastic modulus '") + c.typed +
                                    "' is not a positive finite number.");
      EXPECT_EQ(std::string(failure.what()), "\n" + failure.Line() + "\n");
    }
    return;
  }
  EXPECT_NO_THROW(RefuseUnusableModulus(c.typed, c.E));
  EXPECT_EQ(ModulusWarning(c.typed, c.E),
            c.warned ? std::string("Warning: the elastic modulus '") + c.typed +
                           "' is below 1000; was it given in GPa instead of MPa?"
                     : "");
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Values, Modulus,
    ::testing::Values(ModulusCase{"Zero", "0", 0.0, true, false},
                      ModulusCase{"NegativeZero", "-0", -0.0, true, false},
                      ModulusCase{"Negative", "-202000", -202000, true, false},
                      ModulusCase{"Nan", "nan", kNan, true, false},
                      ModulusCase{"Inf", "inf", kInf, true, false},
                      ModulusCase{"MinusInf", "-inf", -kInf, true, false},
                      ModulusCase{"Overflowing", "1e999", kInf, true, false},
                      ModulusCase{"Smallest", "4.9e-324", 4.9e-324, false, true},
                      ModulusCase{"InGigapascal", "208", 208, false, true},
                      ModulusCase{"JustBelowThousand", "999.9", 999.9, false, true},
                      ModulusCase{"Thousand", "1000", 1000, false, false},
                      ModulusCase{"InMegapascal", "202000", 202000, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

MeasurementTable Table(const std::vector<double>& amplitudes) {
  MeasurementTable table(amplitudes.size() + 1);
  for (std::size_t k = 0; k < amplitudes.size(); ++k) {
    table[k + 1][1] = amplitudes[k];
    table[k + 1][2] = 1000;
  }
  return table;
}

struct StrainCase {
  const char* name;
  std::vector<double> amplitudes;
  const char* warning;
};

void PrintTo(const StrainCase& c, std::ostream* os) { *os << c.name; }

class StrainAmplitudes : public ::testing::TestWithParam<StrainCase> {};

TEST_P(StrainAmplitudes, AmplitudesInPercentAreNamedOnce) {
  const StrainCase& c = GetParam();
  const MeasurementTable table = Table(c.amplitudes);
  EXPECT_EQ(StrainAmplitudeWarning(table, static_cast<int>(c.amplitudes.size()), "t.dat"),
            c.warning);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, StrainAmplitudes,
    ::testing::Values(
        StrainCase{"Fractions", {0.02, 0.0999, 0.002}, ""},
        StrainCase{"OneAtTheLimit",
                   {0.02, 0.1, 0.002},
                   "Warning: measurement file t.dat, record 2: strain amplitude 0.1 is 0.1 or "
                   "more; was it given in percent?"},
        StrainCase{"AllInPercent",
                   {0.5, 0.4, 2},
                   "Warning: measurement file t.dat: 3 strain amplitudes are 0.1 or more (the "
                   "first 0.5, record 1); were they given in percent?"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace enfit
