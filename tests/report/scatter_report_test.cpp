// The scatter models in the report: plotting positions on probability
// paper, the sections and JSON keys of the comparison, and the Weibull
// statements left as they were.
#include <gtest/gtest.h>

#include <boost/math/distributions/beta.hpp>
#include <cmath>
#include <nlohmann/json.hpp>

#include "demo_folder.hpp"
#include "report/analysis/probability_positions.hpp"

namespace {

using enfit::confidence::Scatter;
using enfit::report::PaperOrdinate;
using enfit::report::PlottingPositions;
using enfit::report::ProbabilityPoint;

// Sets just the two inputs; rank, position, ordinate and band are read from what PlottingPositions
// returns.
ProbabilityPoint At(double x, bool runout) {
  ProbabilityPoint p;
  p.x = x;
  p.runout = runout;
  return p;
}

// Each failure raises the rank by (n + 1 - previous rank) / (1 + points from this one on). The
// first therefore gets 0 + 6/(1 + 5) = 1. A runout gets no step of its own but makes the later
// steps larger, here 1.25 instead of 1.
TEST(PlottingPositions, JohnsonsAdjustedRanksShiftTheFailuresAboveARunout) {
  // In order: failure, runout, failure, failure, runout (given shuffled).
  // Ranks 1, then 1 + (6 - 1)/(1 + 3) = 2.25 and 2.25 + (6 - 2.25)/(1 + 2) = 3.5.
  const auto points = PlottingPositions(
      {At(0.3, false), At(-1, false), At(1, true), At(-0.5, true), At(0.1, false)},
      Scatter::Weibull);
  // Listed in ascending x: -1, -0.5, 0.1, 0.3, 1. The runouts at -0.5 and 1 repeat the rank of the
  // failure before them.
  const double ranks[] = {1, 1, 2.25, 3.5, 3.5};
  const bool runouts[] = {false, true, false, false, true};
  for (std::size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(points[i].runout, runouts[i]);
    EXPECT_NEAR(points[i].adjustedRank, ranks[i], 1e-12);
    // The position is (rank - 0.3) / (n + 0.4) with n = 5, runouts counted. Rank 2.25 gives 1.95 /
    // 5.4, about 0.361.
    EXPECT_NEAR(points[i].position, (ranks[i] - 0.3) / 5.4, 1e-12);
    // A runout is drawn at the height of the failure below it.
    EXPECT_EQ(points[i].ordinate, PaperOrdinate(Scatter::Weibull, points[i].position));
  }
}

TEST(PlottingPositions, WithoutRunoutsRanksAreWholeAndTheBandIsTheOrderStatisticsBeta) {
  // The x values already ascend, so index i holds the point of rank i + 1.
  std::vector<ProbabilityPoint> given;
  for (int i = 0; i < 10; ++i) given.push_back(At(0.1 * i, false));
  // Ranks and band probabilities do not depend on the scatter model; the model only changes how a
  // probability is mapped to a height on the paper.
  for (Scatter scatter : {Scatter::Weibull, Scatter::Lognormal}) {
    const auto points = PlottingPositions(given, scatter);
    for (int i = 0; i < 10; ++i) {
      EXPECT_DOUBLE_EQ(points[static_cast<std::size_t>(i)].adjustedRank, i + 1);
      // The k-th smallest of n uniform values follows Beta(k, n - k + 1). With k = i + 1 and n =
      // 10 that is Beta(1, 10) for the first point and Beta(10, 1) for the last.
      const boost::math::beta_distribution<double> order(i + 1, 10 - i);
      // 0.025 is the lower end of a two-sided 95% band. It is computed as a probability and then
      // put on the paper scale, as the point itself is.
      EXPECT_NEAR(points[static_cast<std::size_t>(i)].bandLow,
                  PaperOrdinate(scatter, boost::math::quantile(order, 0.025)), 1e-12);
      EXPECT_LT(points[static_cast<std::size_t>(i)].bandLow,
                PaperOrdinate(scatter, points[static_cast<std::size_t>(i)].position));
      EXPECT_GT(points[static_cast<std::size_t>(i)].bandHigh,
                PaperOrdinate(scatter, points[static_cast<std::size_t>(i)].position));
    }
  }
}

// On Weibull paper the height is ln(-ln(1 - p)), which is 0 at p = 1 - 1/e. On normal paper it is
// the standard normal quantile: 0 at the median and 1 at 0.8413, the share lying below one
// standard deviation above the mean.
TEST(PaperOrdinates, AreTheWeibullAndNormalQuantiles) {
  EXPECT_NEAR(PaperOrdinate(Scatter::Weibull, 1 - std::exp(-1.0)), 0, 1e-12);
  EXPECT_NEAR(PaperOrdinate(Scatter::Lognormal, 0.5), 0, 1e-12);
  EXPECT_NEAR(PaperOrdinate(Scatter::Lognormal, 0.8413447460685429), 1, 1e-9);
}

// Adds nothing to DemoFolder but a suite name of its own.
class ScatterFolder : public DemoFolder {};

TEST_F(ScatterFolder, ScatterWeibullAddsOnlyItsShapeTestAndBothAddTheComparison) {
  const RunResult weibull = Report(
      {kGA, kDASA, "--data", "steel-synthetic.dat", "--scatter", "weibull", "--json", "w.json"});
  const RunResult both = Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--json", "b.json",
                                 "--svg-probability", "p.svg"});
  ASSERT_EQ(weibull.exitStatus, 0) << weibull.err;
  ASSERT_EQ(both.exitStatus, 0) << both.err;
  // The Weibull estimate and its intervals are the same either way; the
  // design lives and the life bounds are chosen across the two models.
  const auto w = nlohmann::json::parse(ReadFile(dir.path() / "w.json"));
  ASSERT_EQ(w["models"].size(), 1u);
  EXPECT_EQ(w["models"][0]["name"], "weibull");
  EXPECT_FALSE(w.contains("model_choice"));
  EXPECT_TRUE(w["preferred"].is_null());
  EXPECT_TRUE(w["shape_test"].is_object());
  const auto b = nlohmann::json::parse(ReadFile(dir.path() / "b.json"));
  EXPECT_EQ(b["estimate"], w["estimate"]);
  EXPECT_EQ(b["intervals"], w["intervals"]);
  EXPECT_TRUE(b.contains("model_choice"));

  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "b.json"));
  ASSERT_EQ(json["models"].size(), 2u);
  EXPECT_EQ(json["models"][0]["name"], "weibull");
  EXPECT_EQ(json["models"][1]["name"], "lognormal");
  EXPECT_TRUE(json["models"][1]["parameters"].contains("SIGMA"));
  // The Weibull model is the report's estimate; its log-likelihood is minus its Cost.
  EXPECT_EQ(json["models"][0]["log_likelihood"].get<double>(),
            -json["estimate"]["cost"].get<double>());
  for (const auto& m : json["models"]) {
    EXPECT_DOUBLE_EQ(m["aic"].get<double>(), 10 - 2 * m["log_likelihood"].get<double>());
  }
  const double difference =
      json["models"][0]["aic"].get<double>() - json["models"][1]["aic"].get<double>();
  if (std::fabs(difference) < 2) {
    EXPECT_TRUE(json["preferred"].is_null());
  } else {
    EXPECT_EQ(json["preferred"], difference > 0 ? "lognormal" : "weibull");
  }
  const auto& test = json["shape_test"];
  EXPECT_EQ(test["dof"].get<int>() + 1, static_cast<int>(test["per_amplitude"].size()));
  // Read against the default 200 series drawn from the one-shape fit.
  EXPECT_EQ(test["p_value_method"], "monte_carlo");
  EXPECT_EQ(test["simulations"], test["calibration_series"]);
  EXPECT_EQ(test["p_value"].get<double>(),
            (1.0 + test["simulations_at_least"].get<int>()) / (test["simulations"].get<int>() + 1));
  EXPECT_LE(test["p_value"].get<double>(), 1);
  const std::string svg = ReadFile(dir.path() / "p.svg");
  EXPECT_NE(svg.find("Weibull paper"), std::string::npos);
  EXPECT_NE(svg.find("Normal paper"), std::string::npos);
}

