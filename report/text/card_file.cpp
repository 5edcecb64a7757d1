#include "report/text/material_text.hpp"

#include "report/analysis/report_analysis.hpp"
#include "report/format.hpp"
#include "report/version/program_version.hpp"

namespace enfit::report {

std::string CardFileText(const ReportAnalysis& a) {
  std::string text;
  for (const CardConstant& constant : a.card) {
    text += Format("%s = %e\n", constant.key.c_str(), constant.value);
    if (constant.hasLower) text += Format("%s_lower = %e\n", constant.key.c_str(), constant.lower);
    if (constant.hasUpper) text += Format("%s_upper = %e\n", constant.key.c_str(), constant.upper);
    // A held constant is the engineer's value, not an estimate.
    if (constant.fixed) text += Format("%s_fixed = yes\n", constant.key.c_str());
  }
  if (a.meanStress) {
    // Walker's exponent, for a life at any mean stress.
    const confidence::MeanStressStudy& s = a.meanStress->study;
    text +=
        Format("mean_stress_model = %s\n", confidence::MeanStressModelName(a.meanStress->model));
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
