#include "report/text/confidence_text.hpp"

#include <algorithm>
#include <cmath>

#include "model/parameters.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

std::string LifeCell(double cycles) { return RoundedLife(cycles); }

// A Cost threshold, the chi-square one and the threshold's Monte Carlo range,
// as the columns of the thresholds' table.
std::string ThresholdCells(double threshold, double chiSquare, double low, double high) {
  return Format("%18s %18s   %s .. %s", CostText(threshold).c_str(), CostText(chiSquare).c_str(),
                CostText(low).c_str(), CostText(high).c_str());
}

std::string OptimumText(const ResultSummary& winner, const ConfidenceReport& report) {
  const ModelAnalysis& a = report.analysis;
  std::string text = Format(
      "\nOptimum of the Cost (bounded local search from the final best of each of the %d\n"
      "repetitions, on the same measurement file and within the search bounds)\n",
      report.starts);
  text += Format("  %-6s %10s %10s\n", "", "file", "refined");
  for (int i = 1; i <= kParameterCount; ++i) {
    const double file = winner.parameters[i], refined = a.optimum.refined[i];
    const int digits = DigitsToTellApart(file, refined, refined);
    text += Format("  %-6s %10s %10s\n", kParameters[i].name, Rounded(file, digits).c_str(),
                   Rounded(refined, digits).c_str());
  }
  text += Format("  %-6s %10s %10s\n", "Cost", CostText(winner.bestCost).c_str(),
                 CostText(a.optimum.refinedCost).c_str());
  for (int position : a.optimum.onBound) {
    text +=
        Format("  %s is on its search bound: the data do not fix it within the searched range\n",
               kParameters[position].name);
  }
  if (a.optimum.failedSearches > 0) {
    text += Format(
        "  %d of the %d local searches failed (%s); the optimum is the lowest of the\n"
        "  others and of the starts\n",
        a.optimum.failedSearches, report.starts, a.optimum.firstFailure.why.c_str());
  }
  if (a.optimum.improved) {
    const double decrease = winner.bestCost - a.optimum.refinedCost;
    text += Format(
        "  The refined Cost is lower than the file's by %.4g (%.2g relative): the optimiser\n"
        "  stopped short of the optimum; a larger itMax would get closer.\n",
        decrease, decrease / std::fabs(winner.bestCost));
  } else {
    text += "  The file's Cost is the optimum's within 1e-6 relative.\n";
  }
  return text;
}

