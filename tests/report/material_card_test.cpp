// The material data card as a user gets it from enfit-report: the card file,
// the JSON keys, the cyclic curve's plot, the warnings that travel with the
// report, and a --svg-cyclic without stress amplitudes refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "demo_folder.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report_findings.hpp"

namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

std::vector<std::string> Keys(const std::string& card) {
  std::vector<std::string> keys;
  std::istringstream lines(card);
  for (std::string line; std::getline(lines, line);)
    keys.push_back(line.substr(0, line.find(" = ")));
  return keys;
}

class CyclicFolder : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-cyclic.dat",
                  dir.path() / "steel-cyclic.dat");
    // The constants the export was drawn with.
    fit = FittedTo("steel-cyclic.dat", "cyclic-fit.txt", 205000, {0, 950, -0.09, 0.35, -0.49, 4});
  }
  std::string fit;
};

TEST_F(CyclicFolder, WritesTheCardTheJsonKeysAndTheCyclicPlot) {
  const RunResult r = Report({fit, "--data", "steel-cyclic.dat", "--card", "card.txt", "--json",
                              "out.json", "--svg", "plot.svg", "--svg-cyclic", "cyclic.svg"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "") << "every column of the export is read";
  const std::string card = ReadFile(dir.path() / "card.txt");
  EXPECT_EQ(Keys(card), (std::vector<std::string>{"usable",
                                                  "E",
                                                  "K",
                                                  "K_lower",
                                                  "K_upper",
                                                  "n",
                                                  "n_lower",
                                                  "n_upper",
                                                  "sig_f",
                                                  "sig_f_lower",
                                                  "sig_f_upper",
                                                  "b",
                                                  "b_lower",
                                                  "b_upper",
                                                  "eps_f",
                                                  "eps_f_lower",
                                                  "eps_f_upper",
                                                  "c",
                                                  "c_lower",
                                                  "c_upper",
                                                  "BETA",
                                                  "BETA_lower",
                                                  "BETA_upper",
                                                  "units",
                                                  "scatter",
                                                  "scatter_shape",
                                                  "strain_life_from",
                                                  "cyclic_curve_from",
                                                  "compatible",
                                                  "stress_difference",
                                                  "stress_tolerance",
                                                  "stresses_agree",
                                                  "lives_agree",
                                                  "confidence",
                                                  "tests",
                                                  "runouts",
                                                  "data_sha256",
                                                  "program",
                                                  "version",
                                                  "commit"}));
  EXPECT_NE(card.find("\ncompatible = yes\n"), std::string::npos) << card;
  EXPECT_NE(card.find("\nstresses_agree = yes\nlives_agree = yes\n"), std::string::npos) << card;
  EXPECT_EQ(card.back(), '\n');
  EXPECT_NE(card.find("\ntests = 30\nrunouts = 2\n"), std::string::npos) << card;

  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "out.json"));
  // The card is the joint estimate's, of the lives and the stress amplitudes.
  EXPECT_EQ(json.at("estimate").at("from"), "lives_and_stresses");
  EXPECT_NE(card.find("\nstrain_life_from = "), std::string::npos) << card;
  EXPECT_EQ(card.find("strain_life_from = the lives alone"), std::string::npos) << card;
  const auto& m = json.at("material_card");
  std::vector<std::string> keys;
  for (const auto& [key, value] : m.items()) keys.push_back(key);
  EXPECT_EQ(keys.size(), 8u);
  for (const char* key : {"E", "K", "n", "sig_f", "b", "eps_f", "c", "BETA"}) {
    ASSERT_TRUE(m.contains(key)) << key;
    EXPECT_TRUE(m.at(key).contains("value") && m.at(key).contains("lower") &&
                m.at(key).contains("upper"));
  }
  // c is the conventional exponent b + c of the joint estimate, inside its
  // interval; the constants the export was drawn with lie within theirs.
  const auto& joint = json.at("compatibility").at("constrained").at("parameters");
  const double cPrime = joint[1].get<double>() + joint[3].get<double>();
  EXPECT_DOUBLE_EQ(m.at("b").at("value").get<double>(), joint[1].get<double>());
  for (const auto& [key, truth] : std::vector<std::pair<const char*, double>>{
           {"sig_f", 950}, {"b", -0.09}, {"eps_f", 0.35}, {"c", -0.58}, {"BETA", 4}}) {
    EXPECT_LT(m.at(key).at("lower").get<double>(), truth) << key;
    EXPECT_GT(m.at(key).at("upper").get<double>(), truth) << key;
  }
  EXPECT_DOUBLE_EQ(m.at("c").at("value").get<double>(), cPrime);
  EXPECT_LE(m.at("c").at("lower").get<double>(), cPrime);
  EXPECT_GE(m.at("c").at("upper").get<double>(), cPrime);
  EXPECT_TRUE(m.at("E").at("lower").is_null());

  const auto& cyclic = json.at("cyclic_curve");
  EXPECT_EQ(cyclic.at("tests_used").get<int>(), 30) << "every test with a stress amplitude";
  EXPECT_EQ(cyclic.at("K_interval").size(), 2u);
  EXPECT_EQ(m.at("K").at("value"), cyclic.at("K"));
  const auto& compatibility = json.at("compatibility");
  const double statistic = compatibility.at("statistic").get<double>();
  EXPECT_NEAR(compatibility.at("chi_square_p_value").get<double>(), std::exp(-statistic / 2),
              1e-15);
  // Read against series simulated from the constrained estimate, as many
  // as the report's other tests use.
  EXPECT_EQ(compatibility.at("p_value_method"), "monte_carlo");
  const int simulations = compatibility.at("simulations").get<int>();
  EXPECT_GT(simulations, 0.95 * enfit::report::kDefaultCalibrationSeries);
  EXPECT_LE(simulations, enfit::report::kDefaultCalibrationSeries);
  EXPECT_EQ(compatibility.at("p_value").get<double>(),
            (1.0 + compatibility.at("simulations_at_least").get<int>()) / (simulations + 1));
  EXPECT_GT(compatibility.at("p_value").get<double>(), 0.05) << "the export is compatible";
  EXPECT_EQ(compatibility.at("constrained").at("parameters").size(), 5u);
  EXPECT_EQ(compatibility.at("compatible"), true) << "drawn from one material";
  EXPECT_LT(compatibility.at("largest_stress_difference").get<double>(),
            compatibility.at("tolerance").get<double>());
  EXPECT_EQ(json.at("warnings"), nlohmann::json::array());

  const std::string svg = ReadFile(dir.path() / "cyclic.svg");
  EXPECT_EQ(Count(svg, "<circle class=\"point\""), 30u);
  EXPECT_EQ(Count(svg, "<polyline class=\"curve\""), 1u);
  const std::string plot = ReadFile(dir.path() / "plot.svg");
  EXPECT_EQ(Count(plot, "class=\"elastic-point\""), 30u);
  EXPECT_EQ(Count(plot, "class=\"plastic-point\""), 30u);
}

