#pragma once
#include <string>
#include <vector>

#include "report/life_table.hpp"
#include "report/result_summary.hpp"

namespace enfit::report {

// A self-contained SVG picture of the fit on log-log axes: reversals to
// failure 2N across, strain amplitude up, decade ticks with labels, the
// measured points (one circle of class "point" each), the curve at 50 %
// probability of failure and at the other requested probabilities, the
// elastic and plastic terms of the 50 % curve dashed, a legend and the
// parameters in a caption. Points that a log axis cannot show (eps_a or N
// not positive) are left out; `plotted` receives how many were drawn.
std::string SvgPlot(const ResultSummary& winner, const MeasurementData& data,
                    const std::vector<double>& probabilities, int* plotted = nullptr);

// Text made safe for XML character data and attribute values.
std::string XmlEscaped(const std::string& text);

}  // namespace enfit::report
