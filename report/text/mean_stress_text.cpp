#include "report/text/mean_stress_text.hpp"

#include <cmath>

#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

std::string LifeCell(double cycles) { return RoundedLife(cycles); }

std::string TestText(const char* what, const GammaTestFinding& t) {
  std::string text = Format("  %s (gamma = %g): statistic %.4g", what, t.gamma0, t.statistic);
  if (t.pValue.Simulated()) {
    return text + ";\n" +
           Wrapped(Format("read against %d series drawn from the fit with gamma = %g: %s", t.used,
                          t.gamma0, PValueText(t.pValue).c_str()),
                   "    ", "    ");
  }
  return text + ", " + PValueText(t.pValue) + "\n";
}

}  // namespace

std::string MeanStressText(const ReportAnalysis& a) {
  if (!a.meanStress) return "";
  const MeanStressReport& m = *a.meanStress;
  const MeanStressStudyFinding& s = m.study;
  std::string text =
      "\nMean stress (R = sigma_min/sigma_max of each test at half-life; Walker: ln ETA(eps_a, R)\n"
      "= ln ETA_0(eps_a) - ((1 - gamma)/b) ln((1 - R)/2), gamma = 1 no effect, 0.5 SWT-like;\n"
      "Morrow: sig_f' - sigma_m in the elastic term)\n";
  text += Format("  stated model: %s\n", MeanStressLabel(m.model));
  text += m.withStresses
              ? "  fitted to the lives and the stress amplitudes together, as the card is\n"
              : "  fitted to the lives alone\n";
  if (s.estimable) {
    text += Format("  gamma = %.4f, %g %% profile-likelihood interval %.4f%s .. %.4f%s\n",
                   s.walker.gamma, 100 * m.level, s.lower, s.lowerOnBound ? "*" : "", s.upper,
                   s.upperOnBound ? "*" : "");
    if (s.calibrationUsed > 0) {
      text += Wrapped(Format("(threshold calibrated for the sample size by %d series drawn from "
                             "Walker's fit: %.4g times the chi-square's, also for the lives at "
                             "the ratios)",
                             s.calibrationUsed, s.factor),
                      "  ", "  ");
    }
    if (s.lowerOnBound || s.upperOnBound) {
      text += Format("  (* the end of the range searched, %g .. %g)\n", kGammaLower, kGammaUpper);
    }
    text += TestText("SWT-like", s.swtTest);
    text += TestText("no mean-stress effect", s.noneTest);
  } else {
    text += Wrapped(Format("gamma is not determined by these tests: their stress ratios do not "
                           "spread (ln((1 - R)/2) varies by %.3g)",
                           s.spread),
                    "  ", "  ");
  }
  text += Format("  %-8s %6s %18s %14s\n", "model", "gamma", "log-likelihood", "AIC");
  const struct {
    const char* name;
    const MeanStressModelFit* fit;
    bool made;
  } models[] = {{"walker", &s.walker, s.estimable},
                {"swt", &s.swt, true},
                {"none", &s.none, true},
                {"morrow", &s.morrow, s.morrowFitted}};
  for (const auto& model : models) {
    if (!model.made) continue;
    const bool morrow = model.fit == &s.morrow;
    text += Format("  %-8s %6s %18s %14s\n", model.name,
                   morrow ? "-" : Format("%.4f", model.fit->gamma).c_str(),
                   CostText(-model.fit->cost).c_str(), CostText(model.fit->Aic()).c_str());
  }
  // The curve and scatter come with the model: the report's estimate above
  // lumps the ratios together.
  const MeanStressModelFit& stated = m.Stated();
  text += Wrapped(
      Format("%s fit: sig_f = %s, b = %s, eps_f = %s, c = %s, %s = %s", MeanStressLabel(m.model),
             Rounded(stated.parameters[1]).c_str(), Rounded(stated.parameters[2]).c_str(),
             Rounded(stated.parameters[3]).c_str(), Rounded(stated.parameters[4]).c_str(),
             ShapeLabel(a.stated), Rounded(stated.parameters[5]).c_str()),
      "  ", "    ");
  if (!m.noLives.empty()) return text + Wrapped(m.noLives, "  ", "  ");
  const bool interval = a.request.confidenceLevel > 0;
  text += Format(
      "  Lives at stress ratios (%s model%s)\n", MeanStressLabel(m.model),
      interval ? Format("; the median's %g %% profile-likelihood interval", 100 * m.level).c_str()
               : "");
  std::string header = Format("  %6s %10s", "R", "eps_a");
  for (double p : a.request.probabilities) header += Format(" %14s", Format("N(p=%g)", p).c_str());
  if (interval) header += Format(" %14s %14s", "median lower", "median upper");
  const bool designs = interval && !m.rows.empty() && !m.rows.front().design.empty();
  if (designs) {
    for (const DesignCurveRequest& d : a.request.designs) {
      header += Format(" %12s", DesignName(d.R, d.C).c_str());
    }
  }
  text += header + "\n";
  for (const RatioLives& row : m.rows) {
    text += Format("  %6.3g %10.6g", row.ratio, row.strainAmplitude);
    for (double life : row.lives) text += Format(" %14s", LifeCell(life).c_str());
    if (interval) {
      for (double end : {row.lower, row.upper}) {
        text += Format(" %14s", std::isfinite(end) ? LifeCell(end).c_str() : "not found");
      }
      for (double life : row.design) {
        text += Format(" %12s", std::isfinite(life) ? LifeCell(life).c_str() : "not found");
      }
    }
    text += "\n";
  }
  if (designs) {
    text += Wrapped(
        "R..C..: pointwise design lives at the ratio, one-sided lower bounds of N(1 - R) at "
        "confidence C from the profile likelihood, their thresholds calibrated by the C-quantile "
        "of the signed root of ln N(1 - R) at each tested ratio's middle amplitude in the series "
        "drawn from Walker's fit, as the curve's own design curves are.",
        "  ", "  ");
  }
  return text;
}

}  // namespace enfit::report
