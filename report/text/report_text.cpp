#include "report/text/report_text.hpp"
#include "report/text/verdict_text.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "model/parameters.hpp"
#include "report/analysis/data_check.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"
#include "report/text/confidence_text.hpp"

namespace enfit::report {

namespace {

std::string MeasuredLifeText(double cycles, bool runout) {
  return (runout ? ">" : "") + Rounded(cycles, kMostPeopleDigits);
}

// Smallest, median and largest of a row's lives. A runout's count is a lower
// bound of its life, and so is any of the three that a runout decides: those
// carry the '>' too. Of equal counts the failure sorts first, since its life
// is known.
std::string LivesSummary(const AmplitudeRow& row) {
  std::vector<std::size_t> order(row.measuredLives.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&row](std::size_t i, std::size_t j) {
    const double a = row.measuredLives[i];
    const double b = row.measuredLives[j];
    if (std::isnan(a) || std::isnan(b)) return !std::isnan(a) && std::isnan(b);
    if (a != b) return a < b;
    return !row.runouts[i] && row.runouts[j];
  });
  const std::size_t count = order.size();
  const std::size_t low = order[(count - 1) / 2];
  const std::size_t high = order[count / 2];
  const double median =
      low == high ? row.measuredLives[low] : (row.measuredLives[low] + row.measuredLives[high]) / 2;
  return Format(
      "%zu tests: smallest %s, median %s, largest %s", count,
      MeasuredLifeText(row.measuredLives[order.front()], row.runouts[order.front()]).c_str(),
      MeasuredLifeText(median, row.runouts[low] || row.runouts[high]).c_str(),
      MeasuredLifeText(row.measuredLives[order.back()], row.runouts[order.back()]).c_str());
}

}  // namespace

std::string MeasuredLivesText(const AmplitudeRow& row) {
  if (!row.tested) return "not tested";
  if (row.measuredLives.size() > kMaxListedLives) return LivesSummary(row);
  std::string text;
  for (std::size_t i = 0; i < row.measuredLives.size(); ++i) {
    text += (i == 0 ? "" : " ") + MeasuredLifeText(row.measuredLives[i], row.runouts[i]);
  }
  return text;
}

