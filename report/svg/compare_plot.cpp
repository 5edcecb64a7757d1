// The plot of a comparison: every series' points and median curve in its own
// colour and mark, and the pooled median curve, on log-log axes.
#include "report/svg/compare_plot.hpp"

#include <algorithm>
#include <cmath>

#include "report/analysis/compare_report.hpp"
#include "report/format.hpp"
#include "report/svg/svg_plot.hpp"

namespace enfit::report {

namespace {

constexpr double kWidth = 800, kHeight = 560;
constexpr double kLeft = 90, kRight = 770, kTop = 50, kBottom = 470;
constexpr int kSamples = 240;

const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};
constexpr std::size_t kColourCount = sizeof kColours / sizeof kColours[0];

struct Axes {
  int xFirst = 1, xLast = 7, yFirst = -3, yLast = -1;
  static double Held(double s) { return std::isnan(s) ? -10 : std::min(10.0, std::max(-10.0, s)); }
  double X(double reversals) const {
    return kLeft + Held((std::log10(reversals) - xFirst) / (xLast - xFirst)) * (kRight - kLeft);
  }
  double Y(double strain) const {
    return kBottom - Held((std::log10(strain) - yFirst) / (yLast - yFirst)) * (kBottom - kTop);
  }
};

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

std::string Line(const std::vector<std::pair<double, double>>& points, const char* colour,
                 double width, const char* dash, const char* role) {
  std::string svg =
      Format("<polyline class=\"%s\" fill=\"none\" stroke=\"%s\" stroke-width=\"%.1f\"", role,
             colour, width);
  if (dash != nullptr) svg += Format(" stroke-dasharray=\"%s\"", dash);
  svg += " points=\"";
  for (std::size_t i = 0; i < points.size(); ++i) {
    svg += Format("%s%.2f,%.2f", i == 0 ? "" : " ", points[i].first, points[i].second);
  }
  return svg + "\"/>\n";
}

StrainLifeCurve CurveFrom(double E, const Vector& p) {
  StrainLifeCurve curve;
  curve.E = E;
  curve.sig_f = p[1];
  curve.b = p[2];
  curve.eps_f = p[3];
  curve.c = p[4];
  curve.BETA = p[5];
  return curve;
}

}  // namespace

