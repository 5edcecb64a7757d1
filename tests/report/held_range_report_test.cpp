// --fix BETA=LOW:HIGH as a user meets it: each design life is the least of
// the design lives that separate runs with BETA held at the range's values
// give, at or below those at either end, and the text and the JSON say that
// the held value is a range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "demo_folder.hpp"

namespace {

using Json = nlohmann::json;

class HeldRangeFolder : public DemoFolder {
 protected:
  // The JSON file of a run with --fix `held`, the other arguments shared.
  Json RunWith(const std::string& held, const std::string& json) {
    const RunResult r = Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--fix", held,
                                "--json", json, "--calibrate", "20"});
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    text = r.out;
    return Json::parse(ReadFile(dir.path() / json));
  }
  static std::string Exact(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
  }
  std::string text;
};

TEST_F(HeldRangeFolder, DesignLivesAreTheLeastOverTheRangesValues) {
  const Json range = RunWith("BETA=3:8", "range.json");
  const std::string rangeText = text;
  const Json& held = range["conditional_on"][0];
  EXPECT_EQ(held["constant"], "BETA");
  EXPECT_EQ(held["low"], 3);
  EXPECT_EQ(held["high"], 8);
  EXPECT_EQ(held["scale"], "log");
  const std::vector<double> values = held["values"];
  ASSERT_EQ(values.size(), 5u);
  EXPECT_EQ(range["held_range"]["grid_points"], 5);

  // The same report with BETA held at each value alone.
  std::vector<Json> single;
  for (std::size_t i = 0; i < values.size(); ++i) {
    single.push_back(RunWith("BETA=" + Exact(values[i]), "at" + std::to_string(i) + ".json"));
  }
  // The curve stated is the one at the value of least Cost.
  std::size_t best = 0;
  for (std::size_t i = 1; i < single.size(); ++i) {
    if (double(single[i]["estimate"]["cost"]) < double(single[best]["estimate"]["cost"])) best = i;
  }
  EXPECT_EQ(double(held["value"]), values[best]);
  EXPECT_EQ(range["estimate"]["parameters"], single[best]["estimate"]["parameters"]);
  EXPECT_EQ(double(range["held_range"]["best"]["BETA"]), values[best]);

  // On this series the design lives fall monotonically as BETA falls, so
  // the values added around other bounds' inner extremes leave each design
  // life the grid's least, at its lower end.
  EXPECT_EQ(range["held_range"]["design_lives_not_monotone"], 0);
  const Json& curves = range["design_curves"];
  ASSERT_FALSE(curves.empty());
  for (std::size_t d = 0; d < curves.size(); ++d) {
    const Json& points = curves[d]["points"];
    ASSERT_FALSE(points.empty());
    for (std::size_t k = 0; k < points.size(); ++k) {
      SCOPED_TRACE("eps_a " + Exact(double(points[k]["eps_a"])));
      double least = 0;
      double heldAt = 0;
      for (std::size_t i = 0; i < single.size(); ++i) {
        const Json& other = single[i]["design_curves"][d]["points"][k];
        ASSERT_EQ(other["eps_a"], points[k]["eps_a"]);
        if (i == 0 || double(other["life"]) < least) {
          least = other["life"];
          heldAt = values[i];
        }
      }
      const double life = points[k]["life"];
      // At or below the lives at both ends of the range.
      EXPECT_LE(life, double(single.front()["design_curves"][d]["points"][k]["life"]));
      EXPECT_LE(life, double(single.back()["design_curves"][d]["points"][k]["life"]));
      EXPECT_EQ(life, least);
      EXPECT_EQ(double(points[k]["held_at"]["BETA"]), heldAt);
      EXPECT_EQ(heldAt, 3);
    }
  }
  // The life table's bounds: the least lower end and the greatest upper end.
  const Json& lives = range["lives"];
  for (std::size_t k = 0; k < lives.size(); ++k) {
    for (std::size_t j = 0; j < lives[k]["quantiles"].size(); ++j) {
      const Json& q = lives[k]["quantiles"][j];
      for (const Json& other : single) {
        const Json& o = other["lives"][k]["quantiles"][j];
        EXPECT_LE(double(q["lower"]), double(o["lower"]));
        EXPECT_GE(double(q["upper"]), double(o["upper"]));
      }
    }
  }
  for (const char* line :
       {"Strain-life curve with BETA within 3 .. 8 held (--fix",
        "  Conditional on BETA within 3 .. 8 (held with --fix)",
        "  Range: each bound is the most conservative over that range (", "(log scale)",
        "[held within 3 .. 8]", "BETA: the held value at which the design life is least"}) {
    EXPECT_NE(rangeText.find(line), std::string::npos) << line << "\n" << rangeText;
  }
}

