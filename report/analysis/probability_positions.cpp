#include "report/analysis/probability_positions.hpp"

#include <algorithm>
#include <boost/math/distributions/beta.hpp>
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "report/analysis/report_analysis.hpp"

namespace enfit::report {

using confidence::Scatter;

double PaperOrdinate(Scatter scatter, double F) {
  if (scatter == Scatter::Weibull) return std::log(-std::log1p(-F));
  return boost::math::quantile(boost::math::normal_distribution<double>(), F);
}

double ProbabilityPanel::Ordinate(double percent) const {
  for (const PaperRuling& ruling : rulings) {
    if (ruling.percent == percent) return ruling.ordinate;
  }
  throw std::logic_error("probability paper is not ruled at this probability");
}

std::vector<ProbabilityPoint> PlottingPositions(std::vector<ProbabilityPoint> points,
                                                Scatter scatter) {
  std::stable_sort(points.begin(), points.end(),
                   [](const ProbabilityPoint& p, const ProbabilityPoint& q) {
                     if (p.x != q.x) return p.x < q.x;
                     return !p.runout && q.runout;
                   });
  const double n = static_cast<double>(points.size());
  double rank = 0, position = 0, ordinate = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    ProbabilityPoint& p = points[i];
    if (p.runout) {
      p.adjustedRank = rank;
      p.position = position;
      p.ordinate = ordinate;
      continue;
    }
    rank += (n + 1 - rank) / (n + 1 - static_cast<double>(i));
    position = (rank - 0.3) / (n + 0.4);
    ordinate = PaperOrdinate(scatter, position);
    p.adjustedRank = rank;
    p.position = position;
    p.ordinate = ordinate;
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
  for (double percent : kPaperPercents) {
    panel.rulings.push_back({percent, PaperOrdinate(model.scatter, percent / 100)});
  }
  const confidence::SmoothCost cost(a.data.table, a.data.n, a.Winner().E, model.scatter);
  const confidence::Working w = confidence::ToWorking(model.parameters);
  const double shape = model.parameters[confidence::kParameterCount];
  // Near-equal amplitudes share a marker, as they share a row of the life table.
  const std::vector<double> levels = AmplitudeLevels(a.data, a.request.sameAmplitude);
  for (int k = 1; k <= a.data.n; ++k) {
    const double eps_a = levels[static_cast<std::size_t>(k)];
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
    point.amplitude =
        static_cast<std::size_t>(std::find(panel.amplitudes.begin(), panel.amplitudes.end(),
                                           levels[static_cast<std::size_t>(k)]) -
                                 panel.amplitudes.begin());
    panel.points.push_back(point);
  }
  panel.points = PlottingPositions(std::move(panel.points), model.scatter);
  return panel;
}

std::vector<ProbabilityPanel> ProbabilityPanels(const ReportAnalysis& a) {
  std::vector<ProbabilityPanel> panels;
  if (a.scatter) {
    for (const ScatterModel& m : a.scatter->models) {
      if (m.statement.Made()) panels.push_back(ProbabilityPositions(a, m));
    }
  }
  return panels;
}

}  // namespace enfit::report
