#pragma once
#include <string>

namespace enfit::report {

struct ReportAnalysis;

// A self-contained SVG picture of the cyclic stress-strain data on linear
// axes: the measured stress amplitudes sigma_a against the strain
// amplitudes eps_a (tests left out of the fit as open circles) and the
// fitted total-strain curve eps_a = sigma_a/E + (sigma_a/K')^(1/n'). Needs
// the report's cyclic curve (stress amplitudes in the file).
std::string CyclicSvgPlot(const ReportAnalysis& analysis);

}  // namespace enfit::report