std::string IntervalText(const ConfidenceReport& report) {
  const ModelAnalysis& a = report.analysis;
  const bool anyFixed = a.heldConstants > 0;
  std::string text;
  if (!a.calibratedEnds.empty()) {
    text = "\n" + Wrapped(Format("%s confidence intervals (profile likelihood: the values at "
                                 "which the minimum of the Cost over the other %s parameters is "
                                 "at or below the refined Cost + q/2, with q calibrated for each "
                                 "end on its own, below; %s, the chi-square quantile with one "
                                 "degree of freedom, without calibration)",
                                 LevelText(a.level).c_str(), anyFixed ? "free" : "four",
                                 Rounded(a.quantile).c_str()),
                          "", "");
  } else {
    text = Format(
        "\n%s confidence intervals (profile likelihood: the values at which the minimum of\n"
        "the Cost over the other %s parameters is at or below %s = refined Cost +\n",
        LevelText(a.level).c_str(), anyFixed ? "free" : "four", CostText(a.threshold).c_str());
  }
  if (!a.calibratedEnds.empty()) {
  } else if (a.calibration.factor == 1) {
    text += Format("%s/2, the chi-square quantile with one degree of freedom)\n",
                   Rounded(a.quantile).c_str());
  } else {
    text += Format(
        "%.4g x %s/2, the chi-square quantile with one degree of freedom scaled by the\n"
        "calibration below)\n",
        a.calibration.factor, Rounded(a.quantile).c_str());
  }
  bool anyAtBound = false;
  std::string missing;
  for (int i = 0; i < kParameterCount; ++i) {
    const IntervalFinding& interval = a.intervals[i];
    if (interval.fixed && interval.lower.value != interval.upper.value) {
      // Held within a range: its values over the range are the range.
      const auto ends =
          RoundedEnds(interval.lower.value, interval.lower.value, interval.upper.value);
      text += Format("  %-6s %10s .. %10s  held within this range (--fix)\n",
                     ParameterName(report.scatter, i + 1), ends.first.c_str(), ends.second.c_str());
      continue;
    }
    if (interval.fixed) {
      text += Format("  %-6s %10s    fixed (--fix)\n", ParameterName(report.scatter, i + 1),
                     Rounded(interval.lower.value, kMostPeopleDigits).c_str());
      continue;
    }
    // Both ends at the digits that tell them apart.
    const int digits =
        DigitsToTellApart(interval.lower.value, interval.upper.value, interval.upper.value);
    auto endText = [&](const IntervalEnd& end, const char* side, const char* blank) {
      if (end.statement.Made()) {
        return Format("%10s%s", Rounded(end.value, digits).c_str(), end.atBound ? "*" : blank);
      }
      missing += Format("  %s end of %s not computed: %s\n", side,
                        ParameterName(report.scatter, i + 1), end.statement.Why().c_str());
      return Format("%10s%s", "not computed", blank);
    };
    const std::string lower = endText(interval.lower, "lower", " ");
    const std::string upper = endText(interval.upper, "upper", "");
    text += Format("  %-6s %s .. %s\n", ParameterName(report.scatter, i + 1), lower.c_str(),
                   upper.c_str());
    anyAtBound = anyAtBound || (interval.lower.statement.Made() && interval.lower.atBound) ||
                 (interval.upper.statement.Made() && interval.upper.atBound);
  }
  if (report.ScatterTooSmallToMeasure()) {
    const IntervalFinding& shape = a.intervals[kParameterCount - 1];
    const bool weibull = report.scatter == Scatter::Weibull;
    const IntervalEnd& supported = weibull ? shape.lower : shape.upper;
    if (supported.statement.Made() && !supported.atBound) {
      text += Format("  %s %s %.3g with %s confidence; the scatter is too small to measure\n",
                     ParameterName(report.scatter, kParameterCount), weibull ? ">" : "<",
                     supported.value, LevelText(a.level).c_str());
    } else {
      text += "  the scatter is too small to measure: the data bound it on neither side\n";
    }
  }
  if (anyAtBound) {
    text +=
        "  *: the end is the edge of the range searched, not bounded by the data: the data\n"
        "     leave the parameter open on that side\n";
  }
  if (a.ductilityExponentHeld) {
    text += "  c follows b with c' = b + c fixed: its ends are those of b, turned round\n";
  }
  return text + missing;
}

