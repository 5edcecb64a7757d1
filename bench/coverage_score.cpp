// Scores the reports of the coverage benchmark (bench/coverage.sh) against
// the curve the series were drawn from, and tallies the scores.
//
//   coverage_score score LAYOUT REPORT.json
//       one line per statement of the report: its name, its nominal level
//       and where the truth lies: "in" (inside the interval, or above a
//       one-sided lower bound), "open" (inside a parameter's interval that
//       is the whole range searched: the data leave the parameter open on
//       both sides), "low" (below the interval or bound), "high" (above it)
//       or "missing" (the report did not state it); the level is "-" where
//       the report gives none
//   coverage_score tally LABEL=SCORES...
//       a table of the rates per statement, one column group per LABEL
//
// Statements scored: every parameter's interval (`intervals`), every
// two-sided life bound (`lives[].quantiles[]` lower, upper) and every point of
// every one-sided design curve (`design_curves`, where the report has them) at
// the life table's amplitudes. The true life at probability p is
// ETA(eps_a) * (-ln(1-p))^(1/BETA), or ETA(eps_a) exp(SIGMA z_p) for a
// lognormal truth, ETA solved from the true curve; a lognormal truth's
// parameters are scored in the report's lognormal model. A "#shape" line
// gives the stated model's fitted shape, and the tally splits the design
// lives' coverage by thirds of it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bench/coverage_layouts.hpp"

using nlohmann::json;

namespace {

const char* const kParameterNames[] = {"sig_f", "b", "eps_f", "c", "BETA"};

std::string Number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", x);
  return text;
}

bool IsNumber(const json& object, const char* key) {
  return object.is_object() && object.contains(key) && object[key].is_number();
}

// Where `truth` lies with respect to [lower, upper]; a side that is null
// makes the statement missing.
const char* Outcome(const json& object, const char* lowerKey, const char* upperKey, double truth) {
  const bool hasLower = lowerKey == nullptr || IsNumber(object, lowerKey);
  const bool hasUpper = upperKey == nullptr || IsNumber(object, upperKey);
  if (!hasLower || !hasUpper) return "missing";
  if (lowerKey != nullptr && truth < object[lowerKey].get<double>()) return "low";
  if (upperKey != nullptr && truth > object[upperKey].get<double>()) return "high";
  return "in";
}

// Whether both ends of a curve constant's interval are the edges of the
// range searched: such an interval holds whatever the truth within the
// range, so its rate says how often the data leave the constant open, not
// how well the ends are calibrated.
bool SpansTheRange(const json& interval, const json& box, int i) {
  if (!IsNumber(interval, "lower") || !IsNumber(interval, "upper") || !box.is_object())
    return false;
  const json lower = box.value("lower", json()), upper = box.value("upper", json());
  if (!lower.is_array() || !upper.is_array() || lower.size() != 5 || upper.size() != 5)
    return false;
  auto at = [](double value, const json& edge) {
    return edge.is_number() && std::fabs(value - edge.get<double>()) <= 1e-9 * std::fabs(value);
  };
  return at(interval["lower"].get<double>(), lower[i]) &&
         at(interval["upper"].get<double>(), upper[i]);
}

void Line(const std::string& statement, const std::string& nominal, const char* outcome) {
  std::printf("%s\t%s\t%s\n", statement.c_str(), nominal.c_str(), outcome);
}