std::string ComparePlot(const CompareAnalysis& a) {
  const confidence::Comparison& c = a.comparison;
  Axes axes;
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
  if (any) {
    axes.xFirst = static_cast<int>(std::floor(std::log10(xLow) - 0.1));
    axes.xLast = std::max(axes.xFirst + 1, static_cast<int>(std::ceil(std::log10(xHigh) + 0.1)));
    axes.yFirst = static_cast<int>(std::floor(std::log10(yLow) - 0.1));
    axes.yLast = std::max(axes.yFirst + 1, static_cast<int>(std::ceil(std::log10(yHigh) + 0.1)));
  }

  std::string title = "Comparison of";
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    title += (g == 0 ? " " : ", ") + a.series[g].name;
  }
  std::string svg = Format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\" font-family=\"DejaVu Sans, Arial, Helvetica, sans-serif\" "
      "font-size=\"13\">\n",
      kWidth, kHeight, kWidth, kHeight);
  svg += "<title>" + XmlEscaped(title) + "</title>\n";
  svg += Format("<rect width=\"%.0f\" height=\"%.0f\" fill=\"#ffffff\"/>\n", kWidth, kHeight);
  svg += Format(
      "<defs><clipPath id=\"plot-area\"><rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" "
      "height=\"%.2f\"/></clipPath></defs>\n",
      kLeft, kTop, kRight - kLeft, kBottom - kTop);
  svg += Format(
      "<text x=\"%.2f\" y=\"30\" text-anchor=\"middle\" font-size=\"16\" "
      "fill=\"#222222\">%s</text>\n",
      kWidth / 2, XmlEscaped(title).c_str());

  // Decade grid and labels.
  svg += "<g stroke=\"#dddddd\" stroke-width=\"1\">\n";
  for (int k = axes.xFirst; k <= axes.xLast; ++k) {
    const double x = axes.X(std::pow(10.0, k));
    svg += Format("<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", x, kTop, x, kBottom);
  }
  for (int k = axes.yFirst; k <= axes.yLast; ++k) {
    const double y = axes.Y(std::pow(10.0, k));
    svg += Format("<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\"/>\n", kLeft, y, kRight, y);
  }
  svg += "</g>\n";
  svg += Format(
      "<rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" stroke=\"#333333\" "
      "stroke-width=\"1.2\"/>\n<g fill=\"#222222\">\n",
      kLeft, kTop, kRight - kLeft, kBottom - kTop);
  for (int k = axes.xFirst; k <= axes.xLast; ++k) {
    svg += Format(
        "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">10</text><text x=\"%.2f\" y=\"%.2f\" "
        "font-size=\"10\">%d</text>\n",
        axes.X(std::pow(10.0, k)) + 2, kBottom + 24, axes.X(std::pow(10.0, k)) + 3, kBottom + 17,
        k);
  }
  for (int k = axes.yFirst; k <= axes.yLast; ++k) {
    svg += Format(
        "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">10</text><text x=\"%.2f\" y=\"%.2f\" "
        "font-size=\"10\">%d</text>\n",
        kLeft - 24, axes.Y(std::pow(10.0, k)) + 5, kLeft - 23, axes.Y(std::pow(10.0, k)) - 2, k);
  }
  svg += Format(
      "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">reversals to failure 2N</text>\n"
      "<text transform=\"translate(28 %.2f) rotate(-90)\" text-anchor=\"middle\">strain "
      "amplitude eps_a (-)</text>\n</g>\n",
      (kLeft + kRight) / 2, kBottom + 50, (kTop + kBottom) / 2);

  // Median curves: the strain at 2N reversals of the curve whose median life
  // is N, i.e. of the scale curve at 2N / (ln 2)^(1/BETA).
  std::vector<double> reversals;
  for (int i = 0; i <= kSamples; ++i) {
    reversals.push_back(
        std::pow(10.0, axes.xFirst + (axes.xLast - axes.xFirst) * double(i) / kSamples));
  }
  auto median = [&](const Vector& p) {
    const StrainLifeCurve curve = CurveFrom(a.E, p);
    const double factor = curve.ProbabilityFactor(0.5);
    std::vector<std::pair<double, double>> line;
    for (double r : reversals) line.emplace_back(axes.X(r), axes.Y(curve.Strain(r / factor)));
    return line;
  };
  svg += "<g clip-path=\"url(#plot-area)\">\n";
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    svg += Line(median(c.separate.parameters[g]), kColours[g % kColourCount], 1.8, nullptr,
                "series-curve");
  }
  svg += Line(median(c.pooled.parameters[0]), "#222222", 2.0, "8 4", "pooled-curve");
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
  const double lx = kRight - 250, ly = kTop + 10;
  const std::size_t rows = a.series.size() + 1;
  svg += Format(
      "<rect x=\"%.2f\" y=\"%.2f\" width=\"240\" height=\"%.2f\" fill=\"#ffffff\" "
      "stroke=\"#999999\"/>\n",
      lx, ly, 20.0 * rows + 10);
  for (std::size_t g = 0; g < rows; ++g) {
    const double y = ly + 20 + 20.0 * g;
    const bool pooled = g == a.series.size();
    const char* colour = pooled ? "#222222" : kColours[g % kColourCount];
    svg += Line({{lx + 10, y - 4}, {lx + 40, y - 4}}, colour, pooled ? 2.0 : 1.8,
                pooled ? "8 4" : nullptr, "legend-line");
    if (!pooled) svg += Mark(g, lx + 25, y - 4, colour, false) + "\n";
    const std::string label =
        pooled ? "pooled, 50 %"
               : a.series[g].name + ", 50 % (" + std::to_string(a.series[g].data.n) + " tests)";
    svg += Format("<text x=\"%.2f\" y=\"%.2f\" fill=\"#222222\">%s</text>\n", lx + 50, y,
                  XmlEscaped(label).c_str());
  }
  svg += Format(
      "<text x=\"%.2f\" y=\"%.2f\" fill=\"#222222\" font-size=\"12\">Median curves (probability "
      "of failure 50 %%); open marks with an arrow are runouts.</text>\n",
      kLeft, kBottom + 75);
  svg += "</svg>\n";
  return svg;
}

}  // namespace enfit::report
