// enfit-report as a user runs it: the report on the demo files, the SVG plot
// (well-formed, renders, one marker per point), what it flags and the inputs
// it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "demo_folder.hpp"
#include "fitted_result.hpp"
#include "report/analysis/data_check.hpp"
#include "report/text/report_text.hpp"
#include "report_findings.hpp"
#include "support/process.hpp"

using enfit::testing::ShellQuote;
using Json = nlohmann::json;

namespace {

bool HaveTool(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The report as a user runs it on both files: the winner's file is the
// fit, the JSON file states it, and the life table has the default columns.
TEST_F(DemoFolder, ReportOnBothFilesNamesTheWinnerAndUsesIt) {
  const RunResult r =
      Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--no-refine", "--json", "out.json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Json j = Json::parse(ReadFile(dir.path() / "out.json"));
  const Json& source = j.at("source");
  EXPECT_EQ(source.at("file"), kDASA);
  EXPECT_EQ(source.at("optimiser"), "DASA");
  EXPECT_EQ(source.at("repetition"), 10);
  // DASA wins on the lower Cost.
  EXPECT_LT(source.at("cost").get<double>(),
            enfit::report::ReadResultFile((dir.path() / kGA).string()).bestCost);
  // --no-refine: the winner's own vector is the estimate.
  EXPECT_EQ(j.at("estimate").at("source"), "file");
  EXPECT_EQ(j.at("estimate").at("parameters"), source.at("parameters"));
  EXPECT_EQ(source.at("parameters")[0].get<double>(), 8248.214);
  EXPECT_EQ(j.at("data").at("tests"), 21);
  ASSERT_EQ(j.at("lives").size(), 7u);  // one row per tested amplitude
  std::vector<double> columns;
  for (const Json& q : j.at("lives")[0].at("quantiles")) columns.push_back(q.at("p"));
  EXPECT_EQ(columns, (std::vector<double>{0.1, 0.5, 0.9}));
}

TEST_F(DemoFolder, ChosenProbabilitiesBecomeTheColumns) {
  const RunResult r = Report({kDASA, "--data=steel-synthetic.dat", "--p", "0.9,0.025,0.5,0.9",
                              "--confidence", "none", "--json", "out.json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // Sorted, once each, in every row.
  const Json j = Json::parse(ReadFile(dir.path() / "out.json"));
  for (const Json& row : j.at("lives")) {
    std::vector<double> columns;
    for (const Json& q : row.at("quantiles")) columns.push_back(q.at("p"));
    EXPECT_EQ(columns, (std::vector<double>{0.025, 0.5, 0.9})) << row;
  }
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
  bool demoRun;  // the demo's result files; otherwise a fit of the data made here
  int points;
};

void PrintTo(const SvgCase& c, std::ostream* os) { *os << c.name; }

class SvgPlot : public DemoFolder, public ::testing::WithParamInterface<SvgCase> {};

TEST_P(SvgPlot, IsWellFormedRendersAndMarksEveryPoint) {
  const SvgCase& c = GetParam();
  std::vector<std::string> args{kGA, kDASA};
  if (!c.demoRun) args = {ReplicatesFit()};
  for (const char* more : {"--data", c.dataFile, "--svg", "plot.svg"}) args.push_back(more);
  const RunResult r = Report(args);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  ASSERT_TRUE(fs::exists(dir.path() / "plot.svg"));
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
                         ::testing::Values(SvgCase{"FittedData", "steel-synthetic.dat", true, 21},
                                           SvgCase{"LargerData", "steel-replicates.dat", false,
                                                   96}),
                         [](const auto& info) { return std::string(info.param.name); });

// A life of 0 cannot be a measurement, and a log axis could not show it: the
// measurement file is refused before anything is drawn.
TEST_F(DemoFolder, PointsALogAxisCannotShowAreRefusedWithTheFile) {
  WriteFile(dir.path() / "with-zero.dat", "0.01 300\n0.005 0\n0.002 50000\n");
  const RunResult r = Report({kDASA, "--data", "with-zero.dat", "--svg", "plot.svg"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(
      r.err.find("with-zero.dat, line 2, record 2: cycles to failure '0' is not a positive finite "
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
    // The fitted data with one life off by one cycle.
    WriteFile(dir.path() / "one-life-changed.dat",
              Replace(ReadFile(dir.path() / "steel-synthetic.dat"), "0.02\t67\n", "0.02\t68\n"));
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
       "Measurement file bad.dat, line 2, record 2: cycles to failure 'five' is not a number."},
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
       {kDASA, "--data", "steel-synthetic.dat", "--docx"},
       "unknown option '--docx'"},
      {"measurement file of another data set",
       {kGA, kDASA, "--data", "steel-replicates.dat"},
       "measurement file steel-replicates.dat, read with no option (96 tests), does not give the "
       "Cost of result file steel-synthetic_GA_itMax150.txt"},
      {"measurement file with one life changed",
       {kDASA, "--data", "one-life-changed.dat"},
       "the result file says 1.563234e+02"},
      {"data option given a flag for value", {kDASA, "--svg"}, "--svg needs a value"},
      {"probabilities without a value",
       {kDASA, "--data", "steel-synthetic.dat", "--p"},
       "--p needs a value (see --help)"},
      {"strain amplitude 0",
       {kDASA, "--data", "steel-synthetic.dat", "--at", "0.001,0"},
       "strain amplitude 0 in --at is not a positive number"},
      {"negative strain amplitude",
       {kDASA, "--data", "steel-synthetic.dat", "--at=-0.001"},
       "strain amplitude -0.001 in --at is not a positive number"},
      {"strain amplitude not a number",
       {kDASA, "--data", "steel-synthetic.dat", "--at", "0.1%"},
       "strain amplitude '0.1%' in --at is not a number"},
      {"unknown short option",
       {kDASA, "--data", "steel-synthetic.dat", "-x"},
       "unknown option '-x'"},
      {"design curve not named R..C..",
       {kDASA, "--data", "steel-synthetic.dat", "--design", "B-basis"},
       "design curve 'B-basis' in --design is not of the form R<reliability %>C<confidence %>"},
      {"design reliability of 100 %",
       {kDASA, "--data", "steel-synthetic.dat", "--design", "R90C95,R100C95"},
       "design curve 'R100C95' in --design"},
      {"design confidence of 50 % or less",
       {kDASA, "--data", "steel-synthetic.dat", "--design", "R90C50"},
       "(confidence above 50 %)"},
      {"design curve with a sign",
       {kDASA, "--data", "steel-synthetic.dat", "--design", "R-90C95"},
       "design curve 'R-90C95' in --design"},
      {"empty design list",
       {kDASA, "--data", "steel-synthetic.dat", "--design", ""},
       "design curve '' in --design"},
      {"calibration not a count",
       {kDASA, "--data", "steel-synthetic.dat", "--calibrate", "many"},
       "--calibrate 'many' is not a number of simulated series from 0 to 100000"},
      {"negative calibration",
       {kDASA, "--data", "steel-synthetic.dat", "--calibrate=-5"},
       "--calibrate '-5' is not a number"},
      {"unknown scatter model",
       {kDASA, "--data", "steel-synthetic.dat", "--scatter", "gumbel"},
       "--scatter 'gumbel' is not weibull, lognormal or both"},
      {"scatter model in capitals",
       {kDASA, "--data", "steel-synthetic.dat", "--scatter", "Weibull"},
       "--scatter 'Weibull' is not weibull, lognormal or both"},
      {"scatter without a value",
       {kDASA, "--data", "steel-synthetic.dat", "--scatter"},
       "--scatter needs a value"},
      {"columns not QUANTITY=COLUMN",
       {kDASA, "--data", "steel-synthetic.dat", "--columns", "strain"},
       "--columns: 'strain' is not QUANTITY=COLUMN"},
      {"columns past the file's last",
       {kDASA, "--data", "steel-synthetic.dat", "--columns", "strain=1,life=3"},
       "the file has no header, and its first record has 2 columns; --columns life=3 names none "
       "of them."},
      {"tests left out of the cyclic curve by their plastic strain",
       {kDASA, "--data", "steel-synthetic.dat", "--min-plastic-strain", "1e-4"},
       "--min-plastic-strain is not taken: every test with a stress amplitude enters the cyclic "
       "curve"},
      {"unknown stress model",
       {kDASA, "--data", "steel-synthetic.dat", "--stress-model", "both"},
       "--stress-model 'both' is not joint or lives"},
      {"stress tolerance of one or more",
       {kDASA, "--data", "steel-synthetic.dat", "--stress-tolerance", "1"},
       "relative difference in stress 1 in --stress-tolerance is not a number between 0 and 1"},
      {"same amplitude not below one half",
       {kDASA, "--data", "steel-synthetic.dat", "--same-amplitude", "0.5"},
       "relative difference 0.5 in --same-amplitude is not a number from 0 to below 0.5"},
      {"plot into a missing folder",
       {kDASA, "--data", "steel-synthetic.dat", "--svg", "no/such/plot.svg"},
       "cannot write plot no/such/plot.svg"},
      {"fixed value not a number",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=four"},
       "BETA 'four' in --fix is not a number"},
      {"fixed constant without a value",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA"},
       "'BETA' in --fix is not NAME=VALUE"},
      {"the fitted increment c is not a card constant",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "c=-0.4"},
       "'c' in --fix is not a constant that can be fixed"},
      {"fixed value outside the searched range",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=2000"},
       "--fix: BETA = 2000 is outside the range the analysis searches, 0.1 .. 1000"},
      {"both exponents leave c outside its range",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "b=-0.05,c'=-2.2"},
       "--fix: c' - b = -2.15 is outside the range the analysis searches for c"},
      {"constant fixed twice",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "b=-0.1,b=-0.12"},
       "--fix: b is fixed twice"},
      {"lognormal shape with the Weibull model stated",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "SIGMA=0.3"},
       "--fix SIGMA belongs to the lognormal scatter"},
      {"Weibull shape with the lognormal model stated",
       {kDASA, "--data", "steel-synthetic.dat", "--scatter", "lognormal", "--fix", "BETA=4"},
       "--fix BETA belongs to the Weibull scatter"},
      {"held range inverted",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=9:5"},
       "--fix: BETA 9 .. 5 is inverted: the lower end comes first"},
      {"held range of one value",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=5:5"},
       "--fix: BETA 5 .. 5 is a single value: give it as BETA=5"},
      {"held range without its upper end",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=5:"},
       "BETA '' in --fix is not a number"},
      {"held range without its lower end",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "c'=:-0.5"},
       "c' '' in --fix is not a number"},
      {"held range of three numbers",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=5:9:11"},
       "'BETA=5:9:11' in --fix is not NAME=VALUE or NAME=LOW:HIGH"},
      {"held range end not a number",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=5:nine"},
       "BETA 'nine' in --fix is not a number"},
      {"held range reaching beyond the searched range",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=5:2000"},
       "--fix: BETA = 2000 is outside the range the analysis searches, 0.1 .. 1000"},
      {"held range of b leaving c no room at its far end",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "b=-0.3:-0.05,c'=-2.2"},
       "--fix: c' - b = -2.15 is outside the range the analysis searches for c"},
      {"three held ranges",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "sig_f=1000:2000,b=-0.2:-0.1,BETA=3:5"},
       "--fix: at most 2 held values can be ranges"},
      {"held range reaching beyond --bounds",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=3:8", "--bounds", "BETA=2:6"},
       "--bounds: BETA = 8 is held outside its range 2 .. 6"},
      {"fixed constants with the file stated as the fit",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "BETA=4", "--no-refine"},
       "--fix refits the other constants; it cannot go with --no-refine"},
      {"a range without its two ends",
       {kDASA, "--data", "steel-synthetic.dat", "--bounds", "b=-0.1"},
       "'b=-0.1' in --bounds is not NAME=LOW:HIGH (names: sig_f, b, eps_f, c, BETA)"},
      {"a range inverted",
       {kDASA, "--data", "steel-synthetic.dat", "--bounds", "b=-0.05:-0.2"},
       "--bounds: b -0.05 .. -0.2 is inverted"},
      {"a range of one value",
       {kDASA, "--data", "steel-synthetic.dat", "--bounds", "BETA=4:4"},
       "--bounds: BETA 4 .. 4 is a single value: hold it with --fix instead"},
      {"a range beyond the analysis's own",
       {kDASA, "--data", "steel-synthetic.dat", "--bounds", "BETA=2:2000"},
       "--bounds: BETA 2 .. 2000 reaches beyond the range the analysis searches, 0.1 .. 1000"},
      {"a range given twice",
       {kDASA, "--data", "steel-synthetic.dat", "--bounds", "c=-0.9:-0.5,c=-0.8:-0.4"},
       "--bounds: c is bounded twice"},
      {"c' is no parameter of the box",
       {kDASA, "--data", "steel-synthetic.dat", "--bounds", "c'=-1:-0.4"},
       "'c'' in --bounds is not a parameter of the fit"},
      {"the other scatter's shape",
       {kDASA, "--data", "steel-synthetic.dat", "--bounds", "SIGMA=0.1:1"},
       "--bounds SIGMA belongs to the lognormal scatter"},
      {"a held value outside its range",
       {kDASA, "--data", "steel-synthetic.dat", "--fix", "b=-0.3", "--bounds", "b=-0.2:-0.1"},
       "--bounds: b = -0.3 is held outside its range -0.2 .. -0.1"},
      {"ranges with the file stated as the fit",
       {kDASA, "--data", "steel-synthetic.dat", "--bounds", "b=-0.2:-0.1", "--no-refine"},
       "--bounds narrows the refined estimate; it cannot go with --no-refine"},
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

