// The report arranged once: the sections in the engineer's order, each
// statement once, the three levels of detail nested; the numbers rounded for
// people; and the default text of the cyclic example short, with the card
// near its top and its values those of the JSON file.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "demo_folder.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/document/outline.hpp"
#include "report/document/people_numbers.hpp"

namespace {

using namespace enfit::report;

struct RoundingCase {
  double value;
  int digits;
  const char* text;
};

TEST(PeopleNumbers, RoundToSignificantDigitsWithoutTrailingZeros) {
  const RoundingCase cases[] = {
      {1650.2653418156297, 4, "1650"},
      {1109.4157, 4, "1109"},
      {0.1536022, 4, "0.1536"},
      {-0.08926971, 4, "-0.08927"},
      {205000, 4, "205000"},
      {5.38030, 4, "5.38"},
      {9999.7, 4, "10000"},
      {2.5e-6, 4, "2.5e-06"},
      {4.5e9, 4, "4.5e+09"},
      {0, 4, "0"},
      {-0.5756958, 5, "-0.5757"},
  };
  for (const RoundingCase& c : cases) {
    EXPECT_EQ(Rounded(c.value, c.digits), c.text) << c.value << " at " << c.digits;
  }
}

TEST(PeopleNumbers, EndsThatWouldPrintAlikeGetMoreDigits) {
  // Four digits tell these apart: no more are taken.
  EXPECT_EQ(DigitsToTellApart(0.1536, 0.1437, 0.1635), 4);
  // At four digits both ends print 1.000 (and the value too).
  const auto [lower, upper] = RoundedEnds(1.00002, 1.00001, 1.00003);
  EXPECT_NE(lower, upper);
  EXPECT_NE(lower, Rounded(1.00002, DigitsToTellApart(1.00002, 1.00001, 1.00003)));
  // Never beyond the most digits a person reads, even where they still agree.
  EXPECT_EQ(DigitsToTellApart(1, 1 + 1e-12, 1 + 2e-12), kMostPeopleDigits);
}

class ArrangedReport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ReportRequest request;
    request.calibrationSeries = 0;  // the chi-square thresholds: the layout is the same
    analysis = new ReportAnalysis(AnalyseReport(
        {ReadResultFile((kRun / kGA).string()), ReadResultFile((kRun / kDASA).string())},
        ReadMeasurementData((fs::path(ENFIT_EXAMPLES_DIR) / "steel-synthetic.dat").string()),
        request));
  }
  static void TearDownTestSuite() { delete analysis; }
  static ReportAnalysis* analysis;
};
ReportAnalysis* ArrangedReport::analysis = nullptr;

TEST_F(ArrangedReport, SectionsComeInTheEngineersOrderEachStatementOnce) {
  const Outline outline = ArrangeReport(*analysis);
  std::vector<SectionKind> kinds;
  for (const Section& s : outline.sections) kinds.push_back(s.kind);
  EXPECT_EQ(kinds, (std::vector<SectionKind>{SectionKind::Summary, SectionKind::Curve,
                                             SectionKind::Card, SectionKind::Scatter,
                                             SectionKind::Tests, SectionKind::Method}));
  const std::vector<Piece> all = outline.PiecesAt(Detail::Explain);
  EXPECT_EQ(std::set<Piece>(all.begin(), all.end()).size(), all.size());
  // The summary holds what goes into a design.
  const Section* summary = outline.Find(SectionKind::Summary);
  ASSERT_NE(summary, nullptr);
  std::set<Piece> first;
  for (const Placed& p : summary->statements) first.insert(p.piece);
  for (Piece p : {Piece::CardSummary, Piece::DesignSummary, Piece::Provenance, Piece::Warnings}) {
    EXPECT_EQ(first.count(p), 1u) << static_cast<int>(p);
  }
}

