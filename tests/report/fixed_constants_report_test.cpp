// --fix as a user meets it: the held constants in the text, the JSON and the
// card, the likelihood-ratio test of the values against the free fit, and
// the lognormal shape held with the free models still compared.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "demo_folder.hpp"

namespace {

using Json = nlohmann::json;

class FixedFolder : public DemoFolder {};

TEST_F(FixedFolder, HeldConstantsRunThroughTextJsonAndCard) {
  const RunResult r =
      Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--fix", "c'=-0.6,BETA=4", "--json",
              "f.json", "--card", "card.txt", "--calibrate", "20"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = Json::parse(ReadFile(dir.path() / "f.json"));
  EXPECT_EQ(j["fixed"], Json({{"c'", -0.6}, {"BETA", 4}}));
  EXPECT_EQ(j["conditional_on"], Json::array({Json({{"constant", "c'"}, {"value", -0.6}}),
                                              Json({{"constant", "BETA"}, {"value", 4}})}));
  const Json& t = j["fixed_test"];
  EXPECT_EQ(t["dof"], 2);
  const double statistic = t["statistic"];
  EXPECT_NEAR(statistic, 2 * (double(t["fixed_cost"]) - double(t["free_cost"])), 1e-9);
  // Two degrees of freedom: the chi-square survival function is exp(-x/2).
  // The p-value the report states is the share of the 20 simulated
  // statistics at or above the data's, the data counted among them.
  EXPECT_NEAR(double(t["chi_square_p_value"]), std::exp(-statistic / 2), 1e-12);
  EXPECT_EQ(t["calibration_series"], 20);
  EXPECT_EQ(t["p_value_method"], "monte_carlo");
  EXPECT_EQ(t["simulations"], 20);
  EXPECT_EQ(double(t["p_value"]), (1.0 + int(t["simulations_at_least"])) / 21);
  // The verdict follows that p-value.
  const bool contradicted = double(t["p_value"]) < 0.05;
  EXPECT_EQ(r.out.find("the data contradict the fixed values") != std::string::npos, contradicted)
      << r.out;
  EXPECT_EQ(r.out.find("do not contradict the fixed values") != std::string::npos, !contradicted);
  const Json& p = j["estimate"]["parameters"];
  EXPECT_NEAR(double(p[1]) + double(p[3]), -0.6, 1e-12);
  EXPECT_EQ(double(p[4]), 4);
  EXPECT_EQ(j["intervals"][4]["fixed"], true);
  EXPECT_EQ(double(j["intervals"][4]["lower"]), 4);
  EXPECT_EQ(double(j["intervals"][4]["upper"]), 4);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(j["intervals"][i].contains("fixed")) << i;
  // c follows b with c' = b + c held: its interval is b's mirrored.
  const Json& b = j["intervals"][1];
  const Json& c = j["intervals"][3];
  EXPECT_NEAR(double(c["lower"]), -0.6 - double(b["upper"]), 1e-12);
  EXPECT_NEAR(double(c["upper"]), -0.6 - double(b["lower"]), 1e-12);
  EXPECT_EQ(j["material_card"]["c"]["fixed"], true);
  EXPECT_NE(ReadFile(dir.path() / "card.txt").find("c = -6.000000e-01\nc_fixed = yes\n"),
            std::string::npos);
  // The free Weibull model is the one compared with the lognormal.
  EXPECT_NE(double(j["models"][0]["parameters"]["BETA"]), 4);
}

TEST_F(FixedFolder, ReportWithHeldConstantsIsDeterministic) {
  const std::vector<std::string> args{kGA,           kDASA,        "--data", "steel-synthetic.dat",
                                      "--fix",       "sig_f=2000", "--json", "f.json",
                                      "--calibrate", "20"};
  const RunResult first = Report(args);
  const std::string json = ReadFile(dir.path() / "f.json");
  const RunResult second = Report(args);
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(json, ReadFile(dir.path() / "f.json"));
  const Json j = Json::parse(json);
  EXPECT_EQ(double(j["estimate"]["parameters"][0]), 2000);
  EXPECT_EQ(j["intervals"][0]["fixed"], true);
}

TEST_F(FixedFolder, LognormalShapeHeldWhileTheFreeModelsAreCompared) {
  const RunResult r = Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--scatter", "lognormal",
                              "--fix", "SIGMA=0.3", "--json", "l.json", "--calibrate", "20"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = Json::parse(ReadFile(dir.path() / "l.json"));
  EXPECT_EQ(j["fixed"], Json({{"SIGMA", 0.3}}));
  EXPECT_EQ(double(j["estimate"]["parameters"][4]), 0.3);
  ASSERT_EQ(j["models"].size(), 2u);
  EXPECT_NE(double(j["models"][1]["parameters"]["SIGMA"]), 0.3);
  EXPECT_EQ(j["intervals"][4]["parameter"], "SIGMA");
  EXPECT_EQ(j["intervals"][4]["fixed"], true);
}

}  // namespace