TEST_F(ScatterFolder, ReportIsDeterministic) {
  // Both runs use the same arguments and therefore the same output names.
  const std::vector<std::string> args = {
      kGA,    kDASA, "--data", "steel-synthetic.dat", "--json", "a.json", "--svg-probability",
      "a.svg"};
  const RunResult first = Report(args);
  // The files of the first run must be read before the second run overwrites them; read later,
  // they would be compared with themselves. As the default report draws simulated series, equality
  // also requires those draws to repeat from run to run.
  const std::string json = ReadFile(dir.path() / "a.json");
  const std::string svg = ReadFile(dir.path() / "a.svg");
  const RunResult second = Report(args);
  EXPECT_EQ(first.out, second.out);
  EXPECT_EQ(json, ReadFile(dir.path() / "a.json"));
  EXPECT_EQ(svg, ReadFile(dir.path() / "a.svg"));
}

}  // namespace

namespace {

TEST_F(ScatterFolder, LognormalMakesEveryStatementTheLognormalModels) {
  const RunResult r = Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--scatter", "lognormal",
                              "--json", "l.json", "--card", "card.txt"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "l.json"));
  // The Weibull fit it started from stays beside, as the first model; the
  // stated one is the lognormal model, and no model choice is made.
  ASSERT_EQ(json["models"].size(), 2u);
  EXPECT_FALSE(json.contains("model_choice"));
  EXPECT_EQ(json["intervals"][4]["parameter"], "SIGMA");
  EXPECT_EQ(json["shape_test"]["parameter"], "SIGMA");
  // The estimate is the lognormal model's entry, and its Cost its log-likelihood.
  const auto& lognormal = json["models"][1];
  EXPECT_EQ(lognormal["name"], "lognormal");
  EXPECT_EQ(lognormal["parameters"]["SIGMA"].get<double>(),
            json["estimate"]["parameters"][4].get<double>());
  EXPECT_EQ(lognormal["log_likelihood"].get<double>(), -json["estimate"]["cost"].get<double>());
  // Each life of the table is the median times exp(SIGMA z_p).
  const double SIGMA = lognormal["parameters"]["SIGMA"].get<double>();
  for (const auto& row : json["lives"]) {
    for (const auto& q : row["quantiles"]) {
      const double z = q["p"].get<double>() == 0.5
                           ? 0
                           : (q["p"].get<double>() < 0.5 ? -1 : 1) * 1.2815515655446004;
      EXPECT_NEAR(q["life"].get<double>(), row["eta"].get<double>() * std::exp(SIGMA * z),
                  1e-9 * q["life"].get<double>());
      EXPECT_LE(q["lower"].get<double>(), q["life"].get<double>());
      EXPECT_GE(q["upper"].get<double>(), q["life"].get<double>());
    }
  }
  const std::string card = ReadFile(dir.path() / "card.txt");
  EXPECT_NE(card.find("\nscatter = lognormal\n"), std::string::npos) << card;
  EXPECT_NE(card.find("SIGMA = "), std::string::npos) << card;
}

}  // namespace