// With stress amplitudes the card's section holds the cyclic curve of every
// test, the standard test-practice constants and their compatibility with
// the strain-life constants, and the card is the joint estimate's.
TEST_F(CyclicFolder, TheCardSectionHoldsTheCyclicCurveAndTheCompatibility) {
  using enfit::report::Piece;
  const auto a = enfit::testing::Analysed({dir.path() / fit}, dir.path() / "steel-cyclic.dat",
                                          enfit::testing::Uncalibrated());
  ASSERT_TRUE(a.material.has_value());
  ASSERT_TRUE(a.material->cyclic.has_value());
  EXPECT_TRUE(a.material->conventional.has_value());
  ASSERT_TRUE(a.material->compatibility.has_value());
  EXPECT_TRUE(a.material->jointCard);
  EXPECT_TRUE(a.jointSource);
  const enfit::report::Outline outline = enfit::report::ArrangeReport(a);
  const enfit::report::Section* card = outline.Find(enfit::report::SectionKind::Card);
  ASSERT_NE(card, nullptr);
  std::vector<Piece> pieces;
  for (const auto& placed : card->statements) pieces.push_back(placed.piece);
  EXPECT_EQ(pieces, (std::vector<Piece>{Piece::CardInFull, Piece::CyclicCurve, Piece::Conventional,
                                        Piece::Compatibility}));
}

