// The life table of the report against values computed here another way:
// ETA by bisection on the strain-life equation, the lives from the Weibull
// quantile written out, on the committed DASA result of the example data.
#include "report/analysis/life_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "report/analysis/report_analysis.hpp"
#include "report/document/people_numbers.hpp"
#include "report/svg/svg_plot.hpp"
#include "report/text/report_text.hpp"

using enfit::report::AmplitudeRow;
using enfit::report::CurveOf;
using enfit::report::LifeTable;
using enfit::report::MeasuredLivesText;
using enfit::report::MeasurementData;
using enfit::report::ReadMeasurementData;
using enfit::report::ReadResultFile;
using enfit::report::ReportAnalysis;
using enfit::report::ReportText;
using enfit::report::ResultSummary;
using enfit::report::RoundedLife;
using enfit::report::StrainLifeCurve;
using enfit::report::SvgPlot;

namespace {

const std::string kDasaFile =
    std::string(ENFIT_GOLDEN_DIR) + "/itMax150-method3/steel-synthetic_DASA_itMax150.txt";
const std::string kDataFile = std::string(ENFIT_EXAMPLES_DIR) + "/steel-synthetic.dat";

// Parameters of the best DASA repetition, as they stand in the file.
constexpr double E = 2.020000e+05, sig_f = 8.248214e+03, b = -2.565034e-01, eps_f = 8.942520e+00,
                 c = -9.990000e-01, BETA = 4.936430e+00;

// ETA where the equation meets eps_a, by bisection on log(2*ETA): the
// right-hand side falls with life, so the bracket halves to the root.
double EtaByBisection(double eps_a) {
  double low = -50, high = 100;  // ln of reversals
  for (int i = 0; i < 300; ++i) {
    const double mid = (low + high) / 2;
    const double r = std::exp(mid);
    const double strain = sig_f / E * std::pow(r, b) + eps_f * std::pow(r, b + c);
    (strain > eps_a ? low : high) = mid;
  }
  return std::exp((low + high) / 2) / 2;
}

double WeibullLife(double ETA, double p) { return ETA * std::pow(-std::log(1 - p), 1 / BETA); }

class ExampleFit : public ::testing::Test {
 protected:
  ResultSummary dasa = ReadResultFile(kDasaFile);
  MeasurementData data = ReadMeasurementData(kDataFile);
  std::vector<double> probabilities{0.1, 0.5, 0.9};
};

TEST_F(ExampleFit, RowsHoldTheSpecimensOfEachAmplitudeFromHighToLow) {
  const std::vector<AmplitudeRow> rows = LifeTable(CurveOf(dasa), data, probabilities);
  const double amplitudes[] = {0.02, 0.01, 0.008, 0.006, 0.004, 0.003, 0.002};
  ASSERT_EQ(rows.size(), 7u);
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].strainAmplitude, amplitudes[i]);
  EXPECT_EQ(rows[0].measuredLives, (std::vector<double>{140, 67, 90}));
  EXPECT_EQ(rows[6].measuredLives, (std::vector<double>{57013, 65357, 67138}));
}

TEST_F(ExampleFit, ScaleAndLivesMatchIndependentValues) {
  const std::vector<AmplitudeRow> rows = LifeTable(CurveOf(dasa), data, probabilities);
  for (const AmplitudeRow& row : rows) {
    SCOPED_TRACE("eps_a " + std::to_string(row.strainAmplitude));
    ASSERT_TRUE(row.onCurve);
    const double eta = EtaByBisection(row.strainAmplitude);
    EXPECT_NEAR(row.ETA, eta, 1e-10 * eta);
    ASSERT_EQ(row.lives.size(), 3u);
    EXPECT_NEAR(row.lives[0], WeibullLife(eta, 0.1), 1e-10 * eta);
    EXPECT_NEAR(row.lives[1], eta * std::pow(std::log(2.0), 1 / BETA), 1e-10 * eta);
    EXPECT_NEAR(row.lives[2], WeibullLife(eta, 0.9), 1e-10 * eta);
  }
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The report text of a fit without the confidence analysis, stating the
// file's own parameters (no refinement).
ReportAnalysis AnalysisOf(const ResultSummary& fit, const MeasurementData& data,
                          const std::vector<double>& probabilities) {
  enfit::report::ReportRequest request;
  request.probabilities = probabilities;
  request.confidenceLevel = 0;
  request.refine = false;
  return enfit::report::AnalyseReport({fit}, data, request);
}
std::string TextOf(const ResultSummary& fit, const MeasurementData& data,
                   const std::vector<double>& probabilities) {
  return ReportText(AnalysisOf(fit, data, probabilities));
}

TEST_F(ExampleFit, ReportPrintsTheIndependentLives) {
  const std::string text = TextOf(dasa, data, probabilities);
  // The row of the lowest amplitude: eps_a, n, ETA, the three lives rounded
  // for a person, then the measured lives.
  const double eta = EtaByBisection(0.002);
  auto cycles = [](double v) { return RoundedLife(v); };
  const std::vector<std::string> expected{"0.002",
                                          "3",
                                          cycles(eta),
                                          cycles(WeibullLife(eta, 0.1)),
                                          cycles(WeibullLife(eta, 0.5)),
                                          cycles(WeibullLife(eta, 0.9)),
                                          "57013",
                                          "65357",
                                          "67138"};
  std::istringstream lines(text);
  bool found = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  0.002 ", 0) == 0) {
      EXPECT_EQ(Words(line), expected);
      found = true;
    }
  }
  EXPECT_TRUE(found) << text;
}

