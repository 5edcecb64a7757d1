#include "report/svg/probability_plot.hpp"

#include <algorithm>
#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <functional>

#include "report/analysis/report_analysis.hpp"
#include "report/format.hpp"
#include "report/svg/svg_plot.hpp"

namespace enfit::report {

using confidence::Scatter;

double PaperOrdinate(Scatter scatter, double F) {
  if (scatter == Scatter::Weibull) return std::log(-std::log1p(-F));
  return boost::math::quantile(boost::math::normal_distribution<double>(), F);
}

std::vector<ProbabilityPoint> PlottingPositions(std::vector<ProbabilityPoint> points,
                                                Scatter scatter) {
  std::stable_sort(points.begin(), points.end(),
                   [](const ProbabilityPoint& p, const ProbabilityPoint& q) {
                     if (p.x != q.x) return p.x < q.x;
                     return !p.runout && q.runout;
                   });
  const double n = static_cast<double>(points.size());
  double rank = 0, position = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    ProbabilityPoint& p = points[i];
    if (p.runout) {
      p.adjustedRank = rank;
      p.position = position;
      continue;
    }
    rank += (n + 1 - rank) / (n + 1 - static_cast<double>(i));
    position = (rank - 0.3) / (n + 0.4);
    p.adjustedRank = rank;
    p.position = position;
    // Beta(r, n + 1 - r) needs both parameters positive: r < n + 1 holds.
    const boost::math::beta_distribution<double> order(rank, std::max(1e-9, n + 1 - rank));
    p.bandLow = PaperOrdinate(scatter, boost::math::quantile(order, 0.025));
    p.bandHigh = PaperOrdinate(scatter, boost::math::quantile(order, 0.975));
  }
  return points;
}

ProbabilityPanel ProbabilityPositions(const ReportAnalysis& a, const ScatterModel& model) {
  ProbabilityPanel panel;
  panel.scatter = model.scatter;
  const confidence::SmoothCost cost(a.data.table, a.data.n, a.Winner().E, model.scatter);
  const confidence::Working w = confidence::ToWorking(model.parameters);
  const double shape = model.parameters[confidence::kParameterCount];
  for (int k = 1; k <= a.data.n; ++k) {
    const double eps_a = a.data.table[k][1];
    if (eps_a > 0 && std::isfinite(eps_a) &&
        std::find(panel.amplitudes.begin(), panel.amplitudes.end(), eps_a) ==
            panel.amplitudes.end()) {
      panel.amplitudes.push_back(eps_a);
    }
  }
  std::sort(panel.amplitudes.begin(), panel.amplitudes.end(), std::greater<double>());
  for (int k = 1; k <= a.data.n; ++k) {
    const double eps_a = a.data.table[k][1];
    const double N = a.data.table[k][2];
    if (!(eps_a > 0 && std::isfinite(eps_a) && N > 0 && std::isfinite(N))) continue;
    ProbabilityPoint point;
    const double logRatio = std::log(N) - cost.LogScale(eps_a, w, nullptr);
    point.x = model.scatter == Scatter::Weibull ? shape * logRatio : logRatio / shape;
    point.runout = a.data.table[k].runout;
    point.amplitude = static_cast<std::size_t>(
        std::find(panel.amplitudes.begin(), panel.amplitudes.end(), eps_a) -
        panel.amplitudes.begin());
    panel.points.push_back(point);
  }
  panel.points = PlottingPositions(std::move(panel.points), model.scatter);
  return panel;
}

namespace {

constexpr double kPanelWidth = 430, kHeight = 540;
constexpr double kMarginLeft = 70, kMarginRight = 20, kTop = 50, kBottom = 420;
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd",
                                "#ff7f0e", "#8c564b", "#e377c2", "#17becf"};
constexpr std::size_t kColourCount = sizeof kColours / sizeof kColours[0];
const double kTickPercents[] = {0.1, 1, 5, 10, 20, 30, 50, 70, 90, 95, 99, 99.9};

// A mark per amplitude: colour and shape cycle; open for a runout.
std::string Mark(std::size_t g, double x, double y, bool open) {
  const char* colour = kColours[g % kColourCount];
  const std::string style =
      Format("fill=\"%s\" stroke=\"%s\" stroke-width=\"1.2\"", open ? "#ffffff" : colour, colour);
  const char* role = open ? "runout" : "point";
  switch ((g / kColourCount + g) % 3) {
    case 0:
      return Format("<circle class=\"%s\" cx=\"%.2f\" cy=\"%.2f\" r=\"3.8\" %s/>\n", role, x, y,
                    style.c_str());
    case 1:
      return Format("<rect class=\"%s\" x=\"%.2f\" y=\"%.2f\" width=\"7\" height=\"7\" %s/>\n",
                    role, x - 3.5, y - 3.5, style.c_str());
    default:
      return Format("<path class=\"%s\" d=\"M%.2f,%.2f l4.5,8 h-9 z\" %s/>\n", role, x, y - 5,
                    style.c_str());
  }
}