std::string DesignCurvesText(const ReportAnalysis& r, const ConfidenceReport& report, bool once) {
  const ModelAnalysis& a = report.analysis;
  if (a.designs.empty()) return "";
  std::string text =
      "\nDesign curves: pointwise one-sided lower confidence bounds of the life N(p) at\n"
      "p = 1 - R, with R the reliability and C the confidence (each amplitude's bound holds\n"
      "with confidence C on its own; the whole curve lies below the true one less often; they\n"
      "are statistical bounds of this series, not material allowables, which also need the\n"
      "spread between heats and lots): the smallest N(p) of all parameter vectors\n"
      "whose Cost is at or below the refined Cost + q/2, q the chi-square quantile with one\n"
      "degree of freedom at 2C - 1";
  text += a.calibration.series > 0 ? ", or as calibrated for the sample size below\n" : "\n";
  bool anyTail = false;
  for (const DesignCurveFinding& design : a.designs) {
    const bool tail = design.p < kTailProbability;
    anyTail = anyTail || tail;
    text += Format("  %-7s N(%s%%) lower, %s confidence, Cost threshold %s%s\n",
                   DesignName(design.R, design.C).c_str(), PercentText(design.p).c_str(),
                   LevelText(design.C).c_str(), CostText(design.threshold).c_str(),
                   tail ? " (tail)" : "");
  }
  if (anyTail) {
    text += Wrapped(Format("a life at p below %g %% lies in the scatter model's lower tail, which "
                           "a series of this size does not reach: the model sets it, not the "
                           "tests",
                           100 * kTailProbability),
                    "  tail: ", "    ");
  }
  const ModelChoice* choice = report.modelChoice ? &*report.modelChoice : nullptr;
  if (choice && !once) text += Wrapped(ModelChoiceText(*choice), "  Scatter model: ", "    ");
  const int width = choice ? 14 : 12;
  // With a held range, each design life is followed by the held value that
  // gave it.
  const HeldRangeAnalysis* range = r.heldRange ? &*r.heldRange : nullptr;
  const std::string rangedNames = range ? RangedNamesText(*range, r.stated) : "";
  const int heldWidth = range ? std::max(8, static_cast<int>(rangedNames.size())) : 0;
  text += Format("  %10s", "eps_a");
  for (const DesignCurveFinding& design : a.designs) {
    text += Format(" %*s", width, DesignName(design.R, design.C).c_str());
    if (range) text += Format(" %*s", heldWidth, rangedNames.c_str());
  }
  text += "\n";
  std::string missing;
  bool anyExtrapolated = false;
  const DesignCurveFinding& first = a.designs.front();
  for (std::size_t k = 0; k < first.amplitudes.size(); ++k) {
    const double eps_a = first.amplitudes[k];
    // The table's amplitudes; the grid between them is in the JSON file.
    if (report.LivesAt(eps_a) == nullptr) continue;
    std::string line = Format("  %10.6g", eps_a);
    for (std::size_t d = 0; d < a.designs.size(); ++d) {
      const DesignCurveFinding& design = a.designs[d];
      const IntervalEnd& end = design.lower[k];
      const std::string cell = (end.atBound ? "<" : "") + LifeCell(end.value) +
                               (choice ? ModelMark(choice, choice->designFrom[d][k]) : "");
      line += Format(" %*s", width, end.statement.Made() ? cell.c_str() : "-");
      if (range) {
        line += Format(" %*s", heldWidth,
                       end.statement.Made()
                           ? HeldPointValuesText(*range, range->designFrom[d][k]).c_str()
                           : "-");
      }
      if (!end.statement.Made()) {
        missing +=
            Format("  -: %s not computed at eps_a = %g: %s\n",
                   DesignName(design.R, design.C).c_str(), eps_a, end.statement.Why().c_str());
      }
    }
    if (r.Extrapolated(eps_a)) {
      line += "  extrapolated";
      anyExtrapolated = true;
    }
    text += line + "\n";
  }
  if (anyExtrapolated) {
    text += "  extrapolated: outside the tested strain amplitudes; the bound rests on the model\n";
  }
  if (range) {
    text += Wrapped(Format("%s: the held value%s at which the design life is least over the "
                           "range given with --fix",
                           rangedNames.c_str(), range->ranges.size() == 1 ? "" : "s"),
                    "  ", "    ");
  }
  if (!once) {
    for (const std::string& why : WeakDataTexts(r.weakData))
      text += Wrapped(why, "  Note: ", "    ");
  }
  return text + missing;
}

