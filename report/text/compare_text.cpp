#include "report/text/compare_text.hpp"

#include <cmath>

#include "model/parameters.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

// What a p-value says, in words, at the conventional 5 %.
std::string Verdict(const LikelihoodRatioTest& test, const char* rejected, const char* kept) {
  return test.pValue.value < 0.05 ? rejected : kept;
}

}  // namespace

std::string RatioSentence(const CompareAnalysis& a, const MedianRatioFinding& r) {
  const std::string& first = a.series[0].name;
  const std::string& other = a.series[static_cast<std::size_t>(r.series)].name;
  auto end = [](bool computed, double value) {
    return computed ? Format("%.3g", value) : std::string("not computed");
  };
  std::string text = Format("at %g %s lives ", r.eps_a, other.c_str());
  if (r.ratio >= 1) {
    text += Format("%.3g times longer than %s", r.ratio, first.c_str());
  } else {
    text += Format("%.3g times as long as %s", r.ratio, first.c_str());
  }
  text += " (" + end(r.lowerStatement.Made(), r.lower) + " to " +
          end(r.upperStatement.Made(), r.upper) + ")";
  if (r.lowerStatement.Made() && r.upperStatement.Made() && r.lower <= 1 && r.upper >= 1) {
    text += "; equal lives are within the interval";
  }
  return text;
}

