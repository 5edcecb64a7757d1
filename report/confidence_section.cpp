/*
 * Runs the confidence analysis on the optimiser's results and words its outcome as plain text. The
 * input is gathered from the result summaries, the measurement data and the life table's rows, and
 * what the analysis returns is kept in a ConfidenceReport beside the amplitudes and probabilities
 * it was asked for. Those two lists index the computed lives, first by amplitude and then by
 * probability, so their order must not change afterwards. The text functions read that report,
 * while a list of notes carries missing values, or the reason for a total failure, to the caller.
 */
#include "report/confidence_section.hpp"

#include <cmath>

#include "model/parameters.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

using confidence::kParameterCount;

// Whole cycles from 10 up to but excluding 1e10, scientific notation elsewhere: 12345.6 gives
// "12346", 3.2 gives "3.200e+00". A NaN fails both comparisons and also takes the second form.
std::string LifeCell(double cycles) {
  if (cycles >= 10 && cycles < 1e10) return Format("%.0f", cycles);
  return Format("%.3e", cycles);
}

std::string OptimumText(const ResultSummary& winner, const ConfidenceReport& report) {
  const confidence::Analysis& a = report.analysis;
  std::string text = Format(
      "\nOptimum of the Cost (bounded local search from the final best of each of the %d\n"
      "repetitions, on the same measurement file and within the search bounds)\n",
      report.starts);
  text += Format("  %-6s %16s %16s\n", "", "file", "refined");
  // Parameters count from 1 here, in the names, the file's values and the refined values alike;
  // the intervals further down count from 0.
  for (int i = 1; i <= kParameterCount; ++i) {
    text += Format("  %-6s %16e %16e\n", kParameters[i].name, winner.parameters[i], a.refined[i]);
  }
  // The file's Cost is shown as the text kept in the summary, not formatted again from the number.
  text += Format("  %-6s %16s %16.9e\n", "Cost", winner.bestCostText.c_str(), a.refinedCost);
  for (int position : a.onBound) {
    text +=
        Format("  %s is on its search bound: the data do not fix it within the searched range\n",
               kParameters[position].name);
  }
  if (a.failedSearches > 0) {
    text += Format(
        "  %d of the %d local searches failed (%s); the optimum is the lowest of the\n"
        "  others and of the starts\n",
        a.failedSearches, report.starts, a.firstFailure.c_str());
  }
  if (a.improved) {
    // Positive when the refined Cost is lower. Dividing by the absolute value keeps the relative
    // figure positive for a negative Cost too: -200 refined to -200.5 is a decrease of 0.5, or
    // 0.0025 relative.
    const double decrease = winner.bestCost - a.refinedCost;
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
  const confidence::Analysis& a = report.analysis;
  std::string text = Format(
      "\n%s confidence intervals (profile likelihood: the values at which the minimum of\n"
      "the Cost over the other four parameters is at or below %.10g = refined Cost +\n"
      "%.7g/2, the chi-square quantile with one degree of freedom)\n",
      LevelText(a.level).c_str(), a.threshold, a.quantile);
  bool anyAtBound = false;
  // Reasons for missing ends gather here and are appended after the table, so they do not break up
  // its rows.
  std::string missing;
  for (int i = 0; i < kParameterCount; ++i) {
    const confidence::Interval& interval = a.intervals[i];
    // Returns the cell and, for an end that was not computed, also adds a line to the missing
    // text. The blank stands in for the asterisk, so that the ".." stays aligned after a lower end
    // and no space trails an upper one.
    auto endText = [&](const confidence::End& end, const char* side, const char* blank) {
      if (end.computed) return Format("%14e%s", end.value, end.atBound ? "*" : blank);
      missing += Format("  %s end of %s not computed: %s\n", side, kParameters[i + 1].name,
                        end.missing.c_str());
      return Format("%14s%s", "not computed", blank);
    };
    // Two separate statements fix the order of the reasons, lower before upper; as arguments of
    // one call they could be evaluated in either order.
    const std::string lower = endText(interval.lower, "lower", " ");
    const std::string upper = endText(interval.upper, "upper", "");
    text += Format("  %-6s %s .. %s\n", kParameters[i + 1].name, lower.c_str(), upper.c_str());
    anyAtBound = anyAtBound || (interval.lower.computed && interval.lower.atBound) ||
                 (interval.upper.computed && interval.upper.atBound);
  }
  if (anyAtBound) {
    text += "  *: the end is the search bound, not bounded by the data\n";
  }
  return text + missing;
}

// Uses the first probability alone, which is why the lives are read at index 0 below. With no
// probability or no amplitude the section is left out altogether.
std::string DesignCurveText(const ConfidenceReport& report) {
  if (report.probabilities.empty() || report.amplitudes.empty()) return "";
  const double p = report.probabilities.front();
  std::string text = Format(
      "\nDesign curve: the lower %s confidence bound of the life at %s %% probability of\n"
      "failure, N(%s%%) lower, per strain amplitude of the life table\n",
      LevelText(report.analysis.level).c_str(), PercentText(p).c_str(), PercentText(p).c_str());
  text += Format("  %10s %12s\n", "eps_a", "N (cycles)");
  std::string missing;
  for (std::size_t k = 0; k < report.amplitudes.size(); ++k) {
    const confidence::End& end = report.analysis.lives[k][0].lower;
    // The "<" marks a lower bound that stopped at the limit of its search, so the life printed is
    // not the bound itself. The cell is built in any case but printed only if the end was
    // computed.
    const std::string cell = (end.atBound ? "<" : "") + LifeCell(end.value);
    text += Format("  %10.6g %12s\n", report.amplitudes[k], end.computed ? cell.c_str() : "-");
    if (!end.computed) {
      missing += Format("  -: not computed at eps_a = %g: %s\n", report.amplitudes[k],
                        end.missing.c_str());
    }
  }
  return text + missing;
}

}  // namespace

