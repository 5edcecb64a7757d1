// Design lives at round strain amplitudes: real bounds of the analysis,
// between those of the tested amplitudes around them, given under a key of
// their own in the JSON file (the curve's grid keeps its points) and in the
// HTML's design table.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "demo_folder.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/analysis/round_amplitudes.hpp"
#include "report/document/people_numbers.hpp"

namespace {

using Json = nlohmann::json;

TEST(RoundAmplitudes, AreOneTwoOrFiveTimesAPowerOfTen) {
  const struct {
    double eps_a;
    bool round;
  } cases[] = {{0.005, true},
               {0.01, true},
               {0.002, true},
               {1e-4, true},
               {0.0050000000000000001, true},
               {0.003, false},
               {0.0025, false},
               {0.00632456, false},
               {0.0051, false},
               {0, false},
               {-0.005, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(enfit::report::RoundAmplitude(c.eps_a), c.round) << c.eps_a;
  }
}

class RoundDesignLives : public DemoFolder {};

TEST_F(RoundDesignLives, AreBoundsOfTheirOwnBetweenTheTestedOnes) {
  const RunResult r = ReportAsTyped({kGA, kDASA, "--data", "steel-synthetic.dat", "--json",
                                     "r.json", "--html", "r.html", "--calibrate", "20"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = Json::parse(ReadFile(dir.path() / "r.json"));
  const Json& curve = j["design_curves"][0];
  // Tested from 0.002 to 0.02, at 0.002, 0.01 and 0.02 among others: 0.005
  // is the one round amplitude not tested.
  ASSERT_EQ(curve["round_amplitude_points"].size(), 1u) << curve.dump();
  const Json& round = curve["round_amplitude_points"][0];
  EXPECT_EQ(double(round["eps_a"]), 0.005);
  EXPECT_FALSE(round["extrapolated"].get<bool>());
  // The grid's points leave it out; the tested amplitudes either side bound
  // its life, the design curve falling with the amplitude.
  double above = 0, below = 0;
  for (const Json& p : curve["points"]) {
    const double eps_a = p["eps_a"];
    EXPECT_NE(eps_a, 0.005);
    if (eps_a == 0.006) above = p["life"];
    if (eps_a == 0.004) below = p["life"];
  }
  ASSERT_GT(above, 0);
  ASSERT_GT(below, 0);
  const double life = round["life"];
  EXPECT_GT(life, above);
  EXPECT_LT(life, below);
  // The lognormal model's curve too, so that the choice between the models
  // is made at the round amplitude as well.
  for (const Json& model : j["models"]) {
    if (!model.contains("confidence")) continue;
    EXPECT_EQ(model["confidence"]["design_curves"][0]["round_amplitude_points"].size(), 1u);
  }
  // The HTML's design table gives it, rounded, marked as not tested.
  const std::string html = ReadFile(dir.path() / "r.html");
  EXPECT_NE(html.find("<td class=\"num\">0.005<sup>r</sup></td><td class=\"num\">" +
                      enfit::report::RoundedLife(life) + "</td>"),
            std::string::npos)
      << enfit::report::RoundedLife(life);
}

// Each round amplitude's design life is searched as a row asked for with
// --at is: its vector starts no other bound's search, so every other design
// life, interval and life bound is the same to the last bit without it.
// The series of stress ratios, fitted briefly, has design lives that other
// ends' vectors would move.
TEST_F(RoundDesignLives, LeaveEveryOtherBoundAsItIs) {
  using namespace enfit::report;
  fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-mean-stress.dat",
                dir.path() / "steel-mean-stress.dat");
  const RunResult fit =
      enfit::testing::RunIn(dir.path(), ENFIT_BINARY, "",
                            {"steel-mean-stress.dat", "-E", "205000", "-n", "30", "-m", "dasa"});
  ASSERT_EQ(fit.exitStatus, 0) << fit.err;
  std::vector<ResultSummary> results{
      ReadResultFile((dir.path() / "steel-mean-stress_DASA_itMax30.txt").string())};
  ReportRequest request;
  request.calibrationSeries = 20;
  request.scatter = ScatterChoice::Weibull;
  const ReportAnalysis a =
      AnalyseReport(std::move(results),
                    ReadMeasurementData((dir.path() / "steel-mean-stress.dat").string()), request);
  ASSERT_TRUE(a.optimum.has_value());
  const enfit::confidence::AnalysisInput with = AnalysisInputFor(a, a.stated, true);
  enfit::confidence::AnalysisInput without = with;
  without.designAmplitudes.clear();
  without.askedDesignAmplitudes.clear();
  for (std::size_t k = 0; k < with.designAmplitudes.size(); ++k) {
    if (!with.askedDesignAmplitudes[k])
      without.designAmplitudes.push_back(with.designAmplitudes[k]);
  }
  ASSERT_LT(without.designAmplitudes.size(), with.designAmplitudes.size());
  const auto both = enfit::confidence::Analyse(with, &*a.optimum);
  const auto alone = enfit::confidence::Analyse(without, &*a.optimum);
  ASSERT_EQ(both.designs.size(), alone.designs.size());
  for (std::size_t d = 0; d < both.designs.size(); ++d) {
    std::size_t j = 0;
    for (std::size_t k = 0; k < both.designs[d].amplitudes.size(); ++k) {
      if (with.askedDesignAmplitudes[k]) continue;
      ASSERT_EQ(both.designs[d].amplitudes[k], alone.designs[d].amplitudes[j]);
      EXPECT_EQ(both.designs[d].lower[k].value, alone.designs[d].lower[j].value)
          << both.designs[d].amplitudes[k];
      ++j;
    }
  }
  for (std::size_t i = 0; i < both.intervals.size(); ++i) {
    EXPECT_EQ(both.intervals[i].lower.value, alone.intervals[i].lower.value) << i;
    EXPECT_EQ(both.intervals[i].upper.value, alone.intervals[i].upper.value) << i;
  }
  for (std::size_t k = 0; k < both.lives.size(); ++k) {
    for (std::size_t q = 0; q < both.lives[k].size(); ++q) {
      EXPECT_EQ(both.lives[k][q].lower.value, alone.lives[k][q].lower.value) << k << " " << q;
      EXPECT_EQ(both.lives[k][q].upper.value, alone.lives[k][q].upper.value) << k << " " << q;
    }
  }
  EXPECT_EQ(both.extendedBounds, alone.extendedBounds);
}

}  // namespace
