// A lab's series with every slip planted once: both programs name each once,
// and the report carries each in its text, its JSON `warnings` and the card,
// and nothing else. The outlier test, the --at range and near-equal
// amplitudes as one level.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "demo_folder.hpp"
#include "report/analysis/fit_warnings.hpp"
#include "report/analysis/report_analysis.hpp"

namespace {

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Eighteen tests on one curve (E = 200000 MPa, sig_f 900, b -0.09, eps_f 0.3,
// plastic exponent -0.55), each slip planted in one record: a life of
// 1127.4 cycles (S05), moduli in GPa under a title without unit, a decimal
// point slipped in a strain (S12), a stress typed ten times (S17), a name
// given twice (S17), a life a hundred times too long (S09).
const char* const kPlanted =
    "specimen,eps_a,N,sigma_a [MPa],E\n"
    "S01,0.02,72,546.7,200.0\n"
    "S02,0.02,109,563.6,201.0\n"
    "S03,0.01,324,477.8,202.0\n"
    "S04,0.01,486,492.5,200.0\n"
    "S05,0.006,1127.4,427.1,201.0\n"
    "S06,0.006,1691,440.3,202.0\n"
    "S07,0.006,1409,453.5,200.0\n"
    "S08,0.004,3569,385.0,201.0\n"
    "S09,0.004,535300,396.9,202.0\n"
    "S10,0.003,9424,352.8,200.0\n"
    "S11,0.003,14136,363.7,201.0\n"
    "S12,0.025,19346,330.7,202.0\n"
    "S13,0.0025,29019,340.9,200.0\n"
    "S14,0.002,54903,301.0,201.0\n"
    "S15,0.002,82354,310.4,202.0\n"
    "S16,0.002,68629,319.7,200.0\n"
    "S17,0.0016,201218,2678,201.0\n"
    "S17,0.0016,301828,276.1,202.0\n";

// With the moduli in GPa no strain-life curve near the lives implies the
// stresses' cyclic curve: the joint estimate meets the stresses only by
// moving the lives outside their own intervals, which the verdict names.
const std::vector<std::string> kCodes = {
    "fractional_life",    "modulus_unit",       "strain_off_trend", "elastic_strain_above_total",
    "duplicate_specimen", "incompatible_lives", "outlier",          "at_far_outside"};

class PlantedSlips : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    WriteFile(dir.path() / "planted.csv", kPlanted);
    fit = FittedTo("planted.csv", "planted-fit.txt", 200000, {0, 900, -0.09, 0.3, -0.46, 4});
  }
  std::string fit;
};

TEST_F(PlantedSlips, EachIsNamedOnceInTheTextTheJsonAndTheCard) {
  const RunResult r =
      Report({fit, "--data", "planted.csv", "--confidence", "none", "--scatter", "weibull", "--at",
              "0.0002", "--json", "out.json", "--card", "card.txt"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const std::string section =
      "\nWarnings (likely slips: a wrong unit, a mistyped value, a test far from the fit)\n";
  ASSERT_NE(r.out.find(section), std::string::npos) << r.out;
  std::string listed = r.out.substr(r.out.find(section) + section.size());
  listed = listed.substr(0, listed.find("\n\n"));
  std::size_t lines = 0;
  for (const std::string& code : kCodes) {
    EXPECT_EQ(Count(listed, "  " + code + ": "), 1u) << code << "\n" << listed;
    ++lines;
  }
  EXPECT_EQ(Count(listed, "\n") + 1, lines) << listed;

  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "out.json"));
  std::vector<std::string> codes;
  for (const auto& w : json.at("warnings")) codes.push_back(w.at("code"));
  EXPECT_EQ(codes, kCodes);
  // The life a hundred times too long, S09, is flagged as long (and the
  // slipped strain of S12 beside it).
  std::vector<int> flagged;
  for (const auto& t : json.at("outliers").at("tests")) {
    if (!t.at("flagged").get<bool>()) continue;
    flagged.push_back(t.at("record").get<int>());
    if (t.at("record") == 9) {
      EXPECT_EQ(t.at("side"), "long") << t;
    }
  }
  EXPECT_EQ(flagged, (std::vector<int>{9, 12}));

  const std::string card = ReadFile(dir.path() / "card.txt");
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    EXPECT_EQ(Count(card, "\nwarning_" + std::to_string(i + 1) + " = " + kCodes[i] + ": "), 1u)
        << card;
  }
  EXPECT_EQ(Count(card, "\nwarning_"), kCodes.size());
}