// Where the stresses agree with the lives, every statement comes from the
// joint estimate: the estimate itself, the card, the life table's lives and
// the intervals, which the stresses make far narrower for sig_f' than the
// lives alone (--stress-model lives) can; the lives' own estimate is kept
// beside, and equals the one the lives-alone report states.
TEST_F(CyclicFolder, WithCompatibleStressesEveryStatementIsOfTheJointEstimate) {
  const RunResult joint =
      Report({fit, "--data", "steel-cyclic.dat", "--calibrate", "0", "--json", "joint.json"});
  ASSERT_EQ(joint.exitStatus, 0) << joint.err;
  const RunResult lives = Report({fit, "--data", "steel-cyclic.dat", "--calibrate", "0",
                                  "--stress-model", "lives", "--json", "lives.json"});
  ASSERT_EQ(lives.exitStatus, 0) << lives.err;
  const auto j = nlohmann::json::parse(ReadFile(dir.path() / "joint.json"));
  const auto l = nlohmann::json::parse(ReadFile(dir.path() / "lives.json"));
  EXPECT_EQ(j.at("estimate").at("from"), "lives_and_stresses");
  EXPECT_EQ(j.at("compatibility").at("compatible"), true) << "the two describe one material";
  EXPECT_EQ(l.at("estimate").at("from"), "lives");
  EXPECT_FALSE(l.at("estimate").contains("lives_alone"));
  EXPECT_EQ(j.at("estimate").at("lives_alone").at("parameters"), l.at("estimate").at("parameters"));
  const auto& p = j.at("estimate").at("parameters");
  EXPECT_EQ(j.at("material_card").at("sig_f").at("value"), p[0]);
  EXPECT_EQ(j.at("material_card").at("b").at("value"), p[1]);
  EXPECT_NE(p[0], l.at("estimate").at("parameters")[0]);
  // The life table's scale from the joint curve, not the lives'.
  EXPECT_NE(j.at("lives")[0].at("eta"), l.at("lives")[0].at("eta"));
  auto width = [](const nlohmann::json& report) {
    const auto& sig_f = report.at("intervals")[0];
    return std::log(sig_f.at("upper").get<double>() / sig_f.at("lower").get<double>());
  };
  EXPECT_LT(width(j), 0.5 * width(l)) << "the stresses fix sig_f'";
  EXPECT_EQ(j.at("material_card").at("sig_f").at("lower"), j.at("intervals")[0].at("lower"));

  // The optimiser's file stated as it is (--no-refine) is no joint estimate,
  // whatever the verdict: the card says it is of the lives alone.
  const RunResult file = Report({fit, "--data", "steel-cyclic.dat", "--calibrate", "0",
                                 "--no-refine", "--json", "file.json", "--card", "file.txt"});
  ASSERT_EQ(file.exitStatus, 0) << file.err;
  const auto f = nlohmann::json::parse(ReadFile(dir.path() / "file.json"));
  EXPECT_EQ(f.at("estimate").at("from"), "lives");
  EXPECT_EQ(f.at("material_card").at("b").at("value"), f.at("estimate").at("parameters")[1]);
  EXPECT_NE(ReadFile(dir.path() / "file.txt").find("strain_life_from = the lives alone"),
            std::string::npos);
}

TEST_F(CyclicFolder, WithoutStressAmplitudesTheCardHasTheStrainLifeConstants) {
  const RunResult r = Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--card", "card.txt",
                              "--json", "out.json", "--confidence", "none"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(
      Keys(ReadFile(dir.path() / "card.txt")),
      (std::vector<std::string>{"usable", "usable_reasons", "E", "sig_f", "b", "eps_f", "c", "BETA",
                                "units", "scatter", "scatter_shape", "strain_life_from", "tests",
                                "runouts", "data_sha256", "program", "version", "commit"}));
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "out.json"));
  EXPECT_FALSE(json.contains("cyclic_curve"));
  EXPECT_FALSE(json.contains("compatibility"));
  // The estimate's parameters, refined even without the analysis: c' = b + c.
  const nlohmann::json& estimate = json.at("estimate").at("parameters");
  EXPECT_DOUBLE_EQ(json.at("material_card").at("c").at("value").get<double>(),
                   estimate[1].get<double>() + estimate[3].get<double>());
  EXPECT_EQ(json.at("material_card").at("b").at("value"), estimate[1]);
  EXPECT_TRUE(json.at("material_card").at("c").at("lower").is_null());
}

