// Whole runs of the real binary on the example data (failures only, and a
// file with runouts), compared byte for byte with committed golden files
// (result files and everything printed).
#include <gtest/gtest.h>

#include "support/golden.hpp"
#include "support/process.hpp"

namespace fs = std::filesystem;
using enfit::testing::ExpectGoldenResultFiles;
using enfit::testing::FilesIn;
using enfit::testing::ReadFile;
using enfit::testing::RunIn;
using enfit::testing::TempDir;

namespace {

struct GoldenCase {
  const char* name;  // folder under tests/golden
  int itMax;
  int method;
  const char* data = "steel-synthetic.dat";  // under examples/
  const char* modulus = "202000";
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class GoldenRun : public ::testing::TestWithParam<GoldenCase> {};

std::string Answers(const std::string& data, const std::string& modulus, int itMax, int method) {
  return data + "\n" + modulus + "\n" + std::to_string(itMax) + "\n" + std::to_string(method) +
         "\n";
}

std::string Answers(int itMax, int method) {
  return Answers("steel-synthetic.dat", "202000", itMax, method);
}

void ExpectGoldenRun(const char* binary, const GoldenCase& c) {
  SCOPED_TRACE(binary);
  TempDir dir;
  fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / c.data, dir.path() / c.data);
  const auto result = RunIn(dir.path(), binary, Answers(c.data, c.modulus, c.itMax, c.method));
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");  // nothing on standard error when it is not a terminal

  const fs::path golden = fs::path(ENFIT_GOLDEN_DIR) / c.name;
  EXPECT_EQ(result.out, ReadFile(golden / "stdout.txt"));
  ExpectGoldenResultFiles(dir.path(), golden, c.data);
}

TEST_P(GoldenRun, WritesTheGoldenFilesAndOutput) { ExpectGoldenRun(ENFIT_BINARY, GetParam()); }

#ifdef ENFIT_PLAIN_BINARY
// The plain evaluation, the reference of the fast one, meets the same files.
TEST_P(GoldenRun, PlainEvaluationWritesTheGoldenFilesAndOutput) {
  ExpectGoldenRun(ENFIT_PLAIN_BINARY, GetParam());
}
#endif

INSTANTIATE_TEST_SUITE_P(
    ExampleData, GoldenRun,
    ::testing::Values(GoldenCase{"itMax150-method1", 150, 1},
                      GoldenCase{"itMax150-method2", 150, 2},
                      GoldenCase{"itMax150-method3", 150, 3}, GoldenCase{"itMax0-method3", 0, 3},
                      GoldenCase{"itMax11-method3", 11, 3},
                      // Seven of the 32 lives are runouts.
                      GoldenCase{"runouts-itMax50-method1", 50, 1, "steel-runouts.dat", "205000"},
                      GoldenCase{"runouts-itMax50-method2", 50, 2, "steel-runouts.dat", "205000"},
                      GoldenCase{"runouts-itMax50-method3", 50, 3, "steel-runouts.dat", "205000"}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n) {
        if (ch == '-') ch = '_';
      }
      return n;
    });

TEST(Reproducibility, TwoRunsOfEveryMethodWriteIdenticalFiles) {
  for (int method : {1, 2, 3}) {
    TempDir first, second;
    for (const TempDir* d : {&first, &second}) {
      fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-synthetic.dat",
                    d->path() / "steel-synthetic.dat");
      ASSERT_EQ(RunIn(d->path(), ENFIT_BINARY, Answers(40, method)).exitStatus, 0);
    }
    ASSERT_EQ(FilesIn(first.path()), FilesIn(second.path()));
    for (const auto& file : FilesIn(first.path())) {
      EXPECT_EQ(ReadFile(first.path() / file), ReadFile(second.path() / file))
          << "method " << method << ", " << file;
    }
  }
}

}  // namespace
