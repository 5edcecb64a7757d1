// enfit-report --mean-stress on the bundled example at three stress ratios:
// Walker's exponent in the text, JSON and card, one curve per ratio in the
// plot, and the data and options the models refuse.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "demo_folder.hpp"

namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The example and a result file with the curve it was drawn from.
class MeanStressFolder : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-mean-stress.dat",
                  dir.path() / "steel-mean-stress.dat");
    fit = FittedTo("steel-mean-stress.dat", "mean-stress-fit.txt", 205000,
                   {0, 950, -0.085, 0.3, -0.515, 4});
    // Every test fully reversed: the ratios cannot tell gamma.
    WriteFile(dir.path() / "reversed.dat",
              "eps_a,N,sigma_max,sigma_min\n0.006,400,500,-500\n0.003,9000,420,-420\n"
              "0.0018,100000,330,-330\n0.0013,1500000,260,-262\n");
    reversedFit =
        FittedTo("reversed.dat", "reversed-fit.txt", 205000, {0, 950, -0.085, 0.3, -0.515, 4});
    // A test whose peak stress is compressive.
    WriteFile(dir.path() / "compressive.dat",
              "eps_a,N,sigma_max,sigma_min\n0.006,400,500,-500\n0.003,9000,-20,-860\n"
              "0.0018,100000,330,0\n0.0013,1500000,260,-262\n");
    compressiveFit = FittedTo("compressive.dat", "compressive-fit.txt", 205000,
                              {0, 950, -0.085, 0.3, -0.515, 4});
  }
  std::string fit, reversedFit, compressiveFit;
};

TEST_F(MeanStressFolder, WalkerStatesGammaItsTestsAndLivesAtEachRatio) {
  const RunResult r =
      Report({fit, "--data", "steel-mean-stress.dat", "--mean-stress", "walker", "--calibrate",
              "40", "--json", "report.json", "--card", "card.txt", "--svg", "plot.svg"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err.find("--mean-stress walker fits"), std::string::npos) << r.err;
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "report.json"));
  const auto& m = json.at("mean_stress");
  EXPECT_EQ(m.at("model"), "walker");
  EXPECT_TRUE(m.at("estimable").get<bool>());
  const double gamma = m.at("gamma").at("value");
  // Drawn with gamma = 0.65; 24 tests fix it to about +- 0.1.
  EXPECT_NEAR(gamma, 0.65, 0.15);
  EXPECT_LT(m.at("gamma").at("lower").get<double>(), gamma);
  EXPECT_GT(m.at("gamma").at("upper").get<double>(), gamma);
  for (const char* test : {"swt", "none"}) {
    const auto& t = m.at("tests").at(test);
    EXPECT_GT(t.at("statistic").get<double>(), 0) << test;
    EXPECT_EQ(t.at("p_value_method"), "monte_carlo") << test;
    EXPECT_EQ(t.at("simulations"), 40) << test;
  }
  // Walker fits gamma, so it is at least as likely as either special case.
  EXPECT_LE(m.at("aic").at("walker").get<double>(), m.at("aic").at("none").get<double>() + 2);
  EXPECT_EQ(m.at("ratios").size(), 3u);
  for (const auto& row : m.at("lives")) {
    const double median = row.at("lives").at(1);
    EXPECT_LT(row.at("median_lower").get<double>(), median) << row;
    EXPECT_GT(row.at("median_upper").get<double>(), median) << row;
    // The default design curve R90C95 at the ratio: a lower bound of N(10 %),
    // below its estimate (lives at 0.1, 0.5, 0.9).
    EXPECT_LT(row.at("design").at("R90C95").get<double>(), row.at("lives").at(0).get<double>())
        << row;
  }
  const std::string card = ReadFile(dir.path() / "card.txt");
  EXPECT_NE(card.find("mean_stress_model = walker\ngamma = "), std::string::npos) << card;
  EXPECT_NE(card.find("gamma_lower = "), std::string::npos) << card;
  const std::string svg = ReadFile(dir.path() / "plot.svg");
  EXPECT_EQ(Count(svg, "<polyline class=\"ratio-curve\""), 3u);
  EXPECT_EQ(Count(svg, "<circle class=\"ratio-point\""), 24u);
  EXPECT_NE(svg.find("tests at R = 0.5 (8 points)"), std::string::npos);
}

