#pragma once
#include <nlohmann/json.hpp>

namespace enfit::report {

struct ReportAnalysis;

// Adds the scatter models to the JSON report: `models` (one object per
// fitted model: name, parameters by name, log_likelihood, aic, shape_test and
// for the lognormal model its confidence analysis), `preferred` (a model's
// name, or null) and `shape_test` (of the model the report states).
void AddScatterJson(nlohmann::ordered_json& report, const ReportAnalysis& analysis);

}  // namespace enfit::report
