#include "report/csv/csv_tables.hpp"

#include <cmath>
#include <cstdlib>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/finding_types.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/csv/history_csv.hpp"
#include "report/document/people_numbers.hpp"
#include "report/format.hpp"
#include "report/version/program_version.hpp"

namespace enfit::report {

std::string CsvField(const std::string& text, char separator) {
  std::string cell;
  // A spreadsheet runs a cell that begins with one of these as a formula.
  if (!text.empty() && std::string("=+-@\t\r").find(text.front()) != std::string::npos) {
    cell = "'";
  }
  for (char ch : text) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    cell.push_back((byte < 0x20 && ch != '\n') || byte == 0x7f ? '?' : ch);
  }
  if (cell.find_first_of(std::string("\"\n") + separator) == std::string::npos) return cell;
  std::string quoted = "\"";
  for (char ch : cell) quoted += ch == '"' ? std::string("\"\"") : std::string(1, ch);
  return quoted + "\"";
}

std::string CsvNumber(const std::string& text, CsvDialect dialect) {
  if (dialect == CsvDialect::Comma) return text;
  std::string cell = text;
  for (char& ch : cell) {
    if (ch == '.') ch = ',';
  }
  return cell;
}

namespace {

// A cell: a name or word (escaped as text) or a number (in the dialect's
// decimal mark, never escaped).
struct Cell {
  std::string text;
  bool number = false;
};
using Row = std::vector<Cell>;

Cell Text(const std::string& text) { return {text, false}; }

// A measured value with the digits the HTML report gives it.
Cell Measured(double value, const char* format) {
  return std::isfinite(value) ? Cell{Format(format, value), true} : Cell{};
}

// A computed value rounded to four significant digits, as the HTML report
// rounds what it computes; written without an exponent where it is a whole
// number below 1e15, so that a life reads as the number of cycles it is.
std::string FourDigits(double value) {
  const double rounded = std::strtod(Format("%.3e", value).c_str(), nullptr);
  if (std::fabs(rounded) >= 1e4 && std::fabs(rounded) < 1e15) return Format("%.0f", rounded);
  return Format("%.4g", rounded);
}

Cell Computed(double value) {
  return std::isfinite(value) ? Cell{FourDigits(value), true} : Cell{};
}

// A value and its interval's ends, with more digits where four would print
// two of them alike.
Row ComputedWithEnds(double value, double lower, bool hasLower, double upper, bool hasUpper) {
  const int digits = DigitsToTellApart(value, hasLower ? lower : value, hasUpper ? upper : value);
  auto cell = [digits](double v, bool has) {
    if (!has || !std::isfinite(v)) return Cell{};
    return digits <= kPeopleDigits ? Computed(v) : Cell{Rounded(v, digits), true};
  };
  return {cell(value, true), cell(lower, hasLower), cell(upper, hasUpper)};
}

class Writer {
 public:
  explicit Writer(CsvDialect dialect) : dialect_(dialect) {}

  void Add(const Row& cells) {
    const char separator = dialect_ == CsvDialect::Semicolon ? ';' : ',';
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text_ += separator;
      text_ +=
          cells[i].number ? CsvNumber(cells[i].text, dialect_) : CsvField(cells[i].text, separator);
    }
    text_ += "\n";
  }

  // A life bound: empty when it could not be found; with '<' or '>' before
  // the number when the data do not bound the life and the search stopped at
  // its reach (the cell is then text).
  Cell Bound(const IntervalEnd& end, bool lower) const {
    if (!end.statement.Made()) return {};
    if (!end.atBound) return Computed(end.value);
    return {std::string(lower ? "<" : ">") + CsvNumber(FourDigits(end.value), dialect_), false};
  }

  const std::string& Contents() const { return text_; }

 private:
  CsvDialect dialect_;
  std::string text_;
};

