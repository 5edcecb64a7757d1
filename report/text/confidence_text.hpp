#pragma once
#include <string>
#include <vector>

namespace enfit::report {

struct ReportAnalysis;

// The sections of the report text that follow the life table: the optimum
// (when the report states the optimiser's file), the intervals, the design
// curves and how their thresholds were obtained.
std::string ConfidenceText(const ReportAnalysis& analysis);

// The line that stands for the analysis's sections when it failed as a whole.
std::string AnalysisFailedText(const std::vector<std::string>& notes);

}  // namespace enfit::report
