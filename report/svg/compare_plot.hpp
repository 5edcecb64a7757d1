#pragma once
#include <string>

#include "report/analysis/compare_report.hpp"

namespace enfit::report {

// The series' points and median curves in distinct colours and marks, and
// the pooled median curve, on log-log axes.
std::string ComparePlot(const CompareAnalysis& analysis);

}  // namespace enfit::report