std::string LevelText(double level) { return PercentText(level) + " %"; }

// Exact comparison works because the amplitudes are copied unchanged from the table's rows; a
// rounded or recomputed value may find nothing. The pointer refers into this report and must not
// outlive it. Null means the amplitude was not analysed, as for a row off the curve.
const std::vector<confidence::Interval>* ConfidenceReport::LivesAt(double eps_a) const {
  for (std::size_t k = 0; k < amplitudes.size(); ++k) {
    if (amplitudes[k] == eps_a) return &analysis.lives[k];
  }
  return nullptr;
}

ConfidenceReport AnalyseConfidence(const std::vector<ResultSummary>& results,
                                   const ResultSummary& winner, const MeasurementData& data,
                                   const std::vector<AmplitudeRow>& rows,
                                   const std::vector<double>& probabilities,
                                   const std::vector<double>& bandAmplitudes, double level) {
  ConfidenceReport report;
  report.probabilities = probabilities;
  confidence::AnalysisInput input;
  // Points at the caller's table, which must stay alive while the analysis runs.
  input.table = &data.table;
  input.n = data.n;
  input.E = winner.E;
  // The final best of each repetition in all result files becomes a start, not just the winner's:
  // files with 2 and 3 repetitions give 5 starts. Repetitions count from 1.
  for (const ResultSummary& result : results) {
    for (int r = 1; r <= result.repetitions; ++r) input.starts.push_back(result.finalParameters[r]);
  }
  report.starts = static_cast<int>(input.starts.size());
  input.fileParameters = winner.parameters;
  input.fileCost = winner.bestCost;
  input.level = level;
  for (const AmplitudeRow& row : rows) {
    // Rows off the curve are skipped, so an index into these amplitudes is not an index into the
    // rows.
    if (row.onCurve) report.amplitudes.push_back(row.strainAmplitude);
  }
  input.amplitudes = report.amplitudes;
  input.probabilities = probabilities;
  input.bandAmplitudes = bandAmplitudes;
  report.analysis = confidence::Analyse(input);
  return report;
}