TEST_F(ArrangedReport, LevelsOfDetailNest) {
  const Outline outline = ArrangeReport(*analysis);
  const std::vector<Piece> brief = outline.PiecesAt(Detail::Summary);
  const std::vector<Piece> details = outline.PiecesAt(Detail::Details);
  const std::vector<Piece> explain = outline.PiecesAt(Detail::Explain);
  EXPECT_LT(brief.size(), details.size());
  EXPECT_LE(details.size(), explain.size());
  for (Piece p : brief) EXPECT_TRUE(outline.Shows(p, Detail::Details)) << static_cast<int>(p);
  for (Piece p : details) EXPECT_TRUE(outline.Shows(p, Detail::Explain)) << static_cast<int>(p);
  // The default: the summary and the life table only.
  EXPECT_TRUE(outline.Shows(Piece::LifeTable, Detail::Summary));
  for (Piece p : {Piece::Estimate, Piece::Intervals, Piece::ScatterModels, Piece::TestTable,
                  Piece::Thresholds, Piece::Optimiser}) {
    EXPECT_FALSE(outline.Shows(p, Detail::Summary)) << static_cast<int>(p);
    EXPECT_TRUE(outline.Shows(p, Detail::Details)) << static_cast<int>(p);
  }
  // Uncalibrated thresholds have no calibration to explain.
  EXPECT_FALSE(outline.Shows(Piece::CalibrationProse, Detail::Explain));
}

// The optimiser's Cost is compared with the optimum of its own likelihood,
// and a longer run is advised only where the searches from the repetitions'
// final bests do not agree on the optimum.
TEST_F(ArrangedReport, OptimiserIsCheckedOnItsOwnLikelihood) {
  const OptimiserCheck& check = analysis->optimiserCheck;
  ASSERT_TRUE(check.made);
  EXPECT_EQ(check.optimiserCost, analysis->Winner().bestCost);
  EXPECT_EQ(check.optimumCost, analysis->estimate.cost);
  EXPECT_GT(check.excess, 0);
  EXPECT_EQ(check.noise, 0);  // not calibrated
  EXPECT_EQ(check.searches, 20);
  EXPECT_GE(2 * check.searchesAtOptimum, check.searches);
  EXPECT_FALSE(check.longerRunWouldHelp);
  // Searches that mostly stop far above the optimum: a longer run could move it.
  ReportAnalysis scattered = *analysis;
  for (double& cost : scattered.optimum->minimumCosts) cost = analysis->estimate.cost + 10;
  scattered.optimum->minimumCosts.front() = analysis->estimate.cost;
  const OptimiserCheck far = CheckOptimiser(scattered);
  EXPECT_EQ(far.searchesAtOptimum, 1);
  EXPECT_TRUE(far.longerRunWouldHelp);
}

class CyclicDefault : public DemoFolder {};

// What an engineer reads first: a short report whose card lies within its
// first 40 lines, each constant as the JSON file states it, rounded.
TEST_F(CyclicDefault, IsShortWithTheCardNearTheTopAsTheJsonStatesIt) {
  const RunResult r =
      ReportAsTyped({CyclicFit(), "--data", "steel-cyclic.dat", "--json", "out.json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  std::vector<std::string> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  EXPECT_LE(lines.size(), 90u) << r.out;
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "out.json"));
  const std::pair<const char*, const char*> card[] = {
      {"K'", "K"}, {"n'", "n"}, {"sig_f'", "sig_f"}, {"b", "b"}, {"eps_f'", "eps_f"}, {"c'", "c"}};
  for (const auto& [name, key] : card) {
    std::size_t at = 0;
    while (at < lines.size() && lines[at].rfind(std::string("  ") + name + " ", 0) != 0) ++at;
    ASSERT_LT(at, 40u) << name << "\n" << r.out;
    std::istringstream row(lines[at]);
    std::string label, value, lower, upper;
    row >> label >> value >> lower >> upper;
    const auto& c = json["material_card"][key];
    const double v = c["value"], lo = c["lower"], hi = c["upper"];
    const int digits = DigitsToTellApart(v, lo, hi);
    EXPECT_EQ(value, Rounded(v, digits)) << name;
    EXPECT_EQ(lower, Rounded(lo, digits)) << name;
    EXPECT_EQ(upper, Rounded(hi, digits)) << name;
  }
}

}  // namespace

