#pragma once
#include <nlohmann/json.hpp>

namespace enfit::report {

struct ReportAnalysis;

// Adds `mean_stress` to the JSON report with --mean-stress (none without):
// the stated model, gamma {value, lower, upper} (nulls when gamma is not
// estimable), tests {swt, none} each with its statistic and p-value, the
// AIC of every model fitted, and the lives at the stress ratios.
void AddMeanStressJson(nlohmann::ordered_json& report, const ReportAnalysis& analysis);

}  // namespace enfit::report
