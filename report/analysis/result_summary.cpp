/*
 * Reads an optimiser's result file into a ResultSummary and picks the better of two.
 * ReadResultFile loads the text and hands it to ParseResultText, which splits it into lines,
 * checks both ends of the file first and then walks it strictly in order with a LineCursor:
 * header, repetitions, summary. Any departure from the expected layout throws a ReportError, so a
 * summary is returned only for a file that was read to its end. ChooseWinner then compares the
 * best Costs of a GA and a DASA file.
 */
#include "report/analysis/result_summary.hpp"

#include "report/analysis/file_digest.hpp"

#include "fileio/whole_file.hpp"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace enfit::report {

const char* OptimiserName(Optimiser optimiser) {
  return optimiser == Optimiser::GA ? "GA" : "DASA";
}

namespace {

// A line of the file as it may be shown in a one-line message.
std::string Shown(const std::string& text) {
  // Works on bytes: a tab becomes a space, other control characters become '?', and anything past
  // 40 bytes is replaced by "...", which keeps the message on one line.
  std::string shown;
  for (char ch : text.substr(0, 40)) {
    const auto u = static_cast<unsigned char>(ch);
    shown += ch == '\t' ? ' ' : (u < 0x20 || u == 0x7f) ? '?' : ch;
  }
  if (text.size() > 40) shown += "...";
  return shown;
}

// strtod skips leading white space and stops at the first character it can't use, so both ends are
// checked: " 1.5" and "1.5x" are refused. "nan" and "inf" are accepted, which is why the best Cost
// is tested for being finite later. `value` may be overwritten even when the result is false.
bool ParseReal(const std::string& token, double& value) {
  if (token.empty() || std::isspace(static_cast<unsigned char>(token[0]))) return false;
  char* end = nullptr;
  value = std::strtod(token.c_str(), &end);
  return end == token.c_str() + token.size();
}

// errno is cleared first because strtol sets it on overflow but never resets it. The INT_MIN and
// INT_MAX tests matter where long is wider than int. Unlike ParseReal, `value` is left alone on
// failure.
bool ParseInt(const std::string& token, int& value) {
  if (token.empty() || std::isspace(static_cast<unsigned char>(token[0]))) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(token.c_str(), &end, 10);
  if (end != token.c_str() + token.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
    return false;
  }
  value = static_cast<int>(v);
  return true;
}

// A final line end doesn't add an empty line: "a\n" gives one line, "a\n\n" gives "a" and an empty
// one.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start < text.size()) {
    std::string::size_type end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // A file that went through a system with other line ends reads the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Walks the lines in order, with messages that name the file and line.
class LineCursor {
 public:
  LineCursor(const std::vector<std::string>& lines, const std::string& path)
      : lines_(lines), path_(path) {}

  bool AtEnd() const { return next_ >= lines_.size(); }
  bool NextIsEmpty() const { return !AtEnd() && lines_[next_].empty(); }

  // Moves past the line before the caller judges it, so Mismatch finds the offending line at next_
  // - 1. Mismatch may therefore be called only after a line was taken.
  const std::string& Take(const std::string& expected) {
    if (AtEnd()) Fail("expected " + expected + ", found the end of the file");
    return lines_[next_++];
  }

  void TakeExact(const std::string& line, const std::string& expected) {
    if (Take(expected) != line) Mismatch(expected);
  }

  std::string TakeValue(const std::string& key) {
    const std::string expected = "'" + key + "<TAB>value'";
    const std::string& line = Take(expected);
    // The tab is part of the prefix, so a longer key that merely starts with `key` doesn't match.
    const std::string prefix = key + "\t";
    if (line.compare(0, prefix.size(), prefix) != 0) Mismatch(expected);
    return line.substr(prefix.size());
  }

  double TakeReal(const std::string& key) {
    const std::string token = TakeValue(key);
    double value = 0;
    if (!ParseReal(token, value)) Mismatch("'" + key + "<TAB>real number'");
    return value;
  }

  int TakeInt(const std::string& key) {
    const std::string token = TakeValue(key);
    int value = 0;
    if (!ParseInt(token, value)) Mismatch("'" + key + "<TAB>whole number'");
    return value;
  }

  [[noreturn]] void Mismatch(const std::string& expected) const {
    Fail("expected " + expected + ", found '" + Shown(lines_[next_ - 1]) + "'");
  }

  [[noreturn]] void Fail(const std::string& what) const {
    const std::size_t line = next_ > 0 ? next_ : 1;
    throw ReportError("result file " + path_ + ", line " + std::to_string(line) + ": " + what);
  }

