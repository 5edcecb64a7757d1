// Typed notes: the analysis records what it could not state with the key of
// the statement; the one wording every view prints; the failure of the whole
// analysis found by its kind.
#include <gtest/gtest.h>

#include <cmath>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/mean_stress_report.hpp"
#include "report/analysis/report_notes.hpp"
#include "report/analysis/statement_key.hpp"

namespace {

namespace confidence = enfit::confidence;
using namespace enfit::report;

StatementKey LifeBoundKey(double eps_a, double p, Side side) {
  StatementKey key;
  key.kind = StatementKind::LifeBound;
  key.subject.eps_a = eps_a;
  key.subject.probability = p;
  key.side = side;
  return key;
}

StatementKey DesignKey(const char* name) {
  StatementKey key;
  key.kind = StatementKind::DesignLife;
  key.subject.name = name;
  key.side = Side::Lower;
  return key;
}

// The JSON file's notes and the HTML's list read these: each kind's wording.
TEST(ReportNotes, EachKindIsWordedOnce) {
  const struct {
    Note note;
    const char* text;
  } cases[] = {
      {{NoteKind::RefinementFailed, std::nullopt, "no start"},
       "refinement failed: no start; the report states the optimiser's file"},
      {{NoteKind::JointEstimateFailed, std::nullopt, "no start"},
       "the joint estimate of the lives and the stresses failed: no start; the report states the "
       "lives alone"},
      {{NoteKind::AnalysisFailed, std::nullopt, "NaN Cost"},
       "confidence analysis failed: NaN Cost"},
      {{NoteKind::AnalysisFailedAtHeldValue, std::nullopt, "BETA = 5"},
       "confidence analysis failed: at BETA = 5, so no bound over the range can be stated"},
      {{NoteKind::SearchesFailed, std::nullopt, "limited by itMax", 2, 9},
       "2 of 9 local searches of the optimum failed (limited by itMax)"},
      {{NoteKind::EndNotComputed, IntervalKey(confidence::Scatter::Lognormal, 5, Side::Upper),
        "no vector"},
       "interval of SIGMA: upper end not computed: no vector"},
      {{NoteKind::EndNotComputed, ExponentSumKey(Side::Lower), "no vector"},
       "interval of c' = b + c: lower end not computed: no vector"},
      {{NoteKind::EndNotComputed, LifeBoundKey(0.02, 0.5, Side::Lower), "no vector"},
       "lower bound of N(50%) at eps_a = 0.02 not computed: no vector"},
      {{NoteKind::DesignPointsNotComputed, DesignKey("R90C95"), "", 2, 21},
       "design curve R90C95: 2 of 21 points not computed"},
      {{NoteKind::BandGaps, std::nullopt, "", 1, 40},
       "band: 1 of 40 amplitudes without some bound (left out of the plot)"},
      {{NoteKind::ConstantsNotBounded, std::nullopt, "one amplitude"},
       "intervals of sig_f, b, eps_f and c not stated: one amplitude (every exponent meets so few "
       "points of the curve)"},
      {{NoteKind::TestNotComputed, CompatibilityKey(), "no stresses"},
       "compatibility test not computed: no stresses"},
      {{NoteKind::LognormalFitFailed, std::nullopt, "no start"}, "lognormal fit failed: no start"},
      {{NoteKind::LognormalAnalysisFailed, std::nullopt, "no start"},
       "confidence analysis of the lognormal model failed: no start"},
      {{NoteKind::MeanStressFitFailed, std::nullopt, "walker: no start"},
       "mean-stress fit walker: no start; what the report states of that model is not of its "
       "optimum"},
  };
  for (const auto& c : cases) EXPECT_EQ(NoteText(c.note), c.text);
}

TEST(ReportNotes, TheWholeAnalysisFailureIsFoundByItsKindNotItsWords) {
  EXPECT_EQ(AnalysisFailureReason({}), "unknown");
  // A reason that happens to read like the failure's note is not one.
  const std::vector<Note> notes{
      {NoteKind::LognormalFitFailed, std::nullopt, "confidence analysis failed: no"},
      {NoteKind::AnalysisFailed, std::nullopt, "first"},
      {NoteKind::AnalysisFailedAtHeldValue, std::nullopt, "BETA = 9"},
  };
  EXPECT_EQ(AnalysisFailureReason({notes[0]}), "unknown");
  EXPECT_EQ(AnalysisFailureReason({notes[0], notes[1]}), "first");
  // The last one says why.
  EXPECT_EQ(AnalysisFailureReason(notes), "at BETA = 9, so no bound over the range can be stated");
}

TEST(ReportNotes, OneStatementIsOneNoteWhateverItsReason) {
  const Note a{NoteKind::EndNotComputed, IntervalKey(confidence::Scatter::Weibull, 2, Side::Upper),
               "its search failed"};
  Note b = a;
  b.details = "not found at every held value of the range";
  b.subject->subject.row = 3;  // listed elsewhere
  EXPECT_TRUE(SameStatement(a, b));
  Note other = a;
  other.subject = IntervalKey(confidence::Scatter::Weibull, 2, Side::Lower);
  EXPECT_FALSE(SameStatement(a, other));
  Note kind = a;
  kind.kind = NoteKind::TestNotComputed;
  EXPECT_FALSE(SameStatement(a, kind));
}

// What the analysis could not compute, keyed: each single end, then one
// note per design curve with missing points and one for the band.
TEST(ReportNotes, MissingStatementsKeyEachEndAndCountTheCurves) {
  ConfidenceReport report;
  report.scatter = confidence::Scatter::Weibull;
  report.amplitudes = {0.008, 0.004};
  report.probabilities = {0.1, 0.5};
  report.starts = 9;
  confidence::Analysis& a = report.analysis;
  a.lives.assign(2, std::vector<confidence::Interval>(2));
  confidence::DesignCurve design;
  design.R = 0.9;
  design.C = 0.95;
  design.amplitudes = {0.008, 0.004, 0.002};
  design.lower.resize(3);
  a.designs = {design, design};
  a.designs[1].R = 0.99;
  a.band = {{0.01, 100, 200}, {0.005, 300, 400}, {0.003, 500, 600}};
  EXPECT_TRUE(MissingStatements(report).empty());

  const auto notMade = [] { return confidence::Statement::NotMade("its search failed"); };
  a.intervals[1].upper.statement = notMade();
  a.lives[1][0].lower.statement = notMade();
  a.designs[1].lower[0].statement = notMade();
  a.designs[1].lower[2].statement = notMade();
  a.band[1].medianUpper = confidence::Stated<double>::NotMade("its search failed");
  a.optimum.failedSearches = 2;
  a.optimum.firstFailure = confidence::SearchFailure(NLOPT_MAXEVAL_REACHED, "limited by itMax");
  const std::vector<Note> notes = MissingStatements(report);
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_EQ(notes[0].kind, NoteKind::SearchesFailed);
  EXPECT_EQ(notes[0].count, 2);
  EXPECT_EQ(notes[0].of, 9);
  EXPECT_EQ(notes[1].kind, NoteKind::EndNotComputed);
  EXPECT_EQ(notes[1].subject, IntervalKey(confidence::Scatter::Weibull, 2, Side::Upper));
  EXPECT_EQ(notes[1].details, "its search failed");
  EXPECT_EQ(notes[2].subject, LifeBoundKey(0.004, 0.1, Side::Lower));
  EXPECT_EQ(notes[3].kind, NoteKind::DesignPointsNotComputed);
  EXPECT_EQ(notes[3].subject->subject.name, "R99C95");
  EXPECT_EQ(notes[3].count, 2);
  EXPECT_EQ(notes[3].of, 3);
  EXPECT_EQ(notes[4].kind, NoteKind::BandGaps);
  EXPECT_EQ(notes[4].count, 1);
  EXPECT_EQ(notes[4].of, 3);
}

// A mean-stress fit whose search failed is a note with the model's name and
// the search's reason; a fit that was not attempted (gamma not estimable,
// Morrow's not fitted) is none, whatever its record says.
TEST(ReportNotes, AFailedMeanStressFitIsANote) {
  const confidence::Statement failed(
      confidence::SearchFailure(NLOPT_FAILURE, "its search failed: a generic failure"));
  const struct {
    bool estimable;
    bool walkerFails, swtFails, morrowFails;
    std::vector<std::string> details;
  } cases[] = {
      {true, false, false, false, {}},
      {true, true, false, false, {"walker: its search failed: a generic failure"}},
      {false, true, true, false, {"swt: its search failed: a generic failure"}},
      {true,
       true,
       true,
       true,
       {"walker: its search failed: a generic failure",
        "swt: its search failed: a generic failure"}},
  };
  for (const auto& c : cases) {
    MeanStressReport m;
    m.study.estimable = c.estimable;
    m.study.morrowFitted = false;
    if (c.walkerFails) m.study.walker.made = failed;
    if (c.swtFails) m.study.swt.made = failed;
    if (c.morrowFails) m.study.morrow.made = failed;
    const std::vector<Note> notes = MeanStressNotes(m);
    ASSERT_EQ(notes.size(), c.details.size());
    for (std::size_t k = 0; k < notes.size(); ++k) {
      EXPECT_EQ(notes[k].kind, NoteKind::MeanStressFitFailed);
      EXPECT_FALSE(notes[k].subject.has_value());
      EXPECT_EQ(notes[k].details, c.details[k]);
    }
  }
}

}  // namespace