std::string CompareText(const CompareAnalysis& a) {
  const ComparisonFinding& c = a.comparison;
  const int G = static_cast<int>(a.series.size());
  std::string text = Format("Comparison of %d series fitted with E = %g\n", G, a.E);
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    const ComparedSeries& s = a.series[g];
    text += Format("  %zu %-12s %s: %d tests (%d runouts); %s fit from %s\n", g + 1, s.name.c_str(),
                   s.data.path.c_str(), s.data.n, s.data.Runouts(),
                   OptimiserName(s.Winner().optimiser), s.Winner().path.c_str());
  }

  text +=
      "\nMaximum-likelihood fits (each series refined from every repetition's final best;\n"
      "pooled: one curve and one shape for all tests together)\n";
  text += Format("  %-6s", "");
  for (const ComparedSeries& s : a.series) text += Format(" %16.16s", s.name.c_str());
  text += Format(" %16s\n", "pooled");
  for (int i = 1; i <= kParameterCount; ++i) {
    text += Format("  %-6s", kParameters[i].name);
    for (const Vector& p : c.separate.parameters) text += Format(" %16s", Rounded(p[i]).c_str());
    text += Format(" %16s\n", Rounded(c.pooled.parameters[0][i]).c_str());
  }
  text += Format("  %-6s", "Cost");
  for (std::size_t g = 0; g < a.series.size(); ++g) {
    text += Format(" %16s", CostText(a.separateCosts[g]).c_str());
  }
  text += Format(" %16s\n", CostText(c.pooled.cost).c_str());
  if (c.improvedByJoint > 0) {
    text += Format(
        "  %d of the separate fits were improved from a joint model's optimum: the local\n"
        "  searches from the repetitions had stopped in a higher minimum\n",
        c.improvedByJoint);
  }

  const ComparisonCalibrationFinding& cal = c.calibration;
  text += Format(
      "\nLikelihood-ratio tests (statistic 2 (Cost of the model - Cost of the larger one);\n"
      "the separate fits have Cost %s)\n",
      CostText(c.separate.cost).c_str());
  if (cal.series > 0) {
    text += Wrapped(
        Format("p-values by simulation: %d sets of series per hypothesis, drawn with the "
               "series' own designs from the fitted smaller model and refitted in both models; "
               "the p-value is (1 + k) / (B + 1), k of the B sets that could be refitted giving a "
               "statistic at or above the data's (\"<\": none did, the p-value is below 1/(B + "
               "1)). The factor is the mean simulated statistic over its degrees of freedom "
               "(never below 1), how far the chi-square law is off in the mean; the last column "
               "is the large-sample chi-square p-value.",
               cal.series),
        "  ", "  ");
  } else {
    text +=
        "  Not calibrated (--calibrate 0): large-sample chi-square p-values, which on series of\n"
        "  a few tens of tests reject somewhat more often than their level.\n";
  }
  text += Format("  %-44s %14s %10s %4s %7s %10s %12s\n", "model", "Cost", "statistic", "dof",
                 "factor", "p-value", "chi-square p");
  auto row = [&](const char* name, double cost, const LikelihoodRatioTest& t) {
    const std::string p = t.pValue.BelowResolution() ? Format("<%.4g", t.pValue.value)
                                                     : Format("%.4g", t.pValue.value);
    text += Format("  %-44s %14s %10.4f %4d %7.4g %10s %12.4g\n", name, CostText(cost).c_str(),
                   t.statistic, t.dof, t.factor, p.c_str(), t.pValueUncalibrated);
  };
  row("same curve and scatter (pooled) vs separate", c.pooled.cost, c.sameCurveAndScatter);
  row("same curve, a shape per series vs separate", c.sameCurve.cost, c.sameCurveOnly);
  row("same shape, a curve per series vs separate", c.sameScatter.cost, c.sameScatterOnly);
  row("pooled vs same curve, a shape per series", c.pooled.cost, c.pooledInSameCurve);
  row("pooled vs same shape, a curve per series", c.pooled.cost, c.pooledInSameScatter);
  text += "  " +
          Verdict(c.sameCurveAndScatter,
                  "The series differ (p < 0.05): they should not be pooled into one curve.",
                  "No difference at the 5 % level: the data are consistent with one curve and "
                  "one scatter.") +
          "\n";
  text += "  " +
          Verdict(c.sameCurveOnly, "Their median curves differ (p < 0.05).",
                  "No difference of the curves at the 5 % level, with the scatter free.") +
          "\n";
  text += "  " +
          Verdict(c.sameScatterOnly, "Their scatter (BETA) differs (p < 0.05).",
                  "No difference of the scatter at the 5 % level, with the curves free.") +
          "\n";

  if (!c.ratios.empty()) {
    text += Format(
        "\nMedian lives compared with %s (%s profile-likelihood intervals of the ratio, each\n"
        "series with its own curve and shape)\n",
        a.series[0].name.c_str(), LevelText(c.level).c_str());
    if (cal.series > 0 && cal.ratio.used > 0) {
      text += Wrapped(
          Format("Threshold %.4g, the chi-square quantile %.4g scaled by %.4g: the mean profile "
                 "statistic of the log ratio at eps_a %g at its true value in %d sets drawn from "
                 "the separate fits (%d refitted), against 1 in large samples.",
                 c.threshold, c.quantile, cal.ratio.factor, cal.eps_a, cal.series, cal.ratio.used),
          "  ", "  ");
    }
    text += Format("  %-10s %-14s %10s %10s %10s\n", "eps_a", "series", "ratio", "lower", "upper");
    for (std::size_t k = 0; k < c.ratios.size(); ++k) {
      const MedianRatioFinding& r = c.ratios[k];
      const std::size_t amplitude = k / static_cast<std::size_t>(G - 1);
      auto end = [](bool computed, double value) {
        return computed ? Format("%10.4g", value) : Format("%10s", "-");
      };
      text += Format("  %-10g %-14.14s %10.4g %s %s%s\n", r.eps_a,
                     a.series[static_cast<std::size_t>(r.series)].name.c_str(), r.ratio,
                     end(r.lowerStatement.Made(), r.lower).c_str(),
                     end(r.upperStatement.Made(), r.upper).c_str(),
                     a.tested[amplitude] ? "" : "  (not tested)");
    }
    for (const MedianRatioFinding& r : c.ratios) text += "  " + RatioSentence(a, r) + "\n";
  }
  return text;
}

}  // namespace enfit::report
