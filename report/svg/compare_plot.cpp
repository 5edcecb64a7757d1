// The plot of a comparison: every series' points and median curve in its own
// colour and mark, and the pooled median curve, on log-log axes.
#include "report/svg/compare_plot.hpp"

#include <algorithm>
#include <cmath>

#include "report/analysis/compare_report.hpp"
#include "report/analysis/plot_range.hpp"
#include "report/format.hpp"
#include "report/svg/svg_document.hpp"

namespace enfit::report {

namespace {

constexpr Page kPage{800, 560, 90, 770, 50, 470};
constexpr int kSamples = 240;
// The strains shown when no test can be, across the untested lives.
constexpr Decades kUntestedStrains{-3, -1};

const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
constexpr std::size_t kColourCount = sizeof kColours / sizeof kColours[0];

// A mark per series: circle, square, triangle, diamond, ... ; open for a
// runout.
std::string Mark(std::size_t g, double x, double y, const char* colour, bool open) {
  const std::string fill = open ? "#ffffff" : colour;
  const std::string style = Format("fill=\"%s\" stroke=\"%s\" stroke-width=\"1.2\"", fill.c_str(),
                                   open ? colour : "#ffffff");
  switch (g % 4) {
    case 0:
      return Format("<circle cx=\"%.2f\" cy=\"%.2f\" r=\"3.8\" %s/>", x, y, style.c_str());
    case 1:
      return Format("<rect x=\"%.2f\" y=\"%.2f\" width=\"7\" height=\"7\" %s/>", x - 3.5, y - 3.5,
                    style.c_str());
    case 2:
      return Format("<path d=\"M%.2f,%.2f l4.5,8 h-9 z\" %s/>", x, y - 5, style.c_str());
    default:
      return Format("<path d=\"M%.2f,%.2f l4.5,4.5 l-4.5,4.5 l-4.5,-4.5 z\" %s/>", x, y - 4.5,
                    style.c_str());
  }
}

}  // namespace

std::string ComparePlot(const CompareAnalysis& a) {
  bool any = false;
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  for (const ComparedSeries& s : a.series) {
    for (int k = 1; k <= s.data.n; ++k) {
      const double eps_a = s.data.table[k][1], reversals = 2 * s.data.table[k][2];
      if (!(eps_a > 0 && reversals > 0 && std::isfinite(eps_a) && std::isfinite(reversals))) {
        continue;
      }
      xLow = any ? std::min(xLow, reversals) : reversals;
      xHigh = any ? std::max(xHigh, reversals) : reversals;
      yLow = any ? std::min(yLow, eps_a) : eps_a;
      yHigh = any ? std::max(yHigh, eps_a) : eps_a;
      any = true;
    }
  }
  const LogAxes axes = any ? LogAxes(kPage, DecadesAround(xLow, xHigh), DecadesAround(yLow, yHigh))
                           : LogAxes(kPage, kUntestedReversals, kUntestedStrains);

  std::string title = "Comparison of";
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    title += (g == 0 ? " " : ", ") + a.series[g].name;
  }
  std::string svg = Prologue(kPage.width, kPage.height, kDocumentFonts, 13);
  svg += TitleAndBackground(kPage, title);
  svg += "<defs>" + PlotAreaClip(kPage) + "</defs>\n";
  svg += Heading(kPage, title);
  LogAxesStyle style;
  style.xTitle = "reversals to failure 2N";
  style.yTitle = "strain amplitude eps_a (-)";
  style.ticks = false;
  style.minorLabels = false;
  style.exponentFromTick = true;
  svg += LogAxesSvg(axes, style);

  // Median curves: the strain at 2N reversals of the curve whose median life
  // is N, i.e. of the scale curve at 2N / (ln 2)^(1/BETA).
  const std::vector<double> reversals = axes.SampledAcross(kSamples);
  auto median = [&](const StrainLifeCurve& curve) {
    const double factor = curve.ProbabilityFactor(0.5);
    std::vector<std::pair<double, double>> line;
    for (double r : reversals) line.emplace_back(axes.X(r), axes.Y(curve.Strain(r / factor)));
    return line;
  };
  svg += "<g clip-path=\"url(#plot-area)\">\n";
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    svg += Polyline(median(a.SeriesCurve(g)), kColours[g % kColourCount], 1.8, nullptr,
                    "series-curve");
  }
  svg += Polyline(median(a.PooledCurve()), "#222222", 2.0, "8 4", "pooled-curve");
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    const MeasurementData& d = a.series[g].data;
    const char* colour = kColours[g % kColourCount];
    for (int k = 1; k <= d.n; ++k) {
      const double eps_a = d.table[k][1], N = d.table[k][2];
      if (!(eps_a > 0 && N > 0 && std::isfinite(eps_a) && std::isfinite(N))) continue;
      const double x = axes.X(2 * N), y = axes.Y(eps_a);
      svg += "<g class=\"point\">" + Mark(g, x, y, colour, d.table[k].runout);
      if (d.table[k].runout) {
        svg += Format(
            "<path d=\"M%.2f,%.2f h10 m-4,-3 l4,3 l-4,3\" fill=\"none\" stroke=\"%s\" "
            "stroke-width=\"1.2\"/>",
            x + 4, y, colour);
      }
      svg += "</g>\n";
    }
  }
  svg += "</g>\n";

  // Legend: a mark and a line per series, the pooled curve last.
  const Legend legend{kPage.right - 250, kPage.top + 10};
  const double lx = legend.x;
  const std::size_t rows = a.series.size() + 1;
  svg += legend.Box("240", Format("%.2f", Legend::Height(rows)));
  for (std::size_t g = 0; g < rows; ++g) {
    const double y = legend.Row(g);
    const bool pooled = g == a.series.size();
    const char* colour = pooled ? "#222222" : kColours[g % kColourCount];
    svg += Polyline({{lx + 10, y - 4}, {lx + 40, y - 4}}, colour, pooled ? 2.0 : 1.8,
                    pooled ? "8 4" : nullptr, "legend-line");
    if (!pooled) svg += Mark(g, lx + 25, y - 4, colour, false) + "\n";
    const std::string label =
        pooled ? "pooled, 50 %"
               : a.series[g].name + ", 50 % (" + std::to_string(a.series[g].data.n) + " tests)";
    svg += LegendLabel(lx + 50, y, XmlEscaped(label));
  }
  svg += Format(
      "<text x=\"%.2f\" y=\"%.2f\" fill=\"#222222\" font-size=\"12\">Median curves (probability "
      "of failure 50 %%); open marks with an arrow are runouts.</text>\n",
      kPage.left, kPage.bottom + 75);
  svg += "</svg>\n";
  return svg;
}

}  // namespace enfit::report