namespace {

std::string LifeText(double cycles) { return RoundedLife(cycles); }

std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string ResultLine(const ResultSummary& r) {
  return Format("  %-4s  %s: best repetition %d of %d, Cost %s (itMax %d)\n",
                OptimiserName(r.optimiser), r.path.c_str(), r.bestRep, r.repetitions,
                CostText(r.bestCost).c_str(), r.itMax);
}

std::string WinnerLine(const std::vector<ResultSummary>& results, const ResultSummary& winner) {
  const ResultSummary& other = &results[0] == &winner ? results[1] : results[0];
  std::string why;
  if (winner.bestCost < other.bestCost) {
    why = "lower Cost";
  } else {
    why = "the Costs are equal or not comparable; the fit names DASA then too";
  }
  return Format("Winner: %s (%s)\n", OptimiserName(winner.optimiser), why.c_str());
}

// The parameters of the stated curve; those the engineer held (--fix) are
// marked so, never as on a search bound.
std::string ParameterLines(const StrainLifeCurve& curve, const std::string& costText,
                           const HeldConstantList& fixed, const HeldRanges& ranges,
                           const SearchRange& box) {
  // Parameter position held: 1..5 as in the vector, 4 for c' (c follows it).
  auto held = [&](int position) {
    for (const HeldConstant& f : fixed) {
      if (static_cast<int>(f.constant) + 1 == position) return true;
    }
    return false;
  };
  // A constant held within a range is marked with it.
  auto rangeMark = [&](int position) -> std::string {
    for (const HeldRange& r : ranges) {
      if (static_cast<int>(r.constant) + 1 == position) {
        return Format("  [held within %g .. %g]", r.low, r.high);
      }
    }
    return "";
  };
  const char* heldMark = "  [fixed]";
  const char* followsMark = "  [follows from the fixed c' = b + c]";
  auto markOf = [&](int position) {
    const std::string range = rangeMark(position);
    if (!range.empty()) return position == 4 ? followsMark + range : range;
    return std::string(position == 4 ? followsMark : heldMark);
  };
  struct Named {
    const char* name;
    int position;  // in the parameter vector; 0 for E, which is not fitted
    double value;
    const char* meaning;
  };
  const Named parameters[] = {
      {"E", 0, curve.E, "elastic modulus, as typed (stress unit of the fit, e.g. MPa)"},
      {kParameters[1].name, 1, curve.sig_f, kParameters[1].meaning},
      {kParameters[2].name, 2, curve.b, kParameters[2].meaning},
      {kParameters[3].name, 3, curve.eps_f, kParameters[3].meaning},
      {kParameters[4].name, 4, curve.c, kParameters[4].meaning},
      {kParameters[5].name, 5, curve.BETA, kParameters[5].meaning},
  };
  const bool lognormal = curve.scatter == Scatter::Lognormal;
  std::string text;
  bool anyOnBound = false;
  for (const Named& p : parameters) {
    if (lognormal && p.position == 5) {
      text += Format("  %-6s %10s  %s", "SIGMA", Rounded(curve.SIGMA).c_str(),
                     "standard deviation of ln N (-)");
      const SearchBound bound = SearchBoundOf(5, curve.SIGMA, box);
      if (held(5)) {
        text += markOf(5);
      } else if (bound != SearchBound::None) {
        text += Format("  [on %s search bound %g]", bound == SearchBound::Lower ? "lower" : "upper",
                       bound == SearchBound::Lower ? box.lower[5] : box.upper[5]);
        anyOnBound = true;
      }
      text += "\n";
      continue;
    }
    text += Format("  %-6s %10s  %s", p.name, Rounded(p.value).c_str(), p.meaning);
    if (held(p.position)) {
      text += markOf(p.position);
      text += "\n";
      continue;
    }
    const SearchBound bound =
        p.position == 0 ? SearchBound::None : SearchBoundOf(p.position, p.value, box);
    if (bound == SearchBound::Lower) {
      text += Format("  [on lower search bound %g]", box.lower[p.position]);
    } else if (bound == SearchBound::Upper) {
      text += Format("  [on upper search bound %g]", box.upper[p.position]);
    }
    anyOnBound = anyOnBound || bound != SearchBound::None;
    text += "\n";
  }
  text += Format("  %-6s %10s  %s\n", "Cost", costText.c_str(),
                 "negative log-likelihood of the data (-)");
  if (anyOnBound) {
    text +=
        "  [on ... search bound]: the search stopped at the edge of its range; the data do not\n"
        "  determine this parameter within the searched range\n";
  }
  if (fixed.size() > ranges.size()) {
    text += "  [fixed]: held at the value given with --fix, not estimated\n";
  }
  if (!ranges.empty()) {
    text +=
        "  [held within ...]: known only within the range given with --fix, not estimated; the\n"
        "  value shown is the range's value of best likelihood\n";
  }
  return text;
}

// The box the estimate was searched in, so that a mark "on its search
// bound" can be read against it.
std::string SearchedRangeText(const ReportAnalysis& a) {
  std::string ranges;
  for (int i = 1; i <= kParameterCount; ++i) {
    if (a.box.Held(i)) continue;
    ranges += Format("%s%s %g .. %g", ranges.empty() ? "" : ", ", ParameterName(a.stated, i),
                     a.box.lower[i], a.box.upper[i]);
  }
  if (a.box.HoldsDuctilityExponent()) {
    ranges += Format(", c' held at %g", a.box.ductilityExponent);
  }
  const char* whose = "  Range searched (the optimisers'): ";
  if (a.analysisBox) {
    whose = a.request.limits.empty()
                ? "  Range searched (the analysis's own, set by the model): "
                : "  Range searched (the analysis's, narrowed with --bounds): ";
  }
  return Wrapped(ranges, whose, "    ");
}

std::string TransitionText(const TransitionLife& t) {
  if (!(std::isfinite(t.reversals) && t.reversals > 0)) {
    return "\nTransition life: outside the range of numbers\n";
  }
  const double eta = t.reversals / 2;
  std::string text = Format("\nTransition life (elastic strain = plastic strain): eps_a = %s at\n",
                            Rounded(t.strain).c_str());
  if (t.withinTestedLives) {
    return text + Format("  2*ETA = %s reversals (ETA = %s cycles); median life there %s cycles\n",
                         Rounded(t.reversals).c_str(), LifeText(eta).c_str(),
                         LifeText(t.medianLife).c_str());
  }
  text += Format("  2*ETA = %s reversals (ETA = %s cycles): outside the tested lives",
                 Rounded(t.reversals).c_str(), LifeText(eta).c_str());
  if (t.shortestTested > 0) {
    text += Format(" (%s to %s cycles)", Rounded(t.shortestTested, kMostPeopleDigits).c_str(),
                   Rounded(t.longestTested, kMostPeopleDigits).c_str());
  }
  return text + ",\n  not determined by these data\n";
}

}  // namespace

