// Result files: names, header lines byte for byte, the layout of the
// repetition sections and the checkpoints that decide which blocks appear.
#include "app/result_file.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <vector>

#include "app/repetition_driver.hpp"
#include "support/process.hpp"

namespace enfit {
namespace {

namespace fs = std::filesystem;

// Checks result files as text: how their names derive from the input name and iteration limit, how
// header, repetition sections and summary are laid out, and when a checkpoint falls due. The
// content tests share a fixture that writes a complete file into a temporary folder and reads it
// back, so they compare what reached the disk. A Checkpoints object decides which iterations get a
// block, and every repetition ends with a block for itMax. Opening, repetition header, blocks and
// summary must follow in that order, because the summary closes the file.
struct NameCase {
  const char* name;
  const char* input;
  ResultKind kind;
  std::int32_t itMax;
  const char* expected;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ResultFileNames : public ::testing::TestWithParam<NameCase> {};

// Four characters are cut whatever they are, so no dot is needed: "abcdefgh" becomes "abcd", and
// "a.da" leaves nothing before "_GA".
TEST_P(ResultFileNames, ReplaceTheLastFourCharactersAndAppendItMax) {
  const NameCase& c = GetParam();
  EXPECT_EQ(ResultFileName(c.input, c.kind, c.itMax), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ResultFileNames,
    ::testing::Values(
        NameCase{"GA150", "tests.dat", ResultKind::GA, 150, "tests_GA_itMax150.txt"},
        NameCase{"DASA150", "tests.dat", ResultKind::DASA, 150, "tests_DASA_itMax150.txt"},
        NameCase{"GA1000", "tests.dat", ResultKind::GA, 1000, "tests_GA_itMax1000.txt"},
        NameCase{"DASA1000", "tests.dat", ResultKind::DASA, 1000, "tests_DASA_itMax1000.txt"},
        NameCase{"NoExtension", "abcdefgh", ResultKind::GA, 50, "abcd_GA_itMax50.txt"},
        NameCase{"ItMaxZero", "tests.dat", ResultKind::GA, 0, "tests_GA_itMax0.txt"},
        NameCase{"ItMaxNegative", "tests.dat", ResultKind::GA, -5, "tests_GA_itMax-5.txt"},
        NameCase{"ItMaxLargest", "tests.dat", ResultKind::DASA, INT32_MAX,
                 "tests_DASA_itMax2147483647.txt"},
        NameCase{"ItMaxSmallest", "tests.dat", ResultKind::GA, INT32_MIN,
                 "tests_GA_itMax-2147483648.txt"},
        NameCase{"FourCharacters", "a.da", ResultKind::GA, 7, "_GA_itMax7.txt"},
        NameCase{"InAFolder", "data/run1.txt", ResultKind::GA, 3, "data/run1_GA_itMax3.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty line stays as an empty element, while the newline that ends the text adds none, so the
// size equals the number of lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Opens the result file of this kind with the settings its optimiser runs with.
ResultFile OpenResultFile(const RunSetup& setup, ResultKind kind) {
  // The settings type selects the overload and with it the header. The qualifier reaches the
  // functions declared in enfit itself, not this helper of the same name.
  if (kind == ResultKind::GA) return enfit::OpenResultFile(setup, RVGA_Settings{});
  return enfit::OpenResultFile(setup, DASA_Settings{});
}

// The iterations that get a checkpoint block when the loop runs 1..itMax.
std::vector<std::int64_t> CheckpointsOf(std::int32_t itMax) {
  Checkpoints checkpoints(itMax);
  std::vector<std::int64_t> due;
  // Due changes the object's state, so iterations are asked in rising order on a fresh object. The
  // 64-bit counter can step past INT32_MAX and end the loop; an itMax of zero or less gives an
  // empty list.
  for (std::int64_t t = 1; t <= itMax; ++t) {
    if (checkpoints.Due(t)) due.push_back(t);
  }
  return due;
}

class ResultFileContent : public ::testing::Test {
 protected:
  // Leaves itMax to each test, which must set it before a file is opened because both the name and
  // the header contain it.
  void SetUp() override {
    InitialiseBoundsAndStorage(setup);
    // The result name keeps the folder of the input name, so the output lands in the temporary
    // folder too.
    setup.inputFileName = (dir.path() / "tests.dat").string();
    setup.E = 202000;
  }

  // Writes a whole file the way an optimiser block does, with a recognisable
  // vector and Cost per block, and returns its text.
  std::string WriteWholeFile(ResultKind kind) {
    ResultFile file = OpenResultFile(setup, kind);
    // Position 0 is a placeholder that is not written; the five parameters start at position 1.
    Vector point{0.0, 1500, -0.09, 0.35, -0.55, 2.5};
    for (int r = 1; r <= 10; ++r) {
      WriteRepHeader(file, r);
      for (std::int64_t t : CheckpointsOf(setup.itMax)) WriteBlock(file, t, point, 100.0 + r);
      // Written unconditionally. It does not duplicate a checkpoint, since one equal to itMax is
      // never due.
      WriteBlock(file, setup.itMax, point, 100.0 + r);
    }
    WriteSummary(file, 4, 104.0);
    // The file has to be closed before it is read back, or buffered text could be absent.
    EXPECT_EQ(file.get(), nullptr) << "the summary closes the file";
    return testing::ReadFile(ResultFileName(setup.inputFileName, kind, setup.itMax));
  }

  testing::TempDir dir;
  RunSetup setup;
};

// Eleven lines including the empty one, which is why the first repetition starts at index 11 in
// the tests below. Integers are plain and real numbers have six decimals and an exponent.
const char* const kGaHeader150 =
    "E - elastic modulus\t2.020000e+05\n"
    "rep\t10\n"
    "itMax\t150\n"
    "popSize\t20\n"
    "numParms\t5\n"
    "probCrossover\t6.000000e-01\n"
    "fractLinCrossover\t5.000000e-01\n"
    "probMutation\t5.000000e-02\n"
    "momWeight\t1.000000e+00\n"
    "momThresh\t2.000000e+00\n"
    "\n";

const char* const kDasaHeader150 =
    "E - elastic modulus\t2.020000e+05\n"
    "rep\t10\n"
    "itMax\t150\n"
    "numAnts\t20\n"
    "numParms\t5\n"
    "b\t1.000000e+01\n"
    "ro\t2.000000e-01\n"
    "s_plus\t2.000000e-02\n"
    "s_minus\t1.000000e-02\n"
    "eps\t1.000000e-05\n"
    "\n";

TEST_F(ResultFileContent, HeadersAreWrittenByteForByte) {
  setup.itMax = 150;
  for (ResultKind kind : {ResultKind::GA, ResultKind::DASA}) {
    const std::string expected = kind == ResultKind::GA ? kGaHeader150 : kDasaHeader150;
    const std::string text = WriteWholeFile(kind);
    // If the file is shorter than the header, substr returns what there is and the comparison
    // fails without throwing.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
  }
}

TEST_F(ResultFileContent, GaFileForItMax150Has154LinesInTheWorkedLayout) {
  setup.itMax = 150;
  const std::vector<std::string> lines = Lines(WriteWholeFile(ResultKind::GA));
  // 11 header lines, 10 repetitions of 14 and 3 summary lines make 154. A repetition has an empty
  // line, its label and three blocks of four lines. The assertion stops the test before the fixed
  // indices below are used.
  ASSERT_EQ(lines.size(), 154u);
  const std::vector<std::string> firstSection{
      "",
      "RVGA_BASE->rep\t1",
      "numIter\t10",
      "par_best",
      "1.500000e+03\t-9.000000e-02\t3.500000e-01\t-5.500000e-01\t2.500000e+00",
      "cf_best\t1.010000e+02",
      "numIter\t100",
      "par_best",
      "1.500000e+03\t-9.000000e-02\t3.500000e-01\t-5.500000e-01\t2.500000e+00",
      "cf_best\t1.010000e+02",
      "numIter\t150",
      "par_best",
      "1.500000e+03\t-9.000000e-02\t3.500000e-01\t-5.500000e-01\t2.500000e+00",
      "cf_best\t1.010000e+02"};
  for (std::size_t k = 0; k < firstSection.size(); ++k) {
    // Indices count from 0, while the message gives the line number counted from 1.
    EXPECT_EQ(lines[11 + k], firstSection[k]) << "line " << 12 + k;
  }
  EXPECT_EQ(lines[10], "") << "the header ends with an empty line";
  for (int r = 2; r <= 10; ++r) {
    // Repetition r opens at 11 + 14(r - 1): 25 for the second and 137 for the tenth, which ends at
    // 150, just before the summary.
    EXPECT_EQ(lines[11 + 14 * (r - 1)], "") << "repetition " << r;
    EXPECT_EQ(lines[12 + 14 * (r - 1)], "RVGA_BASE->rep\t" + std::to_string(r));
  }
  EXPECT_EQ(lines[151], "");
  EXPECT_EQ(lines[152], "best_rep\t4");
  EXPECT_EQ(lines[153], "cf_tot_best\t1.040000e+02");
}

TEST_F(ResultFileContent, BothKindsLabelRepetitionsAlike) {
  setup.itMax = 3;
  const std::string text = WriteWholeFile(ResultKind::DASA);
  // With itMax 3 no checkpoint is reached, so the final block follows the label directly.
  EXPECT_NE(text.find("\nRVGA_BASE->rep\t1\nnumIter\t3\npar_best\n"), std::string::npos);
}

struct BlockCase {
  const char* name;
  std::int32_t itMax;
  std::vector<std::int64_t> checkpoints;
  std::size_t lines;  // whole GA file
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class CheckpointBlocks : public ResultFileContent,
                         public ::testing::WithParamInterface<BlockCase> {};

TEST_P(CheckpointBlocks, EachRepetitionHasItsCheckpointsAndOneFinalBlock) {
  const BlockCase& c = GetParam();
  EXPECT_EQ(CheckpointsOf(c.itMax), c.checkpoints);
  setup.itMax = c.itMax;
  const std::vector<std::string> lines = Lines(WriteWholeFile(ResultKind::GA));
  EXPECT_EQ(lines.size(), c.lines);
  EXPECT_EQ(lines[2], "itMax\t" + std::to_string(c.itMax));
  // The numIter lines of repetition 1, in order.
  std::vector<std::string> numIter;
  // Index 11 is the empty line that opens repetition 1, so the scan starts at its label and stops
  // at the empty line opening repetition 2.
  for (std::size_t k = 12; k < lines.size() && lines[k] != ""; ++k) {
    if (lines[k].rfind("numIter\t", 0) == 0) numIter.push_back(lines[k]);
  }
  std::vector<std::string> expected;
  for (std::int64_t t : c.checkpoints) expected.push_back("numIter\t" + std::to_string(t));
  expected.push_back("numIter\t" + std::to_string(c.itMax));
  EXPECT_EQ(numIter, expected);
}

// With k checkpoints the file has 14 + 10(2 + 4(k + 1)) lines: 74, 114, 154 and 194 for k from 0
// to 3. The pairs 10 and 11, and 1000 and 1001, show that a power of ten counts only when itMax
// exceeds it.
INSTANTIATE_TEST_SUITE_P(ItMax, CheckpointBlocks,
                         ::testing::Values(BlockCase{"Negative", -5, {}, 74},
                                           BlockCase{"Zero", 0, {}, 74},
                                           BlockCase{"Ten", 10, {}, 74},
                                           BlockCase{"Eleven", 11, {10}, 114},
                                           BlockCase{"Hundred", 100, {10}, 114},
                                           BlockCase{"HundredFifty", 150, {10, 100}, 154},
                                           BlockCase{"Thousand", 1000, {10, 100}, 154},
                                           BlockCase{"ThousandAndOne", 1001, {10, 100, 1000}, 194}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CheckpointsClass, LargestItMaxReachesTenToTheNineWithoutOverflow) {
  Checkpoints checkpoints(INT32_MAX);
  std::int64_t expected = 10;
  for (std::int64_t t = 10; t <= 1000000000; t *= 10) {
    // Asking one iteration early must not use up the checkpoint, which the next line still
    // expects.
    EXPECT_FALSE(checkpoints.Due(t - 1)) << t - 1;
    EXPECT_TRUE(checkpoints.Due(t)) << t;
    EXPECT_FALSE(checkpoints.Due(t)) << "each checkpoint is due once: " << t;
    expected *= 10;
    EXPECT_EQ(checkpoints.next(), expected);
  }
  EXPECT_EQ(checkpoints.next(), 10000000000LL) << "beyond every 32-bit iteration count";
  EXPECT_FALSE(checkpoints.Due(INT32_MAX));
  // The cast comes before the addition, because INT32_MAX + 1 would overflow in 32 bits.
  EXPECT_FALSE(checkpoints.Due(static_cast<std::int64_t>(INT32_MAX) + 1));
}

TEST(CheckpointsClass, CheckpointEqualToItMaxIsLeftToTheFinalBlock) {
  Checkpoints checkpoints(1000000000);
  // Uses up 10 to 100000000 first, so the refusal below comes from the limit and not from an
  // earlier checkpoint still waiting.
  for (std::int64_t t = 10; t < 1000000000; t *= 10) EXPECT_TRUE(checkpoints.Due(t)) << t;
  EXPECT_FALSE(checkpoints.Due(1000000000));
}

TEST_F(ResultFileContent, LargestItMaxIsWrittenInFull) {
  setup.itMax = INT32_MAX;
  ResultFile file = OpenResultFile(setup, ResultKind::GA);
  WriteRepHeader(file, 1);
  // One block is written directly, because WriteWholeFile would step through all 2147483647
  // iterations for each repetition.
  WriteBlock(file, setup.itMax, Vector{0, 1, 2, 3, 4, 5}, -1.5);
  WriteSummary(file, 1, -1.5);
  const std::string text = testing::ReadFile(dir.path() / "tests_GA_itMax2147483647.txt");
  EXPECT_NE(text.find("itMax\t2147483647\n"), std::string::npos);
  EXPECT_NE(text.find("\nnumIter\t2147483647\npar_best\n"), std::string::npos);
  EXPECT_NE(text.find("\ncf_best\t-1.500000e+00\n"), std::string::npos);
}

TEST_F(ResultFileContent, ResultFileThatCannotBeCreatedNamesIt) {
  setup.inputFileName = (dir.path() / "missing-folder" / "tests.dat").string();
  setup.itMax = 150;
  const std::string name = (dir.path() / "missing-folder" / "tests_GA_itMax150.txt").string();
  try {
    OpenResultFile(setup, ResultKind::GA);
    FAIL() << "a file in a missing folder was created";
  } catch (const RunFailure& failure) {
    // The whole message is compared, including the newlines at both ends and the full path of the
    // result file, not of the input.
    EXPECT_EQ(std::string(failure.what()), "\nNapaka pri odpiranju datoteke " + name + "!\n");
  }
}

}  // namespace
}  // namespace enfit
