#include "report/svg/svg_plot.hpp"

#include <algorithm>
#include <cmath>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/plot_range.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/round_amplitudes.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"
#include "report/svg/svg_document.hpp"

namespace enfit::report {

namespace {

constexpr Page kPage{800, 600, 90, 770, 50, 470};
constexpr double kLeft = kPage.left, kRight = kPage.right, kTop = kPage.top, kBottom = kPage.bottom;
constexpr int kCurveSamples = 240;
// The panel of the elastic and plastic parts, below the total strains' one
// and on the same lives: room above it for the upper panel's axis labels.
constexpr double kPartsTop = kBottom + 85, kPartsBottom = kPartsTop + 250;

const char* const kCurveColours[] = {"#1f77b4", "#2ca02c", "#9467bd",
                                     "#8c564b", "#e377c2", "#17becf"};
const char* const kMedianColour = "#b22222";

// A runout: an open circle with a short arrow to longer lives, since the
// specimen would have failed somewhere to the right of it.
std::string RunoutMarker(double x, double y, const char* role) {
  // The arrow starts at the circle's right edge, x + 3.5, and its tip lies 11 px further, at x +
  // 14.5. The runout counts in SvgPlot are placed to clear this tip.
  return Format(
      "<g class=\"%s\"><circle cx=\"%.2f\" cy=\"%.2f\" r=\"3.5\" fill=\"#ffffff\" "
      "stroke=\"#222222\" stroke-width=\"1.2\"/><path d=\"M%.2f,%.2f h11 m-4,-3 l4,3 l-4,3\" "
      "fill=\"none\" stroke=\"#222222\" stroke-width=\"1.2\"/></g>\n",
      role, x, y, x + 3.5, y);
}

// Extrapolated: a line solid within the tested lives and dotted beyond, as
// every curve is drawn.
enum class LegendMark { Line, Point, Runout, Area, Square, Triangle, Extrapolated };

// One row of the legend. The label is plain text and is escaped where it is used. Width and dash
// matter only to the Line and Extrapolated marks; rows with other marks pass 0 and null. The dash
// is a borrowed pointer, so it has to point to a literal or a static table.
struct LegendEntry {
  std::string label;
  std::string colour;
  double width;
  const char* dash;  // null for a solid line
  LegendMark mark;
};

// The marks of the elastic and the plastic part, in the plot and the legend.
// A runout's part is drawn open, as its life is: only a lower bound.
std::string Paint(const char* colour, bool open) {
  return open ? Format("fill=\"#ffffff\" stroke=\"%s\" stroke-width=\"1.2\"", colour)
              : Format("fill=\"%s\"", colour);
}
std::string ElasticMark(double x, double y, const char* colour, const char* role,
                        bool open = false) {
  return Format("<rect class=\"%s\" x=\"%.2f\" y=\"%.2f\" width=\"6\" height=\"6\" %s/>\n", role,
                x - 3, y - 3, Paint(colour, open).c_str());
}
std::string PlasticMark(double x, double y, const char* colour, const char* role,
                        bool open = false) {
  return Format("<path class=\"%s\" d=\"M%.2f,%.2f l3.5,6 h-7 z\" %s/>\n", role, x, y - 4,
                Paint(colour, open).c_str());
}

// The size at which LegendRightOf estimates the labels. SvgPlot hands the prologue a 13 of its
// own, so a change here calls for one there.
constexpr double kLegendFont = 13;

// The legend in a column right of the plot area, where it covers nothing.
std::string LegendSvg(const std::vector<LegendEntry>& entries, const LegendColumn& column,
                      double top) {
  const Legend legend{column.x, top};
  const double x = legend.x;
  std::string svg =
      legend.Box(Format("%.2f", column.width), Format("%.2f", Legend::Height(entries.size())));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const LegendEntry& e = entries[i];
    const double row = legend.Row(i);
    switch (e.mark) {
      case LegendMark::Point:
        svg += Format(
            "<circle class=\"legend-point\" cx=\"%.2f\" cy=\"%.2f\" r=\"3.5\" "
            "fill=\"%s\" stroke=\"#ffffff\" stroke-width=\"0.8\"/>\n",
            x + 25, row - 4, e.colour.c_str());
        break;
      case LegendMark::Runout:
        svg += RunoutMarker(x + 20, row - 4, "legend-runout");
        break;
      case LegendMark::Line:
        svg += Polyline({{x + 10, row - 4}, {x + 40, row - 4}}, e.colour.c_str(), e.width, e.dash);
        break;
      case LegendMark::Extrapolated:
        svg += Polyline({{x + 10, row - 4}, {x + 25, row - 4}}, e.colour.c_str(), e.width, nullptr);
        svg += Polyline({{x + 25, row - 4}, {x + 40, row - 4}}, e.colour.c_str(), e.width, e.dash);
        break;
      case LegendMark::Square:
        svg += ElasticMark(x + 25, row - 4, e.colour.c_str(), "legend-elastic");
        break;
      case LegendMark::Triangle:
        svg += PlasticMark(x + 25, row - 4, e.colour.c_str(), "legend-plastic");
        break;
      case LegendMark::Area:
        svg += Format(
            "<rect class=\"legend-band\" x=\"%.2f\" y=\"%.2f\" width=\"30\" height=\"10\" "
            "fill=\"%s\" fill-opacity=\"0.18\"/>\n",
            x + 10, row - 9, e.colour.c_str());
        break;
    }
    svg += LegendLabel(x + 50, row, XmlEscaped(e.label));
  }
  return svg;
}

// A line whose every point lies above the plotted area or every point below
// it shows nothing; the lines here span the whole width and fall from left
// to right, so this is exactly when none of it is visible.
bool WhollyOutside(const std::vector<std::pair<double, double>>& line) {
  // Screen y grows downwards, so a smaller y is higher on the page. For a line without points both
  // tests hold, and draw in SvgPlot then leaves out the line and its legend row.
  const auto above = [](const std::pair<double, double>& p) { return p.second < kTop; };
  const auto below = [](const std::pair<double, double>& p) { return p.second > kBottom; };
  return std::all_of(line.begin(), line.end(), above) ||
         std::all_of(line.begin(), line.end(), below);
}

// A measured point in data units, with its life already doubled to reversals; the axes turn it
// into pixels when it is drawn.
struct PlottedPoint {
  double reversals;
  double strain;
  bool runout;
};

std::string PointsText(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " point" : " points");
}

