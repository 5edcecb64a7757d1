#pragma once
#include <string>

#include "report/analysis/compare_report.hpp"
#include "report/analysis/finding_types.hpp"

namespace enfit::report {

// The plain sentence for one ratio of median lives, e.g. "at 0.003 new lives
// 1.8 times longer than base (1.3 to 2.5)".
std::string RatioSentence(const CompareAnalysis& analysis, const MedianRatioFinding& ratio);

// The comparison as printed on standard output.
std::string CompareText(const CompareAnalysis& analysis);

}  // namespace enfit::report