std::string CalibrationText(const ReportAnalysis& r, const ConfidenceReport& report,
                            CalibrationParts parts) {
  const ModelAnalysis& a = report.analysis;
  const CalibrationFinding& c = a.calibration;
  std::string text = parts == CalibrationParts::Prose
                         ? "\nHow the thresholds were calibrated\n"
                         : "\nThresholds of the intervals, bounds and design curves\n";
  if (parts == CalibrationParts::Table && c.series > 0) {
    text += Wrapped(Format("Calibrated for the sample size by a parametric bootstrap of %d "
                           "series drawn from the estimate (%d refitted); --explain says how",
                           c.series, c.used),
                    "  ", "  ");
  } else if (c.series == 0) {
    text += Wrapped(
        "Not calibrated (--calibrate 0): the large-sample chi-square quantiles, whose levels "
        "hold only approximately in series of a few tens of tests.",
        "  ", "  ");
  } else {
    const int runouts = r.data.Runouts();
    std::string sentence = Format(
        "Calibrated for the sample size by a parametric bootstrap: %d series of %d tests at the "
        "tested strain amplitudes drawn from the estimate (%s), each refitted by a local search "
        "(%d gave a finite Cost). ",
        c.series, r.data.n, runouts > 0 ? "censored at the largest runout count" : "uncensored",
        c.used);
    if (!a.calibratedEnds.empty()) {
      const bool shapeAtItsEnds =
          std::any_of(a.calibratedEnds.begin(), a.calibratedEnds.end(), [](const auto& e) {
            return e.target.kind == StatementTarget::Kind::Coordinate &&
                   e.target.index == kParameterCount - 1 &&
                   (e.lowerEndRoots > 0 || e.upperEndRoots > 0);
          });
      sentence += Format(
          "In each series the profile likelihood-ratio statistic W of c' = b + c and of the "
          "lives at the lowest, middle and highest tested amplitude was taken at its true value, "
          "with its signed root r = sign(estimate - truth) sqrt(W), standard normal in large "
          "samples. In small series r is neither spread nor centred as that (a shape that comes "
          "out too high moves the lower quantiles of the life up), so each end has its own q: "
          "the square of the %s-quantile of r for a lower end (it misses when r lies above), of "
          "the %s-quantile for an upper end, never less than the chi-square quantile %.4g but "
          "for the shape's, whose range reaches far beyond any series. A life at another "
          "amplitude takes q interpolated in ln eps_a, held beyond the tested range. A life's "
          "bound misses most where the scatter came out narrower than it is (a life below the "
          "median then comes out too high, one above too low, the median's interval too narrow), "
          "so on that side (on both for the median) its tail is the further out of that of all "
          "series and that of the third whose scatter came out narrowest (marked 'narrowest "
          "third'). The mean W "
          "was %.4g against 1 in large samples. An end of the interval of a curve constant "
          "(sig_f, b, eps_f, c) is calibrated where it lies%s, since the constants are "
          "extrapolations far beyond the tested lives and r spreads differently at an end than "
          "at the estimate: found first at the chi-square q, the end is the truth of %d "
          "further series drawn from the vector that attains it, each refitted and profiled at "
          "the end's value, and is searched again at the q of their tail (an end on a bound of "
          "the range keeps the first q, marked 'chi-square').",
          PercentText((1 + a.level) / 2).c_str(), PercentText((1 - a.level) / 2).c_str(),
          a.quantile, c.meanStatistic,
          shapeAtItsEnds
              ? Format(", and so is one of the shape of lives and stresses together (from %d "
                       "series an end)",
                       report.shapeEndSeries)
                    .c_str()
              : "",
          report.endSeries);
    } else {
      sentence += Format(
          "The mean profile likelihood-ratio statistic of the shape %s and of lives across the "
          "tested range, at their true values, was %.4g against 1 in large samples, ",
          ShapeLabel(report.scatter), c.meanStatistic);
      sentence +=
          c.factor > 1
              ? Format(
                    "so the chi-square quantile of the two-sided statements is scaled by %.4g (a "
                    "Bartlett-type correction).",
                    c.factor)
              : std::string("not above 1: the chi-square quantiles stand.");
    }
    if (!a.designs.empty()) {
      sentence +=
          " A design curve is a one-sided bound: its q is the square of the C-quantile of the "
          "signed roots of its lives at the lowest, middle and highest tested amplitude in the "
          "same simulated series, pooled, or of the same in the third of the series whose "
          "scatter came out narrowest, where a design life misses most, whichever is larger "
          "(marked 'narrowest third'), never less than the chi-square quantile.";
    }
    sentence +=
        " The Monte Carlo 95 % ranges: another set of simulated series would give a threshold "
        "within its range about 95 times in 100; more series (--calibrate N) narrow it.";
    text += Wrapped(sentence, "  ", "  ");
  }
  if (parts == CalibrationParts::Prose) return text;
  if (!a.calibratedEnds.empty()) {
    // q of each end of each calibrated statement, with its range.
    text += Format("  %-22s %12s %22s %12s %22s\n", "two-sided statement", "q lower end",
                   "Monte Carlo 95 % range", "q upper end", "Monte Carlo 95 % range");
    for (const CalibratedEndsFinding& ends : a.calibratedEnds) {
      const std::string lowerRange = Format("%.4f .. %.4f", ends.lowerQLow, ends.lowerQHigh);
      const std::string upperRange = Format("%.4f .. %.4f", ends.upperQLow, ends.upperQHigh);
      // A parameter calibrated where its ends lie (every constant, and the
      // shape on the joint Cost) rests on no roots drawn at the estimate; its
      // ends are drawn at or keep the chi-square q. The lives' ends are read
      // from the narrowest third.
      const bool parameter =
          ends.target.kind == StatementTarget::Kind::Coordinate && ends.roots == 0;
      const bool lower = parameter ? ends.lowerEndRoots > 0 : ends.lowerFromNarrowThird;
      const bool upper = parameter ? ends.upperEndRoots > 0 : ends.upperFromNarrowThird;
      const std::string what = parameter ? "drawn at" : "narrowest third:";
      const std::string where = lower && upper ? "  " + what + " both ends"
                                : lower        ? "  " + what + " lower end"
                                : upper        ? "  " + what + " upper end"
                                : parameter    ? "  chi-square"
                                               : "";
      text += Format("  %-22s %12.4f %22s %12.4f %22s%s\n",
                     CalibratedStatementName(report.scatter, ends.target).c_str(), ends.lowerQ,
                     lowerRange.c_str(), ends.upperQ, upperRange.c_str(), where.c_str());
    }
    text += Format("  %-22s %18s %18s   %s\n", "one-sided statement", "Cost threshold",
                   "chi-square only", "Monte Carlo 95 % range");
    for (std::size_t d = 0; d < a.designs.size(); ++d) {
      const DesignCurveFinding& design = a.designs[d];
      const std::vector<bool>& third = c.oneSidedFromNarrowThird;
      text += Format("  %-22s %s%s\n", DesignName(design.R, design.C).c_str(),
                     ThresholdCells(design.threshold, design.uncalibratedThreshold,
                                    design.thresholdLow, design.thresholdHigh)
                         .c_str(),
                     d < third.size() && third[d] ? "  narrowest third" : "");
    }
    return text;
  }
  if (c.used == 0) {
    text += Format("  %-22s %18s %18s\n", "statement", "Cost threshold", "chi-square only");
    text += Format("  %-22s %18s %18s\n", (LevelText(a.level) + " two-sided").c_str(),
                   CostText(a.threshold).c_str(), CostText(a.uncalibratedThreshold).c_str());
    for (const DesignCurveFinding& design : a.designs) {
      text += Format("  %-22s %18s %18s\n", DesignName(design.R, design.C).c_str(),
                     CostText(design.threshold).c_str(),
                     CostText(design.uncalibratedThreshold).c_str());
    }
    return text;
  }
  // With the simulation's own error: another set of series would give a
  // threshold within the range about 95 times in 100.
  text += Format("  %-22s %18s %18s   %s\n", "statement", "Cost threshold", "chi-square only",
                 "Monte Carlo 95 % range");
  text +=
      Format("  %-22s %s\n", (LevelText(a.level) + " two-sided").c_str(),
             ThresholdCells(a.threshold, a.uncalibratedThreshold, a.thresholdLow, a.thresholdHigh)
                 .c_str());
  for (const DesignCurveFinding& design : a.designs) {
    text += Format("  %-22s %s\n", DesignName(design.R, design.C).c_str(),
                   ThresholdCells(design.threshold, design.uncalibratedThreshold,
                                  design.thresholdLow, design.thresholdHigh)
                       .c_str());
  }
  return text;
}

}  // namespace

