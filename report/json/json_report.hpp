#pragma once
#include <string>
#include <vector>

#include "report/analysis/report_analysis.hpp"

namespace enfit::report {

// Everything the report states as one JSON object, numbers in their shortest
// form that reads back to the same double. The keys are documented in
// docs/formats.md; without a confidence analysis (not asked for, or failed)
// its keys are left out and `confidence` is null. `notes` says what could
// not be computed, and why (a missing statement is null at its place).
std::string JsonReport(const ReportAnalysis& analysis);

}  // namespace enfit::report
