#pragma once
#include <string>
#include <utility>
#include <vector>

#include "report/analysis/card_exponents.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/result_summary.hpp"

namespace enfit::report {

// A self-contained SVG picture of the fit on log-log axes: reversals to
// failure 2N across, strain amplitude up, decade ticks with labels, the
// measured points (one circle of class "point" each), the curve at 50 %
// probability of failure and at the other requested probabilities, a legend
// and the parameters in a caption; the strain axis spans the total strains.
// A second panel below, on the same lives, shows the elastic and plastic
// terms of the 50 % curve dashed and the measured parts; there they do not
// stretch the total strains' axis over decades. card: the card's exponents,
// whose c' the caption states. Points that a log axis cannot show (eps_a or N
// not positive) are left out; `plotted` receives how many were drawn.
// With a band, the plot also shows the confidence band of the median curve
// as a shaded area and the design curve as a line, both in the legend.
// Each design curve is drawn as a line of its own.
// Beyond the tested lives the curves, the band and the design curves are
// drawn dotted: there they rest on the model alone.
struct PlotDesignCurve {
  std::string name;                               // as the legend gives it
  std::vector<std::pair<double, double>> points;  // (eps_a, life in cycles)
};
struct PlotBand {
  std::vector<BandPointFinding> points;  // by rising strain amplitude
  double level = 0.95;
  std::vector<PlotDesignCurve> designs;
};
// With stress amplitudes, the measured elastic (sigma_a/E) and plastic
// (eps_a - sigma_a/E) strain amplitudes of each test are drawn as two further
// point series at the test's reversals. caption: the second line under the
// plot, which says where the curve comes from; empty for the winner's file.
struct StrainParts {
  std::vector<double> reversals, elastic, plastic;  // 0-based, one per test
  std::vector<bool> runout;                         // the test is a runout
};
// With a mean-stress model: the median curve at each stress ratio, and each
// test ringed in its ratio's colour.
struct PlotRatios {
  struct Curve {
    std::string label;                              // "median at R = 0"
    std::vector<std::pair<double, double>> points;  // (eps_a, life in cycles)
  };
  std::vector<Curve> curves;
  std::vector<int> testCurve;  // per test, 0-based: index into curves; -1 for none
};
std::string SvgPlot(const ResultSummary& winner, const StrainLifeCurve& curve,
                    const MeasurementData& data, const std::vector<double>& probabilities,
                    int* plotted = nullptr, const PlotBand* band = nullptr,
                    const StrainParts* parts = nullptr, const std::string& caption = "",
                    const PlotRatios* ratios = nullptr, const CardExponents* card = nullptr);

// The plot of a report: its winner, curve, data and probabilities, and the
// band and design curve of its confidence analysis when there is one.
std::string SvgPlot(const ReportAnalysis& analysis, int* plotted = nullptr);

}  // namespace enfit::report