std::string AnalysisFailedText(const std::vector<Note>& notes) {
  return "\nConfidence analysis failed (" + AnalysisFailureReason(notes) +
         "): no optimum, intervals, life bounds or design curve\n";
}

std::string ConfidenceText(const ReportAnalysis& r) {
  const ConfidenceReport& report = *r.Confidence();
  // With a refined estimate the report's curve is the optimum already; the
  // optimiser's file has its own section above.
  std::string text = r.estimate.refined ? std::string() : OptimumText(r.Winner(), report);
  return text + IntervalText(report) + DesignCurvesText(r, report, false) +
         CalibrationText(r, report, CalibrationParts::Whole);
}

std::string OptimumSectionText(const ReportAnalysis& r) {
  return r.estimate.refined || r.Confidence() == nullptr ? std::string()
                                                         : OptimumText(r.Winner(), *r.Confidence());
}

std::string IntervalsText(const ReportAnalysis& r) { return IntervalText(*r.Confidence()); }

std::string DesignCurvesOnceText(const ReportAnalysis& r) {
  return DesignCurvesText(r, *r.Confidence(), true);
}

std::string ThresholdsText(const ReportAnalysis& r, CalibrationParts parts) {
  return CalibrationText(r, *r.Confidence(), parts);
}

}  // namespace enfit::report
