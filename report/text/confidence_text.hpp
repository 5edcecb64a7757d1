#pragma once
#include <string>
#include <vector>

namespace enfit::report {

struct Note;
struct ReportAnalysis;

// The sections of the report text that follow the life table: the optimum
// (when the report states the optimiser's file), the intervals, the design
// curves and how their thresholds were obtained.
std::string ConfidenceText(const ReportAnalysis& analysis);

// The line that stands for the analysis's sections when it failed as a whole.
// The pieces of the confidence analysis one at a time, for the outline (each
// needs analysis.Confidence()): the optimum against the file (empty where
// the estimate is refined: the optimiser has its own section), the
// intervals, the design curves without the scatter-model paragraph and the
// notes (the life table and the summary give those), and the thresholds:
// their table, the prose of their calibration, or both.
enum class CalibrationParts { Whole, Table, Prose };
std::string OptimumSectionText(const ReportAnalysis& analysis);
std::string IntervalsText(const ReportAnalysis& analysis);
std::string DesignCurvesOnceText(const ReportAnalysis& analysis);
std::string ThresholdsText(const ReportAnalysis& analysis, CalibrationParts parts);

std::string AnalysisFailedText(const std::vector<Note>& notes);

}  // namespace enfit::report
