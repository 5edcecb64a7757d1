#include "report/json_report.hpp"

#include <nlohmann/json.hpp>

#include "report/file_digest.hpp"

namespace enfit::report {

namespace {

using Json = nlohmann::ordered_json;
using confidence::kParameterCount;
using confidence::kParameterNames;

// Positions 1..5 of a parameter vector as a JSON array.
Json ParameterArray(const std::vector<double>& p) {
  Json array = Json::array();
  for (int i = 1; i <= kParameterCount; ++i) array.push_back(p[i]);
  return array;
}

Json IntervalJson(int i, const confidence::Interval& interval) {
  Json j;
  j["parameter"] = kParameterNames[i];
  j["lower"] = interval.lower.value;
  j["upper"] = interval.upper.value;
  j["lower_at_bound"] = interval.lower.atBound;
  j["upper_at_bound"] = interval.upper.atBound;
  j["lower_at"] = ParameterArray(interval.lower.at);
  j["upper_at"] = ParameterArray(interval.upper.at);
  return j;
}

}  // namespace

std::string JsonReport(const ResultSummary& winner, const MeasurementData& data,
                       const std::vector<AmplitudeRow>& rows,
                       const std::vector<double>& probabilities,
                       const ConfidenceReport* confidence) {
  Json report;
  const confidence::Analysis* a = confidence ? &confidence->analysis : nullptr;
  report["confidence"] = a ? Json(a->level) : Json(nullptr);
  if (a) report["threshold"] = a->threshold;

  Json& d = report["data"];
  d["file"] = data.path;
  d["sha256"] = FileSha256(data.path);
  d["tests"] = data.n;
  d["runouts"] = data.Runouts();
  d["E"] = winner.E;

  Json& source = report["source"];
  source["file"] = winner.path;
  source["optimiser"] = OptimiserName(winner.optimiser);
  source["repetition"] = winner.bestRep;
  source["cost"] = winner.bestCost;
  source["parameters"] = ParameterArray(winner.parameters);

  if (a) {
    Json& refined = report["refined"];
    refined["parameters"] = ParameterArray(a->refined);
    refined["cost"] = a->refinedCost;
    refined["on_bound"] = Json::array();
    for (int position : a->onBound) refined["on_bound"].push_back(kParameterNames[position - 1]);
    refined["starts"] = confidence->starts;
    refined["improved"] = a->improved;
    Json& intervals = report["intervals"];
    intervals = Json::array();
    for (int i = 0; i < kParameterCount; ++i) intervals.push_back(IntervalJson(i, a->intervals[i]));
  }

  Json& lives = report["lives"];
  lives = Json::array();
  for (const AmplitudeRow& row : rows) {
    Json j;
    j["eps_a"] = row.strainAmplitude;
    j["tests"] = row.measuredLives.size();
    j["eta"] = row.onCurve ? Json(row.ETA) : Json(nullptr);
    const std::vector<confidence::Interval>* bounds =
        confidence ? confidence->LivesAt(row.strainAmplitude) : nullptr;
    Json& quantiles = j["quantiles"];
    quantiles = Json::array();
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
      Json q;
      q["p"] = probabilities[i];
      q["life"] = row.onCurve ? Json(row.lives[i]) : Json(nullptr);
      if (bounds) {
        const confidence::Interval& bound = (*bounds)[i];
        q["lower"] = bound.lower.value;
        q["upper"] = bound.upper.value;
        q["lower_at"] = ParameterArray(bound.lower.at);
        q["upper_at"] = ParameterArray(bound.upper.at);
      }
      quantiles.push_back(q);
    }
    lives.push_back(j);
  }

  if (a && !probabilities.empty()) {
    // The design curve as printed, and the plotted band where there is one.
    Json& design = report["design_curve"];
    design["p"] = probabilities.front();
    design["points"] = Json::array();
    for (std::size_t k = 0; k < confidence->amplitudes.size(); ++k) {
      design["points"].push_back(
          {{"eps_a", confidence->amplitudes[k]}, {"life", a->lives[k][0].lower.value}});
    }
  }
  if (a && !a->band.empty()) {
    Json& band = report["band"];
    band = Json::array();
    for (const confidence::BandPoint& point : a->band) {
      band.push_back({{"eps_a", point.eps_a},
                      {"median_lower", point.medianLower},
                      {"median_upper", point.medianUpper},
                      {"design", point.design}});
    }
  }
  return report.dump(2) + "\n";
}

}  // namespace enfit::report