// Without refinement the report states the file's parameters and Cost as
// the file holds them.
TEST_F(ExampleFit, TheFileStatedAsTheFitKeepsItsParameters) {
  const ReportAnalysis a = AnalysisOf(dasa, data, probabilities);
  EXPECT_FALSE(a.estimate.refined);
  EXPECT_EQ(a.estimate.parameters, (std::vector<double>{0, sig_f, b, eps_f, c, BETA}));
  EXPECT_EQ(a.estimate.cost, 1.563234e+02);
  EXPECT_EQ(a.curve.E, E);
  EXPECT_EQ(a.curve.sig_f, sig_f);
  EXPECT_EQ(a.curve.b, b);
  EXPECT_EQ(a.curve.BETA, BETA);
}

// A row of the life table with the lives given; runouts are written ">N".
AmplitudeRow RowOf(const std::vector<std::string>& lives) {
  AmplitudeRow row;
  row.strainAmplitude = 0.002;
  for (const std::string& life : lives) {
    const bool runout = life[0] == '>';
    row.measuredLives.push_back(std::stod(life.substr(runout ? 1 : 0)));
    row.runouts.push_back(runout);
  }
  return row;
}

TEST(MeasuredLives, AreListedUpToEightAndSummarisedAbove) {
  struct Case {
    const char* name;
    std::vector<std::string> lives;
    const char* text;
  };
  const Case cases[] = {
      {"three failures in file order", {"57013", "65357", "67138"}, "57013 65357 67138"},
      {"runouts marked", {"873960", ">1000000", ">1000000"}, "873960 >1000000 >1000000"},
      {"eight listed", {"8", "7", "6", "5", "4", "3", "2", "1"}, "8 7 6 5 4 3 2 1"},
      {"nine: the middle one is the median",
       {"90", "10", "80", "20", "70", "30", "60", "40", "50"},
       "9 tests: smallest 10, median 50, largest 90"},
      {"ten: the median lies between the middle two",
       {"10", "20", "30", "40", "50", "61", "70", "80", "90", "100"},
       "10 tests: smallest 10, median 55.5, largest 100"},
      // Runouts above every failure leave the median a known life.
      {"runouts at the top",
       {"10", "20", "30", "40", "50", "60", "70", "80", ">2000000", ">2000000"},
       "10 tests: smallest 10, median 55, largest >2000000"},
      // A runout in the middle makes the median a lower bound.
      {"median decided by a runout",
       {"10", "20", "30", "40", ">1000", ">1000", ">1000", ">1000", ">1000"},
       "9 tests: smallest 10, median >1000, largest >1000"},
      {"median half decided by a runout",
       {"10", "20", "30", "40", "50", ">60", ">60", ">60", ">60", ">60"},
       "10 tests: smallest 10, median >55, largest >60"},
      // Of a failure and a runout at the same count the failure is known.
      {"failure and runout at the same count",
       {">100", "100", "1", "2", "3", "4", "5", "6", "7"},
       "9 tests: smallest 1, median 5, largest >100"},
      {"a runout below every failure",
       {">5", "10", "20", "30", "40", "50", "60", "70", "80"},
       "9 tests: smallest >5, median 40, largest 80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MeasuredLivesText(RowOf(c.lives)), c.text);
  }
  AmplitudeRow untested;
  untested.tested = false;
  EXPECT_EQ(MeasuredLivesText(untested), "not tested");
}

// The example data with runouts added: tests stopped at 200000 cycles, two at
// a new amplitude and one beside the failures at 0.002.
MeasurementData WithRunouts(const MeasurementData& data) {
  MeasurementData with = data;
  with.path = "with-runouts.dat";
  for (double eps_a : {0.0015, 0.0015, 0.002}) {
    enfit::MeasurementPoint point{};
    point[1] = eps_a;
    point[2] = 200000;
    point.runout = true;
    with.table.push_back(point);
    ++with.n;
  }
  return with;
}

TEST_F(ExampleFit, RunoutsAreCountedPerRowAndInTheHeading) {
  const MeasurementData data3 = WithRunouts(data);
  const std::vector<AmplitudeRow> rows = LifeTable(CurveOf(dasa), data3, probabilities);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[6].strainAmplitude, 0.002);
  EXPECT_EQ(rows[6].RunoutCount(), 1);
  EXPECT_EQ(rows[7].RunoutCount(), 2);
  EXPECT_EQ(rows[0].RunoutCount(), 0);

  // The report's data: every test, every level, every runout.
  const ReportAnalysis a = AnalysisOf(dasa, data3, probabilities);
  EXPECT_EQ(a.data.n, 24);
  ASSERT_EQ(a.rows.size(), 8u);
  int runouts = 0;
  for (const AmplitudeRow& row : a.rows) runouts += row.RunoutCount();
  EXPECT_EQ(runouts, 3);

  // The table marks each runout's count as a lower bound of its life.
  const std::string text = ReportText(a);
  EXPECT_NE(text.find("  >N: a runout, a test stopped after N cycles without failure\n"),
            std::string::npos)
      << text;
  std::istringstream lines(text);
  std::vector<std::vector<std::string>> table;
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("measured N") != std::string::npos) inTable = true;
    if (inTable) table.push_back(Words(line));
  }
  ASSERT_EQ(table.size(), 9u) << text;
  EXPECT_EQ(std::vector<std::string>(table[0].begin(), table[0].begin() + 4),
            (std::vector<std::string>{"eps_a", "n", "runouts", "ETA"}));
  EXPECT_EQ(std::vector<std::string>(table[7].begin(), table[7].begin() + 3),
            (std::vector<std::string>{"0.002", "4", "1"}));
  EXPECT_EQ(std::vector<std::string>(table[7].end() - 4, table[7].end()),
            (std::vector<std::string>{"57013", "65357", "67138", ">200000"}));
  EXPECT_EQ(std::vector<std::string>(table[8].end() - 2, table[8].end()),
            (std::vector<std::string>{">200000", ">200000"}));
}

