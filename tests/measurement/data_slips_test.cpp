// The slips people make typing a lab's tests, each planted alone in a series
// that has none: each is caught once, naming its record, and nothing else is.
#include "measurement/data_slips.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/process.hpp"

namespace enfit {
namespace {

// Eighteen tests of a steel on one curve, with names, half-life stress
// amplitudes and moduli in GPa.
const char* const kClean =
    "specimen,eps_a,N,sigma_a [MPa],E [GPa]\n"
    "S01,0.02,72,546.7,200.0\n"
    "S02,0.02,109,563.6,201.0\n"
    "S03,0.01,324,477.8,202.0\n"
    "S04,0.01,486,492.5,200.0\n"
    "S05,0.006,1127,427.1,201.0\n"
    "S06,0.006,1691,440.3,202.0\n"
    "S07,0.006,1409,453.5,200.0\n"
    "S08,0.004,3569,385.0,201.0\n"
    "S09,0.004,5353,396.9,202.0\n"
    "S10,0.003,9424,352.8,200.0\n"
    "S11,0.003,14136,363.7,201.0\n"
    "S12,0.0025,19346,330.7,202.0\n"
    "S13,0.0025,29019,340.9,200.0\n"
    "S14,0.002,54903,301.0,201.0\n"
    "S15,0.002,82354,310.4,202.0\n"
    "S16,0.002,68629,319.7,200.0\n"
    "S17,0.0016,201218,267.8,201.0\n"
    "S18,0.0016,301828,276.1,202.0\n";

// Only the first occurrence of from is replaced, so a case must quote enough text to reach the
// record it means. A from that is not found fails the test without stopping it, and the text comes
// back unchanged.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Runs the whole path from text to slips: the content goes to a file in a temporary directory, the
// reader fills n and columns beside the table it returns, and all three go to the search. The
// default E of 201000 MPa is the mean of the moduli in kClean, which holds 200, 201 and 202 GPa
// six times each.
std::vector<DataSlip> SlipsOf(const std::string& content, double E = 201000) {
  testing::TempDir dir;
  testing::WriteFile(dir.path() / "tests.csv", content);
  int n = 0;
  MeasurementColumns columns;
  const MeasurementTable table = ReadMeasurementFile(
      std::fopen((dir.path() / "tests.csv").c_str(), "r"), "tests.csv", n, &columns);
  return FindDataSlips(table, n, columns, E);
}

// The planted cases rest on this one: a single slip there can be put down to the planted text only
// while the clean series gives none.
TEST(DataSlips, NoneInACleanSeries) { EXPECT_TRUE(SlipsOf(kClean).empty()); }

// One planted slip. The text in from has to occur in kClean, and code and message are compared
// whole, so a change of wording in a message has to be made here too.
struct SlipCase {
  const char* name;
  const char* from;  // the text of the clean series that is mistyped
  const char* to;
  const char* code;
  const char* message;
};

class PlantedSlip : public ::testing::TestWithParam<SlipCase> {};

TEST_P(PlantedSlip, IsCaughtOnceAndAlone) {
  const SlipCase& c = GetParam();
  const std::vector<DataSlip> slips = SlipsOf(Replace(kClean, c.from, c.to));
  // A fatal check, because the lines below read slips[0]. The streamed text is evaluated just when
  // the check fails, which includes the empty result, hence the test for empty before the first
  // message is taken.
  ASSERT_EQ(slips.size(), 1u) << (slips.empty() ? "" : slips[0].message);
  EXPECT_EQ(slips[0].code, c.code);
  EXPECT_EQ(slips[0].message, c.message);
}

// Each message can be worked out from the planted text. Twice 1127.4 is 2254.8, so the life is no
// half number either. Without its unit the modulus 200.0 counts as MPa and falls below 1000 in all
// 18 records, eight listed and 10 more counted; 202000 under GPa becomes 2.02e+08 MPa. A stress of
// 2678 over 201000 gives 0.0133, above the strain 0.0016. The names become parts of test names, so
// they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Series, PlantedSlip,
    ::testing::Values(
        SlipCase{"CyclesWithADecimal", "S05,0.006,1127,", "S05,0.006,1127.4,", "fractional_life",
                 "record 5: the life is not a count (record 5 (S05): 1127.4 cycles, neither a "
                 "whole nor a half number); was a digit or the decimal point mistyped, or the "
                 "cycles column mixed up?"},
        SlipCase{"ModulusInGpaWithoutUnit", "E [GPa]", "E", "modulus_unit",
                 "column 'E' gives moduli below 1000 MPa (records 1, 2, 3, 4, 5, 6, 7, 8 and 10 "
                 "more, the first 200); are they in GPa? Write the unit in the title, e.g. 'E "
                 "[GPa]'"},
        SlipCase{"ModulusInMpaUnderGpa", "S09,0.004,5353,396.9,202.0",
                 "S09,0.004,5353,396.9,202000", "modulus_unit",
                 "column 'E [GPa]' gives moduli above 1000000 MPa (record 9, the first 2.02e+08); "
                 "are they in MPa, not in the title's unit?"},
        SlipCase{"DecimalPointSlipped", "S12,0.0025,", "S12,0.025,", "strain_off_trend",
                 "record 12: the strain amplitude lies far off the trend of the other failures "
                 "(record 12 (S12): strain amplitude 0.025 where the others give about 0.00265 "
                 "at its life; with its decimal point moved one place left, 0.0025, it would "
                 "fit)"},
        SlipCase{"StressTypedTenTimes", "S17,0.0016,201218,267.8", "S17,0.0016,201218,2678",
                 "elastic_strain_above_total",
                 "record 17: the elastic strain sigma_a/E is at or above eps_a (record 17 (S17): "
                 "2678/201000 = 0.0133234, eps_a 0.0016); is the strain, the stress or E mistyped "
                 "or in another unit?"},
        SlipCase{"SpecimenTwice", "S18,", "S17,", "duplicate_specimen",
                 "records 17 and 18: a specimen name is given more than once ('S17' names records "
                 "17 and 18); was a test entered twice, or a name mistyped?"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reversals are whole numbers; a percent strain among fractions lies on the
// trend once read as percent.
TEST(DataSlips, CatchesFractionalReversalsAndPercentStrains) {
  // The inner replacement turns the life column into reversals, the outer one plants the fraction.
  // All lives are then halved alike, so the series keeps its trend and the fraction stays the one
  // slip.
  const std::vector<DataSlip> reversals =
      SlipsOf(Replace(Replace(kClean, "eps_a,N,", "eps_a,2Nf,"), ",1127,", ",1127.4,"));
  ASSERT_EQ(reversals.size(), 1u);
  EXPECT_EQ(reversals[0].message,
            "record 5: the life is not a count (record 5 (S05): 1127.4 reversals, not a whole "
            "number); was a digit or the decimal point mistyped, or the reversals column mixed "
            "up?");
  // The added life of 250000 lies between those of S17 and S18, 201218 and 301828, both tested at
  // 0.0016. A strain of 0.16 is a hundred times too large there, and 0.16 percent is exactly
  // 0.0016.
  const std::vector<DataSlip> percent =
      SlipsOf(std::string(kClean) + "S19,0.16,250000,270.0,201.0\n");
  ASSERT_EQ(percent.size(), 1u);
  EXPECT_EQ(percent[0].code, "strain_off_trend");
  // Only the hint is matched, which leaves the strain that the trend gives at this life free to
  // change.
  EXPECT_NE(percent[0].message.find("read as percent, 0.0016, it would fit"), std::string::npos)
      << percent[0].message;
}

}  // namespace
}  // namespace enfit
