#include "report/svg/cyclic_plot.hpp"

#include <algorithm>
#include <cmath>

#include "report/format.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/svg/svg_plot.hpp"

namespace enfit::report {

namespace {

constexpr double kWidth = 800;
constexpr double kHeight = 600;
constexpr double kLeft = 90;
constexpr double kRight = 770;
constexpr double kTop = 50;
constexpr double kBottom = 500;
constexpr int kCurveSamples = 200;

// A tick step of 1, 2 or 5 times a power of ten giving four to ten ticks.
double TickStep(double high) {
  const double raw = high / 6;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * decade >= raw) return m * decade;
  }
  return 10 * decade;
}

struct LinearAxes {
  double xHigh, yHigh;
  double X(double x) const { return kLeft + x / xHigh * (kRight - kLeft); }
  double Y(double y) const { return kBottom - y / yHigh * (kBottom - kTop); }
};

std::string AxesSvg(const LinearAxes& axes) {
  std::string svg = Format(
      "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" "
      "stroke=\"#222222\"/>\n",
      kLeft, kTop, kRight - kLeft, kBottom - kTop);
  const double xStep = TickStep(axes.xHigh), yStep = TickStep(axes.yHigh);
  for (int i = 0; i * xStep <= axes.xHigh * (1 + 1e-9); ++i) {
    const double x = axes.X(i * xStep);
    svg += Format(
        "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#dddddd\"/>\n"
        "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" fill=\"#222222\">%g</text>\n",
        x, kTop, x, kBottom, x, kBottom + 18, i * xStep);
  }
  for (int i = 0; i * yStep <= axes.yHigh * (1 + 1e-9); ++i) {
    const double y = axes.Y(i * yStep);
    svg += Format(
        "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#dddddd\"/>\n"
        "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\" fill=\"#222222\">%g</text>\n",
        kLeft, y, kRight, y, kLeft - 6, y + 4, i * yStep);
  }
  svg += Format(
      "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" fill=\"#222222\">strain amplitude "
      "eps_a (-)</text>\n"
      "<text transform=\"translate(24,%.2f) rotate(-90)\" text-anchor=\"middle\" "
      "fill=\"#222222\">stress amplitude sigma_a (unit of E)</text>\n",
      (kLeft + kRight) / 2, kBottom + 40, (kTop + kBottom) / 2);
  return svg;
}

}  // namespace

std::string CyclicSvgPlot(const ReportAnalysis& a) {
  const MeasurementData& data = a.data;
  const std::vector<double>& stress = data.columns.stressAmplitude;
  const confidence::CyclicCurve* cyclic =
      a.material && a.material->cyclic ? &*a.material->cyclic : nullptr;
  const double E = a.Winner().E;
  double xHigh = 0, yHigh = 0;
  for (int k = 1; k <= data.n; ++k) {
    xHigh = std::max(xHigh, data.table[k][1]);
    yHigh = std::max(yHigh, stress[k]);
  }
  const LinearAxes axes{xHigh * 1.1, yHigh * 1.1};

  std::string svg = Format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" "
      "font-size=\"13\">\n",
      kWidth, kHeight, kWidth, kHeight);
  const std::string title = "Cyclic stress-strain curve of " + data.path;
  svg += "<title>" + XmlEscaped(title) + "</title>\n";
  svg += Format("<rect width=\"%.0f\" height=\"%.0f\" fill=\"#ffffff\"/>\n", kWidth, kHeight);
  svg += Format(
      "<text x=\"%.2f\" y=\"30\" text-anchor=\"middle\" font-size=\"16\" "
      "fill=\"#222222\">%s</text>\n",
      kWidth / 2, XmlEscaped(title).c_str());
  svg += AxesSvg(axes);
  svg += Format(
      "<defs><clipPath id=\"plot-area\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
      "height=\"%.2f\"/></clipPath></defs>\n",
      kLeft, kTop, kRight - kLeft, kBottom - kTop);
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
    const bool used = cyclic != nullptr && cyclic->plasticStrain[k] > cyclic->minPlasticStrain;
    svg += Format(
        "<circle class=\"%s\" cx=\"%.2f\" cy=\"%.2f\" r=\"3.5\" fill=\"%s\" stroke=\"#222222\" "
        "stroke-width=\"1\"/>\n",
        used ? "point" : "left-out", axes.X(data.table[k][1]), axes.Y(stress[k]),
        used ? "#222222" : "#ffffff");
  }
  // Legend and caption.
  const double lx = kLeft + 20, ly = kTop + 20;
  svg += Format(
      "<rect x=\"%.2f\" y=\"%.2f\" width=\"330\" height=\"70\" fill=\"#ffffff\" "
      "stroke=\"#999999\"/>\n"
      "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"3.5\" fill=\"#222222\"/>"
      "<text x=\"%.2f\" y=\"%.2f\" fill=\"#222222\">measured, in the fit</text>\n"
      "<circle cx=\"%.2f\" cy=\"%.2f\" r=\"3.5\" fill=\"#ffffff\" stroke=\"#222222\"/>"
      "<text x=\"%.2f\" y=\"%.2f\" fill=\"#222222\">measured, eps_pa not above %g</text>\n"
      "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#b22222\" "
      "stroke-width=\"2.0\"/><text x=\"%.2f\" y=\"%.2f\" fill=\"#222222\">eps_a = sigma_a/E + "
      "(sigma_a/K')^(1/n')</text>\n",
      lx, ly - 10, lx + 15, ly + 6, lx + 35, ly + 10, lx + 15, ly + 26, lx + 35, ly + 30,
      cyclic != nullptr ? cyclic->minPlasticStrain : 0.0, lx + 5, ly + 46, lx + 25, ly + 46,
      lx + 35, ly + 50);
  if (cyclic != nullptr && cyclic->fitted) {
    svg += Format(
        "<text x=\"%.2f\" y=\"%.2f\" font-size=\"12\" fill=\"#222222\">K' = %g, n' = %g, E = %g; "
        "%d of %d tests in the fit</text>\n",
        kLeft, kBottom + 70, cyclic->K, cyclic->n, E, cyclic->TestsUsed(), data.n);
  }
  return svg + "</svg>\n";
}

}  // namespace enfit::report
