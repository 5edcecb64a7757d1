#pragma once
#include <string>

namespace enfit::report {

struct ReportAnalysis;

// The SVG picture of the report's probability panels (ProbabilityPositions):
// one panel per fitted model, the points coloured and shaped by amplitude
// (runouts open), the model's line and the band.
std::string ProbabilitySvg(const ReportAnalysis& a);

}  // namespace enfit::report