// Only points a log axis can show; they also fix the ranges.
// The strain axis spans the total strains alone; their parts have a panel of
// their own.
LogAxes PlotAxes(const StrainLifeCurve& curve, const MeasurementData& data,
                 std::vector<PlottedPoint>& points, std::size_t& runouts) {
  points.clear();
  runouts = 0;
  for (int k = 1; k <= data.n; ++k) {
    const double eps_a = data.table[k][1];
    const double reversals = 2 * data.table[k][2];
    if (eps_a > 0 && reversals > 0 && std::isfinite(eps_a) && std::isfinite(reversals)) {
      points.push_back({reversals, eps_a, data.table[k].runout});
      runouts += data.table[k].runout ? 1 : 0;
    }
  }
  // Nothing measured to show: the median curve over the untested lives.
  if (points.empty()) return LogAxes(kPage, kUntestedReversals, StrainDecades(curve, data));
  double xLow = points[0].reversals, xHigh = xLow, yLow = points[0].strain, yHigh = yLow;
  for (const PlottedPoint& p : points) {
    xLow = std::min(xLow, p.reversals);
    xHigh = std::max(xHigh, p.reversals);
    yLow = std::min(yLow, p.strain);
    yHigh = std::max(yHigh, p.strain);
  }
  return LogAxes(kPage, DecadesAround(xLow, xHigh), DecadesAround(yLow, yHigh));
}