namespace {
constexpr const char* kAnalysisFailed = "confidence analysis failed: ";
}

// Turns an exception into an empty result plus one note, so that the caller can go on without this
// section. On success the notes gain a line for each gap in the analysis. Notes already in the
// list are kept.
std::optional<ConfidenceReport> TryAnalyseConfidence(
    const std::vector<ResultSummary>& results, const ResultSummary& winner,
    const MeasurementData& data, const std::vector<AmplitudeRow>& rows,
    const std::vector<double>& probabilities, const std::vector<double>& bandAmplitudes,
    double level, std::vector<std::string>& notes) {
  try {
    ConfidenceReport report =
        AnalyseConfidence(results, winner, data, rows, probabilities, bandAmplitudes, level);
    const std::vector<std::string> missing = MissingStatements(report);
    notes.insert(notes.end(), missing.begin(), missing.end());
    return report;
  } catch (const std::exception& e) {
    notes.push_back(kAnalysisFailed + std::string(e.what()));
    return std::nullopt;
  }
}

std::string AnalysisFailedText(const std::vector<std::string>& notes) {
  std::string why = "unknown";
  for (const std::string& note : notes) {
    // A search backwards from position 0 can match only at the start, so this tests for the prefix
    // that the failure note was given. The rest is the reason; if several notes match, the last
    // one counts.
    if (note.rfind(kAnalysisFailed, 0) == 0) why = note.substr(std::string(kAnalysisFailed).size());
  }
  return "\nConfidence analysis failed (" + why +
         "): no optimum, intervals, life bounds or design curve\n";
}

std::string MissingLifeBound(const char* side, double p, double eps_a, const std::string& why) {
  return Format("%s bound of N(%s%%) at eps_a = %g not computed: %s", side, PercentText(p).c_str(),
                eps_a, why.c_str());
}

// Collects the gaps in a fixed order: failed searches, parameter intervals, life bounds, then the
// plotted band. Unlike the design curve's text, it covers both ends at all the probabilities.
std::vector<std::string> MissingStatements(const ConfidenceReport& report) {
  std::vector<std::string> notes;
  const confidence::Analysis& a = report.analysis;
  if (a.failedSearches > 0) {
    notes.push_back(Format("%d of %d local searches of the optimum failed (%s)", a.failedSearches,
                           report.starts, a.firstFailure.c_str()));
  }
  for (int i = 0; i < kParameterCount; ++i) {
    for (const char* side : {"lower", "upper"}) {
      const confidence::End& end = side[0] == 'l' ? a.intervals[i].lower : a.intervals[i].upper;
      if (!end.computed) {
        notes.push_back(Format("interval of %s: %s end not computed: %s", kParameters[i + 1].name,
                               side, end.missing.c_str()));
      }
    }
  }
  for (std::size_t k = 0; k < report.amplitudes.size(); ++k) {
    for (std::size_t j = 0; j < report.probabilities.size(); ++j) {
      for (const char* side : {"lower", "upper"}) {
        const confidence::Interval& bound = a.lives[k][j];
        const confidence::End& end = side[0] == 'l' ? bound.lower : bound.upper;
        if (!end.computed) {
          notes.push_back(
              MissingLifeBound(side, report.probabilities[j], report.amplitudes[k], end.missing));
        }
      }
    }
  }
  int gaps = 0;
  for (const confidence::BandPoint& point : a.band) {
    // Adds 1 at most per amplitude, however many of its three values are NaN or infinite, so the
    // count compares directly with the band's size.
    gaps += !std::isfinite(point.medianLower) || !std::isfinite(point.medianUpper) ||
            !std::isfinite(point.design);
  }
  if (gaps > 0) {
    notes.push_back(Format("band: %d of %zu amplitudes without some bound (left out of the plot)",
                           gaps, a.band.size()));
  }
  return notes;
}

std::string ConfidenceText(const ResultSummary& winner, const ConfidenceReport& report) {
  return OptimumText(winner, report) + IntervalText(report) + DesignCurveText(report);
}

}  // namespace enfit::report
