// What the report does with a confidence analysis that could not compute
// everything: a missing end is named at its place in the text, is null in the
// JSON with a note, and leaves a gap in the band; an analysis that fails as a
// whole leaves the report without its sections and with a note of why.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/json/json_report.hpp"
#include "report/svg/svg_plot.hpp"
#include "report/text/confidence_text.hpp"
#include "report/text/report_text.hpp"

namespace {

namespace fs = std::filesystem;
using namespace enfit::report;
using Json = nlohmann::json;

const fs::path kRun = fs::path(ENFIT_GOLDEN_DIR) / "itMax150-method3";

class MissingStatements : public ::testing::Test {
 protected:
  MissingStatements()
      : results{ReadResultFile((kRun / "steel-synthetic_DASA_itMax150.txt").string())},
        data(ReadMeasurementData((fs::path(ENFIT_EXAMPLES_DIR) / "steel-synthetic.dat").string())) {
    request.plot = true;
  }

  std::vector<ResultSummary> results;
  MeasurementData data;
  ReportRequest request;
};

TEST_F(MissingStatements, AreNamedAtTheirPlaceNullInTheJsonAndNoted) {
  ReportAnalysis a = AnalyseReport(results, data, request);
  ASSERT_NE(a.Confidence(), nullptr);
  ASSERT_TRUE(a.notes.empty()) << enfit::report::NoteText(a.notes.front());
  // Two ends the analysis could not find: the upper end of b and the lower
  // bound of N(50%) at the first row; and a band point without its bounds.
  for (enfit::confidence::End* end :
       {&a.confidence->analysis.intervals[1].upper, &a.confidence->analysis.lives[0][1].lower}) {
    end->statement = enfit::confidence::Statement::NotMade("its search failed");
  }
  a.confidence->analysis.band[0].medianLower = enfit::confidence::Stated<double>::NotMade(
      enfit::confidence::Unmade::SearchFailed, "its search failed");
  a.notes = enfit::report::MissingStatements(*a.confidence);
  const std::vector<std::string> notes = enfit::report::NoteTexts(a.notes);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0], "interval of b: upper end not computed: its search failed");
  EXPECT_EQ(notes[1], "lower bound of N(50%) at eps_a = 0.02 not computed: its search failed");
  EXPECT_NE(notes[2].find("band: 1 of "), std::string::npos) << notes[2];

  const std::string text = ReportText(a);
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

  const Json j = Json::parse(JsonReport(a));
  EXPECT_TRUE(j["intervals"][1]["upper"].is_null());
  EXPECT_TRUE(j["intervals"][1]["upper_at"].is_null());
  EXPECT_FALSE(j["intervals"][1]["upper_at_bound"].get<bool>());
  EXPECT_TRUE(j["intervals"][1]["lower"].is_number());
  EXPECT_TRUE(j["lives"][0]["quantiles"][1]["lower"].is_null());
  EXPECT_TRUE(j["lives"][0]["quantiles"][1]["upper"].is_number());
  EXPECT_TRUE(j["band"][0]["median_lower"].is_null());
  EXPECT_EQ(j["notes"].size(), 3u);

  // The band's area leaves the point out rather than drawing a NaN.
  const std::string svg = SvgPlot(a);
  EXPECT_NE(svg.find("class=\"band\""), std::string::npos);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
}

TEST_F(MissingStatements, AnAnalysisThatFailsAsAWholeLeavesANoteAndTheLine) {
  // A modulus that makes the Cost NaN everywhere (the reader refuses it; the
  // analysis must not rely on that).
  ResultSummary winner = results[0];
  winner.E = NAN;
  ReportAnalysis broken;
  broken.results = {winner};
  broken.data = data;
  broken.request = request;
  broken.rows = LifeTable(CurveOf(results[0]), data, request.probabilities);
  const enfit::report::Noted<std::optional<ConfidenceReport>> tried = TryAnalyseConfidence(broken);
  EXPECT_FALSE(tried.value.has_value());
  const std::vector<enfit::report::Note>& noted = tried.notes;
  ASSERT_EQ(noted.size(), 1u);
  EXPECT_EQ(noted[0].kind, enfit::report::NoteKind::AnalysisFailed);
  const std::vector<std::string> notes = enfit::report::NoteTexts(noted);
  EXPECT_EQ(notes[0].rfind("confidence analysis failed: ", 0), 0u) << notes[0];

  // Rendered: the report without the analysis, plus the line; the JSON
  // without its keys, with the note.
  request.confidenceLevel = 0;
  const ReportRequest plainRequest = request;
  const std::string plain = ReportText(AnalyseReport(results, data, request));
  request.confidenceLevel = 0.95;
  ReportAnalysis failed = AnalyseReport(results, data, request);
  failed.confidence.reset();
  failed.optimiserCheck = CheckOptimiser(failed);  // no calibration to weigh it with
  failed.notes = noted;
  // The verdict was made with the intervals the test then took away.
  failed.verdict = AnalyseReport(results, data, plainRequest).verdict;
  const std::string text = ReportText(failed);
  EXPECT_EQ(text, plain + "\nConfidence analysis failed (" + notes[0].substr(28) +
                      "): no optimum, intervals, life bounds or design curve\n");
  const Json j = Json::parse(JsonReport(failed));
  EXPECT_TRUE(j["confidence"].is_null());
  EXPECT_FALSE(j.contains("intervals"));
  EXPECT_FALSE(j["lives"][0]["quantiles"][0].contains("lower"));
  EXPECT_EQ(j["notes"][0], notes[0]);
}

}  // namespace
