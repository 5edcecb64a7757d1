#pragma once
#include <vector>

#include "report/analysis/material_card.hpp"
#include "report/analysis/outliers.hpp"

namespace enfit::report {

struct ReportAnalysis;

// Every failure's leave-one-out tail probability under the analysis's
// stated model (LeaveOneOutTails), Holm-corrected over the failures.
std::vector<TailProbability> TailProbabilities(const ReportAnalysis& analysis);

// One warning for each flagged failure of `outliers` (nothing is removed; a
// failure whose strain is named as likely mistyped, strain_off_trend, is not
// named again), with what removing it does to the design lives.
std::vector<ReportWarning> OutlierWarnings(const ReportAnalysis& analysis);

// Warnings of the request: each
// --at amplitude more than a factor of 3 outside the tested range
// (at_far_outside).
std::vector<ReportWarning> FitWarnings(const MeasurementData& data,
                                       const std::vector<double>& untestedAmplitudes);

}  // namespace enfit::report