int Score(const enfit::bench::CoverageLayout& layout, const char* path) {
  std::ifstream file(path, std::ios::binary);
  const json report = json::parse(file, nullptr, false);
  if (!file || report.is_discarded() || !report.is_object()) {
    std::fprintf(stderr, "coverage_score: %s is not a JSON report\n", path);
    return 1;
  }
  const enfit::bench::Curve& truth = layout.truth;
  const bool analysed = IsNumber(report, "confidence");
  const std::string level = analysed ? Number(report["confidence"].get<double>()) : "-";

  // The fitted shape of the stated model, for the split by thirds.
  const json estimate = report.value("estimate", json::object()).value("parameters", json());
  if (estimate.is_array() && estimate.size() == 5 && estimate[4].is_number()) {
    Line("#shape", "-", Number(estimate[4].get<double>()).c_str());
  }
  // A lognormal truth: the parameters are scored in the lognormal model's
  // section (the Weibull model's curve is another curve); the lives are
  // scored as stated, whatever model states them.
  const bool lognormal = truth.Lognormal();
  const double trueParameters[] = {truth.sig_f, truth.b, truth.eps_f, truth.c,
                                   lognormal ? truth.SIGMA : truth.BETA};
  json intervals = report.value("intervals", json::array());
  if (lognormal) {
    intervals = json::array();
    for (const json& model : report.value("models", json::array())) {
      if (model.value("name", "") == "lognormal" && model.contains("confidence")) {
        intervals = model["confidence"].value("intervals", json::array());
      }
    }
  }
  // The four constants share the box of the stated estimate in both models.
  const json box = report.value("search_box", json());
  for (int i = 0; i < 5; ++i) {
    const std::string name = lognormal && i == 4 ? "SIGMA" : kParameterNames[i];
    const std::string statement =
        name + (lognormal ? " (lognormal model)" : "") + " in its interval";
    const json interval = intervals.size() == 5 ? intervals[i] : json();
    const char* outcome =
        analysed ? Outcome(interval, "lower", "upper", trueParameters[i]) : "missing";
    if (std::string(outcome) == "in" && i < 4 && SpansTheRange(interval, box, i)) outcome = "open";
    Line(statement, level, outcome);
  }

  std::vector<double> tableAmplitudes;
  for (const json& row : report.value("lives", json::array())) {
    const double eps_a = row["eps_a"].get<double>();
    tableAmplitudes.push_back(eps_a);
    for (const json& quantile : row.value("quantiles", json::array())) {
      const double p = quantile["p"].get<double>();
      Line("N(" + Number(100 * p) + "%) at " + Number(eps_a) + " in its bounds", level,
           analysed ? Outcome(quantile, "lower", "upper", truth.LifeAt(eps_a, p)) : "missing");
    }
  }

  for (const json& design : report.value("design_curves", json::array())) {
    const double R = design["R"].get<double>(), C = design["C"].get<double>();
    const double p = design["p"].get<double>();
    const std::string name = "R" + Number(100 * R) + "C" + Number(100 * C);
    for (const json& point : design.value("points", json::array())) {
      const double eps_a = point["eps_a"].get<double>();
      bool inTable = false;
      for (double amplitude : tableAmplitudes)
        inTable = inTable || std::fabs(amplitude - eps_a) <= 1e-9 * amplitude;
      if (!inTable) continue;  // the grid across the tested range: not scored
      Line(name + ": N(" + Number(100 * p) + "%) at " + Number(eps_a) + " above its design life",
           Number(C), Outcome(point, "life", nullptr, truth.LifeAt(eps_a, p)));
    }
  }
  return 0;
}

// The counts of one statement in one column group.
struct Counts {
  int in = 0, low = 0, high = 0, missing = 0;
  int open = 0;  // of `in`: the interval was the whole range searched
  int Stated() const { return in + low + high; }
};

std::string Percent(int part, int whole) {
  return whole > 0 ? Number(std::round(1000.0 * part / whole) / 10) : "-";
}

struct Column {
  std::string label;
  std::map<std::string, Counts> statements;
  std::map<std::string, int> series;  // "#series" lines: how each series ended
  // Per design life statement, the fitted shape of each series and whether
  // the statement held there, for the split by thirds of the shape.
  std::map<std::string, std::vector<std::pair<double, bool>>> byShape;
  std::vector<double> shapes;
};