TEST_F(BadInputs, WrongMeasurementFileNamesBothCosts) {
  const RunResult r = Report({kDASA, "--data", "one-life-changed.dat"});
  EXPECT_EQ(r.exitStatus, 1);
  // The Cost of the fitted parameters on the changed file: only the term of
  // the 67-cycle test moves, (BETA-1)*ln(68/67) - (68/ETA)^BETA + (67/ETA)^BETA
  // = 0.0528 with ETA = 114 at eps_a 0.02, so the Cost falls by that.
  EXPECT_EQ(r.err,
            "enfit-report: measurement file one-life-changed.dat, read with no option (21 "
            "tests), does not give the Cost of result file " +
                kDASA +
                ": its best parameters give 1.562707e+02 on it, the result file says "
                "1.563234e+02; either the fit read another file, or it read this one with other "
                "options (--columns, --decimal-comma, --sheet): give enfit-report the same "
                "ones\n");
}

TEST_F(DemoFolder, FlagGivenTwiceCountsWithItsLastValue) {
  const RunResult r =
      Report({kDASA, "--data", "steel-replicates.dat", "--data", "steel-synthetic.dat"});
  EXPECT_EQ(r.exitStatus, 0) << r.err;
}

// Standard output that cannot take the report: a failure, never a silent
// success.
TEST_F(DemoFolder, FullStandardOutputEndsWithStatusOne) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{kDASA, "--data", "steel-synthetic.dat"},
        std::vector<std::string>{"--help"}}) {
    std::string cmd =
        "cd " + ShellQuote(dir.path().string()) + " && " + ShellQuote(ENFIT_REPORT_BINARY);
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    cmd += " > /dev/full 2> err.txt";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << args[0];
    EXPECT_EQ(ReadFile(dir.path() / "err.txt"),
              "enfit-report: cannot write the report to standard output: No space left on "
              "device\n");
  }
}

