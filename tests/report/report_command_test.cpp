// enfit-report as a user runs it: the report on the demo files, the SVG plot
// (well-formed, renders, one marker per point) and the inputs it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "support/process.hpp"

namespace fs = std::filesystem;
using enfit::testing::ReadFile;
using enfit::testing::RunIn;
using enfit::testing::RunResult;
using enfit::testing::ShellQuote;
using enfit::testing::TempDir;
using enfit::testing::WriteFile;

namespace {

const fs::path kRun = fs::path(ENFIT_GOLDEN_DIR) / "itMax150-method3";
const std::string kGA = "steel-synthetic_GA_itMax150.txt";
const std::string kDASA = "steel-synthetic_DASA_itMax150.txt";

// A working folder holding the demo's files: both result files and the data.
class DemoFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy_file(kRun / kGA, dir.path() / kGA);
    fs::copy_file(kRun / kDASA, dir.path() / kDASA);
    fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-synthetic.dat",
                  dir.path() / "steel-synthetic.dat");
    fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-replicates.dat",
                  dir.path() / "steel-replicates.dat");
  }
  RunResult Report(const std::vector<std::string>& args) {
    return RunIn(dir.path(), ENFIT_REPORT_BINARY, "", args);
  }
  // Writes a changed copy of a result file and returns its name.
  std::string Edited(const std::string& from, const std::string& name,
                     const std::function<std::string(std::string)>& edit) {
    WriteFile(dir.path() / name, edit(ReadFile(dir.path() / from)));
    return name;
  }
  TempDir dir;
};

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST_F(DemoFolder, ReportOnBothFilesNamesTheWinnerAndUsesIt) {
  const RunResult r = Report({kGA, kDASA, "--data", "steel-synthetic.dat"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("Winner: DASA (lower Cost)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Strain-life curve (DASA, repetition 10)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("  sig_f    8.248214e+03  "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("21 points, 7 amplitudes"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("N(10%)"), std::string::npos) << r.out;
}

TEST_F(DemoFolder, ChosenProbabilitiesBecomeTheColumns) {
  const RunResult r = Report({kDASA, "--data=steel-synthetic.dat", "--p", "0.9,0.025,0.5,0.9"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // Sorted, once each.
  EXPECT_NE(r.out.find("ETA  N(2.5%)  N(50%)  N(90%)"), std::string::npos) << r.out;
}

TEST_F(DemoFolder, HelpPrintsTheUsage) {
  const RunResult r = Report({"--help"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out.rfind("Usage: enfit-report RESULT_FILE... --data MEASUREMENT_FILE", 0), 0u)
      << r.out;
}

struct SvgCase {
  const char* name;
  const char* dataFile;
  int points;
};

void PrintTo(const SvgCase& c, std::ostream* os) { *os << c.name; }

class SvgPlot : public DemoFolder, public ::testing::WithParamInterface<SvgCase> {};

TEST_P(SvgPlot, IsWellFormedRendersAndMarksEveryPoint) {
  const SvgCase& c = GetParam();
  const RunResult r = Report({kGA, kDASA, "--data", c.dataFile, "--svg", "plot.svg"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.out.find("Plot written to plot.svg\n"), std::string::npos) << r.out;
  const std::string svg = ReadFile(dir.path() / "plot.svg");
  EXPECT_EQ(Count(svg, "<circle class=\"point\""), static_cast<std::size_t>(c.points));
  EXPECT_EQ(Count(svg, "<polyline class=\"curve\""), 3u);  // 10 %, 50 % and 90 %
  EXPECT_EQ(Count(svg, "<polyline class=\"elastic\""), 1u);
  EXPECT_EQ(Count(svg, "<polyline class=\"plastic\""), 1u);

  const std::string svgPath = ShellQuote((dir.path() / "plot.svg").string());
  const bool xmllint = HaveTool("xmllint");
  if (xmllint) {
    EXPECT_EQ(std::system(("xmllint --noout " + svgPath + " 2>&1").c_str()), 0);
  }
  const bool rsvg = HaveTool("rsvg-convert");
  if (rsvg) {
    const fs::path png = dir.path() / "plot.png";
    ASSERT_EQ(std::system(("rsvg-convert -o " + ShellQuote(png.string()) + " " + svgPath).c_str()),
              0);
    const std::string image = ReadFile(png);
    ASSERT_GT(image.size(), 1000u);
    EXPECT_EQ(image.substr(0, 8), "\x89PNG\r\n\x1a\n");
  }
  if (!xmllint) GTEST_SKIP() << "xmllint (libxml2-utils) is not installed";
  if (!rsvg) GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
}

INSTANTIATE_TEST_SUITE_P(DataFiles, SvgPlot,
                         ::testing::Values(SvgCase{"FittedData", "steel-synthetic.dat", 21},
                                           SvgCase{"LargerData", "steel-replicates.dat", 96}),
                         [](const auto& info) { return std::string(info.param.name); });

// A life of 0 cannot be a measurement, and a log axis could not show it: the
// measurement file is refused before anything is drawn.
TEST_F(DemoFolder, PointsALogAxisCannotShowAreRefusedWithTheFile) {
  WriteFile(dir.path() / "with-zero.dat", "0.01 300\n0.005 0\n0.002 50000\n");
  const RunResult r = Report({kDASA, "--data", "with-zero.dat", "--svg", "plot.svg"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("with-zero.dat, record 2: cycles to failure '0' is not a positive finite "
                       "number."),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "plot.svg"));
}

// Inputs the report refuses: exit status 1, nothing on standard output, one
// line on standard error that names what is wrong.
struct BadInput {
  const char* name;
  std::vector<std::string> args;
  const char* message;  // part of the error line
};

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class BadInputs : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    WriteFile(dir.path() / "empty.txt", "");
    const std::string dasa = ReadFile(dir.path() / kDASA);
    WriteFile(dir.path() / "cut.txt", dasa.substr(0, dasa.size() / 2));
    WriteFile(dir.path() / "cut-in-summary.txt", dasa.substr(0, dasa.find("cf_tot_best") + 5));
    Edited(kDASA, "four-values.txt", [](std::string t) {
      return Replace(t, "\t-1.000000e-02\t8.384200e-01\n", "\t-1.000000e-02\n");
    });
    Edited(kDASA, "rep-11.txt",
           [](std::string t) { return Replace(t, "best_rep\t10", "best_rep\t11"); });
    Edited(kDASA, "summary-mismatch.txt", [](std::string t) {
      return Replace(t, "cf_tot_best\t1.563234e+02", "cf_tot_best\t1.000000e+02");
    });
    Edited(kDASA, "rising.txt", [](std::string t) {
      // Final vector of repetition 10 with a positive b.
      return Replace(t,
                     "8.248214e+03\t-2.565034e-01\t8.942520e+00\t-9.990000e-01\t4.936430e+00\n"
                     "cf_best\t1.563234e+02\n\nbest_rep",
                     "8.248214e+03\t2.565034e-01\t8.942520e+00\t-9.990000e-01\t4.936430e+00\n"
                     "cf_best\t1.563234e+02\n\nbest_rep");
    });
    Edited(kGA, "other-E.txt", [](std::string t) {
      return Replace(t, "E - elastic modulus\t2.020000e+05", "E - elastic modulus\t2.100000e+05");
    });
    WriteFile(dir.path() / "bad.dat", "0.01 300\n0.02 five\n");
  }
};

TEST_F(BadInputs, AreRefusedWithOneLineNamingTheFault) {
  const std::vector<BadInput> cases = {
      {"missing result file",
       {"nothere.txt", "--data", "steel-synthetic.dat"},
       "cannot open result file nothere.txt: No such file or directory"},
      {"empty result file",
       {"empty.txt", "--data", "steel-synthetic.dat"},
       "result file empty.txt is empty"},
      {"data file given as result file",
       {"steel-synthetic.dat", "--data", "steel-synthetic.dat"},
       "steel-synthetic.dat is not a result file of the fit"},
      {"truncated result file",
       {"cut.txt", "--data", "steel-synthetic.dat"},
       "result file cut.txt has no summary (best_rep, cf_tot_best)"},
      {"cut inside the summary",
       {"cut-in-summary.txt", "--data", "steel-synthetic.dat"},
       "result file cut-in-summary.txt has no summary"},
      {"vector of four values",
       {"four-values.txt", "--data", "steel-synthetic.dat"},
       "result file four-values.txt, line 16: expected five real numbers separated by tabs"},
      {"best_rep out of range",
       {"rep-11.txt", "--data", "steel-synthetic.dat"},
       "best_rep 11 is not a repetition 1..10"},
      {"cf_tot_best not the best Cost",
       {"summary-mismatch.txt", "--data", "steel-synthetic.dat"},
       "cf_tot_best 1.000000e+02 is not the final cf_best 1.563234e+02 of repetition 10"},
      {"rising curve",
       {"rising.txt", "--data", "steel-synthetic.dat"},
       "result file rising.txt: repetition 10 has E = 202000, sig_f = 8248.21, b = 0.256503"},
      {"two GA files",
       {kGA, kGA, "--data", "steel-synthetic.dat"},
       "both result files are GA files"},
      {"different moduli",
       {"other-E.txt", kDASA, "--data", "steel-synthetic.dat"},
       "were written with different elastic moduli E"},
      {"three files",
       {kGA, kDASA, kDASA, "--data", "steel-synthetic.dat"},
       "give one or two result files"},
      {"missing data file",
       {kDASA, "--data", "nothere.dat"},
       "cannot open measurement file nothere.dat: No such file or directory"},
      {"malformed data file",
       {kDASA, "--data", "bad.dat"},
       "Measurement file bad.dat, record 2: cycles to failure 'five' is not a number."},
      {"no data option", {kDASA}, "no measurement file given: add --data MEASUREMENT_FILE"},
      {"data option without a value", {kDASA, "--data"}, "--data needs a value"},
      {"no result file", {"--data", "steel-synthetic.dat"}, "no result file given"},
      {"probability 0",
       {kDASA, "--data", "steel-synthetic.dat", "--p", "0,0.5"},
       "probability 0 in --p is not between 0 and 1 (both excluded)"},
      {"probability 1",
       {kDASA, "--data", "steel-synthetic.dat", "--p", "0.5,1"},
       "probability 1 in --p is not between 0 and 1"},
      {"negative probability",
       {kDASA, "--data", "steel-synthetic.dat", "--p=-0.1"},
       "probability -0.1 in --p is not between 0 and 1"},
      {"probability not a number",
       {kDASA, "--data", "steel-synthetic.dat", "--p", "0.1,ten"},
       "probability 'ten' in --p is not a number"},
      {"empty probability",
       {kDASA, "--data", "steel-synthetic.dat", "--p", "0.1,,0.9"},
       "probability '' in --p is not a number"},
      {"unknown option",
       {kDASA, "--data", "steel-synthetic.dat", "--pdf"},
       "unknown option '--pdf'"},
      {"plot into a missing folder",
       {kDASA, "--data", "steel-synthetic.dat", "--svg", "no/such/plot.svg"},
       "cannot write plot no/such/plot.svg"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = Report(c.args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("enfit-report: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
