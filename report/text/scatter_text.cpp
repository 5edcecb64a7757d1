#include "report/text/scatter_text.hpp"

#include <algorithm>
#include <cmath>

#include "model/parameters.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/scatter_models.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"
#include "report/text/confidence_text.hpp"

namespace enfit::report {

namespace {

std::string LifeCell(double cycles) { return RoundedLife(cycles); }

std::string ModelName(Scatter scatter) {
  return scatter == Scatter::Weibull ? "Weibull" : "lognormal";
}

std::string ComparisonText(const ScatterModels& s) {
  std::string text =
      s.withStresses
          ? "\nScatter models (maximised joint log-likelihood of the lives N, densities in "
            "cycles,\n"
            "and of the stress amplitudes, profiled over their scatter and without its constant;\n"
            "AIC = 2k - 2 log-likelihood with k = 5 free parameters, the lower the better)\n"
          : "\nScatter models (maximised log-likelihood of the lives N, densities in cycles;\n"
            "AIC = 2k - 2 log-likelihood with k = 5 free parameters, the lower the better)\n";
  text += Format("  %-10s %18s %18s\n", "model", "log-likelihood", "AIC");
  for (const ScatterModel& m : s.models) {
    if (!m.statement.Made()) {
      text +=
          Format("  %-10s not fitted: %s\n", ScatterLabel(m.scatter), m.statement.Why().c_str());
      continue;
    }
    text += Format("  %-10s %18s %18s\n", ScatterLabel(m.scatter),
                   CostText(m.LogLikelihood()).c_str(), CostText(m.Aic()).c_str());
  }
  if (!s.compared) return text;
  text += Format("  AIC(weibull) - AIC(lognormal) = %.4g: ", s.aicDifference);
  if (s.preferred) {
    text += "the data prefer the " + ModelName(*s.preferred) + " model\n";
  } else {
    text += "below 2, the data do not distinguish the two\n";
  }
  return text;
}

std::string ShapeTestText(const ScatterModel& m) {
  if (!m.shapeTest) return "";
  const ShapeTest& t = *m.shapeTest;
  const char* shape = ShapeLabel(m.scatter);
  std::string text = Format(
      "\nDoes the scatter depend on the amplitude? (%s model: likelihood-ratio test of one\n"
      "%s for all amplitudes against one per amplitude with at least %d failures, the\n"
      "curve shared; tests at other amplitudes join the nearest such amplitude)\n",
      ModelName(m.scatter).c_str(), shape, kShapeTestFailures);
  if (!t.statement.Made()) return text + "  Not computed: " + t.statement.Why() + "\n";
  text += Format("  %10s %8s %6s %14s\n", "eps_a", "failures", "tests", shape);
  for (const ShapeGroup& g : t.groups) {
    text +=
        Format("  %10.6g %8d %6d %14s\n", g.eps_a, g.failures, g.rows, Rounded(g.estimate).c_str());
  }
  text += Format("  one %s: %s; statistic %.4g, %d degree%s of freedom", shape,
                 Rounded(m.parameters[kParameterCount]).c_str(), t.statistic, t.dof,
                 t.dof == 1 ? "" : "s");
  if (t.pValue.Simulated()) {
    text += ";\n" + Wrapped(Format("read against %d series drawn from the one-%s fit (mean "
                                   "statistic %.4g, %.4g times the chi-square's): %s",
                                   t.calibrationUsed, shape, t.meanStatistic, t.factor,
                                   PValueText(t.pValue).c_str()),
                            "  ", "  ");
  } else {
    text += ", " + PValueText(t.pValue) + "\n";
  }
  if (t.pValue.value < 0.05) {
    text += Wrapped(Format("the scatter changes with the amplitude (p < 0.05): the %s model's one "
                           "%s, and every bound that rests on it, rests on an assumption the "
                           "data contradict.",
                           ModelName(m.scatter).c_str(), shape),
                    "  Warning: ", "    ");
  }
  return text;
}

std::string EndCell(const IntervalEnd& end, int digits) {
  if (!end.statement.Made()) return "not computed";
  return Rounded(end.value, digits) + (end.atBound ? "*" : "");
}

std::string LifeEndCell(const IntervalEnd& end, int direction) {
  if (!end.statement.Made()) return "-";
  return (end.atBound ? (direction < 0 ? "<" : ">") : "") + LifeCell(end.value);
}

std::string LognormalText(const ReportAnalysis& r, const ScatterModel& m) {
  std::string text =
      "\nLognormal model: ln N at eps_a normal with mean ln ETA (the curve gives the median\n"
      "life ETA) and standard deviation SIGMA; maximum-likelihood estimate by bounded local\n"
      "searches from the Weibull estimate and every repetition's final best (SIGMA from\n"
      "BETA as pi/(sqrt(6) BETA)), every Cost the model's exact one\n";
  if (!m.statement.Made()) return text + "  Not fitted: " + m.statement.Why() + "\n";
  const ModelAnalysis* a = m.analysis ? &*m.analysis : nullptr;
  if (a) {
    if (!a->calibratedEnds.empty()) {
      text += Format(
          "  %-6s %14s   %s confidence interval (profile likelihood, each end at its own "
          "calibrated threshold)\n",
          "", "estimate", LevelText(a->level).c_str());
    } else {
      text += Format(
          "  %-6s %14s   %s confidence interval (profile likelihood, Cost at or below "
          "%s)\n",
          "", "estimate", LevelText(a->level).c_str(), CostText(a->threshold).c_str());
    }
  }
  bool anyAtBound = false;
  for (int i = 1; i <= kParameterCount; ++i) {
    const char* name = i == kParameterCount ? "SIGMA" : kParameters[i].name;
    if (!a) {
      text += Format("  %-6s %14s", name, Rounded(m.parameters[i]).c_str());
    } else {
      const IntervalFinding& interval = a->intervals[i - 1];
      const int digits =
          DigitsToTellApart(m.parameters[i], interval.lower.value, interval.upper.value);
      text += Format("  %-6s %14s", name, Rounded(m.parameters[i], digits).c_str());
      text += Format("   %s .. %s", EndCell(interval.lower, digits).c_str(),
                     EndCell(interval.upper, digits).c_str());
      anyAtBound = anyAtBound || (interval.lower.statement.Made() && interval.lower.atBound) ||
                   (interval.upper.statement.Made() && interval.upper.atBound);
    }
    text += "\n";
  }
  text += Format("  %-6s %14s  negative log-likelihood of the data (-)\n", "Cost",
                 CostText(m.cost).c_str());
  const SearchRange& bounds = m.bounds;
  for (int position : m.onBound) {
    text += Format("  %s is on its search bound (searched within %g..%g)\n",
                   position == kParameterCount ? "SIGMA" : kParameters[position].name,
                   bounds.lower[position], bounds.upper[position]);
  }
  if (anyAtBound) {
    text += "  *: the end is the edge of the range searched, not bounded by the data\n";
  }

  // The lives: N(p) = ETA * exp(SIGMA z_p), with their bounds.
  const std::vector<double>& probabilities = r.request.probabilities;
  text += "  Lives in cycles, N(p) = ETA * exp(SIGMA * z_p), z_p the standard normal quantile";
  text +=
      a ? Format(";\n  lower, upper: %s confidence bounds\n", LevelText(a->level).c_str()) : "\n";
  std::string head = Format("  %10s %10s", "eps_a", "ETA");
  for (double p : probabilities) {
    head += Format(" %10s", ("N(" + PercentText(p) + "%)").c_str());
    if (a) head += Format(" %10s %10s", "lower", "upper");
  }
  text += head + "\n";
  for (std::size_t k = 0; k < m.amplitudes.size(); ++k) {
    const double eps_a = m.amplitudes[k];
    std::string line = Format("  %10.6g %10s", eps_a, LifeCell(m.lives[k].median).c_str());
    for (std::size_t j = 0; j < probabilities.size(); ++j) {
      line += Format(" %10s", LifeCell(m.lives[k].atProbability[j]).c_str());
      if (a) {
        line += Format(" %10s %10s", LifeEndCell(a->lives[k][j].lower, -1).c_str(),
                       LifeEndCell(a->lives[k][j].upper, +1).c_str());
      }
    }
    text += line + "\n";
  }
  if (!a) return text;
  if (!a->designs.empty()) {
    text += "  Design curves (one-sided lower bounds of N(1 - R) at confidence C, thresholds";
    text += a->calibration.series == 0 ? " the chi-square ones)\n"
                                       : " calibrated as those of the Weibull model)\n";
    std::string names = Format("  %10s", "eps_a");
    for (const DesignCurveFinding& d : a->designs) {
      names += Format(" %12s", DesignName(d.R, d.C).c_str());
    }
    text += names + "\n";
    const std::vector<double>& amplitudes = a->designs.front().amplitudes;
    for (std::size_t k = 0; k < amplitudes.size(); ++k) {
      // The life table's amplitudes; the grid between them is in the JSON.
      if (std::find(m.amplitudes.begin(), m.amplitudes.end(), amplitudes[k]) ==
          m.amplitudes.end()) {
        continue;
      }
      std::string line = Format("  %10.6g", amplitudes[k]);
      for (const DesignCurveFinding& d : a->designs) {
        line += Format(" %12s", LifeEndCell(d.lower[k], -1).c_str());
      }
      text += line + (r.Extrapolated(amplitudes[k]) ? "  extrapolated" : "") + "\n";
    }
  }
  const CalibrationFinding& c = a->calibration;
  if (!a->calibratedEnds.empty()) {
    text += Format(
        "  Thresholds calibrated by %d series drawn from the lognormal estimate (%d refitted),\n"
        "  each end by its own tail of the signed root, as those of the Weibull model (q):\n",
        c.series, c.used);
    for (const CalibratedEndsFinding& ends : a->calibratedEnds) {
      text += Format("    %-20s lower end %8.4f  upper end %8.4f\n",
                     CalibratedStatementName(Scatter::Lognormal, ends.target).c_str(), ends.lowerQ,
                     ends.upperQ);
    }
  } else if (c.series > 0) {
    text += Format(
        "  Thresholds calibrated by %d series drawn from the lognormal estimate (%d refitted):\n"
        "  mean statistic %.4g, factor %.4g\n",
        c.series, c.used, c.meanStatistic, c.factor);
  } else {
    text += "  Thresholds not calibrated: the chi-square quantiles\n";
  }
  return text;
}

}  // namespace

std::string ScatterText(const ReportAnalysis& r) {
  if (!r.scatter) return "";
  const ScatterModels& s = *r.scatter;
  std::string text = s.models.size() > 1 ? ComparisonText(s) : std::string();
  for (const ScatterModel& m : s.models) text += ShapeTestText(m);
  // With --scatter lognormal the report's own sections state that model.
  const ScatterModel* l = s.Find(Scatter::Lognormal);
  if (l && r.stated == Scatter::Weibull) text += LognormalText(r, *l);
  return text;
}

}  // namespace enfit::report