// Holding b refits sig_f, eps_f and c, and the design life at an amplitude
// need not be monotone in b: the bound must be the least over the range,
// found by refining around the grid's least, not the grid's least alone.
TEST_F(HeldRangeFolder, DesignLivesReachBelowTheGridWhereTheyAreNotMonotone) {
  const Json range = RunWith("b=-0.3:-0.2", "b.json");
  const std::vector<double> values = range["conditional_on"][0]["values"];
  EXPECT_EQ(range["conditional_on"][0]["scale"], "linear");
  EXPECT_GT(int(range["held_range"]["design_lives_not_monotone"]), 0);
  EXPECT_GT(int(range["held_range"]["refined_points"]), 0);
  std::vector<Json> single;
  for (std::size_t i = 0; i < values.size(); ++i) {
    single.push_back(RunWith("b=" + Exact(values[i]), "b" + std::to_string(i) + ".json"));
  }
  const Json& points = range["design_curves"][0]["points"];
  int belowTheGrid = 0;
  for (std::size_t k = 0; k < points.size(); ++k) {
    double least = single[0]["design_curves"][0]["points"][k]["life"];
    for (const Json& other : single) {
      least = std::min(least, double(other["design_curves"][0]["points"][k]["life"]));
    }
    const double life = points[k]["life"];
    EXPECT_LE(life, least);
    if (life < least) {
      ++belowTheGrid;
      const double heldAt = points[k]["held_at"]["b"];
      EXPECT_EQ(std::find(values.begin(), values.end(), heldAt), values.end()) << heldAt;
    }
  }
  EXPECT_GT(belowTheGrid, 0);
}

TEST_F(HeldRangeFolder, TwoRangesRunTheirGridAndTheCardShowsTheRange) {
  const RunResult r =
      Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--fix", "c'=-0.7:-0.5,BETA=4:6",
              "--json", "two.json", "--card", "card.txt", "--csv", "csv", "--calibrate", "20"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = Json::parse(ReadFile(dir.path() / "two.json"));
  EXPECT_EQ(j["held_range"]["grid_points"], 25);
  EXPECT_EQ(j["conditional_on"][0]["scale"], "linear");
  EXPECT_EQ(j["material_card"]["c"]["held_range"], Json::array({-0.7, -0.5}));
  EXPECT_EQ(j["material_card"]["BETA"]["held_range"], Json::array({4, 6}));
  const Json& point = j["design_curves"][0]["points"][0];
  EXPECT_TRUE(point["held_at"].contains("c'"));
  EXPECT_TRUE(point["held_at"].contains("BETA"));
  // Conditional on each held constant within its range, as given.
  ASSERT_EQ(j["conditional_on"].size(), 2u);
  EXPECT_EQ(j["conditional_on"][0]["constant"], "c'");
  EXPECT_EQ(double(j["conditional_on"][0]["low"]), -0.7);
  EXPECT_EQ(double(j["conditional_on"][0]["high"]), -0.5);
  EXPECT_EQ(j["conditional_on"][1]["constant"], "BETA");
  EXPECT_EQ(double(j["conditional_on"][1]["low"]), 4);
  EXPECT_EQ(double(j["conditional_on"][1]["high"]), 6);
  EXPECT_NE(ReadFile(dir.path() / "card.txt").find("BETA_held_low = 4.000000e+00\n"),
            std::string::npos);
  EXPECT_NE(
      ReadFile(dir.path() / "csv" / "design-curves.csv").find(",extrapolated,held c',held BETA\n"),
      std::string::npos);
  EXPECT_NE(ReadFile(dir.path() / "csv" / "card.csv").find("\nBETA,BETA,4,4,6,range,"),
            std::string::npos);
}

}  // namespace