// The confidence band of the median curve as one shaded area, its upper
// lives along the amplitudes and back along its lower lives, and the design
// curve as a line.
std::string BandSvg(const LogAxes& axes, const PlotBand& band) {
  std::string svg =
      "<polygon class=\"band\" fill=\"#b22222\" fill-opacity=\"0.18\" stroke=\"none\" points=\"";
  bool first = true;
  auto add = [&](double cycles, double strain) {
    svg += Format("%s%.2f,%.2f", first ? "" : " ", axes.X(2 * cycles), axes.Y(strain));
    first = false;
  };
  // An amplitude where a bound could not be found is left out of the area.
  auto whole = [](const BandPointFinding& p) {
    return p.medianUpper.Made() && p.medianLower.Made();
  };
  for (const BandPointFinding& p : band.points) {
    if (whole(p)) add(*p.medianUpper, p.eps_a);
  }
  for (auto p = band.points.rbegin(); p != band.points.rend(); ++p) {
    if (whole(*p)) add(*p->medianLower, p->eps_a);
  }
  svg += "\"/>\n";
  return svg;
}

// A life that is NaN, infinite or not positive is skipped, and the line joins the points on either
// side of it. Lives come in cycles and are doubled for the axis. Without a usable point the result
// is empty, which draw takes as nothing to show.
std::vector<std::pair<double, double>> DesignLine(const LogAxes& axes,
                                                  const PlotDesignCurve& design) {
  std::vector<std::pair<double, double>> line;
  for (const auto& [eps_a, life] : design.points) {
    if (std::isfinite(life) && life > 0) line.emplace_back(axes.X(2 * life), axes.Y(eps_a));
  }
  return line;
}

// Each design curve its own dash pattern (told apart in black-and-white
// print) and colour.
const char* const kDesignDashes[] = {"10 3 2 3", "4 2", "10 3 2 3 2 3"};
const char* const kDesignColours[] = {"#222222", "#9467bd", "#8c564b"};

// The measured elastic and plastic strain amplitudes: squares and triangles.
std::string StrainPartsSvg(const LogAxes& axes, const StrainParts& parts,
                           std::vector<LegendEntry>& legend) {
  if (parts.reversals.empty()) return "";
  const char* const kElastic = "#1f77b4";
  const char* const kPlastic = "#d62728";
  std::string svg;
  std::size_t elastic = 0, plastic = 0, runouts = 0;
  for (std::size_t i = 0; i < parts.reversals.size(); ++i) {
    const double x = axes.X(parts.reversals[i]);
    const bool runout = i < parts.runout.size() && parts.runout[i];
    runouts += runout ? 1 : 0;
    if (parts.elastic[i] > 0 && std::isfinite(parts.elastic[i])) {
      svg += ElasticMark(x, axes.Y(parts.elastic[i]), kElastic, "elastic-point", runout);
      ++elastic;
    }
    if (parts.plastic[i] > 0 && std::isfinite(parts.plastic[i])) {
      svg += PlasticMark(x, axes.Y(parts.plastic[i]), kPlastic, "plastic-point", runout);
      ++plastic;
    }
  }
  const std::string open = runouts > 0 ? ", open: a runout's" : "";
  legend.push_back({"elastic part sigma_a/E (" + PointsText(elastic) + open + ")", kElastic, 0,
                    nullptr, LegendMark::Square});
  legend.push_back({"plastic part eps_pa (" + PointsText(plastic) + open + ")", kPlastic, 0,
                    nullptr, LegendMark::Triangle});
  return svg;
}