TEST_F(ExampleFit, PlotDrawsRunoutsOpenWithAnArrowAndNamesThem) {
  int plotted = 0;
  const std::string svg = SvgPlot(dasa, CurveOf(dasa), WithRunouts(data), probabilities, &plotted);
  EXPECT_EQ(plotted, 24);
  auto count = [&svg](const std::string& what) {
    std::size_t n = 0;
    for (auto at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<circle class=\"point\""), 21u);
  EXPECT_EQ(count("<g class=\"runout\"><circle "), 3u);
  EXPECT_EQ(count("fill=\"#ffffff\" stroke=\"#222222\""), 4u);  // open, legend too
  EXPECT_EQ(count(">failed (21 points)</text>"), 1u);
  EXPECT_EQ(count(">runout, unbroken (3 points)</text>"), 1u);
  EXPECT_EQ(count("measured ("), 0u);
}

TEST(StrainLifeCurveMath, TransitionIsWhereElasticEqualsPlastic) {
  const StrainLifeCurve curve{E, sig_f, b, eps_f, c, BETA};
  const double r = curve.TransitionReversals();
  EXPECT_NEAR(curve.ElasticStrain(r), curve.PlasticStrain(r), 1e-12 * curve.ElasticStrain(r));
  // Both terms fall with life, the plastic one faster: beyond the transition
  // the elastic term dominates.
  EXPECT_GT(curve.ElasticStrain(10 * r), curve.PlasticStrain(10 * r));
}

TEST(StrainLifeCurveMath, ScaleIsFoundAcrossExtremeAmplitudes) {
  const StrainLifeCurve curve{E, sig_f, b, eps_f, c, BETA};
  for (double eps_a : {5.0, 1e-1, 1e-4, 1e-6}) {
    SCOPED_TRACE(eps_a);
    const double eta = curve.EtaAtStrain(eps_a);
    EXPECT_NEAR(curve.Strain(2 * eta), eps_a, 1e-12 * eps_a);
  }
}

}  // namespace
