#include "report/text/material_text.hpp"

#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/format.hpp"
#include "report/text/verdict_text.hpp"
#include "report/version/program_version.hpp"

namespace enfit::report {

namespace {

// What a card says of itself: units, the scatter model, where the constants
// come from and, with stress amplitudes, whether they describe one material,
// so that it can be read without the report beside it.
std::string SelfDescription(const ReportAnalysis& a) {
  const MaterialAnalysis& m = *a.material;
  std::string text = "units = stresses, E and K' in " +
                     std::string(a.request.units == StressUnit::AsFitted ? "the unit of E as typed"
                                                                         : a.unit.Label()) +
                     "; strains as fractions; lives in "
                     "reversals 2N, to which the exponents b and c' belong\n";
  text += Format("scatter = %s\n", ScatterLabel(m.scatter));
  text += m.scatter == Scatter::Lognormal
              ? "scatter_shape = SIGMA, the standard deviation of ln N at one strain amplitude\n"
              : "scatter_shape = BETA, the Weibull shape of the lives at one strain amplitude "
                "(larger: less scatter)\n";
  text += m.jointCard ? "strain_life_from = the joint estimate of the lives and the stress "
                        "amplitudes (maximum likelihood, compatible within the tolerance)\n"
                      : "strain_life_from = the lives alone (strain amplitudes and lives, maximum "
                        "likelihood)\n";
  if (!a.data.columns.HasStress()) return text;  // no cyclic curve, nothing to agree with
  text +=
      "cyclic_curve_from = the stress amplitudes at the controlled strain amplitudes (maximum "
      "likelihood)\n";
  if (m.compatibility && m.compatibility->statement.Made()) {
    const CompatibilityFinding& t = *m.compatibility;
    text += Format("compatible = %s\nstress_difference = %e\nstress_tolerance = %g\n",
                   t.compatible ? "yes" : "no", t.largestStressDifference, t.tolerance);
    text += Format("stresses_agree = %s\nlives_agree = %s\n", t.stressesAgree ? "yes" : "no",
                   t.livesAgree ? "yes" : "no");
  } else {
    text += "compatible = not tested\n";
  }
  return text;
}

}  // namespace

std::string CardFileText(const ReportAnalysis& a) {
  // Whether it can be signed comes first.
  std::string text = VerdictCardLines(a);
  // Every card describes itself, so that it can be read without the report.
  const bool describes = a.material.has_value();
  for (const CardConstant& constant : a.card) {
    const char* key = constant.key.c_str();
    text += Format("%s = %e\n", key, constant.value);
    if (constant.hasLower) text += Format("%s_lower = %e\n", key, constant.lower);
    if (describes && constant.hasLower && constant.lowerAtBound) {
      text += Format("%s_lower_at_bound = yes\n", key);
    }
    if (constant.hasUpper) text += Format("%s_upper = %e\n", key, constant.upper);
    if (describes && constant.hasUpper && constant.upperAtBound) {
      text += Format("%s_upper_at_bound = yes\n", key);
    }
    // A held constant is the engineer's value, not an estimate.
    if (constant.fixed) text += Format("%s_fixed = yes\n", key);
    // Known only within a range: value is the range's value of best likelihood.
    if (constant.heldRange) {
      text += Format("%s_held_low = %e\n%s_held_high = %e\n", key, constant.heldLow, key,
                     constant.heldHigh);
    }
  }
  if (describes) text += SelfDescription(a);
  if (a.meanStress) {
    // Walker's exponent, for a life at any mean stress.
    const MeanStressStudyFinding& s = a.meanStress->study;
    text += Format("mean_stress_model = %s\n", MeanStressLabel(a.meanStress->model));
    if (s.estimable) {
      text += Format("gamma = %e\ngamma_lower = %e\ngamma_upper = %e\n", s.walker.gamma, s.lower,
                     s.upper);
    }
  }
  if (a.material && a.material->level > 0) {
    text += Format("confidence = %g\n", a.material->level);
  }
  text += Format("tests = %d\nrunouts = %d\n", a.data.n, a.data.Runouts());
  text += "data_sha256 = " + a.data.sha256 + "\n";
  // The series' particulars, those given, as typed (control characters blanked).
  for (const auto& [key, value] : a.request.particulars.Keyed()) text += key + " = " + value + "\n";
  // Which program and source wrote the card, as in every output.
  const ProgramVersion& program = ThisProgram();
  text += "program = " + program.name + "\nversion = " + program.version +
          "\ncommit = " + program.commit + "\n";
  // The slips the report warns of go with the card to whoever uses it.
  if (a.material) {
    const std::vector<ReportWarning>& warnings = a.material->warnings;
    for (std::size_t i = 0; i < warnings.size(); ++i) {
      text += Format("warning_%zu = %s: %s\n", i + 1, warnings[i].code.c_str(),
                     warnings[i].message.c_str());
    }
  }
  return text;
}

}  // namespace enfit::report