// Coverage of the design lives within each third of the fitted shape: a
// small series' shape comes out high, and its design lives then miss most.
void PrintThirds(const std::vector<Column>& columns, const std::vector<std::string>& order) {
  for (const Column& column : columns) {
    if (column.shapes.size() < 3) continue;
    std::vector<double> sorted = column.shapes;
    std::sort(sorted.begin(), sorted.end());
    const double cut1 = sorted[sorted.size() / 3], cut2 = sorted[2 * sorted.size() / 3];
    std::printf("%s, design lives by thirds of the fitted shape (below %s, to %s, above):\n",
                column.label.c_str(), Number(cut1).c_str(), Number(cut2).c_str());
    std::map<std::string, std::array<Counts, 3>> pooled;
    std::vector<std::string> names;
    for (const std::string& statement : order) {
      const auto found = column.byShape.find(statement);
      if (found == column.byShape.end()) continue;
      const std::string name = statement.substr(0, statement.find(':'));
      if (pooled.count(name) == 0) names.push_back(name);
      std::array<Counts, 3>& thirds = pooled[name];
      for (const auto& [shape, held] : found->second) {
        Counts& counts = thirds[shape < cut1 ? 0 : shape < cut2 ? 1 : 2];
        (held ? counts.in : counts.low) += 1;
      }
    }
    for (const std::string& name : names) {
      std::printf("  %-10s", name.c_str());
      for (const Counts& counts : pooled[name]) {
        std::printf("  %6s %% of %5d", Percent(counts.in, counts.Stated()).c_str(),
                    counts.Stated());
      }
      std::printf("\n");
    }
  }
}

// A parameter's interval (or their pooled row), the one statement that can
// be open: a life's bound is never the whole range of lives.
bool IsInterval(const std::string& statement) {
  return statement.find(':') == std::string::npos &&
         statement.find("interval") != std::string::npos;
}

// The kind of a statement, for the pooled rows.
std::string KindOf(const std::string& statement) {
  const std::size_t colon = statement.find(':');
  if (colon != std::string::npos) return "all " + statement.substr(0, colon) + " design lives";
  if (IsInterval(statement)) return "all parameter intervals";
  return "all two-sided life bounds";
}

