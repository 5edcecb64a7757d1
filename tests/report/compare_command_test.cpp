// enfit-report compare as a user runs it: two and three series, the JSON
// keys, the plot, and the inputs it refuses.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "demo_folder.hpp"

namespace {

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The demo's fit and a second series with lives about 1.8 times longer,
// with a result file of the values near its optimum.
class CompareFolder : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-treated.dat",
                  dir.path() / "steel-treated.dat");
    treated = FittedTo("steel-treated.dat", "treated-fit.txt", 202000,
                       {0, 8452, -0.2459, 9.99, -0.8868, 5.636});
  }
  std::vector<std::string> TwoSeries() {
    return {"compare", "--series", "steel-synthetic.dat", kGA,
            kDASA,     "--series", "steel-treated.dat",   treated};
  }
  std::string treated;
};

TEST_F(CompareFolder, TwoSeriesAreToldApartWithRatiosAndJson) {
  std::vector<std::string> args = TwoSeries();
  for (const char* extra : {"--at", "0.0015", "--json", "out.json", "--svg", "out.svg"}) {
    args.push_back(extra);
  }
  const RunResult r = Report(args);
  ASSERT_EQ(r.exitStatus, 0) << r.err;

  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "out.json"));
  EXPECT_EQ(json["E"].get<double>(), 202000);
  ASSERT_EQ(json["series"].size(), 2u);
  EXPECT_EQ(json["series"][0]["name"], "steel-synthetic");
  EXPECT_EQ(json["series"][1]["name"], "steel-treated");
  for (const auto& s : json["series"]) {
    EXPECT_EQ(s["data"]["sha256"].get<std::string>().size(), 64u);
    EXPECT_EQ(s["tests"], 21);
    EXPECT_EQ(s["runouts"], 0);
    EXPECT_EQ(s["parameters"].size(), 5u);
    EXPECT_TRUE(s["cost"].is_number());
  }
  EXPECT_EQ(json["pooled"]["parameters"].size(), 5u);
  const auto& h = json["hypotheses"];
  EXPECT_EQ(h["same_curve_and_scatter"]["dof"], 5);
  EXPECT_EQ(h["same_curve"]["dof"], 4);
  EXPECT_EQ(h["same_scatter"]["dof"], 1);
  // The series differ: they should not be pooled into one curve.
  EXPECT_LT(h["same_curve_and_scatter"]["p_value"].get<double>(), 0.05);
  // By simulation by default: each p-value is (1 + k) / (B + 1), k of the B
  // simulated statistics of its hypothesis at or above the data's.
  EXPECT_EQ(json["calibration"]["method"], "bartlett");
  EXPECT_EQ(json["calibration"]["series"], 400);
  EXPECT_GE(json["calibration"]["threshold"].get<double>(),
            json["calibration"]["quantile"].get<double>());
  for (const char* name : {"same_curve_and_scatter", "same_curve", "same_scatter"}) {
    SCOPED_TRACE(name);
    for (const auto* test :
         {&h[name], h[name].contains("pooled_against") ? &h[name]["pooled_against"] : &h[name]}) {
      EXPECT_GE((*test)["factor"].get<double>(), 1);
      EXPECT_EQ((*test)["p_value_method"], "monte_carlo");
      const int simulations = (*test)["simulations"].get<int>();
      EXPECT_EQ((*test)["p_value"].get<double>(),
                (1.0 + (*test)["simulations_at_least"].get<int>()) / (simulations + 1));
    }
    EXPECT_EQ(json["calibration"]["factors"][name]["factor"], h[name]["factor"]);
    EXPECT_EQ(json["calibration"]["factors"][name]["converged"], 400);
  }
  // 7 amplitudes tested in both series and one more asked for.
  ASSERT_EQ(json["ratios"].size(), 8u);
  int untested = 0;
  for (const auto& ratio : json["ratios"]) {
    EXPECT_EQ(ratio["series"], 2);
    EXPECT_EQ(ratio["name"], "steel-treated");
    EXPECT_LT(ratio["lower"].get<double>(), ratio["ratio"].get<double>());
    EXPECT_GT(ratio["upper"].get<double>(), ratio["ratio"].get<double>());
    const bool tested = ratio["tested"].get<bool>();
    EXPECT_EQ(tested, ratio["eps_a"].get<double>() != 0.0015) << ratio;
    untested += tested ? 0 : 1;
    // At 0.003 the treated steel lives 1.89 times longer, beyond chance.
    if (ratio["eps_a"].get<double>() == 0.003) {
      EXPECT_NEAR(ratio["ratio"].get<double>(), 1.89, 0.005);
      EXPECT_GT(ratio["lower"].get<double>(), 1);
    }
  }
  EXPECT_EQ(untested, 1);
  const std::string svg = ReadFile(dir.path() / "out.svg");
  EXPECT_EQ(Occurrences(svg, "<g class=\"point\">"), 42u);
  EXPECT_NE(svg.find("class=\"pooled-curve\""), std::string::npos);
}