std::string LineStartingWith(const std::string& text, const std::string& start) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(start, 0) == 0) return line;
  }
  return "(no line starts with '" + start + "')";
}

// Where each stated parameter lies against the box it was searched in, in
// the vector's order (sig_f, b, eps_f, c, BETA).
std::vector<enfit::report::SearchBound> BoundsOf(const enfit::report::ReportAnalysis& a) {
  std::vector<enfit::report::SearchBound> bounds;
  for (int position = 1; position <= 5; ++position) {
    bounds.push_back(
        enfit::report::SearchBoundOf(position, a.estimate.parameters[position], a.box));
  }
  return bounds;
}

using enfit::report::SearchBound;

// Parameters that ended on the search bounds, as on real data sets where the
// tests do not pin them: each is found on its bound, and a transition life
// far outside the tests is not presented as a result.
TEST_F(DemoFolder, ParametersOnSearchBoundsAreMarkedWithOneNote) {
  const std::string fit =
      FittedTo("steel-synthetic.dat", "on-bounds.txt", 202000, {0, 5000, -0.01, 0.0001, -1, 10});
  const auto a = enfit::testing::Analysed({dir.path() / fit}, dir.path() / "steel-synthetic.dat",
                                          enfit::testing::WithoutConfidence());
  ASSERT_TRUE(a.analysisBox);
  // b on its upper bound. The optimisers' bound of eps_f is no bound of the
  // analysis's box, nor that of c (which the analysis lets fall to -2), nor
  // the optimisers' cap of the shape.
  EXPECT_EQ(BoundsOf(a),
            (std::vector<SearchBound>{SearchBound::None, SearchBound::Upper, SearchBound::None,
                                      SearchBound::None, SearchBound::None}));
  EXPECT_EQ(a.estimate.parameters[2], a.box.upper[2]);
  EXPECT_EQ(a.estimate.parameters[2], -0.01);
  // With c = -1 the transition lies at E*eps_f/sig_f = 20.2/5000 reversals,
  // outside the tested lives (67 to 67138 cycles).
  EXPECT_NEAR(a.transition.reversals, 202000 * 0.0001 / 5000, 1e-9);
  EXPECT_FALSE(a.transition.withinTestedLives);
  EXPECT_EQ(a.transition.shortestTested, 67);
  EXPECT_EQ(a.transition.longestTested, 67138);

  const RunResult r = Report({fit, "--data", "steel-synthetic.dat", "--svg", "plot.svg"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  // The text explains the mark once, not once per parameter on a bound.
  EXPECT_EQ(Count(r.out, "the data do not\n  determine this parameter within the searched range"),
            1u)
      << r.out;
  // The plastic term lies far below the plotted strains: neither drawn nor
  // named in the legend.
  const std::string svg = ReadFile(dir.path() / "plot.svg");
  EXPECT_EQ(Count(svg, "class=\"plastic\""), 0u);
  EXPECT_EQ(Count(svg, "plastic term"), 0u);
  EXPECT_EQ(Count(svg, "class=\"elastic\""), 1u);
  EXPECT_EQ(Count(svg, "elastic term"), 1u);
}

TEST_F(DemoFolder, ParametersInsideTheBoundsAndATestedTransitionAreNotFlagged) {
  // The file's vector against the optimisers' box; the Weibull model alone
  // (the lognormal fit of these data has c on its bound).
  enfit::report::ReportRequest request = enfit::testing::WithoutConfidence();
  request.refine = false;
  request.scatter = enfit::report::ScatterChoice::Weibull;
  const auto a =
      enfit::testing::Analysed({dir.path() / kDASA}, dir.path() / "steel-synthetic.dat", request);
  EXPECT_FALSE(a.analysisBox);
  EXPECT_FALSE(a.estimate.refined);
  EXPECT_EQ(BoundsOf(a), std::vector<SearchBound>(5, SearchBound::None));
  EXPECT_FALSE(a.optimum.has_value());
  // 2*ETA = 220.19 reversals (ETA = 110 cycles), within the tested lives;
  // the median life there is 102 cycles.
  EXPECT_NEAR(a.transition.reversals, 220.19, 0.01);
  EXPECT_TRUE(a.transition.withinTestedLives);
  EXPECT_NEAR(a.transition.medianLife, 102, 0.5);
}

TEST_F(DemoFolder, AtAddsRowsMarkedNotTested) {
  enfit::report::ReportRequest request = enfit::testing::WithoutConfidence();
  request.refine = false;
  request.untestedAmplitudes = {0.001, 0.02, 0.0015};
  const auto a =
      enfit::testing::Analysed({dir.path() / kDASA}, dir.path() / "steel-synthetic.dat", request);
  // The seven tested levels and the two amplitudes not tested, from the
  // highest down: 0.02 was tested, so its row stays the measured one.
  ASSERT_EQ(a.rows.size(), 9u);
  for (std::size_t k = 1; k < a.rows.size(); ++k) {
    EXPECT_LT(a.rows[k].strainAmplitude, a.rows[k - 1].strainAmplitude) << k;
  }
  const enfit::report::AmplitudeRow& top = a.rows.front();
  EXPECT_EQ(top.strainAmplitude, 0.02);
  EXPECT_TRUE(top.tested);
  EXPECT_EQ(top.measuredLives, (std::vector<double>{140, 67, 90}));  // in file order
  EXPECT_EQ(std::lround(top.ETA), 114);
  ASSERT_EQ(top.lives.size(), 3u);
  EXPECT_EQ(std::lround(top.lives[0]), 72);
  EXPECT_EQ(std::lround(top.lives[1]), 105);
  EXPECT_EQ(std::lround(top.lives[2]), 134);
  EXPECT_EQ(a.rows[6].strainAmplitude, 0.002);
  EXPECT_TRUE(a.rows[6].tested);
  // Both lie below the lowest tested amplitude: extrapolations.
  for (std::size_t k : {7u, 8u}) {
    EXPECT_FALSE(a.rows[k].tested);
    EXPECT_TRUE(a.rows[k].measuredLives.empty());
    EXPECT_TRUE(a.Extrapolated(a.rows[k].strainAmplitude));
  }
  EXPECT_EQ(a.rows[7].strainAmplitude, 0.0015);
  EXPECT_EQ(a.rows[8].strainAmplitude, 0.001);
  EXPECT_FALSE(a.Extrapolated(0.02));
}

TEST_F(DemoFolder, RowsOfManyTestsShowCountSmallestMedianLargest) {
  const std::string fit = ReplicatesFit();
  const auto a = enfit::testing::Analysed({dir.path() / fit}, dir.path() / "steel-replicates.dat",
                                          enfit::testing::WithoutConfidence());
  // Eight levels hold more lives than a row lists.
  const enfit::report::AmplitudeRow* replicated = nullptr;
  int summarised = 0;
  for (const auto& row : a.rows) {
    if (row.measuredLives.size() > enfit::report::kMaxListedLives) ++summarised;
    if (row.strainAmplitude == 0.0025) replicated = &row;
  }
  EXPECT_EQ(summarised, 8);
  // The twelve lives at 0.0025 sorted: 3664 6750 9441 11539 11717 11792 |
  // 14344 15817 17890 19258 19543 20814.
  ASSERT_NE(replicated, nullptr);
  std::vector<double> sorted = replicated->measuredLives;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<double>{3664, 6750, 9441, 11539, 11717, 11792, 14344, 15817, 17890,
                                         19258, 19543, 20814}));
  EXPECT_EQ(replicated->RunoutCount(), 0);

  // The text's row carries the row's summary.
  const RunResult r = Report({fit, "--data", "steel-replicates.dat"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string row = LineStartingWith(r.out, "  0.0025 ");
  EXPECT_NE(row.find(enfit::report::MeasuredLivesText(*replicated)), std::string::npos) << r.out;
}

TEST_F(DemoFolder, ShortAxesLabelTwoAndFiveTimesEachDecade) {
  const RunResult r = Report({kDASA, "--data", "steel-synthetic.dat", "--svg", "plot.svg"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string svg = ReadFile(dir.path() / "plot.svg");
  // Strain spans 1e-3..1e-1 (two decades): 2 and 5 labelled in each; the
  // lives span four decades of reversals: decade labels only.
  for (const char* label : {">2&#215;10</text>", ">5&#215;10</text>"}) {
    EXPECT_EQ(Count(svg, label), 2u) << label;
  }
  EXPECT_NE(svg.find(">strain amplitude eps_a (-)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">reversals to failure 2N (reversals; 1 cycle = 2 reversals)</text>"),
            std::string::npos);
  EXPECT_NE(svg.find("gives lives N in cycles"), std::string::npos);
}

// The committed run on the example file with runouts: the report takes the
// file as the one fitted (its Cost counts runouts as the fit did), counts and
// marks the runouts and draws them open.
class RunoutFolder : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    const fs::path run = fs::path(ENFIT_GOLDEN_DIR) / "runouts-itMax50-method3";
    for (const std::string& file : {kRunoutGA, kRunoutDASA}) {
      fs::copy_file(run / file, dir.path() / file);
    }
    fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-runouts.dat",
                  dir.path() / "steel-runouts.dat");
  }
  const std::string kRunoutGA = "steel-runouts_GA_itMax50.txt";
  const std::string kRunoutDASA = "steel-runouts_DASA_itMax50.txt";
};

TEST_F(RunoutFolder, ReportCountsAndMarksTheRunouts) {
  const auto a = enfit::testing::Analysed({dir.path() / kRunoutGA, dir.path() / kRunoutDASA},
                                          dir.path() / "steel-runouts.dat",
                                          enfit::testing::WithoutConfidence());
  EXPECT_EQ(a.data.n, 32);
  ASSERT_EQ(a.rows.size(), 8u);
  int runouts = 0;
  for (const auto& row : a.rows) runouts += row.RunoutCount();
  EXPECT_EQ(runouts, 7);
  auto rowAt = [&a](double eps_a) -> const enfit::report::AmplitudeRow& {
    for (const auto& row : a.rows) {
      if (row.strainAmplitude == eps_a) return row;
    }
    ADD_FAILURE() << "no row at " << eps_a;
    return a.rows.front();
  };
  // The measured lives in file order, a runout's count with its flag.
  const auto& high = rowAt(0.015);
  EXPECT_EQ(high.RunoutCount(), 0);
  EXPECT_EQ(high.measuredLives, (std::vector<double>{112, 80, 134, 86}));
  const auto& three = rowAt(0.0014);
  EXPECT_EQ(three.RunoutCount(), 3);
  EXPECT_EQ(three.measuredLives, (std::vector<double>{873960, 1e6, 1e6, 1e6}));
  EXPECT_EQ(three.runouts, (std::vector<bool>{false, true, true, true}));
  const auto& four = rowAt(0.0013);
  EXPECT_EQ(four.RunoutCount(), 4);
  EXPECT_EQ(four.measuredLives, std::vector<double>(4, 1e6));

  const RunResult r = Report({kRunoutGA, kRunoutDASA, "--data", "steel-runouts.dat", "--svg",
                              "plot.svg", "--confidence", "none"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string svg = ReadFile(dir.path() / "plot.svg");
  EXPECT_EQ(Count(svg, "<circle class=\"point\""), 25u);
  EXPECT_EQ(Count(svg, "<g class=\"runout\">"), 7u);
  // The four runouts at 0.0013 share one spot, and so do the three at 0.0014.
  EXPECT_EQ(Count(svg, "<text class=\"runout-count\""), 2u);
  EXPECT_EQ(Count(svg, ">&#215;4</text>"), 1u);
  EXPECT_EQ(Count(svg, ">&#215;3</text>"), 1u);
  EXPECT_NE(svg.find(">runout, unbroken (7 points)</text>"), std::string::npos);
  EXPECT_NE(svg.find(">failed (25 points)</text>"), std::string::npos);
}

TEST_F(RunoutFolder, RunoutsTakenForFailuresAreNotTheFittedData) {
  std::string data = ReadFile(dir.path() / "steel-runouts.dat");
  for (auto at = data.find('>'); at != std::string::npos; at = data.find('>')) data.erase(at, 1);
  WriteFile(dir.path() / "all-failures.dat", data);
  const RunResult r = Report({kRunoutDASA, "--data", "all-failures.dat"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_NE(r.err.find("measurement file all-failures.dat, read with no option (32 tests), "
                       "does not give the Cost of result file " +
                       kRunoutDASA),
            std::string::npos)
      << r.err;
}

}  // namespace
