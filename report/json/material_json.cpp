#include "report/json/material_json.hpp"

#include <cmath>

#include "report/analysis/finding_types.hpp"
#include "report/analysis/material_card.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/json/p_value_json.hpp"

namespace enfit::report {

namespace {

using Json = nlohmann::ordered_json;

Json Finite(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

// Which response the practical verdict found in disagreement: the stresses
// (the two cyclic curves) and the lives (the constrained medians against
// the lives' own intervals).
void AddCompatibilitySides(Json& j, const CompatibilityFinding& t) {
  const bool made = t.statement.Made();
  j["stresses_agree"] = made ? Json(t.stressesAgree) : Json(nullptr);
  j["lives_agree"] = made ? Json(t.livesAgree) : Json(nullptr);
  j["largest_life_shift"] = made ? Json(t.largestLifeShift) : Json(nullptr);
  j["largest_life_shift_at"] = made ? Json(t.largestLifeShiftAt) : Json(nullptr);
  j["amplitudes_outside"] = made ? Json(t.amplitudesOutside) : Json(nullptr);
  j["life_level"] = made ? Json(t.lifeLevel) : Json(nullptr);
}

}  // namespace

void AddMaterialJson(Json& report, const ReportAnalysis& a) {
  if (!a.material) return;
  const MaterialAnalysis& m = *a.material;
  Json& card = report["material_card"];
  card = Json::object();
  for (const CardConstant& c : a.card) {
    card[c.key] = {{"value", Finite(c.value)},
                   {"lower", c.hasLower ? Finite(c.lower) : Json(nullptr)},
                   {"upper", c.hasUpper ? Finite(c.upper) : Json(nullptr)}};
    if (c.fixed) card[c.key]["fixed"] = true;
    if (c.heldRange) card[c.key]["held_range"] = Json::array({c.heldLow, c.heldHigh});
  }
  if (m.cyclic) {
    const CyclicCurveFit& cyclic = *m.cyclic;
    Json& j = report["cyclic_curve"];
    j["K"] = cyclic.fitted ? Finite(cyclic.K) : Json(nullptr);
    j["n"] = cyclic.fitted ? Finite(cyclic.n) : Json(nullptr);
    j["K_interval"] =
        cyclic.hasIntervals ? Json::array({cyclic.KLower, cyclic.KUpper}) : Json(nullptr);
    j["n_interval"] =
        cyclic.hasIntervals ? Json::array({cyclic.nLower, cyclic.nUpper}) : Json(nullptr);
    j["residual_sd"] = cyclic.TestsUsed() >= 3 ? Finite(cyclic.residualSd) : Json(nullptr);
    j["tests_used"] = cyclic.TestsUsed();
  }
  if (m.conventional) {
    const ConventionalConstantsFinding& c = *m.conventional;
    auto pair = [](bool has, double lower, double upper) {
      return has ? Json::array({Finite(lower), Finite(upper)}) : Json(nullptr);
    };
    auto line = [&](const ConventionalLineFit& l, const char* coefficient, const char* exponent) {
      Json j;
      j[coefficient] = l.fitted ? Finite(l.coefficient) : Json(nullptr);
      j[exponent] = l.fitted ? Finite(l.exponent) : Json(nullptr);
      j[std::string(coefficient) + "_interval"] =
          pair(l.hasIntervals, l.coefficientLower, l.coefficientUpper);
      j[std::string(exponent) + "_interval"] =
          pair(l.hasIntervals, l.exponentLower, l.exponentUpper);
      j["failures_used"] = l.used;
      return j;
    };
    report["conventional"] = {{"strength", line(c.strength, "sig_f", "b")},
                              {"ductility", line(c.ductility, "eps_f", "c")}};
  }
  if (a.cardExponents.made) {
    const CardExponents& e = a.cardExponents;
    report["card_exponents"] = {{"c_prime", Finite(e.cPrime)},
                                {"n_implied", Finite(e.nImplied)},
                                {"K_implied", Finite(e.KImplied)},
                                {"estimate", e.estimate}};
  }
  if (m.compatibility) {
    const CompatibilityFinding& t = *m.compatibility;
    Json& j = report["compatibility"];
    j["K_implied"] = Finite(t.KImplied);
    j["n_implied"] = Finite(t.nImplied);
    j["statistic"] = t.statement.Made() ? Json(t.statistic) : Json(nullptr);
    AddPValue(j, t.pValue, t.statement.Made());
    j["chi_square_p_value"] = t.statement.Made() ? Json(t.chiSquarePValue) : Json(nullptr);
    j["largest_stress_difference"] =
        t.statement.Made() ? Finite(t.largestStressDifference) : Json(nullptr);
    j["tolerance"] = t.tolerance;
    j["compatible"] = t.statement.Made() ? Json(t.compatible) : Json(nullptr);
    AddCompatibilitySides(j, t);
    if (t.statement.Made()) {
      Json parameters = Json::array();
      for (int i = 1; i <= 5; ++i) parameters.push_back(t.constrained[i]);
      j["constrained"] = {
          {"parameters", parameters}, {"K", Finite(t.constrainedK)}, {"n", Finite(t.constrainedN)}};
    } else {
      j["constrained"] = nullptr;
      j["missing"] = t.statement.Why();
    }
  }
  Json& warnings = report["warnings"];
  warnings = Json::array();
  for (const ReportWarning& w : m.warnings) {
    warnings.push_back({{"code", w.code}, {"message", w.message}});
  }
}

}  // namespace enfit::report
