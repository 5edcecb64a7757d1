// The report's confidence sections, its JSON file and the band in the plot,
// from the real binary on the demo's result files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "demo_folder.hpp"
#include "model/likelihood.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report_findings.hpp"

using Json = nlohmann::json;

namespace {

const char* const kNames[] = {"sig_f", "b", "eps_f", "c", "BETA"};

class ConfidenceReport : public DemoFolder {
 protected:
  // The demo's report with more flags.
  RunResult Report(std::vector<std::string> more) {
    std::vector<std::string> args{kGA, kDASA, "--data", "steel-synthetic.dat"};
    args.insert(args.end(), more.begin(), more.end());
    return DemoFolder::Report(args);
  }
  Json ReadJson(const std::string& name) { return Json::parse(ReadFile(dir.path() / name)); }
  double CostOf(const Json& parameters) {
    const auto data =
        enfit::report::ReadMeasurementData((dir.path() / "steel-synthetic.dat").string());
    std::vector<double> p{0};
    for (const Json& value : parameters) p.push_back(value.get<double>());
    return enfit::Cost(data.table, data.n, 202000, p);
  }
};

// Lives that at each amplitude lie within 0.1 % of each other: the likelihood
// keeps rising with the Weibull shape, so the estimate runs to the limit of
// the analysis's range. The report states that limit as no estimate, says
// the scatter is too small to measure, and gives the one-sided bound the data
// support.
TEST_F(ConfidenceReport, ScatterTooSmallToMeasureGivesAOneSidedBound) {
  std::string data;
  for (double N : {200.0, 1000.0, 5000.0, 25000.0, 125000.0}) {
    const double eps_a = 1000.0 / 202000 * std::pow(2 * N, -0.1) + 0.5 * std::pow(2 * N, -0.6);
    for (double factor : {0.999, 1.0, 1.001}) {
      char line[64];
      std::snprintf(line, sizeof line, "%.10g %.10g\n", eps_a, N * factor);
      data += line;
    }
  }
  WriteFile(dir.path() / "tight.dat", data);
  const std::string fit =
      FittedTo("tight.dat", "tight-fit.txt", 202000, {0, 1000, -0.1, 0.5, -0.5, 10});
  const RunResult r =
      DemoFolder::Report({fit, "--data", "tight.dat", "--calibrate", "0", "--json", "tight.json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = ReadJson("tight.json");
  EXPECT_EQ(j["search_box"]["upper"][4].get<double>(), 1000);
  EXPECT_EQ(j["estimate"]["parameters"][4].get<double>(), 1000) << r.out;
  EXPECT_TRUE(j["refined"]["scatter_too_small_to_measure"].get<bool>());
  // The lower end is a statement, a one-sided bound well above the demo's
  // shape; the upper one is the range's edge.
  const Json& shape = j["intervals"][4];
  EXPECT_FALSE(shape["lower_at_bound"].get<bool>()) << shape;
  EXPECT_TRUE(shape["upper_at_bound"].get<bool>()) << shape;
  EXPECT_GT(shape["lower"].get<double>(), 10) << shape;
  EXPECT_LT(shape["lower"].get<double>(), 1000) << shape;
}

// A range from elsewhere narrows the analysis: the estimate, every interval
// end and every life bound's vector lie within it, an end on its edge is
// marked, and the report states the range it used.
TEST_F(ConfidenceReport, RangesGivenNarrowEveryStatement) {
  const RunResult r =
      Report({"--bounds", "b=-0.2:-0.05,BETA=1:8", "--calibrate", "0", "--json", "narrow.json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = ReadJson("narrow.json");
  EXPECT_TRUE(j["search_box"]["narrowed"].get<bool>());
  EXPECT_EQ(j["search_box"]["lower"][1].get<double>(), -0.2);
  EXPECT_EQ(j["search_box"]["upper"][4].get<double>(), 8);
  // The free estimate's b, about -0.25, lies outside: the estimate is on the edge.
  EXPECT_EQ(j["estimate"]["parameters"][1].get<double>(), -0.2);
  const Json& b = j["intervals"][1];
  EXPECT_TRUE(b["lower_at_bound"].get<bool>()) << b;
  EXPECT_LE(b["upper"].get<double>(), -0.05) << b;
  for (const Json& row : j["lives"]) {
    for (const Json& q : row["quantiles"]) {
      for (const char* side : {"lower_at", "upper_at"}) {
        if (q[side].is_null()) continue;
        EXPECT_GE(q[side][1].get<double>(), -0.2) << q;
        EXPECT_LE(q[side][4].get<double>(), 8) << q;
      }
    }
  }
  // The rest of the box is the analysis's own.
  EXPECT_EQ(j["search_box"]["lower"][0].get<double>(), 10);
  EXPECT_EQ(j["search_box"]["upper"][0].get<double>(), 1e6);
  EXPECT_EQ(j["search_box"]["upper"][1].get<double>(), -0.05);
  EXPECT_EQ(j["search_box"]["lower"][4].get<double>(), 1);
}

TEST_F(ConfidenceReport, TwoRunsGiveIdenticalTextJsonAndPlot) {
  const RunResult first = Report({"--svg", "one.svg", "--json", "one.json"});
  const RunResult second = Report({"--svg", "two.svg", "--json", "two.json"});
  ASSERT_EQ(first.exitStatus, 0) << first.err;
  ASSERT_EQ(second.exitStatus, 0) << second.err;
  auto withoutNames = [](std::string text, const std::string& name) {
    for (const char* ext : {".svg", ".json"}) {
      const std::string file = name + ext;
      for (auto at = text.find(file); at != std::string::npos; at = text.find(file)) {
        text.replace(at, file.size(), "OUT" + std::string(ext));
      }
    }
    return text;
  };
  EXPECT_EQ(withoutNames(first.out, "one"), withoutNames(second.out, "two"));
  EXPECT_EQ(ReadFile(dir.path() / "one.json"), ReadFile(dir.path() / "two.json"));
  EXPECT_EQ(ReadFile(dir.path() / "one.svg"), ReadFile(dir.path() / "two.svg"));
}

TEST_F(ConfidenceReport, JsonCarriesTheInterfaceAndItsNumbersReadBackExactly) {
  const RunResult r = Report({"--json", "out.json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = ReadJson("out.json");
  EXPECT_EQ(j["confidence"].get<double>(), 0.95);
  EXPECT_EQ(j["data"]["file"], "steel-synthetic.dat");
  // sha256sum of examples/steel-synthetic.dat
  EXPECT_EQ(j["data"]["sha256"],
            "02e415e97e52a67e3b1fcf2b1026789000ca041ae49320ce247f6118f434eafd");
  EXPECT_EQ(j["data"]["tests"], 21);
  EXPECT_EQ(j["data"]["runouts"], 0);
  EXPECT_EQ(j["data"]["E"].get<double>(), 202000);
  EXPECT_EQ(j["source"]["file"], kDASA);
  EXPECT_EQ(j["source"]["optimiser"], "DASA");
  EXPECT_EQ(j["source"]["repetition"], 10);
  EXPECT_EQ(j["source"]["cost"].get<double>(), 156.3234);
  EXPECT_EQ(j["source"]["parameters"][0].get<double>(), 8248.214);

  // The refined Cost is the fit's Cost of the refined parameters to the
  // last bit: both read back exactly.
  const Json& refined = j["refined"];
  EXPECT_EQ(refined["cost"].get<double>(), CostOf(refined["parameters"]));
  EXPECT_LE(refined["cost"].get<double>(), j["source"]["cost"].get<double>());
  EXPECT_TRUE(refined["on_bound"].is_array());
  // Every statement comes from the estimate, the refined optimum.
  EXPECT_EQ(j["estimate"]["source"], "refined");
  EXPECT_EQ(j["estimate"]["parameters"], refined["parameters"]);
  EXPECT_EQ(j["estimate"]["cost"], refined["cost"]);

  // The thresholds: the chi-square ones, each end's calibrated one, and the
  // scaled one of a statement without its own.
  const Json& calibration = j["calibration"];
  EXPECT_EQ(calibration["method"], "signed_root_per_end");
  EXPECT_EQ(calibration["series"], enfit::report::kDefaultCalibrationSeries);
  const double factor = calibration["factor"].get<double>();
  EXPECT_GE(factor, 1.0);
  const double cost = refined["cost"].get<double>();
  EXPECT_NEAR(calibration["uncalibrated_thresholds"]["two_sided"].get<double>() - cost,
              3.841458820694124 / 2, 1e-9);
  EXPECT_NEAR(calibration["uncalibrated_thresholds"]["R90C95"].get<double>() - cost,
              2.705543454095404 / 2, 1e-9);
  EXPECT_NEAR(j["threshold"].get<double>() - cost, factor * 3.841458820694124 / 2, 1e-9);
  EXPECT_EQ(calibration["thresholds"]["two_sided"], j["threshold"]);

  // One design curve by default, R90C95, at the table's amplitudes and on a
  // grid across the tested range; every point's life is below the
  // estimate's N(10 %) there.
  ASSERT_EQ(j["design_curves"].size(), 1u);
  const Json& design = j["design_curves"][0];
  EXPECT_EQ(design["R"].get<double>(), 0.9);
  EXPECT_EQ(design["C"].get<double>(), 0.95);
  EXPECT_NEAR(design["p"].get<double>(), 0.1, 1e-15);
  EXPECT_EQ(design["threshold"], calibration["thresholds"]["R90C95"]);
  EXPECT_GE(design["points"].size(), 21u);
  EXPECT_EQ(design["points"].front()["eps_a"].get<double>(), 0.02);
  EXPECT_EQ(design["points"].back()["eps_a"].get<double>(), 0.002);
  for (const Json& point : design["points"]) {
    EXPECT_FALSE(point["extrapolated"].get<bool>());
    EXPECT_GT(point["life"].get<double>(), 0);
  }

  // Each end of each calibrated statement: q no less than the chi-square
  // quantile, within its Monte Carlo range, its threshold refined Cost + q/2.
  const Json& perEnd = calibration["per_end"];
  ASSERT_GE(perEnd.size(), 6u + 9u);  // five parameters, c', three lives at three probabilities
  for (const Json& e : perEnd) {
    SCOPED_TRACE(e["statement"].get<std::string>());
    for (const char* end : {"lower", "upper"}) {
      const double q = e[std::string(end) + "_q"].get<double>();
      if (e["statement"] != "BETA") {
        EXPECT_GE(q, 3.841458820694124 - 1e-12);
      }
      const Json& range = e["monte_carlo_range"][std::string(end) + "_q"];
      EXPECT_LE(range[0].get<double>(), q);
      EXPECT_GE(range[1].get<double>(), q);
      EXPECT_EQ(e[std::string(end) + "_threshold"].get<double>(), cost + q / 2);
    }
  }
  ASSERT_EQ(j["intervals"].size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const Json& interval = j["intervals"][i];
    SCOPED_TRACE(kNames[i]);
    EXPECT_EQ(interval["parameter"], kNames[i]);
    EXPECT_EQ(perEnd[i]["statement"], kNames[i]);
    for (const char* end : {"lower", "upper"}) {
      const Json& at = interval[std::string(end) + "_at"];
      EXPECT_EQ(at[i].get<double>(), interval[end].get<double>());
      const double threshold = interval[std::string(end) + "_threshold"].get<double>();
      EXPECT_EQ(threshold, perEnd[i][std::string(end) + "_threshold"].get<double>());
      EXPECT_LE(CostOf(at), threshold);
      EXPECT_TRUE(interval[std::string(end) + "_at_bound"].is_boolean());
    }
    EXPECT_LE(interval["lower"].get<double>(), refined["parameters"][i].get<double>());
    EXPECT_GE(interval["upper"].get<double>(), refined["parameters"][i].get<double>());
  }

  // One entry per row of the life table, from the highest amplitude down.
  const Json& lives = j["lives"];
  ASSERT_EQ(lives.size(), 7u);
  int tests = 0;
  for (std::size_t k = 0; k < lives.size(); ++k) {
    const Json& row = lives[k];
    if (k > 0) {
      EXPECT_LT(row["eps_a"].get<double>(), lives[k - 1]["eps_a"].get<double>());
    }
    tests += row["tests"].get<int>();
    ASSERT_EQ(row["quantiles"].size(), 3u);
    for (const Json& q : row["quantiles"]) {
      EXPECT_LE(q["lower"].get<double>(), q["upper"].get<double>());
      // An end the lognormal model gave (the bounds chosen across the two
      // scatter models) lies within that model's region, not this one's.
      if (q.value("lower_model", "weibull") == "weibull") {
        EXPECT_LE(CostOf(q["lower_at"]), q["lower_threshold"].get<double>());
      }
      if (q.value("upper_model", "weibull") == "weibull") {
        EXPECT_LE(CostOf(q["upper_at"]), q["upper_threshold"].get<double>());
      }
      for (const char* end : {"lower_threshold", "upper_threshold"}) {
        EXPECT_GE(q[end].get<double>() - cost, 3.841458820694124 / 2 - 1e-9);
      }
    }
  }
  EXPECT_EQ(tests, 21);
  EXPECT_EQ(lives[0]["quantiles"][0]["p"].get<double>(), 0.1);
}

// The calibrated demo report states the optimiser's check, the intervals,
// the bounds and the design curve, with its thresholds and how they were
// calibrated; a longer run would change none of them.
TEST_F(ConfidenceReport, TheAnalysisStatesTheOptimumIntervalsBoundsAndDesignCurve) {
  using namespace enfit::report;
  const ReportAnalysis a = enfit::testing::Analysed(
      {dir.path() / kGA, dir.path() / kDASA}, dir.path() / "steel-synthetic.dat", ReportRequest{});
  ASSERT_NE(a.Confidence(), nullptr);
  EXPECT_TRUE(enfit::testing::EveryStatementMade(a));
  for (Piece piece : {Piece::Optimiser, Piece::Intervals, Piece::LifeTable, Piece::DesignCurves,
                      Piece::DesignSummary, Piece::Thresholds, Piece::CalibrationProse}) {
    EXPECT_TRUE(enfit::testing::Shows(a, piece)) << static_cast<int>(piece);
  }
  EXPECT_EQ(a.Winner().optimiser, Optimiser::DASA);
  EXPECT_TRUE(a.optimiserCheck.made);
  EXPECT_FALSE(a.optimiserCheck.longerRunWouldHelp);
  EXPECT_EQ(a.confidence->analysis.intervals.size(), 5u);
  // R90C95: a lower bound of N(10%) at every row of the table.
  ASSERT_EQ(a.request.designs.size(), 1u);
  EXPECT_EQ(a.request.designs[0].R, 0.9);
  EXPECT_EQ(a.request.designs[0].C, 0.95);
  ASSERT_EQ(a.confidence->analysis.lives.size(), a.rows.size());
}

// The text's life table shows the JSON file's bounds, rounded to cycles.
TEST_F(ConfidenceReport, TextShowsTheBoundsAsTheJsonStatesThem) {
  const RunResult r = Report({"--json", "out.json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = ReadJson("out.json");
  // The table's 0.02 row (eps_a, n, ETA, N(10%), lower, upper, ...) shows the
  // JSON's bounds of N(10%), rounded to cycles.
  const Json& q = j["lives"][0]["quantiles"][0];
  const std::string::size_type row = r.out.find("\n   0.02 ");
  ASSERT_NE(row, std::string::npos) << r.out;
  std::istringstream line(r.out.substr(row + 1, r.out.find('\n', row + 1) - row - 1));
  std::vector<std::string> cells;
  // An end the lognormal model gave carries its own mark, L.
  for (std::string cell; line >> cell;) {
    if (cell != "L") cells.push_back(cell);
  }
  ASSERT_GE(cells.size(), 6u);
  // An end the range searched stopped carries < or >, as the JSON says.
  EXPECT_EQ(cells[4], (q["lower_at_bound"].get<bool>() ? "<" : "") +
                          std::to_string(std::lround(q["lower"].get<double>())));
  EXPECT_EQ(cells[5], (q["upper_at_bound"].get<bool>() ? ">" : "") +
                          std::to_string(std::lround(q["upper"].get<double>())));
}

TEST_F(ConfidenceReport, NoneLeavesTheAnalysisOut) {
  using enfit::report::Piece;
  const auto a = enfit::testing::Analysed({dir.path() / kGA, dir.path() / kDASA},
                                          dir.path() / "steel-synthetic.dat",
                                          enfit::testing::WithoutConfidence());
  EXPECT_EQ(a.Confidence(), nullptr);
  EXPECT_FALSE(a.AnalysisFailed());
  for (Piece piece : {Piece::Intervals, Piece::DesignCurves, Piece::DesignSummary,
                      Piece::Thresholds, Piece::CalibrationProse}) {
    EXPECT_FALSE(enfit::testing::Shows(a, piece)) << static_cast<int>(piece);
  }
  EXPECT_TRUE(enfit::testing::Shows(a, Piece::LifeTable));
  for (const auto& row : a.rows) EXPECT_EQ(row.lives.size(), 3u);

  const RunResult r = Report({"--confidence", "none", "--json", "out.json", "--svg", "plot.svg"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = ReadJson("out.json");
  EXPECT_TRUE(j["confidence"].is_null());
  for (const char* key : {"threshold", "refined", "intervals", "design_curve", "band",
                          "design_curves", "calibration"}) {
    EXPECT_FALSE(j.contains(key)) << key;
  }
  // The estimate is refined all the same: it is cheap, and it is the fit.
  EXPECT_EQ(j["estimate"]["source"], "refined");
  EXPECT_FALSE(j["lives"][0]["quantiles"][0].contains("lower"));
  const std::string svg = ReadFile(dir.path() / "plot.svg");
  EXPECT_EQ(svg.find("class=\"band\""), std::string::npos);
  EXPECT_EQ(svg.find("class=\"design\""), std::string::npos);
}

TEST_F(ConfidenceReport, PlotShowsTheBandAndTheDesignCurveInTheLegend) {
  const RunResult r = Report({"--svg", "plot.svg", "--p", "0.05,0.5", "--design", "R90C95,R99C95",
                              "--at", "0.03", "--json", "out.json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string svg = ReadFile(dir.path() / "plot.svg");
  EXPECT_NE(svg.find("<polygon class=\"band\""), std::string::npos);
  EXPECT_NE(svg.find(">pointwise 95 % band of the median<"), std::string::npos);
  EXPECT_NE(svg.find(">design R90C95 (pointwise)<"), std::string::npos);
  EXPECT_NE(svg.find(">design R99C95 (pointwise)<"), std::string::npos);
  // Solid within the tested lives, dotted beyond them.
  auto count = [&svg](const std::string& what) {
    std::size_t n = 0;
    for (auto at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<polyline class=\"design\""), 2u);
  EXPECT_EQ(count("<polyline class=\"design-extrapolated\""), 2u);
  EXPECT_EQ(count("<polyline class=\"curve-extrapolated\""), count("<polyline class=\"curve\""));
  EXPECT_NE(svg.find("<polygon class=\"band-extrapolated\""), std::string::npos);
  EXPECT_NE(svg.find("clipPath id=\"beyond-tested-lives\""), std::string::npos);
  // R99C95 bounds N(1%), and the amplitude above the tested ones is an
  // extrapolation, in the table and on the design curves.
  const Json j = ReadJson("out.json");
  ASSERT_EQ(j["design_curves"].size(), 2u);
  EXPECT_EQ(j["design_curves"][1]["R"].get<double>(), 0.99);
  EXPECT_NEAR(j["design_curves"][1]["p"].get<double>(), 0.01, 1e-15);
  EXPECT_EQ(j["lives"][0]["eps_a"].get<double>(), 0.03);
  EXPECT_EQ(j["lives"][0]["tests"], 0);
  EXPECT_TRUE(j["lives"][0]["extrapolated"].get<bool>());
  for (const Json& row : j["lives"]) {
    EXPECT_EQ(row["extrapolated"].get<bool>(), row["eps_a"].get<double>() == 0.03) << row;
  }
  // Design points outside the tested amplitudes (0.002 to 0.02), 0.03 among
  // them, are extrapolations; those within are not.
  for (const Json& design : j["design_curves"]) {
    bool atTheAsked = false;
    for (const Json& point : design["points"]) {
      const double eps_a = point["eps_a"].get<double>();
      atTheAsked = atTheAsked || eps_a == 0.03;
      EXPECT_EQ(point["extrapolated"].get<bool>(), eps_a > 0.02 || eps_a < 0.002) << point;
    }
    EXPECT_TRUE(atTheAsked);
  }
  // The text names R99C95 without an allowable's name.
  EXPECT_EQ(r.out.find("-basis"), std::string::npos) << r.out;
}

struct LevelCase {
  const char* value;
  bool accepted;
  double quantile;  // chi-square, one degree of freedom, for accepted levels
};

TEST_F(ConfidenceReport, LevelIsNoneOrOneNumberStrictlyBetweenZeroAndOne) {
  const LevelCase cases[] = {
      {"0.9", true, 2.705543454095404},
      {"0.99", true, 6.634896601021214},
      {"1", false, 0},
      {"0", false, 0},
      {"-0.5", false, 0},
      {"abc", false, 0},
      {"0.5,0.9", false, 0},
      {"", false, 0},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.value);
    const RunResult r = Report({"--confidence", c.value, "--json", "out.json"});
    if (!c.accepted) {
      EXPECT_EQ(r.exitStatus, 1);
      EXPECT_NE(r.err.find("--confidence"), std::string::npos) << r.err;
      continue;
    }
    ASSERT_EQ(r.exitStatus, 0) << r.err;
    const Json j = ReadJson("out.json");
    EXPECT_NEAR(j["calibration"]["uncalibrated_thresholds"]["two_sided"].get<double>() -
                    j["refined"]["cost"].get<double>(),
                c.quantile / 2, 1e-9);
  }
}

}  // namespace