std::string FixedTestText(const ReportAnalysis& a) {
  const HeldConstantsTestFinding& t = a.fixedTest->test;
  const Estimate& free = a.fixedTest->free;
  std::string text =
      "\nFixed constants against the free fit (likelihood-ratio test of the values given\n"
      "with --fix: the data contradict them when the fit with them held is much worse)\n";
  text += Format("  %-6s %10s %10s\n", "", "fixed", "free fit");
  for (const HeldConstant& f : a.request.fixed) {
    const std::vector<double>& p = free.parameters;
    const int position = static_cast<int>(f.constant) + 1;
    const double freeValue = position == 4 ? p[2] + p[4] : p[position];
    text += Format("  %-6s %10s %10s\n", ConstantLabel(f.constant, a.stated),
                   Rounded(f.value, kMostPeopleDigits).c_str(), Rounded(freeValue).c_str());
  }
  text += Format("  %-6s %10s %10s\n", "Cost", CostText(a.estimate.cost).c_str(),
                 CostText(free.cost).c_str());
  text += Format("  statistic 2 x (Cost fixed - Cost free) = %.4g, %d degree%s of freedom;\n",
                 t.statistic, t.dof, t.dof == 1 ? "" : "s");
  if (t.pValue.Simulated()) {
    text += Wrapped(Format("read against %d series drawn from the fit with the values held "
                           "(mean statistic %.4g, %.4g times the chi-square's): %s",
                           t.used, t.meanStatistic, t.factor, PValueText(t.pValue).c_str()),
                    "  ", "  ");
  } else {
    text += "  " + PValueText(t.pValue) + "\n";
  }
  if (t.pValue.value < FixedTest::kContradicted) {
    text += Wrapped(
        Format("the data contradict the fixed value%s (p < %g): every statement below rests on "
               "values these tests do not support",
               t.dof == 1 ? "" : "s", FixedTest::kContradicted),
        "  Warning: ", "    ");
  } else {
    text += Format("  The data do not contradict the fixed value%s at the %g %% level.\n",
                   t.dof == 1 ? "" : "s", 100 * FixedTest::kContradicted);
  }
  if (a.heldRange) {
    const HeldRangeAnalysis& range = *a.heldRange;
    const auto [lowest, highest] = std::minmax_element(range.pValues.begin(), range.pValues.end());
    auto at = [&](std::vector<double>::const_iterator p) {
      return HeldPointText(range, static_cast<std::size_t>(p - range.pValues.begin()), a.stated);
    };
    const std::string spread =
        *lowest == *highest
            ? Format("the p-value is %.4g at each of the %zu values", *lowest, range.points.size())
            : Format("over the %zu values the p-value runs from %.4g (at %s) to %.4g (at %s)",
                     range.points.size(), *lowest, at(lowest).c_str(), *highest,
                     at(highest).c_str());
    text += Wrapped(Format("the held values are a range: the test above is at %s, the range's "
                           "value of best likelihood, where the statistic is least, so the data "
                           "contradict the range only when they contradict that value; %s",
                           HeldPointText(range, range.best, a.stated).c_str(), spread.c_str()),
                    "  Range: ", "    ");
  }
  text +=
      "  Every life, bound, interval and design curve below is of the model with these values\n"
      "  held: its parameter vectors are those with the fixed values.\n";
  return text;
}

