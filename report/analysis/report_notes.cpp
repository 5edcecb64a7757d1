/*
 * Turns notes into the sentences the views print. NoteText picks the wording by the note's kind
 * and fills it from the details, the counts and the statement key; NoteTexts does so for a whole
 * list, in order. AnalysisFailureReason searches a list for the failure of the whole analysis, and
 * NoteText calls it too, so that reason is worded in one place. Nothing is kept between calls.
 */
#include "report/analysis/report_notes.hpp"

#include "report/analysis/names.hpp"
#include "report/format.hpp"

namespace enfit::report {

// `more` is taken by value, so its notes can be moved out without touching a list the caller still
// holds.
void Append(std::vector<Note>& notes, std::vector<Note> more) {
  for (Note& note : more) notes.push_back(std::move(note));
}

// Two notes without a subject match when their kinds do, since empty optionals compare equal;
// details and counts play no part.
bool SameStatement(const Note& a, const Note& b) {
  return a.kind == b.kind && a.subject == b.subject;
}

std::string NoteText(const Note& note) {
  const std::string& why = note.details;
  // A note without a subject gets a default key, so the cases below can read the side and the name
  // without a check.
  const StatementKey key = note.subject.value_or(StatementKey{});
  const char* side = SideName(key.side);
  switch (note.kind) {
    case NoteKind::RefinementFailed:
      return "refinement failed: " + why + "; the report states the optimiser's file";
    case NoteKind::JointEstimateFailed:
      return "the joint estimate of the lives and the stresses failed: " + why +
             "; the report states the lives alone";
    case NoteKind::AnalysisFailed:
    case NoteKind::AnalysisFailedAtHeldValue:
      // The one-note list lets the failure at a held value get its "at ..., so no bound" wording
      // from the same function.
      return "confidence analysis failed: " + AnalysisFailureReason({note});
    case NoteKind::SearchesFailed:
      return Format("%d of %d local searches of the optimum failed (%s)", note.count, note.of,
                    why.c_str());
    case NoteKind::EndNotComputed:
      if (key.kind == StatementKind::LifeBound) {
        return MissingLifeBound(side, key.subject.probability, key.subject.eps_a, why);
      }
      return Format("interval of %s: %s end not computed: %s", key.subject.name.c_str(), side,
                    why.c_str());
    case NoteKind::DesignPointsNotComputed:
      return Format("design curve %s: %d of %d points not computed", key.subject.name.c_str(),
                    note.count, note.of);
    case NoteKind::BandGaps:
      return Format("band: %d of %d amplitudes without some bound (left out of the plot)",
                    note.count, note.of);
    case NoteKind::ConstantsNotBounded:
      return "intervals of sig_f, b, eps_f and c not stated: " + why +
             " (every exponent meets so few points of the curve)";
    case NoteKind::TestNotComputed:
      return key.subject.name + " test not computed: " + why;
    case NoteKind::LognormalFitFailed:
      return "lognormal fit failed: " + why;
    case NoteKind::LognormalAnalysisFailed:
      return "confidence analysis of the lognormal model failed: " + why;
    case NoteKind::MeanStressFitFailed:
      return "mean-stress fit " + why +
             "; what the report states of that model is not of its optimum";
  }
  // Reached only by a kind outside the cases above: the bare reason is still shown.
  return why;
}

std::vector<std::string> NoteTexts(const std::vector<Note>& notes) {
  std::vector<std::string> texts;
  for (const Note& note : notes) texts.push_back(NoteText(note));
  return texts;
}

std::string AnalysisFailureReason(const std::vector<Note>& notes) {
  std::string why = "unknown";
  for (const Note& note : notes) {
    // No break on a match, so a later failure replaces an earlier one.
    if (note.kind == NoteKind::AnalysisFailed) why = note.details;
    if (note.kind == NoteKind::AnalysisFailedAtHeldValue) {
      why = "at " + note.details + ", so no bound over the range can be stated";
    }
  }
  return why;
}

}  // namespace enfit::report