 private:
  // Both are references: the lines and the path must outlive the cursor.
  const std::vector<std::string>& lines_;
  const std::string& path_;
  std::size_t next_ = 0;
};

// One progress record of a repetition. `point` has six elements so that the five parameters sit at
// 1 to 5, with element 0 left at zero; costText keeps the Cost as written for the exact comparison
// with the summary.
struct Block {
  int numIter = 0;
  std::vector<double> point = std::vector<double>(6, 0.0);
  double cost = 0;
  std::string costText;
};

Block ReadBlock(LineCursor& cursor) {
  Block block;
  block.numIter = cursor.TakeInt("numIter");
  cursor.TakeExact("par_best", "'par_best'");
  const std::string expected = "five real numbers separated by tabs";
  const std::string& values = cursor.Take(expected);
  std::string field;
  int count = 0;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type tab = values.find('\t', start);
    field = values.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
    ++count;
    // The count is tested before the index is used, so a sixth field never writes past `point`. A
    // trailing tab also makes a sixth, empty field and is refused; three fields leave the loop
    // with count 3 and fail the test after it.
    if (count > 5 || !ParseReal(field, block.point[count])) cursor.Mismatch(expected);
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  if (count != 5) cursor.Mismatch(expected);
  block.costText = cursor.TakeValue("cf_best");
  if (!ParseReal(block.costText, block.cost)) cursor.Mismatch("'cf_best<TAB>real number'");
  return block;
}

// Index of the last line that is not empty, or lines.size() when none is.
std::size_t LastNonEmpty(const std::vector<std::string>& lines, std::size_t before) {
  // `before` is exclusive, and counting one above the index lets the unsigned loop end at 0
  // without wrapping.
  for (std::size_t i = before; i > 0; --i) {
    if (!lines[i - 1].empty()) return i - 1;
  }
  return lines.size();
}

std::string ModulusText(double E) {
  // "%g" keeps six significant digits: 210000 prints as 210000, 2100000 as 2.1e+06. This is for
  // messages only; comparisons use the double itself.
  char text[32];
  std::snprintf(text, sizeof text, "%g", E);
  return text;
}

bool StartsWith(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

ResultSummary ParseResultText(const std::string& text, const std::string& path) {
  const std::vector<std::string> lines = SplitLines(text);
  const std::size_t last = LastNonEmpty(lines, lines.size());
  if (last == lines.size()) throw ReportError("result file " + path + " is empty");
  const std::string firstKey = "E - elastic modulus\t";
  if (!StartsWith(lines[0], firstKey)) {
    throw ReportError(path +
                      " is not a result file of the fit: its first line is not "
                      "'E - elastic modulus<TAB>value'");
  }
  // A run that was stopped, or a file cut short, ends without the summary;
  // say so rather than point at whatever line the cut happened to leave.
  const std::size_t beforeLast = LastNonEmpty(lines, last);
  // The test for lines.size() must come first, since that value is no valid index into lines.
  if (beforeLast == lines.size() || !StartsWith(lines[beforeLast], "best_rep\t") ||
      !StartsWith(lines[last], "cf_tot_best\t")) {
    throw ReportError("result file " + path +
                      " has no summary (best_rep, cf_tot_best): the run did not finish or the "
                      "file was cut short");
  }

  ResultSummary summary;
  summary.path = path;
  LineCursor cursor(lines, path);
  summary.E = cursor.TakeReal("E - elastic modulus");
  summary.repetitions = cursor.TakeInt("rep");
  // Checked before the count sizes `finals` below, so a damaged header can't ask for a huge or
  // negative allocation.
  if (summary.repetitions < 1 || summary.repetitions > kMostRepetitions)
    cursor.Fail("rep is " + std::to_string(summary.repetitions) + "; a result file holds 1 to " +
                std::to_string(kMostRepetitions) + " repetitions");
  summary.itMax = cursor.TakeInt("itMax");
  const std::string& sizeLine = cursor.Take("'popSize<TAB>20' (GA) or 'numAnts<TAB>20' (DASA)");
  std::vector<std::string> settings;
  if (StartsWith(sizeLine, "popSize\t")) {
    summary.optimiser = Optimiser::GA;
    settings = {"probCrossover", "fractLinCrossover", "probMutation", "momWeight", "momThresh"};
  } else if (StartsWith(sizeLine, "numAnts\t")) {
    summary.optimiser = Optimiser::DASA;
    settings = {"b", "ro", "s_plus", "s_minus", "eps"};
  } else {
    cursor.Mismatch("'popSize<TAB>20' (GA) or 'numAnts<TAB>20' (DASA)");
  }
  const int numParms = cursor.TakeInt("numParms");
  if (numParms != 5) {
    cursor.Fail("numParms is " + std::to_string(numParms) +
                "; the strain-life curve has five parameters");
  }
  // The settings must be present, in this order and numeric; their values are not kept.
  for (const std::string& key : settings) cursor.TakeReal(key);
  cursor.TakeExact("", "an empty line after the header");

  // One extra element, so that a repetition's number is its index; element 0 stays unused.
  std::vector<Block> finals(static_cast<std::size_t>(summary.repetitions) + 1);
  for (int r = 1; r <= summary.repetitions; ++r) {
    // The header ends with its own empty line, so two stand before repetition 1. Later ones are
    // separated by the single empty line at which the block loop stops without taking it.
    cursor.TakeExact("", "an empty line before repetition " + std::to_string(r));
    const int label = cursor.TakeInt("RVGA_BASE->rep");
    if (label != r) cursor.Mismatch("'RVGA_BASE->rep<TAB>" + std::to_string(r) + "'");
    // Each block overwrites the one before, so the last one remains: with blocks at numIter 100
    // and 200, finals[r] holds that of 200, and itMax must then be 200.
    do {
      finals[r] = ReadBlock(cursor);
    } while (!cursor.AtEnd() && !cursor.NextIsEmpty());
    if (finals[r].numIter != summary.itMax) {
      cursor.Fail("the last block of repetition " + std::to_string(r) + " is for numIter " +
                  std::to_string(finals[r].numIter) + ", not for itMax " +
                  std::to_string(summary.itMax));
    }
  }

  cursor.TakeExact("", "an empty line before the summary");
  summary.bestRep = cursor.TakeInt("best_rep");
  // Must precede the lookup in `finals`: 0 would pick the unused element, and a larger number
  // would read past the end.
  if (summary.bestRep < 1 || summary.bestRep > summary.repetitions) {
    cursor.Fail("best_rep " + std::to_string(summary.bestRep) + " is not a repetition 1.." +
                std::to_string(summary.repetitions));
  }
  summary.bestCostText = cursor.TakeValue("cf_tot_best");
  const Block& best = finals[summary.bestRep];
  // Both are the same double written with the same format, so the texts agree
  // exactly (also for a not-a-number Cost, which no comparison would match).
  if (summary.bestCostText != best.costText) {
    cursor.Fail("cf_tot_best " + Shown(summary.bestCostText) + " is not the final cf_best " +
                best.costText + " of repetition " + std::to_string(summary.bestRep));
  }
  while (!cursor.AtEnd()) cursor.TakeExact("", "the end of the file after cf_tot_best");
  // A Cost that is not a number (a modulus no strain of the data can use)
  // is no fit; nothing drawn from it could be a statement.
  if (!std::isfinite(best.cost)) {
    throw ReportError("result file " + path + ": the best Cost cf_tot_best is " +
                      Shown(summary.bestCostText) +
                      ", not a finite number: the fit failed (is the elastic modulus E " +
                      ModulusText(summary.E) + " right?)");
  }
  summary.parameters = best.point;
  // Element 0 is a placeholder of zeros, so finalParameters[r] belongs to repetition r, and its
  // parameters run from 1 to 5 as in `parameters`.
  summary.finalParameters.assign(1, std::vector<double>(6, 0.0));
  for (int r = 1; r <= summary.repetitions; ++r) summary.finalParameters.push_back(finals[r].point);
  summary.bestCost = best.cost;
  return summary;
}

ResultSummary ReadResultFile(const std::string& path, ResultFileKinds kinds) {
  std::string text;
  try {
    text = ReadBoundedFile(path, kMostResultFileBytes,
                           kinds == ResultFileKinds::DevicesToo ? NonRegularFiles::DevicesAllowed
                                                                : NonRegularFiles::Refused);
  } catch (const FileError& e) {
    // "PATH: reason" is a refusal of the system; "PATH is ..." one of the reader.
    const std::string what = e.what();
    if (what.compare(0, path.size() + 2, path + ": ") == 0) {
      throw ReportError("cannot open result file " + what);
    }
    const bool device = what.find("a device") != std::string::npos;
    throw ReportError("result file " + what + (device ? " (--allow-devices reads one)" : ""));
  }
  ResultSummary summary = ParseResultText(text, path);
  // The digest is of the text as read, before line ends are stripped, so a copy with other line
  // ends parses the same but has another digest.
  summary.sha256 = TextSha256(text);
  return summary;
}

// Returns a reference into `results`, which must outlive its use. A single file wins unopposed;
// two must be one of each optimiser, in either order.
const ResultSummary& ChooseWinner(const std::vector<ResultSummary>& results) {
  if (results.empty()) throw ReportError("no result file given");
  if (results.size() > 2) {
    throw ReportError("give one or two result files (a GA and a DASA file of one run), not " +
                      std::to_string(results.size()));
  }
  if (results.size() == 1) return results[0];
  const ResultSummary& first = results[0];
  const ResultSummary& second = results[1];
  if (first.optimiser == second.optimiser) {
    throw ReportError(std::string("both result files are ") + OptimiserName(first.optimiser) +
                      " files (" + first.path + ", " + second.path +
                      "); give one GA and one DASA file of the same run");
  }
  // Written as a negated equality so that a modulus that is not a number is refused too, even when
  // both files hold one.
  if (!(first.E == second.E)) {
    throw ReportError("result files " + first.path + " and " + second.path +
                      " were written with different elastic moduli E; their Costs do not "
                      "compare");
  }
  const ResultSummary& ga = first.optimiser == Optimiser::GA ? first : second;
  const ResultSummary& dasa = first.optimiser == Optimiser::DASA ? first : second;
  // The lower Cost wins, and a tie goes to DASA: 1.5 against 1.5 is not less, so `dasa` is
  // returned.
  return ga.bestCost < dasa.bestCost ? ga : dasa;
}

}  // namespace enfit::report