TEST_F(CompareFolder, ThreeSeriesCompareEachWithTheFirst) {
  fs::copy_file(dir.path() / "steel-synthetic.dat", dir.path() / "steel-again.dat");
  std::vector<std::string> args = TwoSeries();
  for (const std::string& extra : {std::string("--series"), std::string("steel-again.dat"), kDASA,
                                   std::string("--json"), std::string("out.json")}) {
    args.push_back(extra);
  }
  const RunResult r = Report(args);
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "out.json"));
  EXPECT_EQ(json["hypotheses"]["same_curve_and_scatter"]["dof"], 10);
  EXPECT_EQ(json["hypotheses"]["same_curve"]["dof"], 8);
  EXPECT_EQ(json["hypotheses"]["same_scatter"]["dof"], 2);
  ASSERT_EQ(json["ratios"].size(), 14u);
  // The third series is a copy of the first: its ratio is one, and equal
  // lives are within its interval.
  EXPECT_NEAR(json["ratios"][1]["ratio"].get<double>(), 1, 1e-6);
  EXPECT_LT(json["ratios"][1]["lower"].get<double>(), 1);
  EXPECT_GT(json["ratios"][1]["upper"].get<double>(), 1);
}

TEST_F(CompareFolder, CalibrationIsRepeatableAndCanBeLeftOut) {
  std::vector<std::string> args = TwoSeries();
  for (const char* extra : {"--at", "0.0015"}) args.push_back(extra);
  auto run = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = args;
    all.insert(all.end(), extra.begin(), extra.end());
    const RunResult r = Report(all);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    return r;
  };
  // Fixed seeds: a second run writes the same bytes.
  run({"--json", "a.json"});
  run({"--calibrate", "400", "--json", "b.json"});
  EXPECT_EQ(ReadFile(dir.path() / "a.json"), ReadFile(dir.path() / "b.json"));

  const RunResult plain = run({"--calibrate", "0", "--json", "plain.json"});
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "plain.json"));
  const auto calibrated = nlohmann::json::parse(ReadFile(dir.path() / "a.json"));
  EXPECT_EQ(json["calibration"]["method"], "none");
  EXPECT_EQ(json["calibration"]["threshold"], json["calibration"]["quantile"]);
  for (const char* name : {"same_curve_and_scatter", "same_curve", "same_scatter"}) {
    SCOPED_TRACE(name);
    const auto& test = json["hypotheses"][name];
    EXPECT_EQ(test["factor"], 1);
    EXPECT_EQ(test["p_value"], test["p_value_uncalibrated"]);
    EXPECT_EQ(test["p_value_method"], "chi_square");
    EXPECT_EQ(test["simulations"], 0);
    // The statistic and its chi-square p-value do not depend on the calibration.
    EXPECT_EQ(test["statistic"], calibrated["hypotheses"][name]["statistic"]);
    EXPECT_EQ(test["p_value"], calibrated["hypotheses"][name]["p_value_uncalibrated"]);
  }
  // The calibrated intervals of the ratios hold the chi-square ones.
  ASSERT_EQ(json["ratios"].size(), calibrated["ratios"].size());
  for (std::size_t k = 0; k < json["ratios"].size(); ++k) {
    EXPECT_LE(calibrated["ratios"][k]["lower"].get<double>(),
              json["ratios"][k]["lower"].get<double>());
    EXPECT_GE(calibrated["ratios"][k]["upper"].get<double>(),
              json["ratios"][k]["upper"].get<double>());
  }
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

TEST_F(CompareFolder, RefusesInputsItCannotCompare) {
  const std::string other = FittedTo("steel-treated.dat", "other-E.txt", 200000,
                                     {0, 8452, -0.2459, 9.99, -0.8868, 5.636});
  const std::vector<Refusal> refusals = {
      {"one series",
       {"compare", "--series", "steel-synthetic.dat", kDASA},
       "a comparison needs two or more series"},
      {"different moduli",
       {"compare", "--series", "steel-synthetic.dat", kDASA, "--series", "steel-treated.dat",
        other},
       "the series must share one modulus E: steel-synthetic_DASA_itMax150.txt was fitted with "
       "E = 202000, other-E.txt with E = 200000"},
      {"result file of other data",
       {"compare", "--series", "steel-synthetic.dat", kDASA, "--series", "steel-treated.dat", kGA},
       "measurement file steel-treated.dat is not the one result file "
       "steel-synthetic_GA_itMax150.txt was fitted to"},
      {"calibration not a number",
       {"compare", "--series", "steel-synthetic.dat", kDASA, "--series", "steel-treated.dat",
        treated, "--calibrate", "many"},
       "--calibrate 'many' is not a number of simulated sets from 0 to 100000"},
      {"series without result file",
       {"compare", "--series", "steel-synthetic.dat", "--series", "steel-treated.dat", kDASA},
       "no result file given for the series of steel-synthetic.dat"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    const RunResult r = Report(refusal.args);
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err.find(refusal.message), std::string::npos) << r.err;
  }
}

TEST_F(CompareFolder, HelpPrintsTheUsage) {
  const RunResult r = Report({"compare", "--help"});
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out.rfind("Usage: enfit-report compare --series DATA", 0), 0u) << r.out;
}

}  // namespace
