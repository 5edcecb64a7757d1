// The measurement reader: pairs of reals in any line layout, runouts written
// >N or N+, no record invented or dropped, refused files named with the
// record at fault.
#include "measurement/measurement_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "support/process.hpp"

namespace enfit {
namespace {

using Rows = std::vector<std::pair<double, double>>;

struct ReaderCase {
  const char* name;
  const char* content;
  Rows rows;              // expected table rows 1..n when the file is accepted
  const char* refusal;    // part of the message when the file is refused, else nullptr
  std::vector<int> runoutRows = {};  // rows whose life is a runout
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class MeasurementReaderTable : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(MeasurementReaderTable, ReadsOrRefusesTheFile) {
  const ReaderCase& c = GetParam();
  testing::TempDir dir;
  const auto path = dir.path() / "tests.dat";
  testing::WriteFile(path, c.content);
  std::FILE* stream = std::fopen(path.c_str(), "r");
  ASSERT_NE(stream, nullptr);

  int n = -1;
  if (c.refusal != nullptr) {
    try {
      ReadMeasurementFile(stream, "tests.dat", n);
      FAIL() << "the file was accepted";
    } catch (const MeasurementFileError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
      EXPECT_NE(message.find("tests.dat"), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << message;
    }
    return;
  }
  const MeasurementTable table = ReadMeasurementFile(stream, "tests.dat", n);
  ASSERT_EQ(n, static_cast<int>(c.rows.size()));
  ASSERT_EQ(table.size(), c.rows.size() + 1) << "rows 0..n";
  for (int k = 1; k <= n; ++k) {
    EXPECT_EQ(table[k][1], c.rows[k - 1].first) << "row " << k << " eps_a";
    EXPECT_EQ(table[k][2], c.rows[k - 1].second) << "row " << k << " N";
    const bool runout =
        std::find(c.runoutRows.begin(), c.runoutRows.end(), k) != c.runoutRows.end();
    EXPECT_EQ(table[k].runout, runout) << "row " << k;
  }
}

const Rows kTwoPairs{{0.01, 300}, {0.02, 500}};

INSTANTIATE_TEST_SUITE_P(
    Files, MeasurementReaderTable,
    ::testing::Values(
        ReaderCase{"TwoLinesEndingWithLineEnd", "0.01 300\n0.02 500\n", kTwoPairs, nullptr},
        ReaderCase{"TwoLinesWithoutFinalLineEnd", "0.01 300\n0.02 500", kTwoPairs, nullptr},
        ReaderCase{"PairSplitOverLines", "0.01\n300 0.02 500\n", kTwoPairs, nullptr},
        ReaderCase{"SeveralPairsToALine", "0.01 300 0.02 500", kTwoPairs, nullptr},
        ReaderCase{"TabsCarriageReturnsAndBlankLines", "\n\t0.01\t300\r\n\r\n  0.02   500 \r\n",
                   kTwoPairs, nullptr},
        ReaderCase{"ExponentForms", "1e-2 3.0E2\n+2e-2 5e+2\n", kTwoPairs, nullptr},
        ReaderCase{"SinglePairWithLineEnd", "0.01 300\n", {{0.01, 300}}, nullptr},
        ReaderCase{"SinglePairWithoutLineEnd", "0.01 300", {{0.01, 300}}, nullptr},
        // A last pair equal to the one before is a measurement like any other.
        ReaderCase{"RepeatedLastPairWithLineEnd", "0.01 300\n0.02 500\n0.02 500\n",
                   {{0.01, 300}, {0.02, 500}, {0.02, 500}}, nullptr},
        ReaderCase{"RepeatedLastPairWithoutLineEnd", "0.01 300\n0.02 500\n0.02 500",
                   {{0.01, 300}, {0.02, 500}, {0.02, 500}}, nullptr},
        ReaderCase{"ZeroLastPairWithLineEnd", "0.01 300\n0 0\n", {{0.01, 300}, {0, 0}}, nullptr},
        ReaderCase{"ZeroLastPairWithoutLineEnd", "0.01 300\n0 0", {{0.01, 300}, {0, 0}},
                   nullptr},
        ReaderCase{"EqualAndZeroPairsInsideTheFile", "0 0\n0.01 300\n0.01 300\n0.02 500\n",
                   {{0, 0}, {0.01, 300}, {0.01, 300}, {0.02, 500}}, nullptr},
        ReaderCase{"OddCountWithLineEnd", "0.01 300\n0.02\n", {}, "record 2"},
        ReaderCase{"OddCountWithoutLineEnd", "0.01 300 0.02", {}, "odd count"},
        ReaderCase{"WordForCycles", "0.01 300\n0.02 abc\n", {}, "record 2: cycles to failure 'abc'"},
        ReaderCase{"WordForStrain", "x1 300\n", {}, "record 1: strain amplitude 'x1'"},
        ReaderCase{"NumberWithTrailingCharacters", "0.01 300\n0.02 500;\n", {}, "'500;'"},
        ReaderCase{"EmptyFile", "", {}, "holds no measurement"},
        ReaderCase{"OnlyWhiteSpace", " \n\t\n", {}, "holds no measurement"}),
    [](const auto& info) { return std::string(info.param.name); });

const Rows kWithRunouts{{0.01, 300}, {0.002, 2e6}, {0.002, 2e6}};

// Runouts: a life with a leading '>' or a trailing '+', and the marks that
// are refused, each named with its record and token.
INSTANTIATE_TEST_SUITE_P(
    Runouts, MeasurementReaderTable,
    ::testing::Values(
        ReaderCase{"LeadingMark", "0.01 300\n0.002 >2000000\n0.002 >2e6\n", kWithRunouts,
                   nullptr, {2, 3}},
        ReaderCase{"TrailingPlus", "0.01 300\n0.002 2000000+\n0.002 2e6+\n", kWithRunouts,
                   nullptr, {2, 3}},
        ReaderCase{"RunoutLastWithoutLineEnd", "0.01 300\n0.002 2000000\n0.002 >2e6",
                   kWithRunouts, nullptr, {3}},
        ReaderCase{"RunoutFirstAndSignedCount", "0.002 >+2e6 0.01 300 0.002 2e6",
                   {{0.002, 2e6}, {0.01, 300}, {0.002, 2e6}}, nullptr, {1}},
        // A leading '+' is a sign, as before; only a trailing one marks a runout.
        ReaderCase{"SignIsNoMark", "+0.01 +300\n", {{0.01, 300}}, nullptr},
        ReaderCase{"MarkOnStrainBefore", "0.01 300\n>0.002 2e6\n", {},
                   "record 2: strain amplitude '>0.002' carries a runout mark"},
        ReaderCase{"MarkOnStrainAfter", "0.01 300\n0.002+ 2e6\n", {},
                   "record 2: strain amplitude '0.002+' carries a runout mark"},
        ReaderCase{"LoneMark", "0.01 300\n0.002 >\n", {},
                   "record 2: runout mark '>' without its cycle count"},
        ReaderCase{"SpaceAfterMark", "0.01 300\n0.002 > 2e6\n", {},
                   "record 2: runout mark '>' without its cycle count; write a runout as >N or "
                   "N+, with no space."},
        ReaderCase{"DoubleLeadingMark", "0.01 300\n0.002 >>5\n", {},
                   "record 2: life '>>5' carries more than one runout mark"},
        ReaderCase{"BothMarks", "0.01 300\n0.002 >5+\n", {},
                   "record 2: life '>5+' carries more than one runout mark"},
        ReaderCase{"DoubleTrailingMark", "0.01 300\n0.002 5++\n", {},
                   "record 2: life '5++' carries more than one runout mark"},
        ReaderCase{"WordAfterMark", "0.01 300\n0.002 >abc\n", {},
                   "record 2: runout '>abc' is not a number."},
        ReaderCase{"ZeroCycles", "0.01 300\n0.002 >0\n", {},
                   "record 2: runout '>0' is not a positive number of cycles."},
        ReaderCase{"NegativeCycles", "0.01 300\n0.002 -5+\n", {},
                   "record 2: runout '-5+' is not a positive number of cycles."},
        ReaderCase{"InfiniteCycles", "0.01 300\n0.002 >inf\n", {},
                   "record 2: runout '>inf' is not a positive number of cycles."},
        ReaderCase{"NanCycles", "0.01 300\n0.002 >nan\n", {},
                   "record 2: runout '>nan' is not a positive number of cycles."},
        ReaderCase{"LonePlus", "0.01 300\n0.002 +\n", {},
                   "record 2: cycles to failure '+' is not a number."},
        ReaderCase{"OnlyRunouts", "0.002 >2e6\n0.0015 2e6+\n", {}, "holds only runouts"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeasurementReader, ReadsTheBundledExampleInFileOrder) {
  std::FILE* stream = std::fopen(ENFIT_EXAMPLES_DIR "/steel-synthetic.dat", "r");
  ASSERT_NE(stream, nullptr);
  int n = 0;
  const MeasurementTable table = ReadMeasurementFile(stream, "steel-synthetic.dat", n);
  EXPECT_EQ(n, 21);
  ASSERT_EQ(table.size(), 22u);
  EXPECT_EQ(table[1][1], 0.002);
  EXPECT_EQ(table[1][2], 57013.0);
  EXPECT_EQ(table[10][1], 0.006);
  EXPECT_EQ(table[10][2], 623.0);
  EXPECT_EQ(table[21][1], 0.02);
  EXPECT_EQ(table[21][2], 90.0);
}

TEST(MeasurementReader, ReadsTheBundledRunoutExample) {
  std::FILE* stream = std::fopen(ENFIT_EXAMPLES_DIR "/steel-runouts.dat", "r");
  ASSERT_NE(stream, nullptr);
  int n = 0;
  const MeasurementTable table = ReadMeasurementFile(stream, "steel-runouts.dat", n);
  ASSERT_EQ(n, 32);
  int runouts = 0;
  for (int k = 1; k <= n; ++k) {
    if (!table[k].runout) continue;
    ++runouts;
    EXPECT_EQ(table[k][2], 1e6) << "row " << k;
    EXPECT_LE(table[k][1], 0.0014) << "row " << k;
  }
  EXPECT_EQ(runouts, 7);
  EXPECT_FALSE(table[25].runout);
  EXPECT_TRUE(table[26].runout);
  EXPECT_EQ(table[32][1], 0.0013);
}

TEST(MeasurementReader, GetValueOutsideTheRecordReportsAndFallsBackToPositionZero) {
  const double source[3] = {0.0, 0.01, 300.0};
  const ElInList element(1, 2, source);
  EXPECT_EQ(element.GetValue(1), 0.01);
  EXPECT_EQ(element.GetValue(2), 300.0);
  for (int bad : {0, 3, -1}) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(element.GetValue(bad), 0.0) << "index " << bad;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\nNapaka: Indeks i je izven obmocja !!!\n")
        << "index " << bad;
  }
}

}  // namespace
}  // namespace enfit
