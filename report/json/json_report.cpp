#include "report/json/json_report.hpp"

#include "report/json/history_json.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "model/parameters.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/round_amplitudes.hpp"
#include "report/json/calibration_json.hpp"
#include "report/json/material_json.hpp"
#include "report/json/mean_stress_json.hpp"
#include "report/json/p_value_json.hpp"
#include "report/json/scatter_json.hpp"
#include "report/json/verdict_json.hpp"
#include "report/text/confidence_text.hpp"
#include "report/version/program_version.hpp"

namespace enfit::report {

namespace {

using Json = nlohmann::ordered_json;

// Positions 1..5 of a parameter vector as a JSON array.
Json ParameterArray(const std::vector<double>& p) {
  Json array = Json::array();
  for (int i = 1; i <= kParameterCount; ++i) array.push_back(p[i]);
  return array;
}

// An end's value and the vector at it, or null for an end that could not be
// found (the notes say why).
Json EndValue(const IntervalEnd& end) {
  const auto located = end.Located();
  return located ? Json(*located) : Json(nullptr);
}
Json EndVector(const IntervalEnd& end) {
  return end.statement.Made() ? ParameterArray(end.at) : Json(nullptr);
}
Json OrNull(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// The held values of a point of the range, by name: {"BETA": 5}.
Json HeldAtJson(const HeldRangeAnalysis& range, std::size_t point, Scatter scatter) {
  Json held = Json::object();
  for (std::size_t r = 0; r < range.ranges.size(); ++r) {
    held[ConstantLabel(range.ranges[r].constant, scatter)] = range.points[point][r];
  }
  return held;
}

Json IntervalJson(Scatter scatter, int i, const IntervalFinding& interval) {
  Json j;
  j["parameter"] = ParameterName(scatter, i + 1);
  j["lower"] = EndValue(interval.lower);
  j["upper"] = EndValue(interval.upper);
  j["lower_at_bound"] = interval.lower.statement.Made() && interval.lower.atBound;
  j["upper_at_bound"] = interval.upper.statement.Made() && interval.upper.atBound;
  j["lower_at"] = EndVector(interval.lower);
  j["upper_at"] = EndVector(interval.upper);
  j["lower_threshold"] = interval.lower.threshold;
  j["upper_threshold"] = interval.upper.threshold;
  if (interval.fixed) j["fixed"] = true;
  return j;
}

}  // namespace

std::string JsonReport(const ReportAnalysis& analysis) {
  const ResultSummary& winner = analysis.Winner();
  const MeasurementData& data = analysis.data;
  const std::vector<AmplitudeRow>& rows = analysis.rows;
  const std::vector<double>& probabilities = analysis.request.probabilities;
  const ConfidenceReport* confidence = analysis.Confidence();
  const std::vector<std::string> notes = NoteTexts(analysis.notes);
  Json report;
  const ProgramVersion& program = ThisProgram();
  report["program"] = {
      {"name", program.name}, {"version", program.version}, {"commit", program.commit}};
  const ModelAnalysis* a = confidence ? &confidence->analysis : nullptr;
  report["confidence"] = a ? Json(a->level) : Json(nullptr);
  if (a) report["threshold"] = a->threshold;

  Json& d = report["data"];
  d["file"] = data.path;
  d["sha256"] = data.sha256;
  d["tests"] = data.n;
  d["runouts"] = data.Runouts();
  d["E"] = winner.E;
  if (!data.columns.conversions.empty()) d["conversions"] = data.columns.conversions;
  // The series' particulars, those given.
  for (const auto& [key, value] : analysis.request.particulars.Keyed()) {
    report["particulars"][key] = value;
  }

  const Estimate& estimate = analysis.estimate;
  Json& stated = report["estimate"];
  stated["parameters"] = ParameterArray(estimate.parameters);
  stated["cost"] = estimate.cost;
  stated["source"] = estimate.refined ? "refined" : "file";
  // Which data the estimate, and every statement of the file, comes from.
  stated["from"] = analysis.jointSource ? "lives_and_stresses" : "lives";
  if (analysis.livesAlone) {
    stated["lives_alone"] = {{"parameters", ParameterArray(analysis.livesAlone->parameters)},
                             {"cost", analysis.livesAlone->cost}};
  }
  if (analysis.fixedTest) {
    // The constants held, and their test against the free fit.
    const HeldConstantsTestFinding& t = analysis.fixedTest->test;
    Json& fixed = report["fixed"];
    fixed = Json::object();
    for (const HeldConstant& f : analysis.request.fixed) {
      fixed[ConstantLabel(f.constant, analysis.stated)] = f.value;
    }
    // Every statement of the file is of the model with these values held.
    Json& conditional = report["conditional_on"];
    conditional = Json::array();
    for (const HeldConstant& f : analysis.request.fixed) {
      Json held = {{"constant", ConstantLabel(f.constant, analysis.stated)}, {"value", f.value}};
      for (const HeldRange& r : analysis.request.heldRanges) {
        if (r.constant != f.constant) continue;
        // Known only within a range; value is its value of best likelihood.
        held["low"] = r.low;
        held["high"] = r.high;
        held["values"] = RangeValues(r);
        held["scale"] = LogScaled(r.constant) ? "log" : "linear";
        held["bounds"] = "most_conservative";
      }
      conditional.push_back(held);
    }
    Json& test = report["fixed_test"];
    test["statistic"] = t.statistic;
    test["dof"] = t.dof;
    AddPValue(test, t.pValue);
    test["chi_square_p_value"] = t.plainPValue;
    test["calibration_series"] = t.used;
    test["factor"] = t.factor;
    test["fixed_cost"] = estimate.cost;
    test["free_cost"] = analysis.fixedTest->free.cost;
    test["free_parameters"] = ParameterArray(analysis.fixedTest->free.parameters);
  }
  const HeldRangeAnalysis* range = analysis.heldRange ? &*analysis.heldRange : nullptr;
  if (range) {
    // Where the held analysis ran across the ranges.
    Json& j = report["held_range"];
    j["points"] = Json::array();
    for (std::size_t i = 0; i < range->points.size(); ++i) {
      j["points"].push_back({{"held", HeldAtJson(*range, i, analysis.stated)},
                             {"cost", range->costs[i]},
                             {"p_value", range->pValues[i]},
                             {"grid", i < range->gridPoints}});
    }
    j["best"] = HeldAtJson(*range, range->best, analysis.stated);
    j["grid_points"] = range->gridPoints;
    j["refined_points"] = range->Refined();
    j["design_lives_checked"] = range->designLives;
    j["design_lives_not_monotone"] = range->notMonotone;
  }

  Json& box = report["search_box"];
  box["searched_by"] = analysis.analysisBox ? "analysis" : "optimisers";
  box["narrowed"] = !analysis.request.limits.empty();
  box["lower"] = ParameterArray(analysis.box.lower);
  box["upper"] = ParameterArray(analysis.box.upper);
  if (analysis.box.HoldsDuctilityExponent())
    box["ductility_exponent"] = analysis.box.ductilityExponent;

  Json& source = report["source"];
  source["file"] = winner.path;
  source["optimiser"] = OptimiserName(winner.optimiser);
  source["repetition"] = winner.bestRep;
  source["cost"] = winner.bestCost;
  source["parameters"] = ParameterArray(winner.parameters);

  if (a) {
    Json& refined = report["refined"];
    refined["parameters"] = ParameterArray(a->optimum.refined);
    refined["cost"] = a->optimum.refinedCost;
    refined["on_bound"] = Json::array();
    for (int position : a->optimum.onBound) {
      refined["on_bound"].push_back(ParameterName(confidence->scatter, position));
    }
    refined["starts"] = confidence->starts;
    refined["failed_searches"] = a->optimum.failedSearches;
    refined["improved"] = a->optimum.improved;
    refined["scatter_too_small_to_measure"] = confidence->ScatterTooSmallToMeasure();
    Json& intervals = report["intervals"];
    intervals = Json::array();
    for (int i = 0; i < kParameterCount; ++i) {
      intervals.push_back(IntervalJson(confidence->scatter, i, a->intervals[i]));
      if (range && !a->intervals[i].fixed) {
        const std::size_t k = static_cast<std::size_t>(i);
        intervals.back()["lower_held_at"] =
            HeldAtJson(*range, range->intervalLowerFrom[k], analysis.stated);
        intervals.back()["upper_held_at"] =
            HeldAtJson(*range, range->intervalUpperFrom[k], analysis.stated);
      }
    }
  }

  Json& lives = report["lives"];
  lives = Json::array();
  for (const AmplitudeRow& row : rows) {
    Json j;
    j["eps_a"] = row.strainAmplitude;
    j["tests"] = row.measuredLives.size();
    j["extrapolated"] = row.onCurve && analysis.Extrapolated(row.strainAmplitude);
    j["eta"] = row.onCurve ? Json(row.ETA) : Json(nullptr);
    const std::vector<IntervalFinding>* bounds =
        confidence ? confidence->LivesAt(row.strainAmplitude) : nullptr;
    Json& quantiles = j["quantiles"];
    quantiles = Json::array();
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
      Json q;
      q["p"] = probabilities[i];
      q["life"] = row.onCurve ? Json(row.lives[i]) : Json(nullptr);
      if (bounds) {
        const IntervalFinding& bound = (*bounds)[i];
        q["lower"] = EndValue(bound.lower);
        q["upper"] = EndValue(bound.upper);
        q["lower_at"] = EndVector(bound.lower);
        q["upper_at"] = EndVector(bound.upper);
        q["lower_at_bound"] = bound.lower.statement.Made() && bound.lower.atBound;
        q["upper_at_bound"] = bound.upper.statement.Made() && bound.upper.atBound;
        q["lower_threshold"] = bound.lower.threshold;
        q["upper_threshold"] = bound.upper.threshold;
        if (confidence->modelChoice) {
          const ModelChoice& choice = *confidence->modelChoice;
          const std::size_t k =
              static_cast<std::size_t>(bounds - confidence->analysis.lives.data());
          q["lower_model"] = ScatterLabel(choice.lowerFrom[k][i]);
          q["upper_model"] = ScatterLabel(choice.upperFrom[k][i]);
        }
        if (range) {
          const std::size_t k =
              static_cast<std::size_t>(bounds - confidence->analysis.lives.data());
          q["lower_held_at"] = HeldAtJson(*range, range->livesLowerFrom[k][i], analysis.stated);
          q["upper_held_at"] = HeldAtJson(*range, range->livesUpperFrom[k][i], analysis.stated);
        }
      }
      q["tail"] = probabilities[i] < kTailProbability;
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
          {{"eps_a", confidence->amplitudes[k]}, {"life", EndValue(a->lives[k][0].lower)}});
    }
  }
  if (a) {
    Json& designs = report["design_curves"];
    designs = Json::array();
    const ModelChoice* choice = confidence->modelChoice ? &*confidence->modelChoice : nullptr;
    for (std::size_t d = 0; d < a->designs.size(); ++d) {
      const DesignCurveFinding& design = a->designs[d];
      Json curve;
      curve["name"] = DesignName(design.R, design.C);
      curve["R"] = design.R;
      curve["C"] = design.C;
      curve["p"] = design.p;
      curve["threshold"] = design.threshold;
      curve["tail"] = design.p < kTailProbability;
      curve["points"] = Json::array();
      // The round amplitudes' design lives under a key of their own: the
      // points are the curve's grid.
      curve["round_amplitude_points"] = Json::array();
      for (std::size_t k = 0; k < design.amplitudes.size(); ++k) {
        Json point = {
            {"eps_a", design.amplitudes[k]},
            {"life", EndValue(design.lower[k])},
            {"life_at_bound", design.lower[k].statement.Made() && design.lower[k].atBound},
            {"extrapolated", analysis.Extrapolated(design.amplitudes[k])}};
        if (choice) point["model"] = ScatterLabel(choice->designFrom[d][k]);
        if (range) point["held_at"] = HeldAtJson(*range, range->designFrom[d][k], analysis.stated);
        const bool round = OnlyRoundAmplitude(*confidence, design.amplitudes[k]);
        curve[round ? "round_amplitude_points" : "points"].push_back(point);
      }
      designs.push_back(curve);
    }
    if (choice) {
      Json& j = report["model_choice"];
      j["rule"] = ModelRuleName(choice->rule);
      j["aic_difference"] = choice->aicDifference;
      j["clearly_at"] = kAicClearlyPrefers;
      j["preferred"] = choice->rule == ModelChoice::Rule::ClearlyPreferred
                           ? Json(ScatterLabel(choice->preferred))
                           : Json(nullptr);
      j["ends_from_lognormal"] = choice->fromLognormal;
      j["ends_stated_alone"] = choice->statedAlone;
    }
    const CalibrationFinding& c = a->calibration;
    Json& calibration = report["calibration"];
    calibration["method"] = CalibrationMethod(*a);
    calibration["series"] = c.series;
    calibration["converged"] = c.used;
    calibration["mean_statistic"] = c.used > 0 ? Json(c.meanStatistic) : Json(nullptr);
    calibration["factor"] = c.factor;
    Json& used = calibration["thresholds"];
    Json& plain = calibration["uncalibrated_thresholds"];
    used["two_sided"] = a->threshold;
    plain["two_sided"] = a->uncalibratedThreshold;
    for (const DesignCurveFinding& design : a->designs) {
      used[DesignName(design.R, design.C)] = design.threshold;
      plain[DesignName(design.R, design.C)] = design.uncalibratedThreshold;
    }
    calibration["per_end"] = CalibratedEndsJson(confidence->scatter, *a);
    // Per design curve: its threshold is the narrowest third's.
    Json& narrow = calibration["narrowest_third"];
    narrow = Json::object();
    for (std::size_t d = 0; d < a->designs.size(); ++d) {
      const std::vector<bool>& third = c.oneSidedFromNarrowThird;
      narrow[DesignName(a->designs[d].R, a->designs[d].C)] = d < third.size() && third[d];
    }
    if (c.used > 0) {
      Json& range = calibration["monte_carlo_range"];
      range["two_sided"] = Json::array({a->thresholdLow, a->thresholdHigh});
      for (const DesignCurveFinding& design : a->designs) {
        range[DesignName(design.R, design.C)] =
            Json::array({design.thresholdLow, design.thresholdHigh});
      }
    }
    report["extended_bounds"] = a->extendedBounds;
  }
  if (a && !a->band.empty()) {
    // The first design curve along the band, where it was computed there.
    auto designAt = [a](double eps_a) {
      if (a->designs.empty()) return Json(nullptr);
      const DesignCurveFinding& design = a->designs.front();
      for (std::size_t k = 0; k < design.amplitudes.size(); ++k) {
        if (design.amplitudes[k] == eps_a) return EndValue(design.lower[k]);
      }
      return Json(nullptr);
    };
    Json& band = report["band"];
    band = Json::array();
    for (const BandPointFinding& point : a->band) {
      band.push_back(
          {{"eps_a", point.eps_a},
           {"median_lower", point.medianLower ? OrNull(*point.medianLower) : Json(nullptr)},
           {"median_upper", point.medianUpper ? OrNull(*point.medianUpper) : Json(nullptr)},
           {"design", designAt(point.eps_a)}});
    }
  }
  report["small_series"] = WeakDataTexts(analysis.weakData);
  report["notes"] = notes;
  AddMaterialJson(report, analysis);
  AddScatterJson(report, analysis);
  AddMeanStressJson(report, analysis);
  AddHistoryJson(report, analysis);
  AddVerdictJson(report, analysis);
  return report.dump(2) + "\n";
}

}  // namespace enfit::report