StrainParts MeasuredStrainParts(const ReportAnalysis& a) {
  StrainParts parts;
  if (!a.material || !a.material->cyclic) return parts;
  const CyclicCurveFit& cyclic = *a.material->cyclic;
  for (int k = 1; k <= a.data.n; ++k) {
    parts.reversals.push_back(2 * a.data.table[k][2]);
    parts.elastic.push_back(cyclic.elasticStrain[k]);
    parts.plastic.push_back(cyclic.plasticStrain[k]);
    parts.runout.push_back(a.data.table[k].runout);
  }
  return parts;
}

// The mean-stress model's median curve at each ratio, each test given the
// nearest of them within kSameRatio.
PlotRatios RatioCurves(const ReportAnalysis& a) {
  PlotRatios ratios;
  if (!a.meanStress) return ratios;
  const MeanStressReport& m = *a.meanStress;
  for (const MeanStressReport::Curve& c : m.curves) {
    PlotRatios::Curve curve;
    // SvgPlot cuts the leading "median at " off this label to name the ringed tests, so the
    // wording must change in both places.
    curve.label = Format("median at R = %g", c.ratio);
    for (std::size_t i = 0; i < c.strainAmplitude.size(); ++i) {
      curve.points.emplace_back(c.strainAmplitude[i], c.life[i]);
    }
    ratios.curves.push_back(curve);
  }
  for (int k = 1; k <= a.data.n; ++k) {
    const double R = m.testRatio[static_cast<std::size_t>(k)];
    // Stays -1 when no curve lies within kSameRatio, and the test then gets no ring.
    int nearest = -1;
    for (std::size_t i = 0; i < m.curves.size(); ++i) {
      const double distance = std::fabs(m.curves[i].ratio - R);
      // The strict comparison lets the earlier curve win when two are equally near.
      if (distance <= kSameRatio &&
          (nearest < 0 ||
           distance < std::fabs(m.curves[static_cast<std::size_t>(nearest)].ratio - R))) {
        nearest = static_cast<int>(i);
      }
    }
    // Pushed for every test, matched or not, so that position k - 1 always belongs to test k.
    ratios.testCurve.push_back(nearest);
  }
  return ratios;
}

// Picked by a curve's index in PlotRatios, so its line, its rings and its legend rows agree in
// colour; a sixth curve starts over.
const char* const kRatioColours[] = {"#ff7f0e", "#17becf", "#9467bd", "#2ca02c", "#e377c2"};

// The parts panel's strain axis: around the measured parts, or without them
// that of the total strains, the parts' upper bound, so that a term far
// below the tested strains stays out of sight as there.
Decades PartsDecades(const StrainParts* parts, Decades totals) {
  double low = INFINITY, high = -INFINITY;
  if (parts != nullptr) {
    for (const std::vector<double>* strains : {&parts->elastic, &parts->plastic}) {
      for (double strain : *strains) {
        if (strain > 0 && std::isfinite(strain)) low = std::min(low, strain);
        if (strain > 0 && std::isfinite(strain)) high = std::max(high, strain);
      }
    }
  }
  return low <= high ? DecadesAround(low, high) : totals;
}

}  // namespace

std::string SvgPlot(const ReportAnalysis& a, int* plotted) {
  PlotBand band;
  const ConfidenceReport* confidence = a.Confidence();
  if (confidence != nullptr) {
    band.points = confidence->analysis.band;
    band.level = a.request.confidenceLevel;
    for (const DesignCurveFinding& design : confidence->analysis.designs) {
      PlotDesignCurve line;
      line.name = "design " + DesignName(design.R, design.C) + " (pointwise)";
      // From the lowest amplitude up, as the band; uncomputed points leave a gap.
      for (std::size_t k = design.amplitudes.size(); k-- > 0;) {
        // The curve on its own grid; the round amplitudes are for tables.
        if (OnlyRoundAmplitude(*confidence, design.amplitudes[k])) continue;
        const IntervalEnd& end = design.lower[k];
        line.points.emplace_back(design.amplitudes[k], end.Located().ValueOr(NAN));
      }
      band.designs.push_back(line);
    }
  }
  const std::string caption =
      a.jointSource ? Format("joint estimate of the lives and the stress amplitudes, Cost %.6g",
                             a.estimate.cost)
      : a.estimate.refined ? Format("maximum-likelihood estimate from %d repetitions, Cost %.6g",
                                    a.starts, a.estimate.cost)
                           : std::string();
  const StrainParts parts = MeasuredStrainParts(a);
  const PlotRatios ratios = RatioCurves(a);
  return SvgPlot(
      a.Winner(), a.curve, a.data, a.request.probabilities, plotted,
      confidence != nullptr ? &band : nullptr, parts.reversals.empty() ? nullptr : &parts, caption,
      ratios.curves.empty() ? nullptr : &ratios, a.cardExponents.made ? &a.cardExponents : nullptr);
}