namespace {

// The optimiser's own result beside the estimate: which file won, its Cost,
// how far above the optimum it stopped, and its parameters. With constants
// held the optimum is the free one.
std::string FileSectionText(const ReportAnalysis& a) {
  const ResultSummary& winner = a.Winner();
  // The optimiser fitted the lives alone: it is compared with their optimum.
  const std::optional<OptimumFinding>& search =
      a.fixedTest ? a.fixedTest->freeOptimum : (a.livesAlone ? a.livesOptimum : a.optimum);
  const OptimiserCheck& check = a.optimiserCheck;
  std::string text = Format("\nThe optimiser's result (%s, %s, repetition %d)\n",
                            OptimiserName(winner.optimiser), winner.path.c_str(), winner.bestRep);
  text += Wrapped(Format("Costs of one likelihood, %s: the optimiser's %s, the optimum's %s, "
                         "%.4g above it (%.2g relative)",
                         check.likelihood.c_str(), CostText(check.optimiserCost).c_str(),
                         CostText(check.optimumCost).c_str(), check.excess,
                         check.excess / std::fabs(check.optimumCost)),
                  "  ", "  ");
  const std::string reached =
      Format("%d of the %d local searches from the repetitions' final bests reach the optimum",
             check.searchesAtOptimum, check.searches);
  const std::string within =
      check.noise > 0
          ? Format(" within the calibration's Monte Carlo noise (%.3g in Cost)", check.noise)
          : std::string(" within 1e-6 relative");
  if (!(search && search->improved)) {
    text += "  The optimum within 1e-6 relative.\n";
  } else if (check.longerRunWouldHelp) {
    text += Wrapped("the optimiser stopped short of the optimum and only " + reached + within +
                        ": where the optimisers stop decides the estimate, and a larger itMax "
                        "would get closer",
                    "  ", "  ");
  } else {
    text += Wrapped(reached + within +
                        ": every statement is of that optimum, and a larger itMax would "
                        "change none of them",
                    "  ", "  ");
  }
  for (int i = 1; i <= kParameterCount; ++i) {
    text += Format("  %-6s %10s\n", kParameters[i].name, Rounded(winner.parameters[i]).c_str());
  }
  if (search && search->failedSearches > 0) {
    text += Format(
        "  %d of the %d local searches of the optimum failed (%s); the optimum is the lowest\n"
        "  of the others and of the starts\n",
        search->failedSearches, a.starts, search->firstFailure.why.c_str());
  }
  return text;
}

std::string LifeTableText(const ReportAnalysis& a, const ConfidenceReport* confidence,
                          bool conversions, bool longLegend) {
  const MeasurementData& data = a.data;
  const std::vector<AmplitudeRow>& rows = a.rows;
  const std::vector<double>& probabilities = a.request.probabilities;
  const int runouts = data.Runouts();
  const std::size_t untested = static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const AmplitudeRow& r) { return !r.tested; }));
  std::string text =
      Format("\nLives in cycles per strain amplitude (%s, %d points, %zu amplitudes, ",
             data.path.c_str(), data.n, rows.size() - untested);
  text += runouts == 0 ? std::string("no runouts")
                       : Format("%d runout%s", runouts, runouts == 1 ? "" : "s");
  text += ")\n";
  if (conversions) {
    for (const std::string& conversion : data.columns.conversions) {
      text += "  " + conversion + "\n";
    }
  }
  if (untested > 0) {
    text += Format("  and at %zu strain amplitude%s not tested (--at): the curve's lives there\n",
                   untested, untested == 1 ? "" : "s");
  }
  text += a.stated == Scatter::Weibull
              ? "  N(p) is the life at probability of failure p: ETA * (-ln(1-p))^(1/BETA)\n"
              : "  N(p) is the life at probability of failure p: ETA * exp(SIGMA z_p), z_p the\n"
                "  standard normal quantile; ETA is the median life\n";
  if (runouts > 0) {
    text += "  >N: a runout, a test stopped after N cycles without failure\n";
  }
  if (confidence != nullptr && !longLegend) {
    text += Format("  lower, upper: a two-sided %s confidence interval of N(p) at that amplitude\n",
                   LevelText(confidence->analysis.level).c_str());
  } else if (confidence != nullptr) {
    text += Format(
        "  lower, upper: the ends of a two-sided %s confidence interval of N(p) at that\n"
        "  amplitude alone (pointwise), the smallest and largest N(p) of all parameter\n"
        "  vectors within the range searched whose Cost is at or below the threshold (see\n"
        "  the intervals below)\n",
        LevelText(confidence->analysis.level).c_str());
  }

  // Columns in order; each row of the table gives one cell per column.
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> head{"eps_a", "n"};
  if (runouts > 0) head.push_back("runouts");
  head.push_back("ETA");
  for (double p : probabilities) {
    head.push_back("N(" + PercentText(p) + "%)");
    if (confidence != nullptr) {
      head.push_back("lower");
      head.push_back("upper");
    }
  }
  cells.push_back(head);
  std::vector<std::string> measured{"measured N"};
  std::vector<std::string> missing;  // bounds the analysis could not find, in table order
  bool anyBeyond = false;            // bounds at the search's reach
  bool anyExtrapolated = false;      // --at amplitudes outside the tested ones
  for (const AmplitudeRow& row : rows) {
    std::vector<std::string> line{Format("%.6g", row.strainAmplitude),
                                  std::to_string(row.measuredLives.size())};
    if (runouts > 0) line.push_back(row.tested ? std::to_string(row.RunoutCount()) : "0");
    line.push_back(row.onCurve ? LifeText(row.ETA) : "-");
    const std::vector<IntervalFinding>* bounds =
        confidence != nullptr ? confidence->LivesAt(row.strainAmplitude) : nullptr;
    // Which model each end comes from, when chosen between the two.
    const ModelChoice* choice =
        confidence != nullptr && confidence->modelChoice ? &*confidence->modelChoice : nullptr;
    std::size_t table = 0;
    while (bounds != nullptr && table < confidence->amplitudes.size() &&
           confidence->amplitudes[table] != row.strainAmplitude) {
      ++table;
    }
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
      line.push_back(row.onCurve ? LifeText(row.lives[i]) : "-");
      if (confidence != nullptr) {
        if (bounds == nullptr) {
          line.insert(line.end(), {"-", "-"});
          continue;
        }
        for (const char* side : {"lower", "upper"}) {
          const IntervalEnd& end = side[0] == 'l' ? (*bounds)[i].lower : (*bounds)[i].upper;
          if (end.statement.Made()) {
            // A bound at the search's reach only says the life lies beyond it.
            const char* beyond = !end.atBound ? "" : side[0] == 'l' ? "<" : ">";
            const std::string mark =
                choice == nullptr || table >= choice->lowerFrom.size()
                    ? ""
                    : ModelMark(choice, side[0] == 'l' ? choice->lowerFrom[table][i]
                                                       : choice->upperFrom[table][i]);
            line.push_back(beyond + LifeText(end.value) + mark);
            if (end.atBound) anyBeyond = true;
            continue;
          }
          line.push_back("-");
          missing.push_back(
              "  " +
              MissingLifeBound(side, probabilities[i], row.strainAmplitude, end.statement.Why()) +
              "\n");
        }
      }
    }
    cells.push_back(line);
    const bool extrapolated = !row.tested && row.onCurve && a.Extrapolated(row.strainAmplitude);
    anyExtrapolated = anyExtrapolated || extrapolated;
    measured.push_back(MeasuredLivesText(row) + (extrapolated ? ", extrapolated" : ""));
  }
  std::vector<std::size_t> widths(head.size(), 0);
  for (const auto& line : cells) {
    for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], line[i].size());
  }
  for (std::size_t r = 0; r < cells.size(); ++r) {
    std::string line;
    for (std::size_t i = 0; i < cells[r].size(); ++i)
      line += "  " + PadLeft(cells[r][i], widths[i]);
    text += line + "   " + measured[r] + "\n";
  }
  if (!rows.empty() && !rows.back().onCurve) {
    text += "  (- : a strain amplitude that is not positive has no life on the curve)\n";
  }
  if (anyBeyond) {
    text +=
        "  <, >: the data do not bound this life; its search stopped at the edge of the range\n"
        "  searched, or forty decades from its value at the refined optimum (see below)\n";
  }
  if (anyExtrapolated) {
    text +=
        "  extrapolated: outside the tested strain amplitudes; lives beyond the tested range\n"
        "  rest on the model alone\n";
  }
  if (confidence != nullptr && confidence->modelChoice) {
    text += Wrapped(ModelChoiceText(*confidence->modelChoice), "  Scatter model: ", "    ");
  }
  bool anyTail = false;
  for (double p : probabilities) anyTail = anyTail || p < kTailProbability;
  if (anyTail) {
    text += Wrapped(Format("a life at p below %g %% lies in the scatter model's lower tail, which "
                           "a series of this size does not reach: the model sets it, not the "
                           "tests",
                           100 * kTailProbability),
                    "  tail: ", "    ");
  }
  for (const std::string& line : missing) text += line;
  return text;
}

}  // namespace

