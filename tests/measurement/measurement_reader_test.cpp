// The measurement reader: pairs of reals in any line layout, no record
// invented or dropped, refused files named with the record at fault.
#include "measurement/measurement_reader.hpp"

#include <gtest/gtest.h>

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