std::string TestsCsv(const ReportAnalysis& a, CsvDialect dialect) {
  const bool weibull = a.stated == Scatter::Weibull;
  Writer w(dialect);
  w.Add({Text("record"), Text("specimen"), Text("eps_a [-]"), Text("N [cycles]"), Text("runout"),
         Text("sigma_a [" + a.unit.Label() + "]"),
         Text(weibull ? "ETA [cycles]" : "median [cycles]"), Text(weibull ? "ln u [-]" : "z [-]"),
         Text("F(N) [-]"), Text("flags")});
  for (const TestRow& row : a.tests) {
    std::string flags;
    for (const std::string& f : row.flags) flags += (flags.empty() ? "" : " ") + f;
    w.Add({Cell{std::to_string(row.record), true}, Text(row.specimen),
           Measured(row.strainAmplitude, "%.6g"), Measured(row.life, "%.10g"),
           Text(row.runout ? "yes" : "no"),
           row.hasStress ? Measured(row.stressAmplitude, "%.6g") : Cell{},
           row.onCurve ? Computed(row.ETA) : Cell{}, row.onCurve ? Computed(row.residual) : Cell{},
           row.onCurve ? Computed(row.probability) : Cell{}, Text(flags)});
  }
  return w.Contents();
}

// One row per strain amplitude of the life table; the measured lives are
// those of tests.csv, a row each.
std::string LifeTableCsv(const ReportAnalysis& a, CsvDialect dialect) {
  const ConfidenceReport* confidence = a.Confidence();
  Row head{Text("eps_a [-]"), Text("tested"), Text("tests"), Text("runouts"),
           Text(a.stated == Scatter::Weibull ? "ETA [cycles]" : "median [cycles]")};
  for (double p : a.request.probabilities) {
    const std::string name = "N(" + PercentText(p) + "%)";
    head.push_back(Text(name + " [cycles]"));
    if (confidence) {
      head.push_back(Text(name + " lower [cycles]"));
      head.push_back(Text(name + " upper [cycles]"));
    }
  }
  Writer w(dialect);
  w.Add(head);
  for (const AmplitudeRow& row : a.rows) {
    Row cells{Measured(row.strainAmplitude, "%.6g"), Text(row.tested ? "yes" : "no"),
              Cell{std::to_string(row.measuredLives.size()), true},
              Cell{std::to_string(row.tested ? row.RunoutCount() : 0), true},
              row.onCurve ? Computed(row.ETA) : Cell{}};
    const std::vector<IntervalFinding>* bounds =
        confidence ? confidence->LivesAt(row.strainAmplitude) : nullptr;
    for (std::size_t i = 0; i < a.request.probabilities.size(); ++i) {
      cells.push_back(row.onCurve ? Computed(row.lives[i]) : Cell{});
      if (!confidence) continue;
      cells.push_back(bounds ? w.Bound((*bounds)[i].lower, true) : Cell{});
      cells.push_back(bounds ? w.Bound((*bounds)[i].upper, false) : Cell{});
    }
    w.Add(cells);
  }
  return w.Contents();
}

std::string DesignCurvesCsv(const ReportAnalysis& a, CsvDialect dialect) {
  // With a held range, a last column per ranged constant: its value at
  // which the design life is least over the range.
  const HeldRangeAnalysis* range = a.heldRange ? &*a.heldRange : nullptr;
  Row head{Text("design"),         Text("reliability [-]"),
           Text("confidence [-]"), Text("probability of failure [-]"),
           Text("eps_a [-]"),      Text("N lower bound [cycles]"),
           Text("extrapolated")};
  if (range) {
    for (const HeldRange& r : range->ranges) {
      head.push_back(Text(std::string("held ") + ConstantLabel(r.constant, a.stated)));
    }
  }
  Writer w(dialect);
  w.Add(head);
  const std::vector<DesignCurveFinding>& designs = a.Confidence()->analysis.designs;
  for (std::size_t c = 0; c < designs.size(); ++c) {
    const DesignCurveFinding& d = designs[c];
    for (std::size_t k = 0; k < d.amplitudes.size(); ++k) {
      Row row{Text(DesignName(d.R, d.C)),
              Measured(d.R, "%.6g"),
              Measured(d.C, "%.6g"),
              Measured(d.p, "%.6g"),
              Measured(d.amplitudes[k], "%.6g"),
              w.Bound(d.lower[k], true),
              Text(a.Extrapolated(d.amplitudes[k]) ? "yes" : "no")};
      if (range) {
        for (double value : range->points[range->designFrom[c][k]]) row.push_back(Computed(value));
      }
      w.Add(row);
    }
  }
  return w.Contents();
}

