// Small series with flat directions of the Cost (two amplitudes for five
// parameters, runouts at the long end, a wide scatter): the real fit and the
// real report, free and with constants held, which must come out whole, with
// every statement computed.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>

#include "model/likelihood.hpp"
#include "report/analysis/life_table.hpp"
#include "support/process.hpp"

namespace {

namespace fs = std::filesystem;
using enfit::testing::ReadFile;
using enfit::testing::RunIn;
using enfit::testing::RunResult;
using enfit::testing::TempDir;
using Json = nlohmann::json;

struct HardSeries {
  const char* name;  // file name without .dat
  const char* E;
};

class HardSeriesReport : public ::testing::TestWithParam<HardSeries> {};

// A report whole: the optimiser's result refined, every interval end, design
// life and calibrated threshold computed, and no note of anything that
// could not be.
void ExpectEveryStatementMade(const Json& j) {
  EXPECT_TRUE(j["notes"].empty()) << j["notes"];
  EXPECT_TRUE(j["refined"].is_object());
  ASSERT_EQ(j["intervals"].size(), 5u);
  for (const Json& interval : j["intervals"]) {
    EXPECT_TRUE(interval["lower"].is_number() && interval["upper"].is_number()) << interval;
  }
  ASSERT_FALSE(j["design_curves"].empty());
  for (const Json& design : j["design_curves"]) {
    ASSERT_FALSE(design["points"].empty());
    for (const Json& point : design["points"]) EXPECT_TRUE(point["life"].is_number()) << point;
  }
  EXPECT_FALSE(j["calibration"]["per_end"].empty());
}

TEST_P(HardSeriesReport, IsCompleteWithEveryStatementComputed) {
  const HardSeries& series = GetParam();
  TempDir dir;
  const std::string data = std::string(series.name) + ".dat";
  fs::copy_file(fs::path(ENFIT_SOURCE_DIR) / "tests/data/hard-series" / data, dir.path() / data);
  const RunResult fit =
      RunIn(dir.path(), ENFIT_BINARY, "", {data, "-E", series.E, "-n", "150", "-m", "both"});
  ASSERT_EQ(fit.exitStatus, 0) << fit.err;
  const std::string stem = series.name;
  const RunResult r = RunIn(dir.path(), ENFIT_REPORT_BINARY, "",
                            {stem + "_GA_itMax150.txt", stem + "_DASA_itMax150.txt", "--data", data,
                             "--svg", "plot.svg", "--json", "report.json", "--explain"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Json j = Json::parse(ReadFile(dir.path() / "report.json"));
  ExpectEveryStatementMade(j);
  const double threshold = j["threshold"].get<double>();
  for (const Json& interval : j["intervals"]) {
    EXPECT_LE(interval["lower"].get<double>(), interval["upper"].get<double>());
  }
  for (const Json& row : j["lives"]) {
    for (const Json& q : row["quantiles"]) {
      // Finite bounds around the file's life, unless the file's curve lies
      // outside the region (a short run), which the bounds then show.
      EXPECT_TRUE(q["lower"].is_number() && q["upper"].is_number()) << q;
      EXPECT_LE(q["lower"].get<double>(), q["upper"].get<double>());
      // One estimate: the stated life lies within its own bounds.
      EXPECT_LE(q["lower"].get<double>(), q["life"].get<double>() * (1 + 1e-9)) << q;
      EXPECT_GE(q["upper"].get<double>(), q["life"].get<double>() * (1 - 1e-9)) << q;
    }
  }
  EXPECT_GT(threshold, j["refined"]["cost"].get<double>());
  // No coordinate of the plot is a NaN or an infinity.
  const std::string svg = ReadFile(dir.path() / "plot.svg");
  EXPECT_FALSE(std::regex_search(svg, std::regex("(nan|inf)[ ,\"]"))) << svg;

  // The same series with what such series leave on a bound held at handbook
  // values: the held model's report is whole too, and its estimate's lives
  // lie within their bounds.
  const RunResult held = RunIn(dir.path(), ENFIT_REPORT_BINARY, "",
                               {stem + "_GA_itMax150.txt", stem + "_DASA_itMax150.txt", "--data",
                                data, "--fix", "c'=-0.6,BETA=3", "--json", "held.json"});
  ASSERT_EQ(held.exitStatus, 0) << held.err;
  const Json h = Json::parse(ReadFile(dir.path() / "held.json"));
  ExpectEveryStatementMade(h);
  const Json& p = h["estimate"]["parameters"];
  EXPECT_NEAR(p[1].get<double>() + p[3].get<double>(), -0.6, 1e-12);
  EXPECT_EQ(p[4].get<double>(), 3);
  for (const Json& row : h["lives"]) {
    for (const Json& q : row["quantiles"]) {
      EXPECT_LE(q["lower"].get<double>(), q["life"].get<double>() * (1 + 1e-9)) << q;
      EXPECT_GE(q["upper"].get<double>(), q["life"].get<double>() * (1 - 1e-9)) << q;
    }
  }
}

// A life far below the tested amplitudes of a two-amplitude series, with c
// kept above -1 (--bounds), is not bounded above by the data: the report says
// so with '>' at the value where its search stopped, forty decades above the
// fitted life. (Where c may fall to -2 the plastic term can leave the elastic
// line to the tests, which then bound the life.) The claim is that
// a parameter vector within the region gives that life: checked with the
// fit's own Cost and a life solved here by bisection on the curve's equation.
TEST(HardSeriesLifeBound, BeyondTheSearchReachIsMarkedAndAttainedWithinTheRegion) {
  TempDir dir;
  const std::string data = "series-1.dat";
  fs::copy_file(fs::path(ENFIT_SOURCE_DIR) / "tests/data/hard-series" / data, dir.path() / data);
  ASSERT_EQ(RunIn(dir.path(), ENFIT_BINARY, "", {data, "-E", "115000", "-n", "150", "-m", "both"})
                .exitStatus,
            0);
  const RunResult r =
      RunIn(dir.path(), ENFIT_REPORT_BINARY, "",
            {"series-1_GA_itMax150.txt", "series-1_DASA_itMax150.txt", "--data", data, "--at",
             "0.003", "--json", "report.json", "--scatter", "weibull", "--bounds", "c=-1:-0.01"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = Json::parse(ReadFile(dir.path() / "report.json"));
  const Json* row = nullptr;
  for (const Json& candidate : j["lives"]) {
    if (candidate["eps_a"].get<double>() == 0.003) row = &candidate;
  }
  ASSERT_NE(row, nullptr);
  const Json& median = (*row)["quantiles"][1];
  ASSERT_EQ(median["p"].get<double>(), 0.5);
  ASSERT_TRUE(median["upper_at_bound"].get<bool>()) << median;
  EXPECT_FALSE(median["lower_at_bound"].get<bool>()) << median;

  const auto table = enfit::report::ReadMeasurementData((dir.path() / data).string());
  auto vector = [](const Json& values) {
    std::vector<double> p{0};
    for (const Json& value : values) p.push_back(value.get<double>());
    return p;
  };
  // ln N(50%) at 0.003: ETA by bisection in ln N on
  // eps_a = sig_f/E (2N)^b + eps_f (2N)^(b+c), then the Weibull median.
  auto logMedianAt = [](const std::vector<double>& p) {
    auto strain = [&](double logCycles) {
      const double reversals = 2 * std::exp(logCycles);
      return p[1] / 115000 * std::pow(reversals, p[2]) + p[3] * std::pow(reversals, p[2] + p[4]);
    };
    double low = 0, high = 700;
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (low + high);
      (strain(mid) > 0.003 ? low : high) = mid;
    }
    return 0.5 * (low + high) + std::log(std::log(2.0)) / p[5];
  };
  const std::vector<double> at = vector(median["upper_at"]);
  EXPECT_LE(enfit::Cost(table.table, table.n, 115000, at), median["upper_threshold"].get<double>());
  EXPECT_NEAR(logMedianAt(at), std::log(median["upper"].get<double>()), 1e-6);
  // Forty decades above the life of the optimum the region is centred on.
  EXPECT_NEAR(logMedianAt(at) - logMedianAt(vector(j["refined"]["parameters"])),
              40 * std::log(10.0), 1e-3);
}

// ln N(p) of parameters p (1-based) at eps_a: ETA by bisection in ln N on
// eps_a = sig_f/E (2N)^b + eps_f (2N)^(b+c), then the Weibull quantile.
double LogLifeByBisection(const std::vector<double>& p, double E, double eps_a, double prob) {
  auto strain = [&](double logCycles) {
    const double reversals = 2 * std::exp(logCycles);
    return p[1] / E * std::pow(reversals, p[2]) + p[3] * std::pow(reversals, p[2] + p[4]);
  };
  double low = -60, high = 700;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (low + high);
    (strain(mid) > eps_a ? low : high) = mid;
  }
  return 0.5 * (low + high) + std::log(-std::log1p(-prob)) / p[5];
}

// A scan of 46 amplitudes across and beyond a small series: every bound is
// the extremum of the region, so no vector that the report gives for any
// other bound (each within the threshold) reaches beyond it, and the bounds
// fall with the amplitude as the curve does. The lives are recomputed here by
// bisection, independently of the report's solver.
TEST(HardSeriesLifeBound, ScanOfAmplitudesGivesBoundsNoReportedVectorBeats) {
  TempDir dir;
  const std::string data = "series-4.dat";
  const double E = 200000;
  fs::copy_file(fs::path(ENFIT_SOURCE_DIR) / "tests/data/hard-series" / data, dir.path() / data);
  ASSERT_EQ(RunIn(dir.path(), ENFIT_BINARY, "", {data, "-E", "200000", "-n", "150", "-m", "both"})
                .exitStatus,
            0);
  std::string scan;
  for (int i = 0; i < 46; ++i) {
    scan += (i ? "," : "") + std::to_string(0.001 * std::pow(31.6, i / 45.0));
  }
  const RunResult r = RunIn(dir.path(), ENFIT_REPORT_BINARY, "",
                            {"series-4_GA_itMax150.txt", "series-4_DASA_itMax150.txt", "--data",
                             data, "--at", scan, "--json", "report.json", "--scatter", "weibull"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const Json j = Json::parse(ReadFile(dir.path() / "report.json"));
  const auto table = enfit::report::ReadMeasurementData((dir.path() / data).string());
  auto vector = [](const Json& values) {
    std::vector<double> p{0};
    for (const Json& value : values) p.push_back(value.get<double>());
    return p;
  };
  // Every vector that attains a bound, with its Cost, each within its end's
  // threshold.
  std::vector<std::pair<std::vector<double>, double>> found;
  for (const Json& row : j["lives"]) {
    for (const Json& q : row["quantiles"]) {
      for (const char* end : {"lower", "upper"}) {
        if (q[std::string(end) + "_at"].is_null()) continue;
        const std::vector<double> at = vector(q[std::string(end) + "_at"]);
        found.emplace_back(at, enfit::Cost(table.table, table.n, E, at));
        ASSERT_LE(found.back().second, q[std::string(end) + "_threshold"].get<double>());
      }
    }
  }
  ASSERT_GE(j["lives"].size(), 46u);
  for (std::size_t k = 0; k < j["lives"].size(); ++k) {
    const Json& row = j["lives"][k];
    const double eps_a = row["eps_a"].get<double>();
    for (const Json& q : row["quantiles"]) {
      const double p = q["p"].get<double>();
      SCOPED_TRACE(std::to_string(eps_a) + " p " + std::to_string(p));
      const double lower = std::log(q["lower"].get<double>());
      const double upper = std::log(q["upper"].get<double>());
      // A vector beyond an end's own threshold is outside its region.
      for (const auto& [at, cost] : found) {
        const double life = LogLifeByBisection(at, E, eps_a, p);
        if (!q["lower_at_bound"].get<bool>() && cost <= q["lower_threshold"].get<double>()) {
          EXPECT_GE(life, lower - 1e-6);
        }
        if (!q["upper_at_bound"].get<bool>() && cost <= q["upper_threshold"].get<double>()) {
          EXPECT_LE(life, upper + 1e-6);
        }
      }
      if (k == 0) continue;
      // Rows run from the highest amplitude down: the bounds rise.
      const Json& before = j["lives"][k - 1]["quantiles"];
      for (const Json& b : before) {
        if (b["p"] != q["p"]) continue;
        if (!q["lower_at_bound"].get<bool>() && !b["lower_at_bound"].get<bool>()) {
          EXPECT_GE(lower, std::log(b["lower"].get<double>()) - 1e-9);
        }
        if (!q["upper_at_bound"].get<bool>() && !b["upper_at_bound"].get<bool>()) {
          EXPECT_GE(upper, std::log(b["upper"].get<double>()) - 1e-9);
        }
      }
    }
  }
  // The design curve falls with the amplitude too, and amplitudes outside the
  // tested ones are flagged.
  const Json& points = j["design_curves"][0]["points"];
  for (std::size_t k = 1; k < points.size(); ++k) {
    EXPECT_GE(points[k]["life"].get<double>(), points[k - 1]["life"].get<double>() * (1 - 1e-7));
  }
  for (const Json& row : j["lives"]) {
    const double eps_a = row["eps_a"].get<double>();
    EXPECT_EQ(row["extrapolated"].get<bool>(), eps_a < 0.00979 || eps_a > 0.02597) << eps_a;
  }
}

INSTANTIATE_TEST_SUITE_P(Series, HardSeriesReport,
                         ::testing::Values(HardSeries{"series-1", "115000"},
                                           HardSeries{"series-2", "206000"},
                                           HardSeries{"series-3", "206000"},
                                           HardSeries{"series-4", "200000"},
                                           HardSeries{"wide-scatter-15", "115000"}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

}  // namespace
