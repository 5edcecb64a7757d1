#include "report/json/mean_stress_json.hpp"

#include <cmath>

#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/json/p_value_json.hpp"

namespace enfit::report {

namespace {

using Json = nlohmann::ordered_json;

Json TestJson(const GammaTestFinding& t, bool made) {
  Json j;
  j["gamma"] = t.gamma0;
  j["statistic"] = made ? Json(t.statistic) : Json(nullptr);
  AddPValue(j, t.pValue, made);
  return j;
}

}  // namespace

void AddMeanStressJson(Json& report, const ReportAnalysis& analysis) {
  if (!analysis.meanStress) return;
  const MeanStressReport& m = *analysis.meanStress;
  const MeanStressStudyFinding& s = m.study;
  Json j;
  j["model"] = MeanStressLabel(m.model);
  j["from"] = m.withStresses ? "lives_and_stresses" : "lives";
  j["estimable"] = s.estimable;
  j["ratio_spread"] = s.spread;
  Json gamma;
  gamma["value"] = s.estimable ? Json(s.walker.gamma) : Json(nullptr);
  gamma["lower"] = s.estimable ? Json(s.lower) : Json(nullptr);
  gamma["upper"] = s.estimable ? Json(s.upper) : Json(nullptr);
  gamma["lower_on_range_end"] = s.estimable && s.lowerOnBound;
  gamma["upper_on_range_end"] = s.estimable && s.upperOnBound;
  gamma["level"] = m.level;
  gamma["calibration_factor"] = s.factor;
  gamma["calibration_series"] = s.calibrationUsed;
  j["gamma"] = gamma;
  const MeanStressModelFit& stated = m.Stated();
  Json parameters;
  for (int i = 1; i <= kParameterCount; ++i) {
    parameters[ParameterName(analysis.stated, i)] = stated.parameters[static_cast<std::size_t>(i)];
  }
  j["parameters"] = parameters;
  j["log_likelihood"] = -stated.cost;
  j["tests"] = {{"swt", TestJson(s.swtTest, s.estimable)},
                {"none", TestJson(s.noneTest, s.estimable)}};
  Json aic;
  aic["walker"] = s.estimable ? Json(s.walker.Aic()) : Json(nullptr);
  aic["swt"] = s.swt.Aic();
  aic["none"] = s.none.Aic();
  aic["morrow"] = s.morrowFitted ? Json(s.morrow.Aic()) : Json(nullptr);
  j["aic"] = aic;
  Json ratios = Json::array();
  for (double R : m.ratios) ratios.push_back(R);
  j["ratios"] = ratios;
  Json rows = Json::array();
  for (const RatioLives& row : m.rows) {
    const auto end = [](double value) {
      return std::isfinite(value) ? Json(value) : Json(nullptr);
    };
    Json design = Json::object();
    for (std::size_t d = 0; d < row.design.size() && d < analysis.request.designs.size(); ++d) {
      const DesignCurveRequest& request = analysis.request.designs[d];
      design[DesignName(request.R, request.C)] = end(row.design[d]);
    }
    rows.push_back({{"ratio", row.ratio},
                    {"eps_a", row.strainAmplitude},
                    {"lives", row.lives},
                    {"median_lower", end(row.lower)},
                    {"median_upper", end(row.upper)},
                    {"design", design}});
  }
  j["lives"] = rows;
  report["mean_stress"] = j;
}

}  // namespace enfit::report