std::string CardCsv(const ReportAnalysis& a, CsvDialect dialect) {
  Writer w(dialect);
  w.Add({Text("key"), Text("constant"), Text("value"), Text("lower"), Text("upper"), Text("fixed"),
         Text("meaning [unit]")});
  for (const CardConstant& c : a.card) {
    // Held within a range: the range's ends stand where an interval's would.
    const Row numbers = c.heldRange
                            ? ComputedWithEnds(c.value, c.heldLow, true, c.heldHigh, true)
                            : ComputedWithEnds(c.value, c.lower, c.hasLower, c.upper, c.hasUpper);
    Row row{Text(c.key), Text(c.name)};
    row.insert(row.end(), numbers.begin(), numbers.end());
    row.insert(row.end(), {Text(c.heldRange ? "range" : c.fixed ? "yes" : "no"), Text(c.meaning)});
    w.Add(row);
  }
  // Whether the card can be signed, and the tests left out, as rows of it.
  w.Add({Text("usable"), Text("verdict"), Text(a.verdict.usable ? "yes" : "no"), Cell{}, Cell{},
         Cell{}, Text(a.verdict.ReasonCodes())});
  for (std::size_t i = 0; i < a.data.excluded.size(); ++i) {
    w.Add({Text("excluded_" + std::to_string(i + 1)), Text("excluded test"),
           Cell{std::to_string(a.data.excluded[i].record), true}, Cell{}, Cell{}, Cell{},
           Text(ExcludedTestText(a.data.excluded[i]))});
  }
  return w.Contents();
}

// Which program wrote the tables, from which data, of which series: a table
// of its own, so that no other table carries a line a spreadsheet would
// read as a row of data.
std::string AboutCsv(const ReportAnalysis& a, CsvDialect dialect) {
  const ProgramVersion& program = ThisProgram();
  Writer w(dialect);
  w.Add({Text("item"), Text("value")});
  w.Add({Text("program"), Text(program.name)});
  w.Add({Text("version"), Text(program.version)});
  w.Add({Text("commit"), Text(program.commit)});
  w.Add({Text("data file"), Text(a.data.path)});
  w.Add({Text("data sha256"), Text(a.data.sha256)});
  for (const auto& [key, value] : a.request.particulars.Keyed()) w.Add({Text(key), Text(value)});
  return w.Contents();
}

}  // namespace

std::vector<CsvFile> CsvTables(const ReportAnalysis& a, CsvDialect dialect) {
  std::vector<CsvFile> files{{"tests.csv", TestsCsv(a, dialect)},
                             {"life-table.csv", LifeTableCsv(a, dialect)}};
  if (a.Confidence() && !a.Confidence()->analysis.designs.empty()) {
    files.push_back({"design-curves.csv", DesignCurvesCsv(a, dialect)});
  }
  if (!a.card.empty()) files.push_back({"card.csv", CardCsv(a, dialect)});
  if (a.history) {
    files.push_back({"history.csv", HistoryCyclesCsv(a, dialect)});
    files.push_back({"history-lives.csv", HistoryLivesCsv(a, dialect)});
  }
  files.push_back({"about.csv", AboutCsv(a, dialect)});
  return files;
}

std::vector<std::string> CsvTableNames() {
  return {"tests.csv",   "life-table.csv",    "design-curves.csv", "card.csv",
          "history.csv", "history-lives.csv", "about.csv"};
}

std::string CsvRounded(double value) { return FourDigits(value); }

}  // namespace enfit::report
