// The life under a load history as a user gets it from enfit-report
// --history: a constant-amplitude block gives the curve's own lives and the
// design curve's bound; a variable block gives its damage table, lives and
// bound in every view.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

#include "demo_folder.hpp"

namespace {

class HistoryFolder : public DemoFolder {
 protected:
  void SetUp() override {
    DemoFolder::SetUp();
    fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-cyclic.dat",
                  dir.path() / "steel-cyclic.dat");
    fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "block-history.csv",
                  dir.path() / "block-history.csv");
    fit = FittedTo("steel-cyclic.dat", "cyclic-fit.txt", 205000, {0, 950, -0.09, 0.35, -0.49, 4});
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir.path() / name) << text;
  }
  std::string fit;
};

TEST_F(HistoryFolder, ConstantAmplitudeGivesTheCurvesLivesAndTheDesignBound) {
  // Both scatter models: the design life is then the smaller of the two
  // models' where the data do not clearly prefer one, and so is the bound.
  for (const char* scatter : {"weibull", "both"})
    for (double eps_a : {0.02, 0.004, 0.0016}) {
      SCOPED_TRACE(std::string(scatter) + " " + std::to_string(eps_a));
      char table[80];
      std::snprintf(table, sizeof table, "range, mean, count\n%.17g, 0, 1\n", 2 * eps_a);
      Write("ca.csv", table);
      const RunResult r =
          Report({fit, "--data", "steel-cyclic.dat", "--calibrate", "0", "--scatter", scatter,
                  "--history", "ca.csv", "--history-mean-stress", "none", "--json", "ca.json"});
      ASSERT_EQ(r.exitStatus, 0) << r.err;
      const auto j = nlohmann::json::parse(ReadFile(dir.path() / "ca.json"));
      const auto& h = j.at("history");
      for (const auto& row : j.at("lives")) {
        if (std::fabs(row.at("eps_a").get<double>() - eps_a) > 1e-12) continue;
        for (const auto& q : row.at("quantiles")) {
          const double life = q.at("life").get<double>();
          if (q.at("p").get<double>() == 0.5) {
            EXPECT_NEAR(h.at("median_blocks").get<double>(), life, 1e-9 * life);
          }
          if (q.at("p").get<double>() == 0.1) {
            EXPECT_NEAR(h.at("life_at_p_blocks").get<double>(), life, 1e-9 * life);
          }
        }
      }
      bool found = false;
      for (const auto& point : j.at("design_curves").at(0).at("points")) {
        if (std::fabs(point.at("eps_a").get<double>() - eps_a) > 1e-12) continue;
        found = true;
        const double design = point.at("life").get<double>();
        // The same search of the same region: the design end's vector is one
        // of the history's starts, so the bound is never above it.
        const double bound = h.at("bound").at("blocks").get<double>();
        EXPECT_NEAR(bound, design, 1e-4 * design);
        EXPECT_LE(bound, design * (1 + 1e-12));
      }
      EXPECT_TRUE(found);
    }
}