namespace {

// The heading of the curve when a held value is a range.
std::string HeldRangeHeading(const ReportAnalysis& a) {
  const HeldRangeAnalysis& range = *a.heldRange;
  const std::string held = HeldValuesText(a.request.fixed, a.stated, a.request.heldRanges);
  return Wrapped(
      Format("with %s held (--fix: maximum-likelihood estimate of the other constants by bounded "
             "local searches from the final best of each of the %d repetitions, moved onto the "
             "held values%s, at each of %zu held values spanning the range%s); the curve is "
             "stated at %s, the range's value of best likelihood (the least Cost of them)",
             held.c_str(), a.starts, a.stated == Scatter::Lognormal ? ", lognormal scatter" : "",
             range.points.size(), range.ranges.size() == 1 ? "" : "s' grid",
             HeldPointText(range, range.best, a.stated).c_str()),
      "\nStrain-life curve ", "");
}

}  // namespace

std::string HeldRangeText(const ReportAnalysis& a) {
  const HeldRangeAnalysis& range = *a.heldRange;
  const std::string held = HeldValuesText(a.request.fixed, a.stated, a.request.heldRanges);
  const std::string best = HeldPointText(range, range.best, a.stated);
  const bool one = a.request.fixed.size() == 1;
  std::string text;
  text += Wrapped(
      Format("Conditional on %s (held with --fix): the lives, bounds, intervals, design curves "
             "and card below hold only if %s, and none allows for a value outside %s",
             held.c_str(), one ? "the true value lies within it" : "the true values are as stated",
             one ? "it" : "them"),
      "  ", "    ");
  text += Wrapped(
      Format("each bound is the most conservative over %s (%zu values: %s%s): each life bound's "
             "lower end and each design life the least, each upper end the greatest, each "
             "interval the union; %s are those at %s",
             range.ranges.size() == 1 ? "that range" : "those ranges", range.gridPoints,
             RangeGridText(range, a.stated).c_str(),
             range.Refined() > 0
                 ? Format(", and %zu more around extremes inside the range, halving the step "
                          "up to %d times",
                          range.Refined(), kRefinementRounds)
                       .c_str()
                 : "",
             a.meanStress ? "the lives N(p), the card's values, the tests and the mean-stress model"
                          : "the lives N(p), the card's values and the tests",
             best.c_str()),
      "  Range: ", "    ");
  if (range.designLives > 0) {
    text += Wrapped(
        range.notMonotone == 0
            ? Format("every one of the %d design lives is monotone in the held value%s along "
                     "the grid, so its least value lies at an end of the range",
                     range.designLives, range.ranges.size() == 1 ? "" : "s")
            : Format("%d of the %d design lives are not monotone in the held value%s along the "
                     "grid: where the least lies inside the range the analysis was refined "
                     "around it, so the bound is not merely the grid's least",
                     range.notMonotone, range.designLives, range.ranges.size() == 1 ? "" : "s"),
        "  ", "    ");
  }
  return text;
}