namespace {

// The plots print the card's c' and the cyclic curve its constants imply,
// the same numbers as the JSON file (rounded for a person), for the estimate
// they name.
TEST_F(CyclicDefault, PlotsGiveTheCardsExponentsAsTheJson) {
  const RunResult r =
      ReportAsTyped({CyclicFit(), "--data", "steel-cyclic.dat", "--json", "out.json", "--svg",
                     "plot.svg", "--svg-cyclic", "cyclic.svg"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "out.json"));
  const auto& e = json["card_exponents"];
  EXPECT_EQ(e["c_prime"].get<double>(), json["material_card"]["c"]["value"].get<double>());
  const std::string plot = ReadFile(dir.path() / "plot.svg");
  EXPECT_NE(plot.find("c' = b + c = " + Rounded(e["c_prime"].get<double>())), std::string::npos);
  const std::string cyclic = ReadFile(dir.path() / "cyclic.svg");
  for (const std::string& shown :
       {"(" + e["estimate"].get<std::string>() + ")",
        "n'_c = b/c' = " + Rounded(e["n_implied"].get<double>()),
        "K'_c = sig_f'/eps_f'^n'_c = " + Rounded(e["K_implied"].get<double>())}) {
    EXPECT_NE(cyclic.find(shown), std::string::npos) << shown;
  }
}

}  // namespace

namespace {

struct NumbersInCase {
  const char* text;
  const char* rounded;
};

TEST(PeopleNumbers, NumbersInTextAreRoundedWhereTheyHaveTooManyDigits) {
  const NumbersInCase cases[] = {
      {"Cost 1.774655e+02 (-)", "Cost      177.465 (-)"},
      {"  b       -8.926971e-02  x", "  b          -0.0892697  x"},
      {"threshold 180.33959", "threshold    180.34"},
      {"S01 0.02 593.2 e0aa328bf852 1.1.0 itMax150", "S01 0.02 593.2 e0aa328bf852 1.1.0 itMax150"},
      {"1248786 cycles", "1248790 cycles"},
  };
  for (const NumbersInCase& c : cases) EXPECT_EQ(RoundedNumbersIn(c.text, 6), c.rounded);
  EXPECT_EQ(SignificantDigits("1248790"), 6);
  EXPECT_EQ(SignificantDigits("0.001500"), 4);
  EXPECT_EQ(SignificantDigits("-1.650265e+03"), 7);
}

}  // namespace

namespace {

// Two design curves differ in colour and in dash pattern (black-and-white
// print), and a runout's elastic and plastic parts are drawn open.
TEST_F(CyclicDefault, DesignCurvesAndRunoutsPartsAreToldApart) {
  const RunResult r = ReportAsTyped({CyclicFit(), "--data", "steel-cyclic.dat", "--design",
                                     "R90C95,R99C95", "--calibrate", "0", "--svg", "plot.svg"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string plot = ReadFile(dir.path() / "plot.svg");
  const std::regex design(
      "<polyline class=\"design\" fill=\"none\" stroke=\"([^\"]+)\" stroke-width=\"[0-9.]+\" "
      "stroke-dasharray=\"([^\"]+)\"");
  std::vector<std::pair<std::string, std::string>> styles;
  for (std::sregex_iterator i(plot.begin(), plot.end(), design), end; i != end; ++i) {
    styles.emplace_back((*i)[1], (*i)[2]);
  }
  ASSERT_EQ(styles.size(), 2u) << plot;
  EXPECT_NE(styles[0].first, styles[1].first);
  EXPECT_NE(styles[0].second, styles[1].second);
  const std::regex open("class=\"(elastic|plastic)-point\"[^>]*fill=\"#ffffff\"");
  const auto opened =
      std::distance(std::sregex_iterator(plot.begin(), plot.end(), open), std::sregex_iterator());
  EXPECT_EQ(opened, 2 * 2);  // the export's two runouts, each with both parts
}

}  // namespace
