#pragma once
#include <string>

#include "report/analysis/compare_report.hpp"

namespace enfit::report {

// Every statistic, p-value, estimate and ratio as JSON, with each series'
// files and their SHA-256.
std::string CompareJson(const CompareAnalysis& analysis);

}  // namespace enfit::report