namespace {

// The default report states each design life as the smaller of the two
// models' and each end of a life bound as the wider, unless the AIC clearly
// prefers one; --scatter weibull states the Weibull model's alone.
TEST_F(ScatterFolder, UnlessTheDataClearlyPreferAModelEachBoundHoldsUnderBoth) {
  const RunResult both = Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--json", "b.json",
                                 "--design", "R90C95,R99C95"});
  const RunResult weibull = Report({kGA, kDASA, "--data", "steel-synthetic.dat", "--json", "w.json",
                                    "--design", "R90C95,R99C95", "--scatter", "weibull"});
  ASSERT_EQ(both.exitStatus, 0) << both.err;
  ASSERT_EQ(weibull.exitStatus, 0) << weibull.err;
  const auto b = nlohmann::json::parse(ReadFile(dir.path() / "b.json"));
  const auto w = nlohmann::json::parse(ReadFile(dir.path() / "w.json"));
  EXPECT_FALSE(w.contains("model_choice"));
  const auto& choice = b["model_choice"];
  const double difference = choice["aic_difference"].get<double>();
  ASSERT_LT(std::fabs(difference), choice["clearly_at"].get<double>());
  EXPECT_EQ(choice["rule"], "smaller_of_two");
  EXPECT_TRUE(b["preferred"].is_null());
  const auto& lognormal = b["models"][1]["confidence"];

  int fromLognormal = 0;
  for (std::size_t k = 0; k < b["lives"].size(); ++k) {
    for (std::size_t j = 0; j < b["lives"][k]["quantiles"].size(); ++j) {
      const auto& stated = b["lives"][k]["quantiles"][j];
      const auto& alone = w["lives"][k]["quantiles"][j];
      const auto& other = lognormal["lives"][k]["quantiles"][j];
      const double lower = std::min(alone["lower"].get<double>(), other["lower"].get<double>());
      const double upper = std::max(alone["upper"].get<double>(), other["upper"].get<double>());
      EXPECT_EQ(stated["lower"].get<double>(), lower);
      EXPECT_EQ(stated["upper"].get<double>(), upper);
      EXPECT_EQ(stated["lower_model"],
                lower == alone["lower"].get<double>() ? "weibull" : "lognormal");
      fromLognormal += stated["upper_model"] == "lognormal" ? 1 : 0;
    }
  }
  // The lognormal model's upper bounds reach further on this series.
  EXPECT_GT(fromLognormal, 0);

  ASSERT_EQ(b["design_curves"].size(), 2u);
  for (std::size_t d = 0; d < 2; ++d) {
    const auto& stated = b["design_curves"][d];
    EXPECT_EQ(stated["tail"].get<bool>(), stated["p"].get<double>() < 0.05);
    for (std::size_t k = 0; k < stated["points"].size(); ++k) {
      const double alone = w["design_curves"][d]["points"][k]["life"].get<double>();
      const double other = lognormal["design_curves"][d]["points"][k]["life"].get<double>();
      EXPECT_EQ(stated["points"][k]["life"].get<double>(), std::min(alone, other));
      EXPECT_EQ(stated["points"][k]["model"], alone <= other ? "weibull" : "lognormal");
    }
  }
  // R99C95 lies in the lower tail, R90C95 does not.
  EXPECT_EQ(b["design_curves"][1]["R"].get<double>(), 0.99);
  EXPECT_TRUE(b["design_curves"][1]["tail"].get<bool>());
  EXPECT_FALSE(b["design_curves"][0]["tail"].get<bool>());
}

}  // namespace
