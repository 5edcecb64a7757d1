// Small series with flat directions of the Cost (two amplitudes for five
// parameters, runouts at the long end, a wide scatter): the real fit and the
// real report, which must come out whole, with every statement computed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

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

TEST_P(HardSeriesReport, IsCompleteWithEveryStatementComputed) {
  const HardSeries& series = GetParam();
  TempDir dir;
  const std::string data = std::string(series.name) + ".dat";
  fs::copy_file(fs::path(ENFIT_SOURCE_DIR) / "tests/data/hard-series" / data, dir.path() / data);
  const RunResult fit =
      RunIn(dir.path(), ENFIT_BINARY, "", {data, "-E", series.E, "-n", "150", "-m", "both"});
  ASSERT_EQ(fit.exitStatus, 0) << fit.err;
  const std::string stem = series.name;
  const RunResult r =
      RunIn(dir.path(), ENFIT_REPORT_BINARY, "",
            {stem + "_GA_itMax150.txt", stem + "_DASA_itMax150.txt", "--data", data, "--svg",
             "plot.svg", "--json", "report.json"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(r.err, "");
  for (const char* section : {"Optimum of the Cost", "95 % confidence intervals", "Design curve"}) {
    EXPECT_NE(r.out.find(section), std::string::npos) << section << "\n" << r.out;
  }
  for (const char* gap : {"not computed", "failed"}) {
    EXPECT_EQ(r.out.find(gap), std::string::npos) << gap << "\n" << r.out;
  }
  const Json j = Json::parse(ReadFile(dir.path() / "report.json"));
  EXPECT_TRUE(j["notes"].empty()) << j["notes"];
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
    }
  }
  EXPECT_GT(threshold, j["refined"]["cost"].get<double>());
  // No coordinate of the plot is a NaN or an infinity.
  const std::string svg = ReadFile(dir.path() / "plot.svg");
  EXPECT_FALSE(std::regex_search(svg, std::regex("(nan|inf)[ ,\"]"))) << svg;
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
