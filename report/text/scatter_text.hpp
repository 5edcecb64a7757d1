#pragma once
#include <string>

namespace enfit::report {

struct ReportAnalysis;

// The report's sections on the scatter (scatter_text.cpp): the comparison of
// the models (with both), each model's test of a constant shape, and the
// lognormal model's estimate, intervals, life bounds and design curves.
std::string ScatterText(const ReportAnalysis& a);

}  // namespace enfit::report