std::string SvgPlot(const ResultSummary& winner, const StrainLifeCurve& curve,
                    const MeasurementData& data, const std::vector<double>& probabilities,
                    int* plotted, const PlotBand* band, const StrainParts* parts,
                    const std::string& caption, const PlotRatios* ratios,
                    const CardExponents* card) {
  std::vector<PlottedPoint> points;
  std::size_t runouts = 0;
  const LogAxes axes = PlotAxes(curve, data, points, runouts);
  if (plotted != nullptr) *plotted = static_cast<int>(points.size());
  const double medianFactor = curve.ProbabilityFactor(0.5);
  // The tested lives, runouts' counts included: within them the lines are
  // solid, beyond them dotted.
  double testedLeft = kLeft, testedRight = kRight;
  if (!points.empty()) {
    double low = points[0].reversals, high = low;
    for (const PlottedPoint& p : points) {
      low = std::min(low, p.reversals);
      high = std::max(high, p.reversals);
    }
    testedLeft = std::max(kLeft, std::min(kRight, axes.X(low)));
    testedRight = std::max(kLeft, std::min(kRight, axes.X(high)));
  }

  const std::string title = "E-N curve of " + data.path + ", " +
                            (caption.empty() ? OptimiserName(winner.optimiser) + std::string(" fit")
                                             : std::string("maximum-likelihood estimate"));
  // The page's size follows from the legend and the footer: the prologue,
  // the background and the heading come last, in front.
  std::string defs = "<defs>" + PlotAreaClip(kPage) + "\n";
  defs += "<clipPath id=\"tested-lives\">" +
          Rect(testedLeft, kTop, testedRight - testedLeft, kBottom - kTop) + "</clipPath>\n";
  defs += "<clipPath id=\"beyond-tested-lives\">" +
          Rect(kLeft, kTop, testedLeft - kLeft, kBottom - kTop) +
          Rect(testedRight, kTop, kRight - testedRight, kBottom - kTop) + "</clipPath>\n";
  defs += "<clipPath id=\"parts-area\">" +
          Rect(kLeft, kPartsTop, kRight - kLeft, kPartsBottom - kPartsTop) + "</clipPath></defs>\n";
  std::string svg;
  LogAxesStyle style;
  style.xTitle = "reversals to failure 2N (reversals; 1 cycle = 2 reversals)";
  style.yTitle = "strain amplitude eps_a (-)";
  svg += LogAxesSvg(axes, style);

  // The curve of probability p is the scale curve moved along the life axis
  // by ProbabilityFactor(p): at 2N reversals it gives the strain of the scale
  // curve at 2N / factor.
  const std::vector<double> reversals = axes.SampledAcross(kCurveSamples);
  auto curveAt = [&](double factor) {
    std::vector<std::pair<double, double>> line;
    for (double r : reversals) line.emplace_back(axes.X(r), axes.Y(curve.Strain(r / factor)));
    return line;
  };

  // Lines go into the drawing and the legend together, and only when some
  // of them can be seen.
  std::vector<LegendEntry> legend;
  if (runouts == 0) {
    legend.push_back(
        {"measured (" + PointsText(points.size()) + ")", "#222222", 0, nullptr, LegendMark::Point});
  } else {
    legend.push_back({"failed (" + PointsText(points.size() - runouts) + ")", "#222222", 0, nullptr,
                      LegendMark::Point});
    legend.push_back({"runout, unbroken (" + PointsText(runouts) + ")", "#222222", 0, nullptr,
                      LegendMark::Runout});
  }
  svg += "<g clip-path=\"url(#plot-area)\">\n<g clip-path=\"url(#tested-lives)\">\n";
  // What lies beyond the tested lives: the same lines, dotted, and the band
  // paler, drawn after the solid ones.
  std::string beyond = "<g clip-path=\"url(#beyond-tested-lives)\">\n";
  std::vector<LegendEntry> bandEntries;
  if (band != nullptr && !band->points.empty()) {
    svg += BandSvg(axes, *band);
    std::string pale = BandSvg(axes, *band);
    pale.replace(pale.find("class=\"band\""), 12, "class=\"band-extrapolated\"");
    pale.replace(pale.find("fill-opacity=\"0.18\""), 19, "fill-opacity=\"0.07\"");
    beyond += pale;
    bandEntries.push_back({"pointwise " + PercentText(band->level) + " % band of the median",
                           kMedianColour, 0, nullptr, LegendMark::Area});
  }
  auto draw = [&](const std::vector<std::pair<double, double>>& line, const LegendEntry& entry,
                  const char* role, std::vector<LegendEntry>& entries) {
    if (WhollyOutside(line)) return;
    svg += Polyline(line, entry.colour.c_str(), entry.width, entry.dash, role);
    const std::string kind = role;
    beyond += Polyline(line, entry.colour.c_str(), entry.width, "1.5 3",
                       (kind + "-extrapolated").c_str());
    entries.push_back(entry);
  };
  std::vector<LegendEntry> curveEntries;
  std::size_t colour = 0;
  for (double p : probabilities) {
    if (p == 0.5) continue;
    const char* c = kCurveColours[colour++ % (sizeof kCurveColours / sizeof kCurveColours[0])];
    draw(curveAt(curve.ProbabilityFactor(p)),
         {"p = " + PercentText(p) + " %", c, 1.4, nullptr, LegendMark::Line}, "curve",
         curveEntries);
  }
  std::vector<LegendEntry> medianEntry;
  draw(curveAt(medianFactor), {"p = 50 % (median)", kMedianColour, 2.2, nullptr, LegendMark::Line},
       "curve", medianEntry);
  if (band != nullptr) {
    std::size_t dash = 0;
    for (const PlotDesignCurve& design : band->designs) {
      const std::size_t which = dash++ % (sizeof kDesignDashes / sizeof kDesignDashes[0]);
      draw(DesignLine(axes, design),
           {design.name, kDesignColours[which], 2.0, kDesignDashes[which], LegendMark::Line},
           "design", bandEntries);
    }
  }
  std::vector<LegendEntry> ratioEntries;
  if (ratios != nullptr) {
    for (std::size_t i = 0; i < ratios->curves.size(); ++i) {
      const PlotRatios::Curve& c = ratios->curves[i];
      std::vector<std::pair<double, double>> line;
      for (const auto& [eps_a, life] : c.points) {
        if (life > 0 && std::isfinite(life)) line.emplace_back(axes.X(2 * life), axes.Y(eps_a));
      }
      draw(line,
           {c.label, kRatioColours[i % (sizeof kRatioColours / sizeof kRatioColours[0])], 1.8,
            nullptr, LegendMark::Line},
           "ratio-curve", ratioEntries);
    }
  }
  svg += "</g>\n" + beyond + "</g>\n</g>\n";
  for (auto* group : {&medianEntry, &ratioEntries, &bandEntries, &curveEntries}) {
    legend.insert(legend.end(), group->begin(), group->end());
  }
  // The dotted style of the lines beyond the tested lives, when any shows.
  if ((testedLeft > kLeft || testedRight < kRight) &&
      (!medianEntry.empty() || !curveEntries.empty())) {
    legend.push_back(
        {"dotted beyond the tested lives", kMedianColour, 2.2, "1.5 3", LegendMark::Extrapolated});
  }

  svg += "<g fill=\"#222222\" stroke=\"#ffffff\" stroke-width=\"0.8\">\n";
  for (const PlottedPoint& p : points) {
    if (p.runout) continue;
    svg += Format("<circle class=\"point\" cx=\"%.2f\" cy=\"%.2f\" r=\"3.5\"/>\n",
                  axes.X(p.reversals), axes.Y(p.strain));
  }
  svg += "</g>\n";
  if (ratios != nullptr) {
    // Each test ringed in the colour of its ratio's curve.
    std::vector<std::size_t> ringed(ratios->curves.size(), 0);
    for (std::size_t k = 0; k < ratios->testCurve.size(); ++k) {
      const int curveIndex = ratios->testCurve[k];
      const double eps_a = data.table[k + 1][1], reversals = 2 * data.table[k + 1][2];
      if (curveIndex < 0 || !(eps_a > 0 && reversals > 0)) continue;
      ++ringed[static_cast<std::size_t>(curveIndex)];
      svg += Format(
          "<circle class=\"ratio-point\" cx=\"%.2f\" cy=\"%.2f\" r=\"6\" fill=\"none\" "
          "stroke=\"%s\" stroke-width=\"1.6\"/>\n",
          axes.X(reversals), axes.Y(eps_a),
          kRatioColours[static_cast<std::size_t>(curveIndex) %
                        (sizeof kRatioColours / sizeof kRatioColours[0])]);
    }
    for (std::size_t i = 0; i < ringed.size(); ++i) {
      if (ringed[i] == 0) continue;
      const std::string label = ratios->curves[i].label.substr(std::string("median at ").size());
      legend.push_back({"tests at " + label + " (" + PointsText(ringed[i]) + ")",
                        kRatioColours[i % (sizeof kRatioColours / sizeof kRatioColours[0])], 0,
                        nullptr, LegendMark::Point});
    }
  }
  // Runouts usually stop at one cycle limit, so several of one amplitude sit
  // on one spot: say how many.
  std::vector<std::pair<const PlottedPoint*, int>> spots;
  for (const PlottedPoint& p : points) {
    if (!p.runout) continue;
    svg += RunoutMarker(axes.X(p.reversals), axes.Y(p.strain), "runout");
    auto spot = std::find_if(spots.begin(), spots.end(), [&p](const auto& s) {
      return s.first->reversals == p.reversals && s.first->strain == p.strain;
    });
    if (spot == spots.end()) {
      spots.emplace_back(&p, 1);
    } else {
      ++spot->second;
    }
  }
  for (const auto& [p, count] : spots) {
    if (count < 2) continue;
    svg += Format(
        "<text class=\"runout-count\" x=\"%.2f\" y=\"%.2f\" font-size=\"10\" "
        "fill=\"#222222\">&#215;%d</text>\n",
        axes.X(p->reversals) + 17, axes.Y(p->strain) + 4, count);
  }

  // The elastic and plastic parts below, on the same lives: the terms of the
  // median curve dashed, the measured parts as squares and triangles.
  const Page partsPage{kPage.width, kPage.height, kLeft, kRight, kPartsTop, kPartsBottom};
  const LogAxes partsAxes(partsPage, Decades{axes.xFirst(), axes.xLast()},
                          PartsDecades(parts, Decades{axes.yFirst(), axes.yLast()}));
  LogAxesStyle partsStyle;
  partsStyle.xTitle = style.xTitle;
  partsStyle.yTitle = "elastic and plastic parts (-)";
  // The lives' 2 and 5 are labelled on the panel above; the parts are read
  // off the decades.
  partsStyle.minorLabels = false;
  svg += "<g class=\"parts-panel\">\n" + LogAxesSvg(partsAxes, partsStyle);
  std::vector<LegendEntry> partsLegend;
  svg += "<g clip-path=\"url(#parts-area)\">\n";
  for (const bool elastic : {true, false}) {
    std::vector<std::pair<double, double>> line;
    for (double r : {reversals.front(), reversals.back()}) {
      const double scale = r / medianFactor;
      line.emplace_back(partsAxes.X(r), partsAxes.Y(elastic ? curve.ElasticStrain(scale)
                                                            : curve.PlasticStrain(scale)));
    }
    const LegendEntry entry{elastic ? "elastic term, 50 %" : "plastic term, 50 %", "#555555", 1.2,
                            elastic ? "8 4" : "2 3", LegendMark::Line};
    if (line.front().second > kPartsBottom && line.back().second > kPartsBottom) continue;
    if (line.front().second < kPartsTop && line.back().second < kPartsTop) continue;
    svg += Polyline(line, entry.colour.c_str(), entry.width, entry.dash,
                    elastic ? "elastic" : "plastic");
    partsLegend.push_back(entry);
  }
  svg += "</g>\n";
  if (parts != nullptr) svg += StrainPartsSvg(partsAxes, *parts, partsLegend);
  svg += "</g>\n";

  std::vector<std::string> labels;
  for (const std::vector<LegendEntry>* entries : {&legend, &partsLegend}) {
    for (const LegendEntry& e : *entries) labels.push_back(XmlEscaped(e.label));
  }
  const LegendColumn column = LegendRightOf(kPage, labels, kLegendFont);
  svg += LegendSvg(legend, column, kTop);
  if (!partsLegend.empty()) svg += LegendSvg(partsLegend, column, kPartsTop);
  Page page = kPage;
  page.width = std::max(kPage.width, column.PageWidth());

  std::string probabilitiesText;
  for (double p : probabilities) {
    probabilitiesText += (probabilitiesText.empty() ? "" : ", ") + PercentText(p) + " %";
  }
  // The footer, each sentence wrapped within the page.
  const std::string sentences[] = {
      Format("sig_f' = %s, b = %s, eps_f' = %s, %s%s = %s, E = %g", Rounded(curve.sig_f).c_str(),
             Rounded(curve.b).c_str(), Rounded(curve.eps_f).c_str(),
             card != nullptr ? ("c' = b + c = " + Rounded(card->cPrime) + ", ").c_str() : "",
             ShapeLabel(curve.scatter), Rounded(curve.Shape()).c_str(), curve.E),
      caption.empty()
          ? Format("%s, repetition %d of %d, itMax %d, Cost %s; lives at probability of failure %s",
                   OptimiserName(winner.optimiser), winner.bestRep, winner.repetitions,
                   winner.itMax, XmlEscaped(winner.bestCostText).c_str(), probabilitiesText.c_str())
          : Format("%s; lives at probability of failure %s", XmlEscaped(caption).c_str(),
                   probabilitiesText.c_str()),
      "Lives across are reversals 2N; the report's life table gives lives N in cycles."};
  std::vector<std::string> footer;
  for (const std::string& sentence : sentences) {
    for (const std::string& line : LinesWithin(sentence, page.width - kLeft - 10, 12)) {
      footer.push_back(line);
    }
  }
  svg += TextLines(footer, kLeft, kPartsBottom + 80, 18, 12);
  page.height = kPartsBottom + 80 + 18 * static_cast<double>(footer.size());
  return Prologue(page.width, page.height, kDocumentFonts, 13) + TitleAndBackground(page, title) +
         defs + Heading(page, title) + svg + "</svg>\n";
}

}  // namespace enfit::report
