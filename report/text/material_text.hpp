#pragma once
#include <string>

namespace enfit::report {

struct ReportAnalysis;

// The sections the report prints after the analysis: the material data card,
// the cyclic stress-strain curve and the agreement of the two fits (with
// stress amplitudes), and the warnings.
std::string MaterialText(const ReportAnalysis& analysis);

// The card file of --card: one `key = value` line each.
std::string CardFileText(const ReportAnalysis& analysis);

}  // namespace enfit::report
