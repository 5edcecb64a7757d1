#pragma once
#include <vector>

#include "report/analysis/material_card.hpp"

namespace enfit::report {

struct ReportAnalysis;

// The two-sided tail probability of each failure under the fitted model,
// 2 min(F(N), 1 - F(N)) with F the distribution of the lives at its own
// amplitude, and Holm's step-down correction over the failures (the smallest
// of m probabilities times m, the next times m - 1, ..., never falling, at
// most 1). Below kOutlierLevel after the correction a failure is named.
struct TailProbability {
  int record = 0;
  double probability = 0;  // two-sided, as it is
  double corrected = 0;    // after Holm's correction
};
inline constexpr double kOutlierLevel = 0.01;
std::vector<TailProbability> TailProbabilities(const ReportAnalysis& analysis);

// Warnings of the fit and the request: each failure whose corrected tail
// probability is below kOutlierLevel (outlier; nothing is removed; a failure
// whose strain is named as likely mistyped, strain_off_trend, is not named
// again), and each
// --at amplitude more than a factor of 3 outside the tested range
// (at_far_outside).
std::vector<ReportWarning> FitWarnings(const ReportAnalysis& analysis);

}  // namespace enfit::report
