#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/analysis/statement_key.hpp"

// What the report could not state, and why, as findings: each note has a
// kind, the key of the statement it is about where there is one, and the
// engine's own few words of why. The views word them through NoteText, so
// that a note reads the same in the text, the HTML and the JSON file.
namespace enfit::report {

enum class NoteKind {
  RefinementFailed,     // the report states the optimiser's file
  JointEstimateFailed,  // the report states the lives alone
  AnalysisFailed,       // the confidence analysis failed as a whole
  // The analysis failed at one held value of a range (details: the point).
  AnalysisFailedAtHeldValue,
  SearchesFailed,           // count of `of` local searches of the optimum
  EndNotComputed,           // an interval's end or a life bound (subject)
  DesignPointsNotComputed,  // count of `of` points of a design curve (subject)
  BandGaps,                 // count of `of` band amplitudes without some bound
  ConstantsNotBounded,      // the curve constants' intervals withdrawn
  TestNotComputed,          // a test of the card (subject)
  LognormalFitFailed,       // the lognormal model could not be fitted
  LognormalAnalysisFailed,  // its confidence analysis failed
  // A mean-stress model's fit whose search failed (details: the model's
  // name and why).
  MeanStressFitFailed,
};

struct Note {
  NoteKind kind = NoteKind::EndNotComputed;
  std::optional<StatementKey> subject;
  std::string details;  // why, in the engine's words; the held point; the first failure
  int count = 0;        // how many of `of` (SearchesFailed, ...PointsNotComputed, BandGaps)
  int of = 0;
};

// A step's result with the notes it left, in the order it made them; the
// analysis appends them to its own where it takes the value.
template <class T>
struct Noted {
  T value;
  std::vector<Note> notes;
};

// Appends `more` to `notes`, in their order.
void Append(std::vector<Note>& notes, std::vector<Note> more);

// The step's value, its notes appended to `notes`.
template <class T>
T Take(Noted<T> noted, std::vector<Note>& notes) {
  Append(notes, std::move(noted.notes));
  return std::move(noted.value);
}

// Same kind and the same statement (its key), whatever the details: the
// note of one statement made again elsewhere.
bool SameStatement(const Note& a, const Note& b);

// The note as every view words it.
std::string NoteText(const Note& note);
std::vector<std::string> NoteTexts(const std::vector<Note>& notes);

// Why the confidence analysis failed as a whole, from the last note that
// says so; "unknown" without one.
std::string AnalysisFailureReason(const std::vector<Note>& notes);

}  // namespace enfit::report
