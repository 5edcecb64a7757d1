#pragma once
#include <nlohmann/json.hpp>

#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"

namespace enfit::report {

// Each end's calibrated q of the two-sided statements, as every JSON file
// gives them: per statement its name, what it is (parameter, or the life's
// eps_a and p), the roots it rests on, q and the Cost threshold of its lower
// and upper end and their Monte Carlo 95 % ranges of q, and the roots drawn
// at each end where it was calibrated there (a parameter's), and whether
// each end's tail is the narrowest third's (a life's). Empty without a
// calibration.
inline nlohmann::ordered_json CalibratedEndsJson(Scatter scatter, const ModelAnalysis& a) {
  using Json = nlohmann::ordered_json;
  Json ends = Json::array();
  for (const CalibratedEndsFinding& e : a.calibratedEnds) {
    Json j;
    j["statement"] = CalibratedStatementName(scatter, e.target);
    const bool life = e.target.kind == StatementTarget::Kind::LogLife;
    j["eps_a"] = life ? Json(e.target.eps_a) : Json(nullptr);
    j["p"] = life ? Json(e.target.p) : Json(nullptr);
    j["roots"] = e.roots;
    j["lower_q"] = e.lowerQ;
    j["upper_q"] = e.upperQ;
    j["lower_threshold"] = a.optimum.refinedCost + e.lowerQ / 2;
    j["upper_threshold"] = a.optimum.refinedCost + e.upperQ / 2;
    j["monte_carlo_range"] = {{"lower_q", Json::array({e.lowerQLow, e.lowerQHigh})},
                              {"upper_q", Json::array({e.upperQLow, e.upperQHigh})}};
    j["end_roots"] = {{"lower", e.lowerEndRoots}, {"upper", e.upperEndRoots}};
    j["narrowest_third"] = {{"lower", e.lowerFromNarrowThird}, {"upper", e.upperFromNarrowThird}};
    ends.push_back(j);
  }
  return ends;
}

// The method of the thresholds: "signed_root_per_end", "bartlett" (a scale of
// the chi-square quantile alone, where no end could be calibrated) or
// "none".
inline const char* CalibrationMethod(const ModelAnalysis& a) {
  if (a.calibration.series <= 0) return "none";
  return a.calibratedEnds.empty() ? "bartlett" : "signed_root_per_end";
}

}  // namespace enfit::report
