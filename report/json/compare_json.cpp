#include "report/json/compare_json.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "model/parameters.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/format.hpp"
#include "report/json/p_value_json.hpp"
#include "report/text/compare_text.hpp"
#include "report/version/program_version.hpp"

namespace enfit::report {

namespace {

using Json = nlohmann::ordered_json;

Json ParameterArray(const std::vector<double>& p) {
  Json array = Json::array();
  for (int i = 1; i <= kParameterCount; ++i) array.push_back(p[i]);
  return array;
}

Json TestJson(const LikelihoodRatioTest& test) {
  Json j = {{"statistic", test.statistic}, {"dof", test.dof}};
  AddPValue(j, test.pValue);
  j["factor"] = test.factor;
  j["p_value_uncalibrated"] = test.pValueUncalibrated;
  return j;
}

Json CalibrationJson(const TestCalibrationFinding& t, int dof) {
  return {{"converged", t.used},
          {"mean_statistic", t.used > 0 ? Json(t.meanStatistic) : Json(nullptr)},
          {"dof", dof},
          {"factor", t.factor}};
}

}  // namespace

std::string CompareJson(const CompareAnalysis& a) {
  const ComparisonFinding& c = a.comparison;
  Json report;
  const ProgramVersion& program = ThisProgram();
  report["program"] = {
      {"name", program.name}, {"version", program.version}, {"commit", program.commit}};
  report["confidence"] = c.level;
  report["E"] = a.E;
  Json& series = report["series"];
  series = Json::array();
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    const ComparedSeries& s = a.series[g];
    Json j;
    j["name"] = s.name;
    j["data"] = {{"file", s.data.path}, {"sha256", s.data.sha256}};
    j["results"] = Json::array();
    for (const ResultSummary& r : s.results) {
      j["results"].push_back(
          {{"file", r.path}, {"sha256", r.sha256}, {"optimiser", OptimiserName(r.optimiser)}});
    }
    j["winner"] = s.Winner().path;
    j["tests"] = s.data.n;
    j["runouts"] = s.data.Runouts();
    j["parameters"] = ParameterArray(c.separate.parameters[g]);
    j["cost"] = a.separateCosts[g];
    series.push_back(j);
  }
  report["separate_cost"] = c.separate.cost;
  report["pooled"] = {{"parameters", ParameterArray(c.pooled.parameters[0])},
                      {"cost", c.pooled.cost}};
  auto perSeries = [](const JointFitFinding& fit) {
    Json list = Json::array();
    for (const Vector& p : fit.parameters) list.push_back(ParameterArray(p));
    return list;
  };
  Json& hypotheses = report["hypotheses"];
  hypotheses["same_curve_and_scatter"] = TestJson(c.sameCurveAndScatter);
  hypotheses["same_curve_and_scatter"]["cost"] = c.pooled.cost;
  hypotheses["same_curve"] = TestJson(c.sameCurveOnly);
  hypotheses["same_curve"]["cost"] = c.sameCurve.cost;
  hypotheses["same_curve"]["parameters"] = perSeries(c.sameCurve);
  hypotheses["same_curve"]["pooled_against"] = TestJson(c.pooledInSameCurve);
  hypotheses["same_scatter"] = TestJson(c.sameScatterOnly);
  hypotheses["same_scatter"]["cost"] = c.sameScatter.cost;
  hypotheses["same_scatter"]["parameters"] = perSeries(c.sameScatter);
  hypotheses["same_scatter"]["pooled_against"] = TestJson(c.pooledInSameScatter);
  Json& calibration = report["calibration"];
  const ComparisonCalibrationFinding& cal = c.calibration;
  const int G = static_cast<int>(a.series.size());
  calibration["method"] = cal.series > 0 ? "bartlett" : "none";
  calibration["series"] = cal.series;
  calibration["eps_a"] = cal.series > 0 && cal.ratio.used > 0 ? Json(cal.eps_a) : Json(nullptr);
  calibration["quantile"] = c.quantile;
  calibration["threshold"] = c.threshold;
  Json& factors = calibration["factors"];
  factors["same_curve_and_scatter"] = CalibrationJson(cal.sameCurveAndScatter, 5 * (G - 1));
  factors["same_curve"] = CalibrationJson(cal.sameCurve, 4 * (G - 1));
  factors["same_scatter"] = CalibrationJson(cal.sameScatter, G - 1);
  factors["pooled_in_same_curve"] = CalibrationJson(cal.pooledInSameCurve, G - 1);
  factors["pooled_in_same_scatter"] = CalibrationJson(cal.pooledInSameScatter, 4 * (G - 1));
  factors["ratios"] = CalibrationJson(cal.ratio, 1);
  Json& ratios = report["ratios"];
  ratios = Json::array();
  const std::size_t others = a.series.size() - 1;
  for (std::size_t k = 0; k < c.ratios.size(); ++k) {
    const MedianRatioFinding& r = c.ratios[k];
    ratios.push_back({{"eps_a", r.eps_a},
                      {"series", r.series + 1},
                      {"name", a.series[static_cast<std::size_t>(r.series)].name},
                      {"tested", static_cast<bool>(a.tested[k / others])},
                      {"ratio", r.ratio},
                      {"lower", r.lowerStatement.Made() ? Json(r.lower) : Json(nullptr)},
                      {"upper", r.upperStatement.Made() ? Json(r.upper) : Json(nullptr)},
                      {"sentence", RatioSentence(a, r)}});
  }
  return report.dump(2) + "\n";
}

}  // namespace enfit::report
