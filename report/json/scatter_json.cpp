#include "report/json/scatter_json.hpp"

#include <cmath>

#include "model/parameters.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/round_amplitudes.hpp"
#include "report/analysis/scatter_models.hpp"
#include "report/json/calibration_json.hpp"
#include "report/json/p_value_json.hpp"
#include "report/text/confidence_text.hpp"

namespace enfit::report {

namespace {

using Json = nlohmann::ordered_json;

Json Finite(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }
Json EndValue(const IntervalEnd& end) { return Finite(end.Located().ValueOr(NAN)); }

const char* NameOf(Scatter scatter, int position) {
  return position == kModelParameterCount ? ShapeLabel(scatter) : kParameters[position].name;
}

Json ParametersJson(Scatter scatter, const std::vector<double>& p) {
  Json j = Json::object();
  for (int i = 1; i <= kModelParameterCount; ++i) j[NameOf(scatter, i)] = Finite(p[i]);
  return j;
}

Json ShapeTestJson(const ShapeTest& t) {
  Json j;
  j["parameter"] = ShapeLabel(t.scatter);
  j["computed"] = t.statement.Made();
  j["statistic"] = t.statement.Made() ? Json(t.statistic) : Json(nullptr);
  j["dof"] = t.statement.Made() ? Json(t.dof) : Json(nullptr);
  AddPValue(j, t.pValue, t.statement.Made());
  j["chi_square_p_value"] = t.statement.Made() ? Json(t.chiSquarePValue) : Json(nullptr);
  j["calibration_series"] = t.calibrationUsed;
  j["factor"] = t.factor;
  j["per_amplitude"] = Json::array();
  if (t.statement.Made()) {
    for (const ShapeGroup& g : t.groups) {
      j["per_amplitude"].push_back({{"eps_a", g.eps_a},
                                    {"failures", g.failures},
                                    {"tests", g.rows},
                                    {"estimate", Finite(g.estimate)}});
    }
  }
  if (!t.statement.Made()) j["missing"] = t.statement.Why();
  return j;
}

Json AnalysisJson(const ReportAnalysis& r, const ScatterModel& m, const ModelAnalysis& a) {
  Json j;
  j["level"] = a.level;
  j["threshold"] = a.threshold;
  j["calibration_factor"] = a.calibration.factor;
  j["calibration_method"] = CalibrationMethod(a);
  j["calibrated_ends"] = CalibratedEndsJson(m.scatter, a);
  j["intervals"] = Json::array();
  for (int i = 0; i < kModelParameterCount; ++i) {
    j["intervals"].push_back(
        {{"parameter", NameOf(m.scatter, i + 1)},
         {"lower", EndValue(a.intervals[i].lower)},
         {"upper", EndValue(a.intervals[i].upper)},
         {"lower_at_bound", a.intervals[i].lower.statement.Made() && a.intervals[i].lower.atBound},
         {"upper_at_bound", a.intervals[i].upper.statement.Made() && a.intervals[i].upper.atBound},
         {"lower_threshold", a.intervals[i].lower.threshold},
         {"upper_threshold", a.intervals[i].upper.threshold}});
  }
  j["lives"] = Json::array();
  for (std::size_t k = 0; k < m.amplitudes.size(); ++k) {
    Json row;
    row["eps_a"] = m.amplitudes[k];
    row["quantiles"] = Json::array();
    for (std::size_t q = 0; q < r.request.probabilities.size(); ++q) {
      const double p = r.request.probabilities[q];
      row["quantiles"].push_back({{"p", p},
                                  {"life", Finite(m.lives[k].atProbability[q])},
                                  {"lower", EndValue(a.lives[k][q].lower)},
                                  {"upper", EndValue(a.lives[k][q].upper)},
                                  {"lower_threshold", a.lives[k][q].lower.threshold},
                                  {"upper_threshold", a.lives[k][q].upper.threshold}});
    }
    j["lives"].push_back(row);
  }
  j["design_curves"] = Json::array();
  for (const DesignCurveFinding& d : a.designs) {
    Json curve;
    curve["name"] = DesignName(d.R, d.C);
    curve["threshold"] = d.threshold;
    curve["points"] = Json::array();
    curve["round_amplitude_points"] = Json::array();
    for (std::size_t k = 0; k < d.amplitudes.size(); ++k) {
      const bool round = r.Confidence() && OnlyRoundAmplitude(*r.Confidence(), d.amplitudes[k]);
      curve[round ? "round_amplitude_points" : "points"].push_back(
          {{"eps_a", d.amplitudes[k]},
           {"life", EndValue(d.lower[k])},
           {"life_at_bound", d.lower[k].statement.Made() && d.lower[k].atBound}});
    }
    j["design_curves"].push_back(curve);
  }
  return j;
}

}  // namespace

void AddScatterJson(Json& report, const ReportAnalysis& r) {
  if (!r.scatter) return;
  const ScatterModels& s = *r.scatter;
  Json& models = report["models"];
  models = Json::array();
  for (const ScatterModel& m : s.models) {
    Json j;
    j["name"] = ScatterLabel(m.scatter);
    j["computed"] = m.statement.Made();
    if (m.statement.Made()) {
      j["parameters"] = ParametersJson(m.scatter, m.parameters);
      j["log_likelihood"] = Finite(m.LogLikelihood());
      j["aic"] = Finite(m.Aic());
      j["on_bound"] = Json::array();
      for (int position : m.onBound) j["on_bound"].push_back(NameOf(m.scatter, position));
      if (m.shapeTest) j["shape_test"] = ShapeTestJson(*m.shapeTest);
      if (m.analysis) j["confidence"] = AnalysisJson(r, m, *m.analysis);
    } else {
      j["missing"] = m.statement.Why();
    }
    models.push_back(j);
  }
  report["aic_difference"] = s.compared ? Json(s.aicDifference) : Json(nullptr);
  report["preferred"] = s.preferred ? Json(ScatterLabel(*s.preferred)) : Json(nullptr);
  const ScatterModel* stated =
      s.Find(s.choice == ScatterChoice::Lognormal ? Scatter::Lognormal : Scatter::Weibull);
  report["shape_test"] =
      stated && stated->shapeTest ? ShapeTestJson(*stated->shapeTest) : Json(nullptr);
}

}  // namespace enfit::report