// The fit names the slips of the data as it reads them, once each; the
// outlier and --at are the report's.
TEST_F(PlantedSlips, TheFitNamesTheSlipsOfTheData) {
  const RunResult r =
      RunIn(dir.path(), ENFIT_BINARY, "", {"planted.csv", "-E", "200000", "-n", "0", "-m", "dasa"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  EXPECT_EQ(Count(r.err, "Warning: measurement file planted.csv: "), 5u) << r.err;
  EXPECT_EQ(Count(r.err, "\n"), 5u) << r.err;
}

// Every failure on the curve it was drawn from is far from an outlier; the
// tail probability is two-sided and Holm's correction multiplies the
// smallest by the number of failures.
TEST_F(PlantedSlips, TailProbabilitiesAreTwoSidedAndHolmCorrected) {
  using enfit::report::AnalyseReport;
  using enfit::report::ReportRequest;
  auto data = enfit::report::ReadMeasurementData((dir.path() / "planted.csv").string());
  std::vector<enfit::report::ResultSummary> results{
      enfit::report::ReadResultFile((dir.path() / fit).string())};
  ReportRequest request;
  request.confidenceLevel = 0;
  request.refine = false;
  request.scatter = enfit::report::ScatterChoice::Weibull;
  const auto a = AnalyseReport(std::move(results), std::move(data), request);
  const auto tails = enfit::report::TailProbabilities(a);
  ASSERT_EQ(tails.size(), 18u);
  double smallest = 1;
  for (const auto& t : tails) {
    EXPECT_GE(t.probability, 0.0);
    EXPECT_LE(t.probability, 1.0);
    EXPECT_GE(t.corrected, t.probability);
    smallest = std::min(smallest, t.probability);
  }
  for (const auto& t : tails) {
    if (t.probability == smallest) {
      EXPECT_EQ(t.corrected, std::min(1.0, 18 * smallest));
    }
    if (t.record == 9) {
      EXPECT_LT(t.corrected, enfit::report::kOutlierLevel);
    }
  }
}

// 0.0040025 and 0.004 are one level: one row of the life table, one marker
// of the probability plot; with --same-amplitude 0 two.
TEST_F(PlantedSlips, NearEqualAmplitudesAreOneLevel) {
  WriteFile(dir.path() / "near.dat",
            "0.0040025 3000\n0.004 4000\n0.004 3500\n0.002 60000\n0.002 70000\n0.0020001 80000\n"
            "0.01 400\n0.01 500\n");
  const std::string nearFit =
      FittedTo("near.dat", "near-fit.txt", 200000, {0, 900, -0.09, 0.3, -0.46, 4});
  // The life table's rows and the shape test's groups.
  const auto levelsOf = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args{nearFit, "--data",    "near.dat", "--confidence",
                                  "none",  "--scatter", "weibull",  "--calibrate",
                                  "0",     "--json",    "near.json"};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult r = Report(args);
    EXPECT_EQ(r.exitStatus, 0) << r.err;
    const auto json = nlohmann::json::parse(ReadFile(dir.path() / "near.json"));
    std::vector<double> rows, groups;
    for (const auto& row : json.at("lives")) rows.push_back(row.at("eps_a"));
    for (const auto& group : json.at("shape_test").at("per_amplitude")) {
      groups.push_back(group.at("eps_a"));
    }
    return std::make_pair(rows, groups);
  };
  const auto one = levelsOf({});
  EXPECT_EQ(one.first, (std::vector<double>{0.01, 0.004, 0.002}));
  EXPECT_EQ(one.second, (std::vector<double>{0.004, 0.002}));
  const auto apart = levelsOf({"--same-amplitude", "0"});
  EXPECT_EQ(apart.first, (std::vector<double>{0.01, 0.0040025, 0.004, 0.0020001, 0.002}));
  EXPECT_TRUE(apart.second.empty()) << "no amplitude of its own has 3 failures";
}

}  // namespace
