// The report's sections of the material data card: the constants, the
// cyclic stress-strain curve, the agreement of the two fits, the warnings.
#include "report/text/material_text.hpp"

#include <cmath>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/material_card.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"
#include "report/text/confidence_text.hpp"

namespace enfit::report {

namespace {

std::string EndText(bool has, double value, bool atBound, int digits) {
  if (!has) return Format("%12s ", "not computed");
  return Format("%12s%s", Rounded(value, digits).c_str(), atBound ? "*" : " ");
}

// A value with its interval, each at the digits that tell the three apart.
std::string ValueRow(double value, double lower, double upper) {
  const int digits = DigitsToTellApart(value, lower, upper);
  return Format("%12s  %12s   %12s", Rounded(value, digits).c_str(), Rounded(lower, digits).c_str(),
                Rounded(upper, digits).c_str());
}

std::string ConstantsText(const ReportAnalysis& a, const MaterialAnalysis& m) {
  const std::vector<CardConstant>& card = a.card;
  std::string text =
      Format("\nMaterial data card (%s)\n",
             m.jointCard ? "the joint estimate"
                         : (m.refined ? "the refined optimum" : "the winner's parameters"));
  if (m.cyclic) {
    // Which estimate the card states, and from which data.
    text +=
        m.jointCard
            ? "  Stated from the lives and the stress amplitudes together (the joint estimate;\n"
              "  the two describe one material, see below), as is every statement above\n"
            : "  Stated from the strain amplitudes and lives alone\n";
  }
  text +=
      "  eps_a = sig_f'/E*(2N)^b + eps_f'*(2N)^c' with c' = b + c: the conventional form of\n"
      "  the strain-life curve (2N reversals to failure)";
  text += m.cyclic && m.cyclic->fitted
              ? ";\n  eps_a = sigma_a/E + (sigma_a/K')^(1/n'): the cyclic stress-strain curve\n"
              : "\n";
  bool anyInterval = false, anyBound = false, anyFixed = false, anyHeldRange = false;
  for (const CardConstant& c : card) anyInterval = anyInterval || c.hasLower || c.hasUpper;
  if (anyInterval) {
    text += Format("  %s intervals: profile likelihood for the strain-life constants%s",
                   LevelText(m.level).c_str(), m.jointCard ? " (of the joint\n  likelihood)" : "");
    text += m.cyclic && m.cyclic->hasIntervals ? ", and for K' and n'\n" : "\n";
    text += Format("  %-7s %12s  %12s   %12s\n", "", "value", "lower", "upper");
  }
  for (const CardConstant& c : card) {
    if (c.heldRange) {
      text += Format("  %-7s ", c.name.c_str()) + ValueRow(c.value, c.heldLow, c.heldHigh) +
              "  held within";
      anyHeldRange = true;
    } else if (c.fixed) {
      text += Format("  %-7s %12s", c.name.c_str(), Rounded(c.value, kMostPeopleDigits).c_str());
      text += anyInterval ? Format("  %12s   %12s ", "fixed", "fixed") : std::string("  fixed");
      anyFixed = true;
    } else if (c.hasLower || c.hasUpper) {
      const int digits = DigitsToTellApart(c.value, c.hasLower ? c.lower : c.value,
                                           c.hasUpper ? c.upper : c.value);
      text += Format("  %-7s %12s", c.name.c_str(), Rounded(c.value, digits).c_str());
      text += "  " + EndText(c.hasLower, c.lower, c.lowerAtBound, digits) + "  " +
              EndText(c.hasUpper, c.upper, c.upperAtBound, digits);
      anyBound = anyBound || c.lowerAtBound || c.upperAtBound;
    } else {
      text += Format("  %-7s %12s", c.name.c_str(), Rounded(c.value).c_str());
      if (anyInterval) text += Format("  %12s   %12s ", "-", "-");
    }
    text += "  " + c.meaning + "\n";
  }
  if (anyBound) text += "  *: the end is the search bound, not bounded by the data\n";
  if (anyFixed) text += "  fixed: held at the value given with --fix, not estimated\n";
  if (anyHeldRange) {
    text +=
        "  held within: known only within the range given with --fix, not estimated; the value\n"
        "  is the range's value of best likelihood, every interval the union over the range\n";
  }
  text +=
      "  The fitted c of the result files is the increment of the plastic exponent over b;\n"
      "  the fatigue ductility exponent a solver needs is c' = b + c.\n";
  return text;
}

std::string CyclicText(const ReportAnalysis& a, const CyclicCurveFit& cyclic) {
  const MeasurementData& data = a.data;
  const std::vector<double>& stress = data.columns.stressAmplitude;
  const bool specimenE = !data.columns.modulus.empty();
  std::string text = Format(
      "\nCyclic stress-strain curve: eps_a = sigma_a/E + (sigma_a/K')^(1/n'), fitted as the\n"
      "stress response to the controlled strain: ln sigma_a normal about the curve's stress\n"
      "at each test's eps_a (maximum likelihood, non-linear least squares); eps_pa =\n"
      "eps_a - sigma_a/E is the measured plastic strain amplitude, sigma_a/E the elastic one,\n"
      "with %s\n",
      specimenE
          ? Format("the specimen's E where the file gives it, else E = %g", a.Winner().E).c_str()
          : Format("E = %g", a.Winner().E).c_str());
  const bool names = !data.columns.specimen.empty();
  text += Format("  %6s  %-10s %12s %12s %12s %12s\n", "record", names ? "specimen" : "", "eps_a",
                 "sigma_a", "sigma_a/E", "eps_pa");
  for (int k = 1; k <= data.n; ++k) {
    text +=
        Format("  %6d  %-10s %12s %12s %12s %12s\n", k,
               names ? data.columns.specimen[k].substr(0, 10).c_str() : "",
               Rounded(data.table[k][1], kMostPeopleDigits).c_str(),
               Rounded(stress[k], kMostPeopleDigits).c_str(),
               Rounded(cyclic.elasticStrain[k]).c_str(), Rounded(cyclic.plasticStrain[k]).c_str());
  }
  text += Format("  Tests used: %d of %d\n", cyclic.TestsUsed(), data.n);
  if (!cyclic.fitted) {
    return text +
           "  The curve is not fitted: it needs two tests or more at distinct strain\n"
           "  amplitudes.\n";
  }
  auto constantText = [&](const char* name, double value, double lower, bool lowerAtBound,
                          double upper, bool upperAtBound) {
    if (!cyclic.hasIntervals) return Format("  %-3s %10s", name, Rounded(value).c_str());
    const int digits = DigitsToTellApart(value, lower, upper);
    return Format("  %-3s %10s   %s interval %s%s .. %s%s", name, Rounded(value, digits).c_str(),
                  LevelText(cyclic.level).c_str(), Rounded(lower, digits).c_str(),
                  lowerAtBound ? "*" : "", Rounded(upper, digits).c_str(), upperAtBound ? "*" : "");
  };
  text += constantText("K'", cyclic.K, cyclic.KLower, cyclic.KLowerAtBound, cyclic.KUpper,
                       cyclic.KUpperAtBound);
  text += "\n" + constantText("n'", cyclic.n, cyclic.nLower, cyclic.nLowerAtBound, cyclic.nUpper,
                              cyclic.nUpperAtBound);
  text += "\n";
  if (cyclic.TestsUsed() >= 3) {
    text += Format("  Residual standard deviation of ln sigma_a %.4g (%d degrees of freedom)\n",
                   cyclic.residualSd, cyclic.TestsUsed() - 2);
    if (cyclic.hasIntervals) {
      text +=
          "  Intervals: profile likelihood, the ends where the residual sum of squares minimised\n"
          "  over the other constant has risen by t^2 s^2 (t with those degrees of freedom)\n";
      if (cyclic.KLowerAtBound || cyclic.KUpperAtBound || cyclic.nLowerAtBound ||
          cyclic.nUpperAtBound) {
        text += "  *: the end is the search bound, not bounded by the data\n";
      }
    }
  } else {
    text += "  Two tests fix the curve exactly: no scatter and no intervals.\n";
  }
  return text;
}

std::string CompatibilityText(const MaterialAnalysis& m, const CardExponents& card) {
  const CompatibilityFinding& t = *m.compatibility;
  const CyclicCurveFit& cyclic = *m.cyclic;
  std::string text =
      "\nDo the strain-life constants and the cyclic curve agree?\n"
      "  The constants of the lives alone imply n'_c = b/c' and K'_c = sig_f'/eps_f'^n'_c:\n";
  text += Format("    implied  n'_c = %s, K'_c = %s\n", Rounded(t.nImplied).c_str(),
                 Rounded(t.KImplied).c_str());
  if (cyclic.fitted) {
    text += Format("    fitted   n'   = %s, K'   = %s\n", Rounded(cyclic.n).c_str(),
                   Rounded(cyclic.K).c_str());
  }
  if (m.jointCard && card.made) {
    text +=
        Format("    the card's constants (%s) imply n'_c = %s, K'_c = %s\n", card.estimate.c_str(),
               Rounded(card.nImplied).c_str(), Rounded(card.KImplied).c_str());
  }
  if (!t.statement.Made())
    return text + "  The likelihood-ratio test is not computed: " + t.statement.Why() + ".\n";
  text += Format(
      "  Likelihood ratio (lives: Weibull, runouts censored; ln sigma_a: normal about the\n"
      "  curve): 2*(free - constrained log-likelihood) = %.4g, 2 degrees of freedom;\n",
      t.statistic);
  text += t.pValue.Simulated()
              ? Wrapped(Format("read against %d series of lives and stresses drawn from the "
                               "constrained estimate: %s",
                               t.used, PValueText(t.pValue).c_str()),
                        "  ", "  ")
              : "  " + PValueText(t.pValue) + "\n";
  const Vector& p = t.constrained;
  text += Format(
      "  Constrained joint estimate (K', n' tied to the life curve; the life curve the\n"
      "  stress amplitudes also support):\n"
      "    sig_f %s  b %s  eps_f %s  c %s  BETA %s\n"
      "    c' = %s, K' = %s, n' = %s, Cost of the lives %s\n",
      Rounded(p[1]).c_str(), Rounded(p[2]).c_str(), Rounded(p[3]).c_str(), Rounded(p[4]).c_str(),
      Rounded(p[5]).c_str(), Rounded(p[2] + p[4]).c_str(), Rounded(t.constrainedK).c_str(),
      Rounded(t.constrainedN).c_str(), CostText(t.constrainedCost).c_str());
  text += Wrapped(Format("the constrained curve's stress differs from the fitted curve's by at "
                         "most %.2f %% over the tested strain amplitudes (the most at eps_a = "
                         "%g); the tolerance is %g %% (--stress-tolerance): %s.",
                         100 * t.largestStressDifference, t.largestDifferenceAt, 100 * t.tolerance,
                         t.stressesAgree ? "within it" : "outside it"),
                  "  Stresses: ", "    ");
  text +=
      Wrapped(Format("the constrained median life lies outside the lives-alone estimate's own "
                     "%s pointwise interval at %d tested strain amplitude(s); it moves by "
                     "at most %+.1f %% (at eps_a = %g): %s.",
                     LevelText(t.lifeLevel).c_str(), t.amplitudesOutside, 100 * t.largestLifeShift,
                     t.largestLifeShiftAt, t.livesAgree ? "the lives agree" : "the lives disagree"),
              "  Lives: ", "    ");
  text += Format("  Verdict: %s.\n", t.compatible ? "compatible" : "not compatible");
  text += t.compatible
              ? "  One strain-life curve fits both the lives and the stress amplitudes within the\n"
                "  tolerance. The statistic and p-value above are evidence beside the verdict: on\n"
                "  clean data the test rejects differences no solver would notice.\n"
              : Wrapped(
                    "no single strain-life curve fits both the lives and the stresses, so "
                    "the card's K', n' and strain-life constants do not describe one "
                    "material: a solver that uses both (a notch correction with K', n' and a "
                    "life from the strain-life curve) is not consistent. Check E and the "
                    "half-life stresses before using such a card.",
                    "  Warning: ", "    ");
  return text;
}

std::string ConventionalText(const ConventionalConstantsFinding& c) {
  std::string text =
      "\nConventional constants (the standard test-practice calculation: straight lines of\n"
      "ln sigma_a and of ln eps_pa on ln 2N by least squares, failures only), a cross-check\n"
      "with a lab's own spreadsheet";
  const bool intervals = c.strength.hasIntervals || c.ductility.hasIntervals;
  text += intervals ? Format("; %s intervals from the t distribution\n", LevelText(c.level).c_str())
                    : std::string("\n");
  text += Format("  %-7s %12s  %12s   %12s  %s\n", "", "value", "lower", "upper", "failures");
  auto row = [&](const char* name, const ConventionalLineFit& line, bool coefficient) {
    if (!line.fitted) {
      return Format("  %-7s %12s  %12s   %12s  %d\n", name, "not fitted", "-", "-", line.used);
    }
    const double value = coefficient ? line.coefficient : line.exponent;
    const double lower = coefficient ? line.coefficientLower : line.exponentLower;
    const double upper = coefficient ? line.coefficientUpper : line.exponentUpper;
    return line.hasIntervals ? Format("  %-7s ", name) + ValueRow(value, lower, upper) +
                                   Format("  %d\n", line.used)
                             : Format("  %-7s %12s  %12s   %12s  %d\n", name,
                                      Rounded(value).c_str(), "-", "-", line.used);
  };
  text += row("sig_f'", c.strength, true);
  text += row("b", c.strength, false);
  text += row("eps_f'", c.ductility, true);
  text += row("c'", c.ductility, false);
  return text;
}

std::string WarningsText(const std::vector<ReportWarning>& warnings) {
  if (warnings.empty()) return "";
  std::string text =
      "\nWarnings (likely slips: a wrong unit, a mistyped value, a test far from the fit)\n";
  for (const ReportWarning& w : warnings) text += "  " + w.code + ": " + w.message + "\n";
  return text;
}

}  // namespace

std::string MaterialText(const ReportAnalysis& a) {
  if (!a.material) return "";
  const MaterialAnalysis& m = *a.material;
  std::string text = ConstantsText(a, m);
  if (m.cyclic) text += CyclicText(a, *m.cyclic);
  if (m.conventional) text += ConventionalText(*m.conventional);
  if (m.compatibility) text += CompatibilityText(m, a.cardExponents);
  return text + WarningsText(m.warnings);
}

std::string CardInFullText(const ReportAnalysis& a) {
  return a.material ? ConstantsText(a, *a.material) : std::string();
}

std::string CyclicCurveText(const ReportAnalysis& a) {
  return a.material && a.material->cyclic ? CyclicText(a, *a.material->cyclic) : std::string();
}

std::string ConventionalSectionText(const ReportAnalysis& a) {
  return a.material && a.material->conventional ? ConventionalText(*a.material->conventional)
                                                : std::string();
}

std::string CompatibilitySectionText(const ReportAnalysis& a) {
  return a.material && a.material->compatibility ? CompatibilityText(*a.material, a.cardExponents)
                                                 : std::string();
}

}  // namespace enfit::report
