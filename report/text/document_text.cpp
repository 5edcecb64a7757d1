#include "report/text/document_text.hpp"

#include <algorithm>
#include <cmath>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"
#include "report/text/confidence_text.hpp"
#include "report/text/history_text.hpp"
#include "report/text/material_text.hpp"
#include "report/text/mean_stress_text.hpp"
#include "report/text/report_text.hpp"
#include "report/text/scatter_text.hpp"
#include "report/text/verdict_text.hpp"

namespace enfit::report {

namespace {

// Which estimate every statement is of, in a few words.
std::string StatedText(const ReportAnalysis& a) {
  std::string stated;
  if (a.fixedTest) {
    stated = "the estimate with " +
             (a.heldRange ? HeldValuesText(a.request.fixed, a.stated, a.request.heldRanges)
                          : HeldValuesText(a.request.fixed, a.stated)) +
             " held (--fix)";
  } else if (a.jointSource) {
    stated =
        Format("the joint estimate of the lives and the %d stress amplitudes", a.stresses.Count());
  } else if (a.estimate.refined) {
    stated = "the maximum-likelihood estimate";
  } else {
    stated = Format("the optimiser's result (%s, repetition %d)",
                    OptimiserName(a.Winner().optimiser), a.Winner().bestRep);
  }
  return stated + (a.stated == Scatter::Lognormal ? ", lognormal scatter of the lives"
                                                  : ", Weibull scatter of the lives");
}

std::string WarningsText(const ReportAnalysis& a) {
  std::string text;
  if (a.material && !a.material->warnings.empty()) {
    text += "\nWarnings (likely slips: a wrong unit, a mistyped value, a test far from the fit)\n";
    for (const ReportWarning& w : a.material->warnings)
      text += "  " + w.code + ": " + w.message + "\n";
  }
  for (const std::string& why : WeakDataTexts(a.weakData)) text += Wrapped(why, "  Note: ", "    ");
  if (a.AnalysisFailed()) text += AnalysisFailedText(a.notes).substr(1);
  return text;
}

std::string TestTableText(const ReportAnalysis& a) {
  std::string text =
      "\nThe tests (file order; u: the standardised life, P: the fit's probability\n"
      "of failure before N at that amplitude; >N a runout)\n";
  const bool lognormal = a.stated == Scatter::Lognormal;
  bool anyStress = false;
  for (const TestRow& t : a.tests) anyStress = anyStress || t.hasStress;
  text += Format("  %6s  %-10s %9s %10s", "record", "specimen", "eps_a", "N");
  if (anyStress) text += Format(" %9s", "sigma_a");
  text += Format(" %10s %8s %8s  %s\n", "ETA", lognormal ? "z" : "ln u", "P", "flags");
  for (const TestRow& t : a.tests) {
    text += Format("  %6d  %-10s %9s %10s", t.record, t.specimen.empty() ? "-" : t.specimen.c_str(),
                   Rounded(t.strainAmplitude).c_str(),
                   ((t.runout ? ">" : "") + Rounded(t.life, 6)).c_str());
    if (anyStress) text += Format(" %9s", t.hasStress ? Rounded(t.stressAmplitude).c_str() : "-");
    std::string flags;
    for (const std::string& f : t.flags) flags += (flags.empty() ? "" : ", ") + f;
    std::string line = Format(" %10s %8s %8s  %s", t.onCurve ? Rounded(t.ETA).c_str() : "-",
                              t.onCurve ? Rounded(t.residual).c_str() : "-",
                              t.onCurve ? Rounded(t.probability, 3).c_str() : "-", flags.c_str());
    while (!line.empty() && line.back() == ' ') line.pop_back();
    text += line + "\n";
  }
  return text;
}

std::string PieceText(const ReportAnalysis& a, Piece piece, Detail detail) {
  switch (piece) {
    case Piece::Verdict:
      return VerdictText(a);
    case Piece::Warnings:
      return WarningsText(a);
    case Piece::CardSummary:
      return CardSummaryText(a);
    case Piece::DesignSummary:
      return DesignSummaryText(a);
    case Piece::Provenance:
      return ProvenanceText(a);
    case Piece::Estimate:
      return "\n" + ResultFilesText(a) + EstimateText(a, false);
    case Piece::HeldConstants:
      return FixedTestText(a);
    case Piece::Transition:
      return TransitionSectionText(a);
    case Piece::LifeTable:
      return LifeTableSectionText(a, detail >= Detail::Explain);
    case Piece::Intervals:
      return IntervalsText(a);
    case Piece::DesignCurves:
      return DesignCurvesOnceText(a);
    case Piece::CardInFull:
      return CardInFullText(a);
    case Piece::CyclicCurve:
      return CyclicCurveText(a);
    case Piece::Conventional:
      return ConventionalSectionText(a);
    case Piece::Compatibility:
      return CompatibilitySectionText(a);
    case Piece::ScatterModels:
      return ScatterText(a);
    case Piece::MeanStress:
      return MeanStressText(a);
    case Piece::History:
      return HistoryText(a);
    case Piece::TestTable:
      return TestTableText(a);
    case Piece::Optimiser:
      return OptimiserText(a) + OptimumSectionText(a);
    case Piece::Thresholds:
      return ThresholdsText(a, CalibrationParts::Table);
    case Piece::CalibrationProse:
      return ThresholdsText(a, CalibrationParts::Prose);
  }
  return "";
}

}  // namespace

std::string ProvenanceText(const ReportAnalysis& a) {
  const MeasurementData& d = a.data;
  const int runouts = d.Runouts();
  std::size_t amplitudes = 0;
  for (const AmplitudeRow& row : a.rows) amplitudes += row.tested ? 1 : 0;
  std::string text = Format(
      "  Data: %s, %d tests at %zu strain amplitudes, %s%s\n", d.path.c_str(), d.n, amplitudes,
      runouts == 0 ? "no runouts" : Format("%d runout%s", runouts, runouts == 1 ? "" : "s").c_str(),
      d.sha256.empty() ? "" : (" (sha256 " + d.sha256.substr(0, 12) + ")").c_str());
  for (const std::string& conversion : d.columns.conversions) {
    text += Wrapped(conversion, "    read: ", "      ");
  }
  const ResultSummary& w = a.Winner();
  text += Wrapped(Format("%s %s, repetition %d of %d, itMax %d%s", OptimiserName(w.optimiser),
                         w.path.c_str(), w.bestRep, w.repetitions, w.itMax,
                         a.results.size() > 1 ? " (the lower Cost of the two files)" : ""),
                  "  Fit: ", "    ");
  text += Wrapped(StatedText(a), "  Stated: ", "    ");
  return text;
}

std::string CardSummaryText(const ReportAnalysis& a) {
  const double level = a.material ? a.material->level : 0;
  std::string text = "\nMaterial card";
  text += level > 0 ? Format(" (%s intervals)\n", LevelText(level).c_str()) : "\n";
  bool any = false;
  for (const CardConstant& c : a.card) any = any || c.hasLower || c.hasUpper;
  if (any) text += Format("  %-7s %10s %10s %10s\n", "", "value", "lower", "upper");
  bool anyBound = false;
  for (const CardConstant& c : a.card) {
    std::string lower = "-", upper = "-", value = Rounded(c.value);
    if (c.heldRange) {
      const auto ends = RoundedEnds(c.value, c.heldLow, c.heldHigh);
      lower = ends.first;
      upper = ends.second;
    } else if (c.hasLower || c.hasUpper) {
      const int digits = DigitsToTellApart(c.value, c.lower, c.upper);
      value = Rounded(c.value, digits);
      if (c.hasLower) lower = (c.lowerAtBound ? "*" : "") + Rounded(c.lower, digits);
      if (c.hasUpper) upper = (c.upperAtBound ? "*" : "") + Rounded(c.upper, digits);
      anyBound = anyBound || c.lowerAtBound || c.upperAtBound;
    }
    if (c.fixed && !c.heldRange) lower = upper = "fixed";
    text += Format("  %-7s %10s", c.name.c_str(), value.c_str());
    if (any) text += Format(" %10s %10s", lower.c_str(), upper.c_str());
    text += "   " + c.meaning + (c.heldRange ? ", held within" : "") + "\n";
  }
  if (anyBound) text += "  *: the end is the search bound, not bounded by the data\n";
  return text;
}

std::string DesignSummaryText(const ReportAnalysis& a) {
  const ConfidenceReport* report = a.Confidence();
  if (report == nullptr || report->analysis.designs.empty()) return "";
  const std::vector<DesignCurveFinding>& designs = report->analysis.designs;
  const ModelChoice* choice = report->modelChoice ? &*report->modelChoice : nullptr;
  std::string text =
      "\nDesign lives in cycles (one-sided lower confidence bounds of N(1 - R) at\n"
      "confidence C, pointwise";
  text += a.rows.size() > report->amplitudes.size() ? ")\n" : ", at the tested amplitudes)\n";
  text += Format("  %10s", "eps_a");
  for (const DesignCurveFinding& d : designs) {
    text += Format(" %10s", DesignName(d.R, d.C).c_str());
  }
  text += "\n";
  bool anyExtrapolated = false, anyMark = false, anyBeyond = false;
  for (std::size_t k = 0; k < designs.front().amplitudes.size(); ++k) {
    const double eps_a = designs.front().amplitudes[k];
    if (report->LivesAt(eps_a) == nullptr) continue;
    std::string line = Format("  %10s", Rounded(eps_a, 6).c_str());
    for (std::size_t d = 0; d < designs.size(); ++d) {
      const IntervalEnd& end = designs[d].lower[k];
      std::string cell = "-";
      if (end.statement.Made()) {
        const std::string mark = choice ? ModelMark(choice, choice->designFrom[d][k]) : "";
        anyMark = anyMark || !mark.empty();
        anyBeyond = anyBeyond || end.atBound;
        cell = (end.atBound ? "<" : "") + RoundedLife(end.value) + mark;
      }
      line += Format(" %10s", cell.c_str());
    }
    if (a.Extrapolated(eps_a)) {
      line += "  extrapolated";
      anyExtrapolated = true;
    }
    text += line + "\n";
  }
  if (anyMark) text += "  L: the lognormal model's (see the scatter model under the life table)\n";
  if (anyBeyond) text += "  <: the data do not bound this life; the search stopped at its reach\n";
  if (anyExtrapolated) text += "  extrapolated: outside the tested strain amplitudes\n";
  return text;
}

std::string TextReport(const ReportAnalysis& a, Detail detail) {
  const Outline outline = ArrangeReport(a);
  std::string text;
  for (const Section& section : outline.sections) {
    // The verdict is the report's first word, before any heading.
    std::string lead, body;
    for (const Placed& p : section.statements) {
      if (p.from > detail) continue;
      (p.piece == Piece::Verdict ? lead : body) += PieceText(a, p.piece, detail);
    }
    if (detail >= Detail::Explain) {
      for (const Placed& p : section.explanation) body += PieceText(a, p.piece, detail);
    }
    text += lead;
    if (body.empty()) continue;
    if (section.kind == SectionKind::Summary) {
      text += section.title + "\n" + body;
    } else {
      text += "\n== " + section.title + " ==\n" + body;
    }
  }
  if (detail == Detail::Summary) {
    text +=
        "\nMore: --details prints every section (the curve, the card in full, the scatter,\n"
        "the tests, the method); --explain also says how each statement is made\n";
  }
  return text;
}

}  // namespace enfit::report