int Tally(int argc, char** argv) {
  std::vector<std::string> order;
  std::map<std::string, double> nominal;
  std::vector<Column> columns;
  for (int a = 0; a < argc; ++a) {
    const std::string argument = argv[a];
    const std::size_t equals = argument.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "coverage_score: tally takes LABEL=SCORES, not %s\n", argv[a]);
      return 2;
    }
    Column column;
    column.label = argument.substr(0, equals);
    std::ifstream file(argument.substr(equals + 1));
    if (!file) {
      std::fprintf(stderr, "coverage_score: cannot read %s\n", argument.c_str() + equals + 1);
      return 1;
    }
    std::string line;
    double shape = NAN;  // of the series being read
    while (std::getline(file, line)) {
      std::istringstream fields(line);
      std::string statement, level, outcome;
      if (!std::getline(fields, statement, '\t') || !std::getline(fields, level, '\t') ||
          !std::getline(fields, outcome, '\t'))
        continue;
      if (statement == "#series") {
        ++column.series[outcome];
        shape = NAN;
        continue;
      }
      if (statement == "#shape") {
        shape = std::stod(outcome);
        column.shapes.push_back(shape);
        continue;
      }
      if (statement.find(':') != std::string::npos && !std::isnan(shape) &&
          (outcome == "in" || outcome == "low")) {
        column.byShape[statement].push_back({shape, outcome == "in"});
      }
      if (nominal.count(statement) == 0) order.push_back(statement), nominal[statement] = NAN;
      if (level != "-") nominal[statement] = std::stod(level);
      Counts& counts = column.statements[statement];
      if (outcome == "in" || outcome == "open") ++counts.in;
      if (outcome == "open") ++counts.open;
      if (outcome == "low") ++counts.low;
      if (outcome == "high") ++counts.high;
      if (outcome == "missing") ++counts.missing;
    }
    columns.push_back(column);
  }

  std::size_t width = 9;
  for (const std::string& statement : order) width = std::max(width, statement.size());
  std::printf("%-*s %7s", static_cast<int>(width), "", "");
  for (const Column& column : columns) std::printf(" | %-42s", column.label.c_str());
  std::printf("\n%-*s %7s", static_cast<int>(width), "statement", "nominal");
  for (std::size_t c = 0; c < columns.size(); ++c)
    std::printf(" | %6s %5s %6s %6s %5s %5s %3s", "rate", "s.e.", "low", "high", "open", "n", "ok");
  std::printf("\n");
  std::vector<int> within(columns.size(), 0), judged(columns.size(), 0), missing(columns.size(), 0);
  for (const std::string& statement : order) {
    const double level = nominal[statement];
    std::printf("%-*s %7s", static_cast<int>(width), statement.c_str(),
                std::isnan(level) ? "-" : Number(100 * level).c_str());
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Counts counts = columns[c].statements[statement];
      const int n = counts.Stated();
      missing[c] += counts.missing;
      if (n == 0 || std::isnan(level)) {
        std::printf(" | %6s %5s %6s %6s %5s %5d %3s", "-", "-", "-", "-", "-", n, "");
        continue;
      }
      const double rate = static_cast<double>(counts.in) / n;
      // The standard error the rate has when the statement holds at its level.
      const double se = std::sqrt(level * (1 - level) / n);
      const bool ok = std::fabs(rate - level) <= 0.025 + 1e-12;
      ++judged[c];
      within[c] += ok;
      std::printf(" | %6s %5s %6s %6s %5s %5d %3s", Percent(counts.in, n).c_str(),
                  Number(std::round(1000 * se) / 10).c_str(), Percent(counts.low, n).c_str(),
                  Percent(counts.high, n).c_str(),
                  IsInterval(statement) ? Percent(counts.open, n).c_str() : "-", n,
                  ok ? "yes" : "NO");
    }
    std::printf("\n");
  }
  // Pooled over the statements of a kind: a summary, without a standard
  // error, since the statements of one series are not independent.
  std::vector<std::string> kinds;
  std::map<std::string, std::vector<Counts>> pooled;
  for (const std::string& statement : order) {
    const std::string kind = KindOf(statement);
    if (pooled.count(kind) == 0) kinds.push_back(kind), pooled[kind].resize(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const Counts counts = columns[c].statements[statement];
      Counts& sum = pooled[kind][c];
      sum.in += counts.in, sum.low += counts.low, sum.high += counts.high;
      sum.open += counts.open;
    }
  }
  for (const std::string& kind : kinds) {
    std::printf("%-*s %7s", static_cast<int>(width), kind.c_str(), "");
    for (const Counts& sum : pooled[kind]) {
      const int n = sum.Stated();
      std::printf(" | %6s %5s %6s %6s %5s %5d %3s", Percent(sum.in, n).c_str(), "",
                  Percent(sum.low, n).c_str(), Percent(sum.high, n).c_str(),
                  IsInterval(kind) ? Percent(sum.open, n).c_str() : "-", n, "");
    }
    std::printf("\n");
  }
  PrintThirds(columns, order);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    std::printf("%s: %d of %d statements within 2.5 points of their level; %d not computed;",
                columns[c].label.c_str(), within[c], judged[c], missing[c]);
    for (const auto& [how, count] : columns[c].series) std::printf(" %s %d", how.c_str(), count);
    std::printf("\n");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "score" && argc == 4) {
    const enfit::bench::CoverageLayout* layout = enfit::bench::FindCoverageLayout(argv[2]);
    if (layout == nullptr) {
      std::fprintf(stderr, "coverage_score: no layout %s\n", argv[2]);
      return 2;
    }
    return Score(*layout, argv[3]);
  }
  if (mode == "tally" && argc > 2) return Tally(argc - 2, argv + 2);
  std::fprintf(stderr, "usage: coverage_score score LAYOUT REPORT.json | tally LABEL=SCORES...\n");
  return 2;
}
