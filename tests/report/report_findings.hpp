#pragma once
// The report's findings read in process: the analysis of result files and a
// measurement file, as enfit-report makes it, so that a test asserts what
// the report states (rows, flags, sources, verdicts) rather than the words a
// view prints it with.
#include <filesystem>
#include <string>
#include <vector>

#include "report/analysis/report_analysis.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/document/outline.hpp"

namespace enfit::testing {

// The analysis of `resultFiles` against `dataFile`, both paths as given.
inline report::ReportAnalysis Analysed(const std::vector<std::filesystem::path>& resultFiles,
                                       const std::filesystem::path& dataFile,
                                       const report::ReportRequest& request) {
  std::vector<report::ResultSummary> results;
  for (const auto& file : resultFiles) results.push_back(report::ReadResultFile(file.string()));
  return report::AnalyseReport(std::move(results), report::ReadMeasurementData(dataFile.string()),
                               request);
}

// A request without the confidence analysis: the estimate, its curve and
// the life table only (as --confidence none).
inline report::ReportRequest WithoutConfidence() {
  report::ReportRequest request;
  request.confidenceLevel = 0;
  return request;
}

// A request with the chi-square thresholds (as --calibrate 0): every
// statement is made, its level uncalibrated.
inline report::ReportRequest Uncalibrated() {
  report::ReportRequest request;
  request.calibrationSeries = 0;
  return request;
}

// Whether the analysis made every statement it was asked for: no note of
// one it could not make. Tests read the notes through here only, so their
// form is read in one place.
inline bool EveryStatementMade(const report::ReportAnalysis& analysis) {
  return analysis.notes.empty();
}

// Whether the report at that detail shows the piece.
inline bool Shows(const report::ReportAnalysis& analysis, report::Piece piece,
                  report::Detail detail = report::Detail::Explain) {
  return report::ArrangeReport(analysis).Shows(piece, detail);
}

}  // namespace enfit::testing