// --ratio sets the ratios of the lives; SWT holds gamma at 0.5 and states
// it; without --mean-stress the report notes that the file has mean stresses.
TEST_F(MeanStressFolder, ChosenRatiosAndModelsAreStated) {
  const RunResult swt = Report({fit, "--data", "steel-mean-stress.dat", "--mean-stress", "swt",
                                "--ratio", "-1,0.25", "--confidence", "none", "--calibrate", "0",
                                "--json", "swt.json", "--html", "swt.html"});
  ASSERT_EQ(swt.exitStatus, 0) << swt.err;
  // The handed-over document carries the section as the text states it.
  const std::string html = ReadFile(dir.path() / "swt.html");
  EXPECT_NE(html.find("<h2>Mean stress</h2>"), std::string::npos);
  EXPECT_NE(html.find("Lives at stress ratios (swt model)"), std::string::npos);
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "swt.json"));
  EXPECT_EQ(json.at("mean_stress").at("model"), "swt");
  EXPECT_EQ(json.at("mean_stress").at("ratios"), nlohmann::json::array({-1, 0.25}));
  EXPECT_EQ(json.at("mean_stress").at("tests").at("swt").at("p_value_method"), "chi_square");
  // Lives at each of the two ratios asked for, at every row of the life table.
  const auto& swtLives = json.at("mean_stress").at("lives");
  EXPECT_EQ(swtLives.size(), 2 * json.at("lives").size());
  for (const auto& row : swtLives) {
    EXPECT_TRUE(row.at("ratio") == -1 || row.at("ratio") == 0.25) << row;
  }

  // Morrow's model is fitted and compared, but states no lives at a ratio:
  // they need the stress amplitude.
  const RunResult morrow =
      Report({fit, "--data", "steel-mean-stress.dat", "--mean-stress", "morrow", "--confidence",
              "none", "--calibrate", "0", "--json", "morrow.json"});
  ASSERT_EQ(morrow.exitStatus, 0) << morrow.err;
  const auto m = nlohmann::json::parse(ReadFile(dir.path() / "morrow.json")).at("mean_stress");
  EXPECT_EQ(m.at("model"), "morrow");
  EXPECT_TRUE(m.at("aic").at("morrow").is_number());
  EXPECT_TRUE(m.at("lives").empty()) << m.at("lives");

  const RunResult plain = Report({fit, "--data", "steel-mean-stress.dat", "--confidence", "none",
                                  "--calibrate", "0", "--json", "plain.json"});
  ASSERT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_NE(plain.err.find("--mean-stress walker fits how the mean stress moves the lives"),
            std::string::npos)
      << plain.err;
  EXPECT_FALSE(nlohmann::json::parse(ReadFile(dir.path() / "plain.json")).contains("mean_stress"));
}

// With the card stated from lives and stresses, Walker's fit is of both and
// its interval is narrower; --stress-model lives keeps the lives alone. The
// example's stresses lie on the curve its constants imply, so the two fits
// hold the truth 0.65.
TEST_F(MeanStressFolder, WalkerIsFittedToTheLikelihoodTheCardIs) {
  struct Case {
    const char* stressModel;
    const char* from;
  };
  double width[2] = {};
  int i = 0;
  for (const Case& c : {Case{"joint", "lives_and_stresses"}, Case{"lives", "lives"}}) {
    SCOPED_TRACE(c.stressModel);
    const RunResult r =
        Report({fit, "--data", "steel-mean-stress.dat", "--mean-stress", "walker", "--calibrate",
                "0", "--stress-model", c.stressModel, "--json", "report.json"});
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const auto json = nlohmann::json::parse(ReadFile(dir.path() / "report.json"));
    EXPECT_EQ(json.at("estimate").at("from"), c.from);
    const auto& m = json.at("mean_stress");
    EXPECT_EQ(m.at("from"), c.from);
    const double lower = m.at("gamma").at("lower"), upper = m.at("gamma").at("upper");
    EXPECT_LE(lower, 0.65);
    EXPECT_GE(upper, 0.65);
    width[i++] = upper - lower;
  }
  EXPECT_LE(width[0], 0.5 * width[1]);
}

TEST_F(MeanStressFolder, RefusesWhatTheModelsCannotUseWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{kDASA, "--data", "steel-synthetic.dat", "--mean-stress", "walker"},
       "--mean-stress walker needs the stresses of each test: measurement file "
       "steel-synthetic.dat has neither"},
      {{reversedFit, "--data", "reversed.dat", "--mean-stress", "walker"},
       "stress ratios of measurement file reversed.dat do not spread"},
      {{compressiveFit, "--data", "compressive.dat", "--mean-stress", "swt"},
       "test 2 of measurement file compressive.dat has maximum stress -20, not above 0"},
      {{fit, "--data", "steel-mean-stress.dat", "--mean-stress", "goodman"},
       "--mean-stress 'goodman' is not walker, swt, morrow or none"},
      {{fit, "--data", "steel-mean-stress.dat", "--ratio", "0"},
       "--ratio states lives at a mean stress; add --mean-stress"},
      {{fit, "--data", "steel-mean-stress.dat", "--mean-stress", "walker", "--ratio", "0,1"},
       "stress ratio 1 in --ratio is not a number below 1"},
  };
  for (const Case& c : cases) {
    const RunResult r = Report(c.args);
    EXPECT_EQ(r.exitStatus, 1) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
  }
  // Without the option such a file draws no suggestion of Walker's fit.
  const RunResult plain = Report({reversedFit, "--data", "reversed.dat", "--confidence", "none"});
  EXPECT_EQ(plain.exitStatus, 0) << plain.err;
  EXPECT_EQ(plain.err.find("--mean-stress walker"), std::string::npos) << plain.err;
  // With a ratio that cannot tell gamma, the fixed-exponent models still run.
  const RunResult swt = Report({reversedFit, "--data", "reversed.dat", "--mean-stress", "swt",
                                "--confidence", "none", "--calibrate", "0", "--json", "swt.json"});
  ASSERT_EQ(swt.exitStatus, 0) << swt.err;
  const auto m = nlohmann::json::parse(ReadFile(dir.path() / "swt.json")).at("mean_stress");
  EXPECT_EQ(m.at("model"), "swt");
  EXPECT_FALSE(m.at("estimable").get<bool>());
  EXPECT_LT(m.at("ratio_spread").get<double>(), 0.01);  // one ratio, -1 or near it
  EXPECT_TRUE(m.at("gamma").at("value").is_null());
  EXPECT_TRUE(m.at("aic").at("swt").is_number());
}

}  // namespace
