// Whether a card can be signed, as both programs judge it and every output
// states it: a constant the data leave open, a slip left in the data, a
// modulus in another unit than the stresses, an outlier read against the fit
// without it, and tests left out. The series are drawn from known curves
// with one fault planted in each.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

#include "demo_folder.hpp"
#include "report_findings.hpp"

namespace {

// 30 steel tests at ten amplitudes, stresses from the cyclic curve the
// constants imply (E = 200000 MPa, sig_f' 900, b -0.09, eps_f' 0.3, c' -0.55,
// BETA 4), strains in percent.
const char* const kClean30 =
    "specimen,eps_a [%],N,sigma_a [MPa]\n"
    "C01,1.2,277,515.4\n"
    "C02,1.2,342,517.1\n"
    "C03,1.2,239,509.9\n"
    "C04,0.8,621,471.1\n"
    "C05,0.8,921,468.2\n"
    "C06,0.8,852,470.6\n"
    "C07,0.6,1356,441.3\n"
    "C08,0.6,1559,438.3\n"
    "C09,0.6,1164,445.8\n"
    "C10,0.4,4375,395.2\n"
    "C11,0.4,1756,404.5\n"
    "C12,0.4,4707,399.2\n"
    "C13,0.3,13896,366.0\n"
    "C14,0.3,7909,365.8\n"
    "C15,0.3,13472,359.2\n"
    "C16,0.25,24109,338.5\n"
    "C17,0.25,21301,342.0\n"
    "C18,0.25,27113,341.4\n"
    "C19,0.2,54062,307.9\n"
    "C20,0.2,58699,311.5\n"
    "C21,0.2,64731,308.7\n"
    "C22,0.16,194573,280.8\n"
    "C23,0.16,274093,273.1\n"
    "C24,0.16,152001,274.6\n"
    "C25,0.13,857491,239.3\n"
    "C26,0.13,1383299,247.6\n"
    "C27,0.13,1105646,241.0\n"
    "C28,0.11,4494125,210.2\n"
    "C29,0.11,6555363,209.7\n"
    "C30,0.11,4221114,208.3\n";

// Eight aluminium tests (E = 70000 MPa) whose lives rise so steeply at the
// lowest amplitudes that the elastic line runs flat: b goes to its bound.
const char* const kFlat8 =
    "0.01 25\n0.008 51\n0.006 1139\n0.005 3254\n0.004 12533\n0.0035 219346\n0.003 7224462\n"
    "0.003 12380145\n";

// 21 tests at seven amplitudes (E = 200000 MPa) with P08 twenty times short,
// as an inclusion makes it: far enough that a test holding its level over 21
// failures under the Weibull scatter finds it nearly always (a decade short
// it finds about half the time).
const char* const kPlanted21 =
    "specimen,eps_a,N\nP01,0.01,383\nP02,0.01,354\nP03,0.01,215\nP04,0.007,888\nP05,0.007,862\n"
    "P06,0.007,811\nP07,0.005,2634\nP08,0.005,100\nP09,0.005,1905\nP10,0.004,3096\n"
    "P11,0.004,5531\nP12,0.004,4662\nP13,0.003,14663\nP14,0.003,7985\nP15,0.003,9163\n"
    "P16,0.0022,57156\nP17,0.0022,15679\nP18,0.0022,18638\nP19,0.0017,138378\n"
    "P20,0.0017,143059\nP21,0.0017,199861\n";

// The same tests as an export in ksi, the stresses rounded as such exports are.
std::string InKsi(const std::string& mpa) {
  std::istringstream in(mpa);
  std::string line, out;
  std::getline(in, line);
  out = "specimen,eps_a [%],N,sigma_a [ksi]\n";
  while (std::getline(in, line)) {
    const auto comma = line.rfind(',');
    char stress[32];
    std::snprintf(stress, sizeof stress, "%.3f",
                  std::stod(line.substr(comma + 1)) / 6.894757293168361);
    out += line.substr(0, comma + 1) + stress + "\n";
  }
  return out;
}

// The card file's values by key.
std::map<std::string, std::string> CardValues(const std::string& card) {
  std::map<std::string, std::string> values;
  std::istringstream in(card);
  for (std::string line; std::getline(in, line);) {
    const auto at = line.find(" = ");
    if (at != std::string::npos) values[line.substr(0, at)] = line.substr(at + 3);
  }
  return values;
}

class CardVerdict : public DemoFolder {
 protected:
  // Fits `data` with enfit (DASA, 40 iterations) and returns the result file.
  std::string Fit(const std::string& data, const std::string& modulus,
                  const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{data, "-E", modulus, "-n", "40", "-m", "dasa"};
    args.insert(args.end(), more.begin(), more.end());
    last = RunIn(dir.path(), ENFIT_BINARY, "", args);
    return data.substr(0, data.size() - 4) + "_DASA_itMax40.txt";
  }
  RunResult last;
};

struct VerdictCase {
  const char* name;
  const char* file;
  std::string text;
  double E;
  std::vector<std::string> options;  // of the report
  bool usable;
  std::vector<std::string> reasons;  // codes that must be among usable_reasons
  std::vector<std::string> absent;   // codes that must not
};

std::string Slipped30() {
  std::string text = kClean30;
  const auto at = text.find("C13,0.3,");
  return text.replace(at, 8, "C13,0.03,");  // 0.03 % typed for 0.3 %
}

// Eight of the 21 tests, at three amplitudes only: four constants, three
// levels.
std::string ThreeLevels() {
  std::istringstream in(kPlanted21);
  std::string line, out;
  while (std::getline(in, line)) {
    const bool kept = line.find(",0.01,") != std::string::npos ||
                      line.find(",0.005,") != std::string::npos ||
                      line.find(",0.0017,") != std::string::npos || line.rfind("specimen", 0) == 0;
    if (kept && line.rfind("P08", 0) != 0) out += line + "\n";
  }
  return out;
}

// Each fault gives its reason, a fix of it takes the reason away, and the
// card says so with --strict's status.
TEST_F(CardVerdict, EachFaultIsAReasonAndItsRemedyTakesItAway) {
  const std::vector<VerdictCase> cases = {
      {"clean", "clean30.csv", kClean30, 200000, {}, true, {}, {}},
      {"flat", "flat8.dat", kFlat8, 70000, {}, false, {"constant_on_bound:b"}, {}},
      {"flat held in the typical range",
       "flat8.dat",
       kFlat8,
       70000,
       {"--fix", "b=-0.12:-0.05"},
       false,
       {},
       {"constant_on_bound:b", "interval_open:b"}},
      {"slip",
       "slip30.csv",
       Slipped30(),
       200000,
       {},
       false,
       {"unresolved_slip:strain_off_trend"},
       {}},
      {"slip left out",
       "slip30.csv",
       Slipped30(),
       200000,
       {"--exclude", "C13=mistyped"},
       true,
       {},
       {"unresolved_slip:strain_off_trend"}},
      {"three levels", "three8.csv", ThreeLevels(), 200000, {}, false, {"too_few_levels"}, {}},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.path() / c.file, c.text);
    std::vector<std::string> fitOptions;
    for (std::size_t i = 0; i + 1 < c.options.size(); i += 2) {
      if (c.options[i] == "--exclude") fitOptions = {c.options[i], c.options[i + 1]};
    }
    char modulus[32];
    std::snprintf(modulus, sizeof modulus, "%g", c.E);
    const std::string fit = Fit(c.file, modulus, fitOptions);
    ASSERT_EQ(last.exitStatus, 0) << last.err;
    std::vector<std::string> args{fit,      "--data", c.file,     "--card",      "card.txt",
                                  "--json", "v.json", "--strict", "--calibrate", "0"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult r = Report(args);
    EXPECT_EQ(r.exitStatus, c.usable ? 0 : 3) << r.err;
    const auto card = CardValues(ReadFile(dir.path() / "card.txt"));
    EXPECT_EQ(card.at("usable"), c.usable ? "yes" : "no");
    const std::string reasons = card.count("usable_reasons") ? card.at("usable_reasons") : "";
    for (const std::string& code : c.reasons) {
      EXPECT_NE(("," + reasons + ",").find("," + code + ","), std::string::npos) << reasons;
    }
    for (const std::string& code : c.absent) {
      EXPECT_EQ(("," + reasons + ",").find("," + code + ","), std::string::npos) << reasons;
    }
    const auto json = nlohmann::json::parse(ReadFile(dir.path() / "v.json"));
    EXPECT_EQ(json.at("verdict").at("usable").get<bool>(), c.usable);
    EXPECT_EQ(json.at("verdict").at("reasons").size() == 0, c.usable);
  }
}

// The verdict is the first statement of the summary, shown at every level of
// detail, with the confidence analysis and without it.
TEST_F(CardVerdict, TheSummaryOpensWithTheVerdict) {
  for (const auto& request :
       {enfit::testing::WithoutConfidence(), enfit::testing::Uncalibrated()}) {
    SCOPED_TRACE(request.confidenceLevel);
    const auto a = enfit::testing::Analysed({dir.path() / kGA, dir.path() / kDASA},
                                            dir.path() / "steel-synthetic.dat", request);
    const enfit::report::Outline outline = enfit::report::ArrangeReport(a);
    ASSERT_FALSE(outline.sections.empty());
    EXPECT_EQ(outline.sections.front().kind, enfit::report::SectionKind::Summary);
    ASSERT_FALSE(outline.sections.front().statements.empty());
    const enfit::report::Placed& first = outline.sections.front().statements.front();
    EXPECT_EQ(first.piece, enfit::report::Piece::Verdict);
    EXPECT_EQ(first.from, enfit::report::Detail::Summary);
  }
}

// A series whose constant lies on the optimisers' box: enfit --strict
// writes its files and exits 3; without --strict, 0.
TEST_F(CardVerdict, TheFitJudgesTheBoxItSearched) {
  WriteFile(dir.path() / "flat8.dat", kFlat8);
  const std::string fit = Fit("flat8.dat", "70000", {"--strict"});
  EXPECT_EQ(last.exitStatus, 3) << last.err;
  EXPECT_TRUE(fs::exists(dir.path() / fit));
  Fit("flat8.dat", "70000");
  EXPECT_EQ(last.exitStatus, 0) << last.err;
  WriteFile(dir.path() / "clean30.csv", kClean30);
  Fit("clean30.csv", "200000", {"--strict"});
  EXPECT_EQ(last.exitStatus, 0) << last.err;
}

// A ksi export fitted with E typed in ksi is refused with the unit to give;
// with the unit given the card is the MPa card, and --units ksi states it in
// ksi.
TEST_F(CardVerdict, AModulusInTheExportsUnitIsRefusedAndTakenWithItsUnit) {
  WriteFile(dir.path() / "mpa.csv", kClean30);
  WriteFile(dir.path() / "ksi.csv", InKsi(kClean30));
  Fit("ksi.csv", "29000");
  EXPECT_EQ(last.exitStatus, 1);
  EXPECT_NE(last.err.find("E looks like ksi while the stress column was converted to MPa: give "
                          "-E 29000ksi"),
            std::string::npos)
      << last.err;
  const std::string ksiFit = Fit("ksi.csv", "29000ksi");
  ASSERT_EQ(last.exitStatus, 0) << last.err;
  // 29000 ksi in MPa, the same modulus.
  const std::string mpaFit = Fit("mpa.csv", "199.94796150188GPa");
  ASSERT_EQ(last.exitStatus, 0) << last.err;
  ASSERT_EQ(Report({ksiFit, "--data", "ksi.csv", "--card", "ksi-card.txt", "--units", "ksi",
                    "--calibrate", "0"})
                .exitStatus,
            0);
  ASSERT_EQ(Report({mpaFit, "--data", "mpa.csv", "--card", "mpa-card.txt", "--calibrate", "0"})
                .exitStatus,
            0);
  // The report's -E checks the modulus of the fit, in either unit.
  EXPECT_EQ(
      Report({ksiFit, "--data", "ksi.csv", "-E", "29000ksi", "--confidence", "none"}).exitStatus,
      0);
  EXPECT_EQ(
      Report({ksiFit, "--data", "ksi.csv", "-E", "200GPa", "--confidence", "none"}).exitStatus, 1);
  // A result file made with the ksi number all the same: the report states
  // it, and the verdict names the mismatch.
  const std::string slipped =
      FittedTo("ksi.csv", "slipped-fit.txt", 29000, {0, 130, -0.09, 0.3, -0.46, 4});
  ASSERT_EQ(Report({slipped, "--data", "ksi.csv", "--card", "slipped.txt", "--confidence", "none"})
                .exitStatus,
            0);
  const auto slippedCard = CardValues(ReadFile(dir.path() / "slipped.txt"));
  EXPECT_NE(slippedCard.at("usable_reasons").find("modulus_mismatch"), std::string::npos);
  const auto ksi = CardValues(ReadFile(dir.path() / "ksi-card.txt"));
  const auto mpa = CardValues(ReadFile(dir.path() / "mpa-card.txt"));
  EXPECT_EQ(ksi.at("units_stated"), "ksi");
  const double perKsi = 6.894757293168361;
  // The stresses differ by the export's rounding to 0.001 ksi.
  for (const char* key : {"E", "K", "sig_f", "sig_f_lower", "sig_f_upper"}) {
    EXPECT_NEAR(std::stod(ksi.at(key)) * perKsi / std::stod(mpa.at(key)), 1, 2e-3) << key;
  }
  for (const char* key : {"b", "eps_f", "c", "n", "BETA"}) {
    EXPECT_NEAR(std::stod(ksi.at(key)) / std::stod(mpa.at(key)), 1, 2e-3) << key;
  }
}

// The planted inclusion is flagged by the fit without it, with what leaving
// it out does to the design lives; left out with --exclude, every output
// records it and the card is of the other 20.
TEST_F(CardVerdict, APlantedInclusionIsFlaggedAndItsExclusionRecorded) {
  WriteFile(dir.path() / "planted.csv", kPlanted21);
  const std::string fit = Fit("planted.csv", "200000");
  ASSERT_EQ(last.exitStatus, 0) << last.err;
  ASSERT_EQ(Report({fit, "--data", "planted.csv", "--json", "all.json", "--csv", "all",
                    "--calibrate", "0"})
                .exitStatus,
            0);
  const auto all = nlohmann::json::parse(ReadFile(dir.path() / "all.json"));
  std::vector<int> flagged;
  for (const auto& t : all.at("outliers").at("tests")) {
    if (!t.at("flagged").get<bool>()) continue;
    flagged.push_back(t.at("record").get<int>());
    EXPECT_EQ(t.at("side"), "short");
    ASSERT_FALSE(t.at("without_it").empty());
    // Without the short life the scatter shrinks and the design lives rise.
    for (const auto& change : t.at("without_it")) EXPECT_GT(change.at("ratio").get<double>(), 1);
  }
  EXPECT_EQ(flagged, std::vector<int>{8});
  // The tests' flag is the same definition.
  const std::string tests = ReadFile(dir.path() / "all" / "tests.csv");
  std::size_t flags = 0;
  for (auto at = tests.find("short_life"); at != std::string::npos;
       at = tests.find("short_life", at + 1)) {
    ++flags;
  }
  EXPECT_EQ(flags, 1u);
  EXPECT_NE(tests.find("\n8,P08,"), std::string::npos);

  const std::string without = Fit("planted.csv", "200000", {"--exclude", "P08=inclusion"});
  ASSERT_EQ(last.exitStatus, 0) << last.err;
  // The report must leave out what the fit left out.
  EXPECT_EQ(Report({without, "--data", "planted.csv", "--calibrate", "0"}).exitStatus, 1);
  ASSERT_EQ(Report({without, "--data", "planted.csv", "--exclude", "P08=inclusion", "--json",
                    "out.json", "--card", "card.txt", "--html", "out.html", "--calibrate", "0"})
                .exitStatus,
            0);
  const auto json = nlohmann::json::parse(ReadFile(dir.path() / "out.json"));
  ASSERT_EQ(json.at("excluded").size(), 1u);
  EXPECT_EQ(json.at("excluded")[0].at("record"), 8);
  EXPECT_EQ(json.at("excluded")[0].at("specimen"), "P08");
  EXPECT_EQ(json.at("excluded")[0].at("reason"), "inclusion");
  const auto card = CardValues(ReadFile(dir.path() / "card.txt"));
  EXPECT_EQ(card.at("excluded_1"), "record 8 (P08): inclusion");
  EXPECT_EQ(card.at("tests"), "20");
  EXPECT_NE(ReadFile(dir.path() / "out.html").find("record 8 (P08): inclusion"), std::string::npos);
}

}  // namespace
