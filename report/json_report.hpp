#pragma once
#include <string>
#include <vector>

#include "report/confidence_section.hpp"
#include "report/life_table.hpp"
#include "report/result_summary.hpp"

namespace enfit::report {

// Everything the report prints as one JSON object, numbers in their shortest
// form that reads back to the same double. The keys are documented in the
// README; without confidence (null) the keys of the analysis are left out
// and `confidence` is null. notes: what the report could not compute, and
// why (a missing statement is null at its place).
std::string JsonReport(const ResultSummary& winner, const MeasurementData& data,
                       const std::vector<AmplitudeRow>& rows,
                       const std::vector<double>& probabilities,
                       const ConfidenceReport* confidence,
                       const std::vector<std::string>& notes);

}  // namespace enfit::report