std::string ResultFilesText(const ReportAnalysis& a) {
  std::string text = a.results.size() == 1 ? "Result file\n" : "Result files\n";
  for (const ResultSummary& r : a.results) text += ResultLine(r);
  if (a.results.size() == 2) text += WinnerLine(a.results, a.Winner());
  return text;
}

std::string EstimateText(const ReportAnalysis& a, bool withNotes) {
  const ResultSummary& winner = a.Winner();
  std::string text;
  if (a.heldRange) {
    text += HeldRangeHeading(a) + HeldRangeText(a);
  } else if (a.fixedTest) {
    const std::string held = HeldValuesText(a.request.fixed, a.stated);
    text += Wrapped(
        Format("with %s fixed (--fix: maximum-likelihood estimate of the other constants by "
               "bounded local searches from the final best of each of the %d repetitions, moved "
               "onto the fixed values%s)",
               held.c_str(), a.starts, a.stated == Scatter::Lognormal ? ", lognormal scatter" : ""),
        "\nStrain-life curve ", "");
    const bool one = a.request.fixed.size() == 1;
    text += Wrapped(
        Format("Conditional on %s (held with --fix): the lives, bounds, intervals, design "
               "curves and card below hold only if %s true, and none carries %s uncertainty",
               held.c_str(), one ? "this value is" : "these values are", one ? "its" : "their"),
        "  ", "    ");
  } else if (a.stated == Scatter::Lognormal) {
    text += Format(
        "\nStrain-life curve with lognormal scatter (--scatter lognormal; maximum-likelihood\n"
        "estimate by bounded local searches from the Weibull optimum and the final best of\n"
        "each of the %d repetitions)\n",
        a.starts);
  } else if (a.jointSource) {
    text += Format(
        "\nStrain-life curve (the joint estimate: maximum likelihood of the lives and the %d\n"
        "stress amplitudes together, which describe one material (see the card); by bounded\n"
        "local searches from the final best of each of the %d repetitions and the joint fit)\n"
        "  Every statement below is of this estimate. Its Cost is the lives' Cost plus\n"
        "  (m/2) ln SSE, SSE of ln sigma_a about the cyclic curve the constants imply\n",
        a.stresses.Count(), a.starts);
  } else if (a.estimate.refined) {
    text += Format(
        "\nStrain-life curve (maximum-likelihood estimate: the optimum of the Cost, refined by\n"
        "a bounded local search from the final best of each of the %d repetitions)\n",
        a.starts);
  } else {
    text += Format("\nStrain-life curve (%s, repetition %d)\n", OptimiserName(winner.optimiser),
                   winner.bestRep);
  }
  text += a.stated == Scatter::Weibull
              ? "  eps_a = (sig_f/E)*(2*ETA)^b + eps_f*(2*ETA)^(b+c); the lives at one eps_a are\n"
                "  Weibull distributed with scale ETA (cycles) and shape BETA\n"
              : "  eps_a = (sig_f/E)*(2*ETA)^b + eps_f*(2*ETA)^(b+c); ln N at one eps_a is normal\n"
                "  with mean ln ETA (ETA the median life, cycles) and standard deviation SIGMA\n";
  text += ParameterLines(a.curve, CostText(a.estimate.refined ? a.estimate.cost : winner.bestCost),
                         a.request.fixed, a.request.heldRanges, a.box);
  text += SearchedRangeText(a);
  if (withNotes) {
    for (const std::string& why : WeakDataTexts(a.weakData))
      text += Wrapped(why, "  Note: ", "    ");
  }
  return text;
}

