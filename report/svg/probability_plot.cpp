#include "report/svg/probability_plot.hpp"

#include <algorithm>
#include <cmath>

#include "report/analysis/finding_types.hpp"
#include "report/analysis/probability_positions.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/format.hpp"
#include "report/svg/svg_document.hpp"

namespace enfit::report {

namespace {

constexpr double kPanelWidth = 430, kHeight = 540;
constexpr double kMarginLeft = 70, kMarginRight = 20, kTop = 50, kBottom = 420;
// A mark per amplitude (SeriesMark): colour and shape; open for a runout.
std::string Mark(std::size_t g, double x, double y, bool open) {
  return SeriesMark(g, x, y, open, open ? "runout" : "point");
}

std::string PanelSvg(const ProbabilityPanel& panel, double left) {
  Page page{kPanelWidth, kHeight, left + kMarginLeft, left + kPanelWidth - kMarginRight,
            kTop,        kBottom};
  // The ranges: every point and band, and the paper from 1 % to 99 %.
  double xLow = -1, xHigh = 1;
  double yLow = panel.Ordinate(1), yHigh = panel.Ordinate(99);
  for (const ProbabilityPoint& p : panel.points) {
    xLow = std::min(xLow, p.x);
    xHigh = std::max(xHigh, p.x);
    if (p.runout) continue;
    xLow = std::min(xLow, p.bandLow);
    xHigh = std::max(xHigh, p.bandHigh);
    yLow = std::min(yLow, p.ordinate);
    yHigh = std::max(yHigh, p.ordinate);
  }
  xLow = std::floor(xLow);
  xHigh = std::ceil(xHigh);
  const LinearAxes axes{page, xLow, xHigh, yLow, yHigh};
  const double x0 = page.left, x1 = page.right;
  const bool weibull = panel.scatter == Scatter::Weibull;
  std::string svg = Format(
      "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" font-weight=\"bold\">%s</text>\n",
      (x0 + x1) / 2, kTop - 20,
      weibull ? "Weibull paper: u = (N/ETA)^BETA" : "Normal paper: z = (ln N - ln ETA)/SIGMA");
  svg += LinearFrame(page, "frame");
  for (const PaperRuling& ruling : panel.rulings) {
    if (ruling.ordinate < yLow || ruling.ordinate > yHigh) continue;
    svg += HorizontalGridLine(page, axes.Y(ruling.ordinate), ruling.percent, nullptr);
  }
  for (double x = xLow; x <= xHigh; x += 1) {
    svg += VerticalGridLine(page, axes.X(x), x, 16, nullptr);
  }
  svg += Format(
      "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">%s</text>\n"
      "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" transform=\"rotate(-90 %.2f "
      "%.2f)\">probability of failure F (%%)</text>\n",
      (x0 + x1) / 2, kBottom + 36, weibull ? "ln u" : "z", left + 18, (kTop + kBottom) / 2,
      left + 18, (kTop + kBottom) / 2);
  // The band: through the lower ends upwards and the upper ends downwards.
  std::string band;
  std::vector<const ProbabilityPoint*> failures;
  for (const ProbabilityPoint& p : panel.points) {
    if (!p.runout) failures.push_back(&p);
  }
  if (failures.size() >= 2) {
    for (const ProbabilityPoint* p : failures) {
      band +=
          Format("%s%.2f,%.2f", band.empty() ? "" : " ", axes.X(p->bandLow), axes.Y(p->ordinate));
    }
    for (auto it = failures.rbegin(); it != failures.rend(); ++it) {
      band += Format(" %.2f,%.2f", axes.X((*it)->bandHigh), axes.Y((*it)->ordinate));
    }
    svg +=
        "<polygon class=\"band\" fill=\"#999999\" fill-opacity=\"0.25\" stroke=\"none\" "
        "points=\"" +
        band + "\"/>\n";
  }
  // The model's line: F = 1 - exp(-u), or F = Phi(z): the ordinate equals
  // the standardised life, within the frame.
  const double lineLow = std::max(xLow, yLow), lineHigh = std::min(xHigh, yHigh);
  svg += Format(
      "<line class=\"model\" x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#222222\" "
      "stroke-width=\"1.5\"/>\n",
      axes.X(lineLow), axes.Y(lineLow), axes.X(lineHigh), axes.Y(lineHigh));
  for (const ProbabilityPoint& p : panel.points) {
    const double y = p.position > 0 ? axes.Y(p.ordinate) : kBottom - 4;
    svg += Mark(p.amplitude, axes.X(p.x), y, p.runout);
  }
  return svg;
}

}  // namespace

std::string ProbabilitySvg(const ReportAnalysis& a) {
  const std::vector<ProbabilityPanel>& panels = a.probabilityPanels;
  const double width = kPanelWidth * static_cast<double>(std::max<std::size_t>(1, panels.size()));
  double height = kHeight;  // more when the legend needs more rows
  std::string svg;
  for (std::size_t i = 0; i < panels.size(); ++i) {
    svg += PanelSvg(panels[i], kPanelWidth * static_cast<double>(i));
  }
  // The legend: one mark per amplitude, a runout's open mark, the band.
  if (!panels.empty()) {
    const std::vector<double>& amplitudes = panels.front().amplitudes;
    double x = kMarginLeft, y = kBottom + 62;
    svg += Format("<text x=\"%.2f\" y=\"%.2f\">eps_a:</text>\n", x - 50, y + 4);
    for (std::size_t g = 0; g < amplitudes.size(); ++g) {
      if (x > width - 90) {
        x = kMarginLeft;
        y += 18;
      }
      svg += Mark(g, x, y, false);
      svg += Format("<text x=\"%.2f\" y=\"%.2f\">%s</text>\n", x + 8, y + 4,
                    XmlEscaped(Format("%g", amplitudes[g])).c_str());
      x += 80;
    }
    y += 22;
    // The key, wrapped within the page.
    const std::vector<std::string> key = LinesWithin(
        "open marks: runouts, at the position of the failure below them; line: the model; grey: "
        "pointwise 95 % band of the plotting positions under the model",
        width - (kMarginLeft - 50) - 10, 12);
    svg += TextLines(key, kMarginLeft - 50, y, 16, 12);
    height = std::max(height, y + 16 * static_cast<double>(key.size()));
  }
  return Prologue(width, height, "sans-serif", 12) +
         "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n" + svg + "</svg>\n";
}

}  // namespace enfit::report