// The card's source as the stress model and the verdict decide it: the
// lives alone with --stress-model lives, and with stresses from another
// material (the export's tilted by (eps_a/0.4 %)^0.5, a curve far harder
// than the one the lives imply) judged with a tolerance of 0.1 %, whose
// verdict warns in the text, the JSON file and the card. (The joint fit
// bends the life curve to follow such stresses, so the default 5 % passes
// it: the statistic, beside, rejects it.)
TEST_F(CyclicFolder, StressModelAndVerdictChooseTheCardsSource) {
  const RunResult lives =
      Report({fit, "--data", "steel-cyclic.dat", "--stress-model", "lives", "--calibrate", "0",
              "--card", "lives.txt", "--json", "lives.json"});
  ASSERT_EQ(lives.exitStatus, 0) << lives.err;
  const auto livesJson = nlohmann::json::parse(ReadFile(dir.path() / "lives.json"));
  EXPECT_EQ(livesJson.at("estimate").at("from"), "lives");
  EXPECT_EQ(livesJson.at("estimate").at("source"), "refined");
  EXPECT_EQ(livesJson.at("material_card").at("b").at("value"),
            livesJson.at("refined").at("parameters")[1]);
  EXPECT_NE(ReadFile(dir.path() / "lives.txt").find("strain_life_from = the lives alone"),
            std::string::npos);

  // The export with its stress amplitudes tilted.
  std::string data = ReadFile(dir.path() / "steel-cyclic.dat"), shifted;
  std::istringstream lines(data);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] == 'S') {
      std::vector<std::string> fields;
      std::istringstream parts(line);
      for (std::string field; std::getline(parts, field, ',');) fields.push_back(field);
      const double tilted = std::stod(fields[3]) * std::pow(std::stod(fields[1]) / 0.4, 0.5);
      fields[3] = std::to_string(tilted);
      line = fields[0];
      for (std::size_t i = 1; i < fields.size(); ++i) line += "," + fields[i];
    }
    shifted += line + "\n";
  }
  WriteFile(dir.path() / "shifted.dat", shifted);
  const std::string shiftedFit =
      FittedTo("shifted.dat", "shifted-fit.txt", 205000, {0, 950, -0.09, 0.35, -0.49, 4});
  const RunResult off = Report({shiftedFit, "--data", "shifted.dat", "--calibrate", "0", "--card",
                                "off.txt", "--json", "off.json", "--stress-tolerance", "0.001"});
  ASSERT_EQ(off.exitStatus, 0) << off.err;
  const auto offJson = nlohmann::json::parse(ReadFile(dir.path() / "off.json"));
  EXPECT_EQ(offJson.at("estimate").at("from"), "lives");
  EXPECT_EQ(offJson.at("compatibility").at("compatible"), false);
  EXPECT_LT(offJson.at("compatibility").at("p_value").get<double>(), 1e-6);
  EXPECT_EQ(offJson.at("warnings").back().at("code"), "incompatible_cyclic_curve");
  const std::string card = ReadFile(dir.path() / "off.txt");
  EXPECT_NE(card.find("\ncompatible = no\n"), std::string::npos) << card;
  EXPECT_NE(card.find("incompatible_cyclic_curve"), std::string::npos) << card;
}