std::string OptimiserText(const ReportAnalysis& a) {
  if (a.stated == Scatter::Lognormal) {
    return Format(
        "\nThe Weibull fit it started from (the optimiser's model, %s): Cost %s,\n"
        "  BETA %s; the two models are compared below\n",
        a.weibull.refined ? "refined" : "the file's", CostText(a.weibull.cost).c_str(),
        Rounded(a.weibull.parameters[5]).c_str());
  }
  return a.estimate.refined ? FileSectionText(a) : std::string();
}

std::string TransitionSectionText(const ReportAnalysis& a) { return TransitionText(a.transition); }

std::string LifeTableSectionText(const ReportAnalysis& a, bool longLegend) {
  return LifeTableText(a, a.Confidence(), false, longLegend);
}

std::string ReportText(const ReportAnalysis& a) {
  std::string text = VerdictText(a) + ResultFilesText(a) + EstimateText(a, true);
  if (a.fixedTest) text += FixedTestText(a);
  text += OptimiserText(a);
  text += TransitionText(a.transition);
  text += LifeTableText(a, a.Confidence(), true, true);
  if (a.Confidence() != nullptr) {
    text += ConfidenceText(a);
  } else if (a.AnalysisFailed()) {
    text += AnalysisFailedText(a.notes);
  }
  return text;
}

}  // namespace enfit::report
