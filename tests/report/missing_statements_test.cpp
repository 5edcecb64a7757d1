// What the report does with a confidence analysis that could not compute
// everything: a missing end is named at its place in the text, is null in the
// JSON with a note, and leaves a gap in the band; an analysis that fails as a
// whole leaves the report without its sections and with a note of why.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "report/confidence_section.hpp"
#include "report/json_report.hpp"
#include "report/life_table.hpp"
#include "report/result_summary.hpp"
#include "report/svg_plot.hpp"

namespace {

namespace fs = std::filesystem;
using namespace enfit::report;
using Json = nlohmann::json;

const fs::path kRun = fs::path(ENFIT_GOLDEN_DIR) / "itMax150-method3";

class MissingStatements : public ::testing::Test {
 protected:
  MissingStatements()
      : results{ReadResultFile((kRun / "steel-synthetic_DASA_itMax150.txt").string())},
        data(ReadMeasurementData((fs::path(ENFIT_EXAMPLES_DIR) / "steel-synthetic.dat").string())),
        rows(LifeTable(CurveOf(results[0]), data, probabilities, {})) {}

  std::optional<ConfidenceReport> Analyse(const ResultSummary& winner,
                                          std::vector<std::string>& notes) {
    return TryAnalyseConfidence(results, winner, data, rows, probabilities, {0.01, 0.004}, 0.95,
                                notes);
  }

  std::vector<ResultSummary> results;
  MeasurementData data;
  std::vector<double> probabilities{0.1, 0.5, 0.9};
  std::vector<AmplitudeRow> rows;
};

TEST_F(MissingStatements, AreNamedAtTheirPlaceNullInTheJsonAndNoted) {
  std::vector<std::string> notes;
  std::optional<ConfidenceReport> report = Analyse(results[0], notes);
  ASSERT_TRUE(report.has_value());
  ASSERT_TRUE(notes.empty()) << notes.front();
  // Two ends the analysis could not find: the upper end of b and the lower
  // bound of N(50%) at the first row; and a band point without its bounds.
  for (enfit::confidence::End* end :
       {&report->analysis.intervals[1].upper, &report->analysis.lives[0][1].lower}) {
    end->computed = false;
    end->missing = "its search failed";
  }
  report->analysis.band[0].medianLower = NAN;
  notes = enfit::report::MissingStatements(*report);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], "interval of b: upper end not computed: its search failed");
  EXPECT_EQ(notes[1], "lower bound of N(50%) at eps_a = 0.02 not computed: its search failed");
  EXPECT_NE(notes[2].find("band: 1 of 2 amplitudes"), std::string::npos) << notes[2];

  const std::string text =
      ReportText(results, results[0], data, probabilities, {}, &*report) +
      ConfidenceText(results[0], *report);
  EXPECT_NE(text.find("  upper end of b not computed: its search failed\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("  lower bound of N(50%) at eps_a = 0.02 not computed: its search failed\n"),
            std::string::npos)
      << text;
  // In the interval line the end's place says so.
  const std::string::size_type bLine = text.find("\n  b ", text.find("confidence intervals"));
  ASSERT_NE(bLine, std::string::npos);
  EXPECT_NE(text.substr(bLine, text.find('\n', bLine + 1) - bLine).find("not computed"),
            std::string::npos);

  const Json j = Json::parse(JsonReport(results[0], data, rows, probabilities, &*report, notes));
  EXPECT_TRUE(j["intervals"][1]["upper"].is_null());
  EXPECT_TRUE(j["intervals"][1]["upper_at"].is_null());
  EXPECT_FALSE(j["intervals"][1]["upper_at_bound"].get<bool>());
  EXPECT_TRUE(j["intervals"][1]["lower"].is_number());
  EXPECT_TRUE(j["lives"][0]["quantiles"][1]["lower"].is_null());
  EXPECT_TRUE(j["lives"][0]["quantiles"][1]["upper"].is_number());
  EXPECT_TRUE(j["band"][0]["median_lower"].is_null());
  EXPECT_EQ(j["notes"].size(), 3u);

  // The band's area leaves the point out rather than drawing a NaN.
  PlotBand band;
  band.points = report->analysis.band;
  band.level = 0.95;
  band.designProbability = 0.1;
  int plotted = 0;
  const std::string svg = SvgPlot(results[0], data, probabilities, &plotted, &band);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
}

TEST_F(MissingStatements, AnAnalysisThatFailsAsAWholeLeavesANoteAndTheLine) {
  // A modulus that makes the Cost NaN everywhere (the reader refuses it; the
  // analysis must not rely on that).
  ResultSummary winner = results[0];
  winner.E = NAN;
  std::vector<std::string> notes;
  EXPECT_FALSE(Analyse(winner, notes).has_value());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].rfind("confidence analysis failed: ", 0), 0u) << notes[0];
  EXPECT_EQ(AnalysisFailedText(notes).find("\nConfidence analysis failed ("), 0u);
  const Json j = Json::parse(JsonReport(winner, data, rows, probabilities, nullptr, notes));
  EXPECT_TRUE(j["confidence"].is_null());
  EXPECT_FALSE(j.contains("intervals"));
  EXPECT_EQ(j["notes"][0], notes[0]);
}

}  // namespace