std::string PanelSvg(const ProbabilityPanel& panel, double left) {
  const double x0 = left + kMarginLeft, x1 = left + kPanelWidth - kMarginRight;
  // The ranges: every point and band, and the paper's ordinates of 1 % and 99 %.
  double xLow = -1, xHigh = 1;
  double yLow = PaperOrdinate(panel.scatter, 0.01), yHigh = PaperOrdinate(panel.scatter, 0.99);
  for (const ProbabilityPoint& p : panel.points) {
    xLow = std::min(xLow, p.x);
    xHigh = std::max(xHigh, p.x);
    if (p.runout) continue;
    xLow = std::min(xLow, p.bandLow);
    xHigh = std::max(xHigh, p.bandHigh);
    yLow = std::min(yLow, PaperOrdinate(panel.scatter, p.position));
    yHigh = std::max(yHigh, PaperOrdinate(panel.scatter, p.position));
  }
  xLow = std::floor(xLow);
  xHigh = std::ceil(xHigh);
  auto X = [&](double x) { return x0 + (x - xLow) / (xHigh - xLow) * (x1 - x0); };
  auto Y = [&](double y) { return kBottom - (y - yLow) / (yHigh - yLow) * (kBottom - kTop); };
  const bool weibull = panel.scatter == Scatter::Weibull;
  std::string svg = Format(
      "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\" font-weight=\"bold\">%s</text>\n",
      (x0 + x1) / 2, kTop - 20,
      weibull ? "Weibull paper: u = (N/ETA)^BETA" : "Normal paper: z = (ln N - ln ETA)/SIGMA");
  svg += Format(
      "<rect class=\"frame\" x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" "
      "stroke=\"#222222\"/>\n",
      x0, kTop, x1 - x0, kBottom - kTop);
  for (double percent : kTickPercents) {
    const double y = PaperOrdinate(panel.scatter, percent / 100);
    if (y < yLow || y > yHigh) continue;
    svg += Format(
        "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#dddddd\"/>\n"
        "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"end\">%g</text>\n",
        x0, Y(y), x1, Y(y), x0 - 6, Y(y) + 4, percent);
  }
  for (double x = xLow; x <= xHigh; x += 1) {
    svg += Format(
        "<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"#dddddd\"/>\n"
        "<text x=\"%.2f\" y=\"%.2f\" text-anchor=\"middle\">%g</text>\n",
        X(x), kTop, X(x), kBottom, X(x), kBottom + 16, x);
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
      band += Format("%s%.2f,%.2f", band.empty() ? "" : " ", X(p->bandLow),
                     Y(PaperOrdinate(panel.scatter, p->position)));
    }
    for (auto it = failures.rbegin(); it != failures.rend(); ++it) {
      band += Format(" %.2f,%.2f", X((*it)->bandHigh),
                     Y(PaperOrdinate(panel.scatter, (*it)->position)));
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
      X(lineLow), Y(lineLow), X(lineHigh), Y(lineHigh));
  for (const ProbabilityPoint& p : panel.points) {
    const double y = p.position > 0 ? Y(PaperOrdinate(panel.scatter, p.position)) : kBottom - 4;
    svg += Mark(p.amplitude, X(p.x), y, p.runout);
  }
  return svg;
}

}  // namespace

std::string ProbabilitySvg(const ReportAnalysis& a) {
  std::vector<ProbabilityPanel> panels;
  if (a.scatter) {
    for (const ScatterModel& m : a.scatter->models) {
      if (m.statement.Made()) panels.push_back(ProbabilityPositions(a, m));
    }
  }
  const double width = kPanelWidth * static_cast<double>(std::max<std::size_t>(1, panels.size()));
  std::string svg = Format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
      "viewBox=\"0 0 %.0f %.0f\" font-family=\"sans-serif\" font-size=\"12\">\n"
      "<rect width=\"100%%\" height=\"100%%\" fill=\"#ffffff\"/>\n",
      width, kHeight, width, kHeight);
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
    svg += Format(
        "<text x=\"%.2f\" y=\"%.2f\">open marks: runouts, at the position of the failure "
        "below them; line: the model;</text>\n"
        "<text x=\"%.2f\" y=\"%.2f\">grey: pointwise 95 %% band of the plotting positions "
        "under the model</text>\n",
        kMarginLeft - 50, y, kMarginLeft - 50, y + 16);
  }
  return svg + "</svg>\n";
}

}  // namespace enfit::report