TEST_F(HistoryFolder, VariableBlockGivesItsDamageTableLivesAndBoundInEveryView) {
  const RunResult r = Report({fit, "--data", "steel-cyclic.dat", "--calibrate", "40", "--history",
                              "block-history.csv", "--json", "h.json", "--csv", "csv", "--html",
                              "h.html", "--svg-loops", "loops.svg", "--svg-damage", "damage.svg"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const auto h = nlohmann::json::parse(ReadFile(dir.path() / "h.json")).at("history");
  EXPECT_EQ(h.at("mean_stress"), "SWT");
  EXPECT_EQ(h.at("cyclic_curve").at("from"), "joint");
  const auto& cycles = h.at("cycles");
  ASSERT_EQ(cycles.size(), 6u);  // 12 turning points a block
  double share = 0, previousRange = INFINITY;
  for (const auto& c : cycles) {
    share += c.at("damage_share").get<double>();
    EXPECT_LE(c.at("range").get<double>(), previousRange);
    previousRange = c.at("range").get<double>();
  }
  EXPECT_NEAR(share, 1, 1e-12);
  const double median = h.at("median_blocks"), atP = h.at("life_at_p_blocks");
  const double bound = h.at("bound").at("blocks");
  EXPECT_LT(bound, atP);
  EXPECT_LT(atP, median);
  EXPECT_FALSE(h.at("bound").at("open").get<bool>());
  EXPECT_EQ(h.at("bound").at("calibration_series"), 40);
  EXPECT_NEAR(h.at("median_cycles").get<double>(), 6 * median, 1e-9 * median);
  EXPECT_TRUE(fs::exists(dir.path() / "csv" / "history.csv"));
  const std::string html = ReadFile(dir.path() / "h.html");
  EXPECT_NE(html.find("<section id=\"history\">"), std::string::npos);
  const std::string damage = ReadFile(dir.path() / "damage.svg");
  std::size_t bars = 0;
  for (auto at = damage.find("data-role=\"damage\""); at != std::string::npos;
       at = damage.find("data-role=\"damage\"", at + 1))
    ++bars;
  EXPECT_EQ(bars, 6u);
  EXPECT_NE(ReadFile(dir.path() / "loops.svg").find("data-role=\"branch\""), std::string::npos);
}

// The cells of a CSV file without quoted cells, row by row.
std::vector<std::vector<std::string>> CsvRows(const std::string& text, char separator) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    std::vector<std::string> cells{""};
    for (char ch : line) {
      if (ch == separator) {
        cells.emplace_back();
      } else {
        cells.back() += ch;
      }
    }
    rows.push_back(cells);
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return rows;
}

TEST_F(HistoryFolder, HistoryTablesAreOneTableAFileInEitherDialect) {
  const RunResult r =
      Report({fit, "--data", "steel-cyclic.dat", "--calibrate", "40", "--history",
              "block-history.csv", "--json", "h.json", "--csv", "comma", "--csv-dialect", "comma"});
  ASSERT_EQ(r.exitStatus, 0) << r.err;
  const RunResult semi =
      Report({fit, "--data", "steel-cyclic.dat", "--calibrate", "40", "--history",
              "block-history.csv", "--csv", "semicolon", "--csv-dialect", "semicolon"});
  ASSERT_EQ(semi.exitStatus, 0) << semi.err;
  const auto h = nlohmann::json::parse(ReadFile(dir.path() / "h.json")).at("history");
  struct Table {
    const char* file;
    std::size_t rows, columns;  // data rows under the header
  };
  for (const Table& t : {Table{"history.csv", 6, 7}, Table{"history-lives.csv", 3, 4}}) {
    SCOPED_TRACE(t.file);
    const auto comma = CsvRows(ReadFile(dir.path() / "comma" / t.file), ',');
    const auto semicolon = CsvRows(ReadFile(dir.path() / "semicolon" / t.file), ';');
    ASSERT_EQ(comma.size(), t.rows + 1);  // the header in row 1, no second table
    ASSERT_EQ(semicolon.size(), comma.size());
    for (std::size_t i = 0; i < comma.size(); ++i) {
      ASSERT_EQ(comma[i].size(), t.columns) << "row " << i;
      ASSERT_EQ(semicolon[i].size(), t.columns) << "row " << i;
      for (std::size_t k = 0; k < t.columns; ++k) {
        std::string decimalComma = comma[i][k];
        for (char& ch : decimalComma) ch = ch == '.' ? ',' : ch;
        EXPECT_EQ(semicolon[i][k], decimalComma) << "row " << i << " column " << k;
      }
    }
    for (const std::string& name : comma[0]) {
      EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(name[0]))) << name;
    }
  }
  // The numbers are the analysis's, rounded to four digits.
  const auto cycles = CsvRows(ReadFile(dir.path() / "comma" / "history.csv"), ',');
  double share = 0;
  for (std::size_t i = 1; i < cycles.size(); ++i) {
    const auto& c = h.at("cycles")[i - 1];
    EXPECT_DOUBLE_EQ(std::stod(cycles[i][0]), c.at("range").get<double>());
    const double life = c.at("life_cycles"), computed = std::stod(cycles[i][5]);
    EXPECT_NEAR(computed, life, 5e-4 * life);
    share += std::stod(cycles[i][6]);
  }
  EXPECT_NEAR(share, 1, 1e-3);
  const auto lives = CsvRows(ReadFile(dir.path() / "comma" / "history-lives.csv"), ',');
  const double median = h.at("median_blocks"), bound = h.at("bound").at("blocks");
  EXPECT_NEAR(std::stod(lives[1][2]), median, 5e-4 * median);
  EXPECT_NEAR(std::stod(lives[3][2]), bound, 5e-4 * bound);
  EXPECT_NEAR(std::stod(lives[3][3]), 6 * bound, 5e-4 * 6 * bound);
}

TEST_F(HistoryFolder, RefusesAHistoryItCannotRead) {
  Write("bad.csv", "strain [%]\n0.2\nx\n");
  const RunResult bad = Report({fit, "--data", "steel-cyclic.dat", "--history", "bad.csv"});
  EXPECT_EQ(bad.exitStatus, 1);
  EXPECT_NE(bad.err.find("line 3"), std::string::npos) << bad.err;
  const RunResult walker = Report({fit, "--data", "steel-cyclic.dat", "--history",
                                   "block-history.csv", "--history-mean-stress", "walker"});
  EXPECT_EQ(walker.exitStatus, 1);
  // A held range would need the bound folded over it: refused, not stated
  // at one value of the range.
  const RunResult range = Report(
      {fit, "--data", "steel-cyclic.dat", "--history", "block-history.csv", "--fix", "BETA=3:5"});
  EXPECT_EQ(range.exitStatus, 1);
  EXPECT_NE(range.err.find("--history"), std::string::npos) << range.err;
}

}  // namespace