// With the stress amplitudes the shape's interval is calibrated where its
// ends lie, as the strain-life constants' are, under either scatter (drawn
// from the estimate its tails left the interval short on a dozen failures);
// on the lives alone it keeps the estimate's tails.
TEST_F(CyclicFolder, TheJointShapeIsCalibratedWhereItsEndsLie) {
  std::string data = ReadFile(dir.path() / "steel-cyclic.dat"), dozen;
  std::istringstream lines(data);
  for (std::string line; std::getline(lines, line);) {
    const bool kept = line.rfind("S0", 0) != 0 && line.rfind("S1", 0) != 0 &&
                      line.rfind("S2", 0) != 0 && line.rfind("S3", 0) != 0;
    const bool amplitude =
        line.find(",2.00,") != std::string::npos || line.find(",0.80,") != std::string::npos ||
        line.find(",0.30,") != std::string::npos || line.find(",0.16,") != std::string::npos;
    if (kept || amplitude) dozen += line + "\n";
  }
  WriteFile(dir.path() / "dozen.dat", dozen);
  const std::string dozenFit =
      FittedTo("dozen.dat", "dozen-fit.txt", 205000, {0, 950, -0.09, 0.35, -0.49, 4});
  auto endRoots = [](const nlohmann::json& ends, const std::string& shape) {
    for (const auto& e : ends) {
      if (e.at("statement") == shape) {
        return std::pair<int, int>{e.at("end_roots").at("lower"), e.at("end_roots").at("upper")};
      }
    }
    ADD_FAILURE() << shape << " not calibrated: " << ends.dump();
    return std::pair<int, int>{-1, -1};
  };
  for (const bool joint : {true, false}) {
    SCOPED_TRACE(joint ? "lives and stresses" : "lives alone");
    std::vector<std::string> args = {dozenFit, "--data", "dozen.dat", "--calibrate",
                                     "40",     "--json", "s.json"};
    if (!joint) args.insert(args.end(), {"--stress-model", "lives"});
    const RunResult r = Report(args);
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const auto j = nlohmann::json::parse(ReadFile(dir.path() / "s.json"));
    EXPECT_EQ(j.at("data").at("tests"), 12);
    EXPECT_EQ(j.at("estimate").at("from"), joint ? "lives_and_stresses" : "lives");
    // The Weibull model's BETA, and the lognormal model's SIGMA beside it.
    const auto& lognormal = j.at("models").at(1);
    ASSERT_EQ(lognormal.at("name"), "lognormal");
    for (const auto& [shape, ends] :
         {std::pair<std::string, nlohmann::json>{"BETA", j.at("calibration").at("per_end")},
          {"SIGMA", lognormal.at("confidence").at("calibrated_ends")}}) {
      SCOPED_TRACE(shape);
      const auto [lower, upper] = endRoots(ends, shape);
      EXPECT_EQ(lower > 0 && upper > 0, joint);
      if (!joint) {
        EXPECT_EQ(lower + upper, 0);
      }
    }
  }
}

TEST_F(CyclicFolder, SvgCyclicNeedsStressAmplitudes) {
  const RunResult r = Report({kDASA, "--data", "steel-synthetic.dat", "--svg-cyclic", "c.svg"});
  EXPECT_EQ(r.exitStatus, 1);
  EXPECT_EQ(r.err,
            "enfit-report: --svg-cyclic needs stress amplitudes: measurement file "
            "steel-synthetic.dat has no sigma_a column\n");
}

TEST_F(CyclicFolder, TheFitsWarningsTravelWithTheReport) {
  WriteFile(dir.path() / "odd.dat",
            "eps_a;N;sigma_a [kgf/mm2]\n0.15;30;90\n0.01;300;60\n"
            "0.004;5000;50\n0.003;9000;45\n");
  const std::string fit = FittedTo("odd.dat", "odd-fit.txt", 500, {0, 5, -0.1, 0.5, -0.5, 3});
  // On the lives alone: the joint optimum of these four tests (shape 2.5)
  // takes the life at 0.15 in, which the lives' own (shape 11) cannot.
  const RunResult r = Report({fit, "--data", "odd.dat", "--json", "out.json", "--confidence",
                              "none", "--stress-model", "lives"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_NE(r.err.find("unit 'kgf/mm2' of column 'sigma_a [kgf/mm2]'"), std::string::npos) << r.err;
  const auto warnings = nlohmann::json::parse(ReadFile(dir.path() / "out.json")).at("warnings");
  // Three failures left without any one of the four cannot judge it (the
  // four constants of the curve take them all), so no outlier is named.
  ASSERT_EQ(warnings.size(), 4u) << warnings.dump();
  EXPECT_EQ(warnings[0].at("code"), "low_modulus");
  EXPECT_EQ(warnings[0].at("message"),
            "the elastic modulus 500 is below 1000; was it given in GPa instead of MPa?");
  EXPECT_EQ(warnings[1].at("code"), "large_strain_amplitude");
  EXPECT_EQ(warnings[1].at("message"),
            "record 1: strain amplitude 0.15 is 0.1 or more; was it given in percent?");
  EXPECT_EQ(warnings[2].at("code"), "unit_taken_as_written");
  // Stresses of the unit of E over E = 500 reach the strain amplitudes.
  EXPECT_EQ(warnings[3].at("code"), "elastic_strain_above_total");
}

}  // namespace
