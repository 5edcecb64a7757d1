#include "report/svg/cyclic_plot.hpp"

#include <algorithm>
#include <cmath>

#include "report/analysis/finding_types.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"
#include "report/svg/svg_document.hpp"

namespace enfit::report {

namespace {

constexpr Page kPage{800, 600, 90, 770, 50, 500};
constexpr int kCurveSamples = 200;

std::string AxesSvg(const LinearAxes& axes) {
  const Page& page = axes.page;
  const char* const textFill = "#222222";
  std::string svg = LinearFrame(page);
  const double xStep = TickStep(axes.xHigh), yStep = TickStep(axes.yHigh);
  for (int i = 0; i * xStep <= axes.xHigh * (1 + 1e-9); ++i) {
    svg += VerticalGridLine(page, axes.X(i * xStep), i * xStep, 18, textFill);
  }
  for (int i = 0; i * yStep <= axes.yHigh * (1 + 1e-9); ++i) {
    svg += HorizontalGridLine(page, axes.Y(i * yStep), i * yStep, textFill);
  }
  svg += Format(
      "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" fill=\"#222222\">strain amplitude "
      "eps_a (-)</text>\n"
      "<text transform=\"translate(24,%.2f) rotate(-90)\" text-anchor=\"middle\" "
      "fill=\"#222222\">stress amplitude sigma_a (unit of E)</text>\n",
      (page.left + page.right) / 2, page.bottom + 40, (page.top + page.bottom) / 2);
  return svg;
}

}  // namespace

std::string CyclicSvgPlot(const ReportAnalysis& a) {
  const MeasurementData& data = a.data;
  const std::vector<double>& stress = data.columns.stressAmplitude;
  const CyclicCurveFit* cyclic = a.material && a.material->cyclic ? &*a.material->cyclic : nullptr;
  const double E = a.Winner().E;
  double xHigh = 0, yHigh = 0;
  for (int k = 1; k <= data.n; ++k) {
    xHigh = std::max(xHigh, data.table[k][1]);
    yHigh = std::max(yHigh, stress[k]);
  }
  const LinearAxes axes{kPage, 0, xHigh * 1.1, 0, yHigh * 1.1};

  const std::string title = "Cyclic stress-strain curve of " + data.path;
  // The legend's column, right of the plot area, sets the page's width.
  const std::string labels[] = {"measured", "eps_a = sigma_a/E + (sigma_a/K')^(1/n')"};
  const LegendColumn column = LegendRightOf(kPage, {labels[0], labels[1]}, 13);
  Page page = kPage;
  page.width = std::max(kPage.width, column.PageWidth());
  std::string svg = Prologue(page.width, page.height, kDocumentFonts, 13);
  svg += TitleAndBackground(page, title);
  svg += Heading(page, title);
  svg += AxesSvg(axes);
  svg += "<defs>" + PlotAreaClip(kPage) + "</defs>\n";
  if (cyclic != nullptr && cyclic->fitted) {
    svg +=
        "<polyline class=\"curve\" clip-path=\"url(#plot-area)\" fill=\"none\" "
        "stroke=\"#b22222\" stroke-width=\"2.0\" points=\"";
    for (int i = 1; i <= kCurveSamples; ++i) {
      const double sigma = axes.yHigh * i / kCurveSamples;
      const double eps = sigma / E + std::pow(sigma / cyclic->K, 1 / cyclic->n);
      svg += Format("%s%.2f,%.2f", i == 1 ? "" : " ", axes.X(std::min(eps, 10 * axes.xHigh)),
                    axes.Y(sigma));
    }
    svg += "\"/>\n";
  }
  for (int k = 1; k <= data.n; ++k) {
    svg += Format(
        "<circle class=\"point\" cx=\"%.2f\" cy=\"%.2f\" r=\"3.5\" fill=\"#222222\" "
        "stroke=\"#222222\" stroke-width=\"1\"/>\n",
        axes.X(data.table[k][1]), axes.Y(stress[k]));
  }
  // Legend and caption: two rows, the mark at x + 15 and the label at x + 35.
  const Legend legend{column.x, kPage.top};
  const double lx = legend.x;
  svg += legend.Box(Format("%.2f", column.width), "50");
  svg += Format("<circle cx=\"%.2f\" cy=\"%.2f\" r=\"3.5\" fill=\"#222222\"/>", lx + 15,
                legend.Row(0) - 4);
  svg += LegendLabel(lx + 35, legend.Row(0), labels[0]);
  svg += Format(
      "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#b22222\" "
      "stroke-width=\"2.0\"/>",
      lx + 5, legend.Row(1) - 4, lx + 25, legend.Row(1) - 4);
  svg += LegendLabel(lx + 35, legend.Row(1), XmlEscaped(labels[1]));
  if (cyclic != nullptr && cyclic->fitted) {
    svg += Format(
        "<text x=\"%.2f\" y=\"%.2f\" font-size=\"12\" fill=\"#222222\">K' = %s, n' = %s, E = %g; "
        "%d of %d tests in the fit</text>\n",
        kPage.left, kPage.bottom + 70, Rounded(cyclic->K).c_str(), Rounded(cyclic->n).c_str(), E,
        cyclic->TestsUsed(), data.n);
    // The card's exponent is c' = b + c, the one the implied curve needs.
    const CardExponents& card = a.cardExponents;
    svg += Format(
        "<text x=\"%.2f\" y=\"%.2f\" font-size=\"12\" fill=\"#222222\">the card's strain-life "
        "constants (%s) imply n'_c = b/c' = %s with c' = b + c = %s, K'_c = "
        "sig_f'/eps_f'^n'_c = %s</text>\n",
        kPage.left, kPage.bottom + 86, card.estimate.c_str(), Rounded(card.nImplied).c_str(),
        Rounded(card.cPrime).c_str(), Rounded(card.KImplied).c_str());
  }
  return svg + "</svg>\n";
}

}  // namespace enfit::report
