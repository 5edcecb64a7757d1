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

// In order: page width and height, then the plot area's left, right, top and bottom edges. The 90
// units below the plot area hold the decade labels, the axis title and the caption.
constexpr Page kPage{800, 560, 90, 770, 50, 470};
constexpr int kSamples = 240;
// The strains shown when no test can be, across the untested lives.
constexpr Decades kUntestedStrains{-3, -1};

}  // namespace

std::string ComparePlot(const CompareAnalysis& a) {
  bool any = false;
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  // The ranges come first, as every later coordinate depends on them. Rows run from 1 to n; column
  // 1 is the strain amplitude and column 2 the life N in cycles, doubled because the axis counts
  // reversals.
  for (const ComparedSeries& s : a.series) {
    for (int k = 1; k <= s.data.n; ++k) {
      const double eps_a = s.data.table[k][1], reversals = 2 * s.data.table[k][2];
      // Written as a negated test so that NaN is skipped as well; zero and negative values have no
      // place on a log axis.
      if (!(eps_a > 0 && reversals > 0 && std::isfinite(eps_a) && std::isfinite(reversals))) {
        continue;
      }
      // The first accepted row sets both ends, so the initial zeros never enter the range and
      // never reach a logarithm.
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
  // The legend's column, right of the plot area, sets the page's width: a
  // mark and a line per series, the pooled curve last.
  std::vector<std::string> labels;
  for (const ComparedSeries& s : a.series) {
    // Escaped here because LegendLabel inserts its text as markup. TextWidth counts an entity as
    // one character, so the escaping does not widen the column.
    labels.push_back(XmlEscaped(s.name + ", 50 % (" + std::to_string(s.data.n) + " tests)"));
  }
  // Must stay last: the legend loop takes the row whose index equals the number of series for the
  // pooled curve.
  labels.push_back("pooled, 50 %");
  const LegendColumn column = LegendRightOf(kPage, labels, 13);
  Page page = kPage;
  // Only the page's width grows. The axes and the clip keep kPage, so the plot area stays the same
  // however long the series' names are.
  page.width = std::max(kPage.width, column.PageWidth());
  std::string svg = Prologue(page.width, page.height, kDocumentFonts, 13);
  svg += TitleAndBackground(page, title);
  svg += "<defs>" + PlotAreaClip(kPage) + "</defs>\n";
  svg += Heading(page, title);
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
  // Dividing by the factor turns a median life back into the scale curve's life. With BETA = 2 the
  // factor is (ln 2)^(1/2) = 0.833, so the median curve at 1000 reversals has the scale curve's
  // strain at about 1201.
  auto median = [&](const StrainLifeCurve& curve) {
    const double factor = curve.ProbabilityFactor(0.5);
    std::vector<std::pair<double, double>> line;
    for (double r : reversals) line.emplace_back(axes.X(r), axes.Y(curve.Strain(r / factor)));
    return line;
  };
  // The curves are sampled over the whole x axis and may leave the strain range, so the clip cuts
  // them at the frame. They are drawn before the points, which keeps the marks on top.
  svg += "<g clip-path=\"url(#plot-area)\">\n";
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    svg += Polyline(median(a.SeriesCurve(g)), SeriesColour(g), 1.8, nullptr, "series-curve");
  }
  svg += Polyline(median(a.PooledCurve()), "#222222", 2.0, "8 4", "pooled-curve");
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    const MeasurementData& d = a.series[g].data;
    const char* colour = SeriesColour(g);
    for (int k = 1; k <= d.n; ++k) {
      const double eps_a = d.table[k][1], N = d.table[k][2];
      // The same test as in the range loop. The two must agree, or a point could be drawn that the
      // axes were not fitted to.
      if (!(eps_a > 0 && N > 0 && std::isfinite(eps_a) && std::isfinite(N))) continue;
      const double x = axes.X(2 * N), y = axes.Y(eps_a);
      svg += "<g class=\"point\">" +
             SeriesMark(g, x, y, d.table[k].runout, d.table[k].runout ? "runout" : "point");
      if (d.table[k].runout) {
        // The runout's arrow starts 4 units right of the mark's centre and runs 10 units towards
        // longer lives; its head goes back 4 and spreads 3 to each side.
        svg += Format(
            "<path d=\"M%.2f,%.2f h10 m-4,-3 l4,3 l-4,3\" fill=\"none\" stroke=\"%s\" "
            "stroke-width=\"1.2\"/>",
            x + 4, y, colour);
      }
      svg += "</g>\n";
    }
  }
  svg += "</g>\n";

  const Legend legend{column.x, kPage.top};
  const double lx = legend.x;
  const std::size_t rows = labels.size();
  svg += legend.Box(Format("%.2f", column.width), Format("%.2f", Legend::Height(rows)));
  for (std::size_t g = 0; g < rows; ++g) {
    const double y = legend.Row(g);
    const bool pooled = g == a.series.size();
    // The baseline is y, so y - 4 puts the sample line at about the middle of the text. The
    // series' mark sits at lx + 25, halfway along the line, and the label starts at lx + 50, the
    // room LegendRightOf reserves.
    svg += Polyline({{lx + 10, y - 4}, {lx + 40, y - 4}}, pooled ? "#222222" : SeriesColour(g),
                    pooled ? 2.0 : 1.8, pooled ? "8 4" : nullptr, "legend-line");
    if (!pooled) svg += SeriesMark(g, lx + 25, y - 4, false, "legend-point");
    svg += LegendLabel(lx + 50, y, labels[g]);
  }
  // On the narrowest page, 800 wide, a line may take 700 units; the sentence's 82 characters at
  // 7.44 each need about 610, so it stays on one line.
  svg += TextLines(LinesWithin("Median curves (probability of failure 50 %); open marks with an "
                               "arrow are runouts.",
                               page.width - kPage.left - 10, 12),
                   kPage.left, kPage.bottom + 75, 16, 12);
  svg += "</svg>\n";
  return svg;
}

}  // namespace enfit::report
