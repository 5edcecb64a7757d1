#include "report/html/html_report.hpp"
#include "report/html/verdict_html.hpp"

#include "report/html/history_section.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "report/analysis/compare_report.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/analysis/round_amplitudes.hpp"
#include "report/document/markup.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"
#include "report/html/particulars_html.hpp"
#include "report/json/json_number.hpp"
#include "report/svg/compare_plot.hpp"
#include "report/svg/cyclic_plot.hpp"
#include "report/svg/probability_plot.hpp"
#include "report/svg/svg_plot.hpp"
#include "report/text/compare_text.hpp"
#include "report/text/confidence_text.hpp"
#include "report/text/material_text.hpp"
#include "report/text/mean_stress_text.hpp"
#include "report/text/report_text.hpp"
#include "report/text/scatter_text.hpp"
#include "report/version/program_version.hpp"

namespace enfit::report {

std::string HtmlEscaped(const std::string& text) { return MarkupEscaped(text); }

namespace {

// The screen and the print style. Print: A4 with the running heading and
// page numbers in the page margins (engines without margin boxes leave them
// out), headings kept with what follows, no table, plot or text block cut
// across a page, and a table's head repeated should one be longer than a page.
const char kStyle[] = R"css(
:root { color: #1a1a1a; background: #ffffff; }
body { font-family: "DejaVu Sans", Arial, Helvetica, sans-serif; font-size: 10.5pt;
       line-height: 1.35; max-width: 62rem; margin: 1.5rem auto; padding: 0 1rem; }
h1 { font-size: 1.5rem; margin: 0 0 0.6rem; }
h2 { font-size: 1.15rem; margin: 1.6rem 0 0.5rem; border-bottom: 1px solid #bbbbbb;
     padding-bottom: 0.15rem; }
table { border-collapse: collapse; margin: 0.4rem 0 0.8rem; }
caption { caption-side: top; text-align: left; font-weight: bold; padding: 0.2rem 0; }
th, td { border: 1px solid #c8c8c8; padding: 0.15rem 0.45rem; vertical-align: top; }
th { background: #f0f0f0; text-align: left; }
td.num { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
table.facts th { width: 9rem; }
code, pre { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 0.85em; }
code { overflow-wrap: anywhere; }
code.command span { white-space: nowrap; }
pre { background: #f7f7f7; border: 1px solid #dddddd; padding: 0.5rem; white-space: pre-wrap; }
figure { margin: 0.6rem 0; }
figure svg { display: block; max-width: 100%; height: auto; }
figcaption { font-size: 0.9em; color: #444444; }
.flagged { color: #9a1b1b; font-weight: bold; }
ul.warnings li { margin-bottom: 0.2rem; }
footer { margin-top: 2rem; font-size: 0.85em; color: #555555; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 9.5pt; }
  h2 { break-after: avoid; page-break-after: avoid; }
  table, figure, pre, tr, ul.warnings li, .keep { break-inside: avoid; page-break-inside: avoid; }
  thead { display: table-header-group; }
}
)css";

// A text as a CSS string: everything but plain ASCII letters, digits and a
// few signs written as an escape, so that no file name can end the string
// or the style sheet. Bytes of UTF-8 characters are kept as they are.
std::string CssString(const std::string& text) {
  std::string css = "\"";
  for (char ch : text) {
    const unsigned char u = static_cast<unsigned char>(ch);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
                       u == ' ' || u == '.' || u == '-' || u == '_' || u == ':' || u == ',' ||
                       u == '(' || u == ')' || u >= 0x80;
    css += plain ? std::string(1, ch) : Format("\\%x ", u < 0x20 ? 0x3f : u);
  }
  return css + "\"";
}

// The page rule: A4 with the running heading at the top and the page number
// at the bottom of each page.
std::string PageStyle(const std::string& runningHeading) {
  return "@page { size: A4; margin: 16mm 13mm 17mm 13mm;\n"
         "  @top-center { content: " +
         CssString(runningHeading) +
         "; font-size: 8pt; color: #555555; }\n"
         "  @bottom-center { content: \"Page \" counter(page) \" of \" counter(pages); "
         "font-size: 8pt; color: #555555; } }\n";
}

std::string DocumentStart(const std::string& title, const std::string& runningHeading) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"generator\" content=\"" +
         HtmlEscaped(VersionLine()) + "\">\n<title>" + HtmlEscaped(title) + "</title>\n<style>" +
         kStyle + PageStyle(runningHeading) + "</style>\n</head>\n<body>\n";
}

std::string DocumentEnd() {
  return "<footer>Written by " + HtmlEscaped(VersionLine()) + ".</footer>\n</body>\n</html>\n";
}

// An SVG document of the plot writers placed in the page: without its XML
// declaration, and with its ids (clipping paths) prefixed so that two plots
// of one page do not share them.
std::string InlineSvg(const std::string& svg, const std::string& prefix) {
  std::string body = svg;
  if (body.compare(0, 5, "<?xml") == 0) body.erase(0, body.find('\n') + 1);
  std::string out;
  std::size_t at = 0;
  for (;;) {
    const std::size_t id = body.find("id=\"", at);
    const std::size_t url = body.find("url(#", at);
    const std::size_t href = body.find("href=\"#", at);
    std::size_t next = std::min(id, std::min(url, href));
    if (next == std::string::npos) break;
    const std::size_t length = next == id ? 4 : next == url ? 5 : 7;
    out += body.substr(at, next + length - at) + prefix + "-";
    at = next + length;
  }
  return out + body.substr(at);
}

std::string Figure(const std::string& svg, const std::string& prefix, const std::string& caption) {
  return "<figure>\n" + InlineSvg(svg, prefix) + "<figcaption>" + HtmlEscaped(caption) +
         "</figcaption>\n</figure>\n";
}

// A table: a caption, a head row and body rows; `numeric` marks the columns
// that are right-aligned. Cells are HTML already (escaped by the caller).
struct Table {
  std::string caption;
  std::vector<std::string> head;
  std::vector<bool> numeric;
  std::vector<std::vector<std::string>> rows;

  // The table in pieces of at most kRowsPerPiece rows, each short enough
  // for a printed page, the later ones captioned as continued.
  std::string Html() const {
    std::string html;
    for (std::size_t first = 0; first < rows.size() || first == 0; first += kRowsPerPiece) {
      html += "<table>\n<caption>" + caption + (first > 0 ? " (continued)" : "") +
              "</caption>\n<thead><tr>";
      for (const std::string& h : head) html += "<th>" + h + "</th>";
      html += "</tr></thead>\n<tbody>\n";
      for (std::size_t r = first; r < rows.size() && r < first + kRowsPerPiece; ++r) {
        html += "<tr>";
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
          const bool right = i < numeric.size() && numeric[i];
          html += (right ? "<td class=\"num\">" : "<td>") + rows[r][i] + "</td>";
        }
        html += "</tr>\n";
      }
      html += "</tbody>\n</table>\n";
      if (rows.empty()) break;
    }
    return html;
  }

  // A long table of few columns laid out as `groups` column groups side by
  // side, read down the first group, then the next.
  Table SideBySide(std::size_t groups) const {
    const std::size_t length = (rows.size() + groups - 1) / groups;
    Table t{caption, {}, {}, {}};
    for (std::size_t g = 0; g < groups; ++g) {
      t.head.insert(t.head.end(), head.begin(), head.end());
      t.numeric.insert(t.numeric.end(), numeric.begin(), numeric.end());
    }
    for (std::size_t r = 0; r < length; ++r) {
      std::vector<std::string> line;
      for (std::size_t g = 0; g < groups; ++g) {
        const std::size_t k = g * length + r;
        if (k < rows.size()) {
          line.insert(line.end(), rows[k].begin(), rows[k].end());
        } else {
          line.insert(line.end(), head.size(), "");
        }
      }
      t.rows.push_back(line);
    }
    return t;
  }

  static constexpr std::size_t kRowsPerPiece = 35;
};

std::string Section(const char* id, const char* title, const std::string& body) {
  return Format("<section id=\"%s\">\n<h2>%s</h2>\n", id, title) + body + "</section>\n";
}

std::string Pre(const std::string& text) {
  // The text views start their sections with a blank line.
  std::size_t start = 0;
  while (start < text.size() && text[start] == '\n') ++start;
  // The text views keep the numbers at full precision; a person reads them
  // at no more than kMostPeopleDigits significant digits.
  return "<pre>" + HtmlEscaped(RoundedNumbersIn(text.substr(start), kMostPeopleDigits)) +
         "</pre>\n";
}

// A measured life as the file gives it, in whole cycles at no more than
// kMostPeopleDigits significant digits.
std::string MeasuredLife(double cycles) {
  if (cycles >= 10 && cycles < 1e10) return Rounded(std::round(cycles), kMostPeopleDigits);
  return Rounded(cycles, kPeopleDigits);
}

std::string LifeText(double cycles) { return RoundedLife(cycles); }

std::string Number(double value, const char* format) {
  return std::isfinite(value) ? Format(format, value) : std::string("-");
}

// A bound of a life: "-" when the analysis could not find it, the life with
// '<' or '>' when the data do not bound it and the search stopped at its reach.
std::string LifeEndCell(const IntervalEnd& end, bool lower) {
  if (!end.statement.Made()) return "-";
  return std::string(!end.atBound ? "" : lower ? "&lt;" : "&gt;") + LifeText(end.value);
}

// A command line that wraps only between its words: a line broken at the
// hyphen of an option would read as another option.
std::string CommandHtml(const std::string& line) {
  std::string html = "<code class=\"command\"><span>";
  for (char ch : line) {
    html += ch == ' ' ? std::string("</span> <span>") : HtmlEscaped(std::string(1, ch));
  }
  return html + "</span></code>";
}

// Which estimate every statement is of.
std::string EstimateFrom(const ReportAnalysis& a) {
  if (a.data.columns.HasStress()) {
    return a.jointSource ? Format(
                               "the lives and the %d stress amplitudes together (the joint "
                               "estimate; the two describe one material)",
                               a.stresses.Count())
                         : std::string("the strain amplitudes and lives alone");
  }
  return a.estimate.refined ? std::string("the strain amplitudes and lives (maximum likelihood)")
                            : Format("the optimiser's result (%s, repetition %d)",
                                     OptimiserName(a.Winner().optimiser), a.Winner().bestRep);
}

// The title and where the data came from, in short: the file, the tests, the
// unit conversions made on reading it, the estimate stated.
std::string SummaryHeading(const ReportAnalysis& a) {
  const MeasurementData& data = a.data;
  std::string html = "<header>\n<h1>Strain-life fit of " + HtmlEscaped(data.path) + "</h1>\n";
  Table facts;
  auto fact = [&facts](const std::string& name, const std::string& value) {
    facts.rows.push_back({"<b>" + name + "</b>", value});
  };
  facts.caption = "Summary: the data";
  const int runouts = data.Runouts();
  fact("Data", "<code>" + HtmlEscaped(data.path) + "</code>, " +
                   Format("%d tests (%d runout%s)", data.n, runouts, runouts == 1 ? "" : "s"));
  std::string conversions;
  for (const std::string& c : data.columns.conversions) {
    conversions += (conversions.empty() ? "" : "<br>") + HtmlEscaped(c);
  }
  fact("Read", conversions.empty() ? std::string("as written (no unit converted)") : conversions);
  fact("E", HtmlEscaped(Rounded(a.Winner().E, kMostPeopleDigits)) +
                " (stress unit of the fit, e.g. MPa)");
  fact("Estimate from", EstimateFrom(a));
  html += facts.Html();
  return html + "</header>\n";
}

// The data and the program in full: digests, result files, version, options.
std::string ProvenanceSection(const ReportAnalysis& a, const std::string& options) {
  const MeasurementData& data = a.data;
  Table facts;
  auto fact = [&facts](const std::string& name, const std::string& value) {
    facts.rows.push_back({"<b>" + name + "</b>", value});
  };
  facts.caption = "The data and the program";
  fact("Data file", "<code>" + HtmlEscaped(data.path) + "</code>");
  fact("SHA-256", "<code>" + HtmlEscaped(data.sha256) + "</code>");
  std::string files;
  for (const ResultSummary& r : a.results) {
    files += (files.empty() ? "" : "<br>") + std::string(OptimiserName(r.optimiser)) + " <code>" +
             HtmlEscaped(r.path) + "</code>, Cost " +
             HtmlEscaped(Rounded(r.bestCost, kMostPeopleDigits)) +
             (&r == &a.Winner() && a.results.size() > 1 ? " (the winner)" : "");
  }
  fact("Result files", files);
  fact("Program", HtmlEscaped(VersionLine()));
  fact("Options", CommandHtml(options));
  return Section("provenance", "Data and program", facts.Html());
}

std::string WarningsSection(const ReportAnalysis& a) {
  std::vector<std::string> items;
  if (a.material) {
    for (const ReportWarning& w : a.material->warnings) {
      items.push_back("<b>Warning</b> (" + HtmlEscaped(w.code) + "): " + HtmlEscaped(w.message));
    }
  }
  if (a.fixedTest && a.fixedTest->test.pValue.value < FixedTest::kContradicted) {
    items.push_back(
        "<b>Warning</b>: the data contradict the fixed values (see Held constants): every "
        "statement rests on values these tests do not support.");
  }
  for (const std::string& why : WeakDataTexts(a.weakData))
    items.push_back("<b>Note</b>: " + HtmlEscaped(why));
  for (const std::string& note : NoteTexts(a.notes)) {
    items.push_back("<b>Not computed</b>: " + HtmlEscaped(note));
  }
  if (items.empty()) {
    return Section("warnings", "Warnings and notes",
                   "<p>None: the data raise no warning, and every statement was made.</p>\n");
  }
  std::string html = "<ul class=\"warnings\">\n";
  for (const std::string& item : items) html += "<li>" + item + "</li>\n";
  return Section("warnings", "Warnings and notes", html + "</ul>\n");
}

std::string TestsSection(const ReportAnalysis& a) {
  const bool weibull = a.stated == Scatter::Weibull;
  const bool named = !a.data.columns.specimen.empty();
  const bool stress = a.data.columns.HasStress();
  Table t;
  t.caption = Format("The %d tests in the order of the file", a.data.n);
  t.head = {"No."};
  if (named) t.head.push_back("Specimen");
  t.head.insert(t.head.end(), {"eps_a (-)", "N (cycles)"});
  if (stress) t.head.push_back("sigma_a (" + a.unit.Label() + ")");
  t.head.insert(t.head.end(), {weibull ? "ETA (cycles)" : "median (cycles)", weibull ? "ln u" : "z",
                               "F(N)", "Flags"});
  t.numeric.assign(t.head.size(), true);
  if (named) t.numeric[1] = false;
  t.numeric.back() = false;
  bool anyFlag = false;
  for (const TestRow& row : a.tests) {
    std::vector<std::string> cells{std::to_string(row.record)};
    if (named) cells.push_back(HtmlEscaped(row.specimen));
    cells.push_back(Number(row.strainAmplitude, "%.6g"));
    cells.push_back((row.runout ? "&gt;" : "") + MeasuredLife(row.life));
    if (stress) cells.push_back(row.hasStress ? Number(row.stressAmplitude, "%.6g") : "-");
    cells.push_back(row.onCurve ? LifeText(row.ETA) : "-");
    cells.push_back(row.onCurve ? Number(row.residual, "%.3f") : "-");
    cells.push_back(row.onCurve ? Number(row.probability, "%.3g") : "-");
    std::string flags;
    for (const std::string& f : row.flags) flags += (flags.empty() ? "" : ", ") + f;
    anyFlag = anyFlag || !flags.empty();
    cells.push_back(flags.empty() ? "" : "<span class=\"flagged\">" + flags + "</span>");
    t.rows.push_back(cells);
  }
  std::string html = t.Html();
  html += std::string("<p>&gt;N: a runout, a test stopped after N cycles without failure. ") +
          (weibull ? "ln u = BETA ln(N/ETA) is the standardised life under the Weibull scatter"
                   : "z = (ln N - ln ETA)/SIGMA is the standardised life under the lognormal "
                     "scatter") +
          "; F(N) the probability of failure before N at the test's amplitude under the fit.";
  if (anyFlag) {
    html += Format(
        " Flags: short_life or long_life, a failure with F(N) or 1 - F(N) below %s (0.025 / n: "
        "under the fit, a series shows any such test with a chance of about 5 %%); "
        "large_strain_amplitude, likely typed in percent; not_on_curve, no life on the curve.",
        Number(OutlierLimit(a.data.n), "%.2g").c_str());
  }
  return Section("tests", "Tests", html + "</p>\n");
}

// The card rounded for a person: at least kPeopleDigits significant digits,
// more where the ends would print alike, never more than five; the JSON and
// the card file keep every digit.
std::string CardSection(const ReportAnalysis& a) {
  if (a.card.empty()) return "";
  constexpr int kCardDigits = 5;
  const double level = a.material ? a.material->level : 0;
  Table t;
  t.caption = level > 0 ? "The material data card, with " + LevelText(level) +
                              " confidence intervals (profile likelihood)"
                        : std::string("The material data card");
  t.head = {"Constant", "Meaning", "Value", "Lower", "Upper"};
  t.numeric = {false, false, true, true, true};
  bool anyMark = false;
  for (const CardConstant& c : a.card) {
    anyMark = anyMark || c.fixed || c.lowerAtBound || c.upperAtBound || c.heldRange;
  }
  if (anyMark) {
    t.head.push_back("");
    t.numeric.push_back(false);
  }
  for (const CardConstant& c : a.card) {
    std::string mark;
    if (c.fixed) mark = "fixed (--fix)";
    if (c.lowerAtBound || c.upperAtBound) mark = "at the search bound";
    const double lower = c.heldRange ? c.heldLow : c.lower;
    const double upper = c.heldRange ? c.heldHigh : c.upper;
    const bool hasLower = c.heldRange || c.hasLower, hasUpper = c.heldRange || c.hasUpper;
    const int digits =
        std::min(kCardDigits,
                 hasLower && hasUpper ? DigitsToTellApart(c.value, lower, upper) : kPeopleDigits);
    if (c.heldRange) mark = "held within this range (--fix); value of best likelihood";
    std::vector<std::string> row{"<b>" + HtmlEscaped(c.name) + "</b>", HtmlEscaped(c.meaning),
                                 HtmlEscaped(Rounded(c.value, digits)),
                                 hasLower ? HtmlEscaped(Rounded(lower, digits)) : "-",
                                 hasUpper ? HtmlEscaped(Rounded(upper, digits)) : "-"};
    if (anyMark) row.push_back(mark);
    t.rows.push_back(row);
  }
  return Section("card", "Material card",
                 t.Html() +
                     "<p>Rounded to four significant digits (five where the ends would "
                     "otherwise read alike); the card file and the JSON file give every "
                     "digit.</p>\n");
}

std::string MainPlotSection(const ReportAnalysis& a) {
  return Section(
      "strain-life", "Strain-life curve",
      Figure(SvgPlot(a), "strain-life",
             "The tests, the fitted curve with its lives at the chosen probabilities of failure" +
                 std::string(a.Confidence() ? ", the confidence band and the design curves" : "") +
                 "."));
}

std::string PlotSections(const ReportAnalysis& a) {
  std::string html;
  if (a.material && a.material->cyclic && a.data.columns.HasStress()) {
    html += Section("cyclic", "Cyclic stress-strain curve",
                    Figure(CyclicSvgPlot(a), "cyclic",
                           "Stress amplitudes against strain amplitudes with the fitted cyclic "
                           "curve; the card's K' and n' come from it.") +
                        Pre(MaterialText(a)));
  }
  if (!a.probabilityPanels.empty()) {
    html += Section("probability", "Probability paper",
                    Figure(ProbabilitySvg(a), "probability",
                           "The standardised lives of all tests on probability paper, one panel "
                           "per fitted scatter model."));
  }
  return html;
}

std::string LifeTableSection(const ReportAnalysis& a) {
  const ConfidenceReport* confidence = a.Confidence();
  const std::vector<double>& probabilities = a.request.probabilities;
  const bool anyRunout = a.data.Runouts() > 0;
  Table t;
  t.caption = "Lives in cycles per strain amplitude" +
              (confidence ? ", with " + LevelText(confidence->analysis.level) + " confidence bounds"
                          : std::string());
  t.head = {"eps_a (-)", "Tests"};
  if (anyRunout) t.head.push_back("Runouts");
  t.head.push_back(a.stated == Scatter::Weibull ? "ETA" : "Median");
  for (double p : probabilities) {
    t.head.push_back("N(" + PercentText(p) + " %)");
    if (confidence) t.head.insert(t.head.end(), {"lower", "upper"});
  }
  t.head.push_back("Measured N");
  t.numeric.assign(t.head.size(), true);
  t.numeric.back() = false;
  for (const AmplitudeRow& row : a.rows) {
    std::vector<std::string> cells{Format("%.6g", row.strainAmplitude),
                                   std::to_string(row.measuredLives.size())};
    if (anyRunout) cells.push_back(std::to_string(row.tested ? row.RunoutCount() : 0));
    cells.push_back(row.onCurve ? LifeText(row.ETA) : "-");
    const std::vector<IntervalFinding>* bounds =
        confidence ? confidence->LivesAt(row.strainAmplitude) : nullptr;
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
      cells.push_back(row.onCurve ? LifeText(row.lives[i]) : "-");
      if (!confidence) continue;
      cells.push_back(bounds ? LifeEndCell((*bounds)[i].lower, true) : "-");
      cells.push_back(bounds ? LifeEndCell((*bounds)[i].upper, false) : "-");
    }
    const bool extrapolated = !row.tested && row.onCurve && a.Extrapolated(row.strainAmplitude);
    cells.push_back(HtmlEscaped(MeasuredLivesText(row)) + (extrapolated ? ", extrapolated" : ""));
    t.rows.push_back(cells);
  }
  std::string html = t.Html() + "<p>N(p) is the life at probability of failure p";
  if (anyRunout) html += "; &gt;N a runout";
  if (confidence) {
    html +=
        "; lower and upper are the confidence bounds of N(p); &lt; and &gt; mark a bound the "
        "data do not reach (the search stopped at its reach)";
  }
  return Section("life-table", "Life table", html + ".</p>\n");
}

std::string DesignSection(const ReportAnalysis& a) {
  const ConfidenceReport* confidence = a.Confidence();
  if (!confidence || confidence->analysis.designs.empty()) {
    return Section("design-curves", "Design curves",
                   "<p>No design curve: they come with the confidence analysis" +
                       std::string(a.AnalysisFailed() ? ", which failed (see the notes)"
                                                      : ", which was not asked for") +
                       ".</p>\n");
  }
  std::string html;
  bool anyRound = false;
  for (const DesignCurveFinding& d : confidence->analysis.designs) {
    Table t;
    t.caption =
        DesignName(d.R, d.C) +
        Format(": the pointwise lower %s confidence bound of the life at probability of failure %s",
               LevelText(d.C).c_str(), (PercentText(d.p) + " %").c_str());
    t.head = {"eps_a (-)", "N (cycles)"};
    t.numeric = {true, true};
    for (std::size_t k = 0; k < d.amplitudes.size(); ++k) {
      // The tested amplitudes, those of --at and the round ones within the
      // tested range; the dense grid is in the CSV and JSON files.
      const double eps_a = d.amplitudes[k];
      const bool round =
          confidence->LivesAt(eps_a) == nullptr && RoundAmplitude(eps_a) && !a.Extrapolated(eps_a);
      if (confidence->LivesAt(eps_a) == nullptr && !round) continue;
      anyRound = anyRound || round;
      t.rows.push_back({Format("%.6g", eps_a) + (round ? "<sup>r</sup>" : "") +
                            (a.Extrapolated(eps_a) ? "<sup>*</sup>" : ""),
                        LifeEndCell(d.lower[k], true)});
    }
    // Read down two or three column groups, to keep the summary short.
    html += t.SideBySide(t.rows.size() > 10 ? 3 : t.rows.size() > 6 ? 2 : 1).Html();
  }
  html += std::string("<p>At the tested strain amplitudes (and those asked for with --at)") +
          (anyRound ? " and at round ones between them (<sup>r</sup>, not tested: each a bound "
                      "of the analysis of its own)"
                    : "") +
          "; the CSV and JSON files give each curve on a dense grid. <sup>*</sup> extrapolated: "
          "outside the tested strain amplitudes, where the curve rests on the model alone; &lt; "
          "a bound the data do not reach.</p>\n";
  return Section("design-curves", "Design lives", html);
}

std::string ScatterSection(const ReportAnalysis& a) {
  const std::string text = ScatterText(a);
  return Section("scatter", "Scatter model",
                 text.empty()
                     ? "<p>Only the " +
                           std::string(a.stated == Scatter::Weibull ? "Weibull" : "lognormal") +
                           " scatter was fitted (--scatter).</p>\n"
                     : Pre(text));
}

// With --mean-stress only: Walker's exponent, its tests and the lives at the
// stress ratios, as the text states them.
std::string MeanStressSection(const ReportAnalysis& a) {
  if (!a.meanStress) return "";
  return Section("mean-stress", "Mean stress", Pre(MeanStressText(a)));
}

std::string HeldSection(const ReportAnalysis& a) {
  return Section("held-constants", "Held constants",
                 a.fixedTest
                     ? (a.heldRange ? Pre(HeldRangeText(a)) : std::string()) + Pre(FixedTestText(a))
                     : "<p>None: every constant was estimated from the data.</p>\n");
}

std::string MethodSection(const ReportAnalysis& a) {
  const bool weibull = a.stated == Scatter::Weibull;
  std::string html =
      "<p>The curve eps_a = (sig_f/E)(2N)<sup>b</sup> + eps_f (2N)<sup>b+c</sup> is fitted by "
      "maximum likelihood to all tests at once, runouts as lives known only to be longer. At one "
      "strain amplitude the lives scatter " +
      std::string(weibull ? "as a Weibull distribution with scale ETA from the curve and shape BETA"
                          : "lognormally about the median ETA from the curve, with standard "
                            "deviation SIGMA of ln N") +
      ". The estimate is the optimum of the likelihood, refined by local searches from the "
      "final best of every repetition of the fit.</p>\n";
  const ConfidenceReport* confidence = a.Confidence();
  if (confidence) {
    html += Format(
        "<p>Intervals and bounds are profile-likelihood statements at %s: the extremes over all "
        "parameter vectors whose Cost lies within a threshold of the optimum. The threshold is "
        "the chi-square one%s. A design curve RxCy is the one-sided lower confidence bound y "
        "of the life at probability of failure 1 - x. The statistics manual (docs/statistics.md "
        "of the source) gives the method in full.</p>\n",
        LevelText(confidence->analysis.level).c_str(),
        confidence->analysis.calibration.series > 0
            ? Format(", calibrated for each end of each statement by simulating %d series of "
                     "this design from the estimate so that the statements hold their level at "
                     "this sample size",
                     confidence->analysis.calibration.series)
                  .c_str()
            : "");
    html += Pre(ConfidenceText(a));
  } else if (a.AnalysisFailed()) {
    html += Pre(AnalysisFailedText(a.notes));
  } else {
    html += "<p>No confidence analysis was asked for (--confidence none).</p>\n";
  }
  return Section("method", "Statistical method", html);
}

}  // namespace

std::string HtmlReport(const ReportAnalysis& a, const std::string& options) {
  const std::string title = "Strain-life fit of " + a.data.path;
  std::string html = DocumentStart(title, title + " (" + VersionLine() + ")");
  // The summary first (the data in short, the verdict, the warnings, the
  // card and the design lives), the tests and the method last.
  html += SummaryHeading(a);
  html += VerdictHtml(a);
  html += CardSection(a);
  html += DesignSection(a);
  // Page 1 closes with the series' particulars and the signatures; the
  // warnings open the next (the verdict names what keeps the card unsigned).
  html += ParticularsHtml(a.request.particulars) + SignatureBlockHtml();
  html += WarningsSection(a);
  html += MainPlotSection(a);
  html += LifeTableSection(a);
  html += PlotSections(a);
  html += ScatterSection(a);
  html += MeanStressSection(a);
  html += HistorySection(a);
  html += HeldSection(a);
  html += TestsSection(a);
  html += ProvenanceSection(a, options);
  html += MethodSection(a);
  return html + DocumentEnd();
}

std::string CompareHtml(const CompareAnalysis& a, const std::string& options) {
  std::string names;
  for (const ComparedSeries& s : a.series) names += (names.empty() ? "" : ", ") + s.name;
  const std::string title = "Comparison of " + names;
  std::string html = DocumentStart(title, title + " (" + VersionLine() + ")");
  html += "<header>\n<h1>" + HtmlEscaped(title) + "</h1>\n";
  Table facts;
  facts.caption = "The series and the program";
  for (const ComparedSeries& s : a.series) {
    facts.rows.push_back({"<b>" + HtmlEscaped(s.name) + "</b>",
                          "<code>" + HtmlEscaped(s.data.path) + "</code>, SHA-256 <code>" +
                              HtmlEscaped(s.data.sha256) + "</code>, " +
                              Format("%d tests", s.data.n)});
  }
  facts.rows.push_back({"<b>E</b>", HtmlEscaped(Rounded(a.E, kMostPeopleDigits))});
  facts.rows.push_back({"<b>Program</b>", HtmlEscaped(VersionLine())});
  facts.rows.push_back({"<b>Options</b>", CommandHtml(options)});
  html += facts.Html() + "</header>\n";
  html += Section("comparison", "Comparison", Pre(CompareText(a)));
  html += Section("plot", "Curves of the series",
                  Figure(ComparePlot(a), "compare",
                         "Each series' points and median curve, and the pooled median curve."));
  return html + DocumentEnd();
}

}  // namespace enfit::report
