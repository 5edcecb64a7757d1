// The life table of the report against values computed here another way:
// ETA by bisection on the strain-life equation, the lives from the Weibull
// quantile written out, on the committed DASA result of the example data.
#include "report/life_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

using enfit::report::AmplitudeRow;
using enfit::report::CurveOf;
using enfit::report::LifeTable;
using enfit::report::MeasurementData;
using enfit::report::ReadMeasurementData;
using enfit::report::ReadResultFile;
using enfit::report::ReportText;
using enfit::report::ResultSummary;
using enfit::report::StrainLifeCurve;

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

TEST_F(ExampleFit, ReportPrintsTheIndependentLives) {
  const std::string text = ReportText({dasa}, dasa, data, probabilities);
  // The row of the lowest amplitude: eps_a, n, ETA, the three lives in whole
  // cycles, then the measured lives.
  const double eta = EtaByBisection(0.002);
  auto cycles = [](double v) {
    char s[40];
    std::snprintf(s, sizeof s, "%.0f", v);
    return std::string(s);
  };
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
  // The parameters as the file holds them.
  EXPECT_NE(text.find("  sig_f    8.248214e+03  "), std::string::npos) << text;
  EXPECT_NE(text.find("  b       -2.565034e-01  "), std::string::npos) << text;
  EXPECT_NE(text.find("  BETA     4.936430e+00  "), std::string::npos) << text;
  EXPECT_NE(text.find("  Cost     1.563234e+02  "), std::string::npos) << text;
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
