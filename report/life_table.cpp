#include "report/life_table.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "measurement/measurement_reader.hpp"
#include "report/format.hpp"

namespace enfit::report {

MeasurementData ReadMeasurementData(const std::string& path) {
  std::FILE* stream = std::fopen(path.c_str(), "r");
  if (stream == nullptr) {
    throw ReportError("cannot open measurement file " + path + ": " + std::strerror(errno));
  }
  MeasurementData data;
  data.path = path;
  try {
    data.table = ReadMeasurementFile(stream, path, data.n);  // closes the stream
  } catch (const MeasurementFileError& e) {
    throw ReportError(e.what());
  }
  return data;
}

StrainLifeCurve CurveOf(const ResultSummary& result) {
  const std::vector<double>& p = result.parameters;
  StrainLifeCurve curve{result.E, p[1], p[2], p[3], p[4], p[5]};
  if (!curve.IsFalling()) {
    throw ReportError(
        Format("result file %s: repetition %d has E = %g, sig_f = %g, b = %g, "
               "eps_f = %g, c = %g, BETA = %g; a strain-life curve needs E, "
               "sig_f, eps_f and BETA positive and b, c negative",
               result.path.c_str(), result.bestRep, curve.E, curve.sig_f, curve.b, curve.eps_f,
               curve.c, curve.BETA));
  }
  return curve;
}

std::vector<AmplitudeRow> LifeTable(const StrainLifeCurve& curve, const MeasurementData& data,
                                    const std::vector<double>& probabilities) {
  std::vector<AmplitudeRow> rows;
  for (int k = 1; k <= data.n; ++k) {
    const double eps_a = data.table[k][1];
    auto row = std::find_if(rows.begin(), rows.end(),
                            [&](const AmplitudeRow& r) { return r.strainAmplitude == eps_a; });
    if (row == rows.end()) {
      rows.push_back(AmplitudeRow{});
      row = rows.end() - 1;
      row->strainAmplitude = eps_a;
    }
    row->measuredLives.push_back(data.table[k][2]);
  }
  // Highest amplitude first: the table then reads from short to long lives.
  // Not-a-number amplitudes (never equal to anything) go last.
  std::stable_sort(rows.begin(), rows.end(), [](const AmplitudeRow& a, const AmplitudeRow& b) {
    if (std::isnan(b.strainAmplitude)) return !std::isnan(a.strainAmplitude);
    return a.strainAmplitude > b.strainAmplitude;
  });
  for (AmplitudeRow& row : rows) {
    row.onCurve = row.strainAmplitude > 0 && std::isfinite(row.strainAmplitude);
    if (!row.onCurve) continue;
    row.ETA = curve.EtaAtStrain(row.strainAmplitude);
    for (double p : probabilities) row.lives.push_back(curve.LifeAtProbability(row.ETA, p));
  }
  return rows;
}

std::string PercentText(double p) {
  std::string text = Format("%.6f", p * 100);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

namespace {

// Cycles as whole numbers where that reads best, in exponent form otherwise.
std::string LifeText(double cycles) {
  if (cycles >= 10 && cycles < 1e10) return Format("%.0f", cycles);
  return Format("%.3e", cycles);
}

std::string PadLeft(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string ResultLine(const ResultSummary& r) {
  return Format("  %-4s  %s: best repetition %d of %d, Cost %s (itMax %d)\n",
                OptimiserName(r.optimiser), r.path.c_str(), r.bestRep, r.repetitions,
                r.bestCostText.c_str(), r.itMax);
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

}  // namespace

std::string ReportText(const std::vector<ResultSummary>& results, const ResultSummary& winner,
                       const MeasurementData& data, const std::vector<double>& probabilities) {
  const StrainLifeCurve curve = CurveOf(winner);
  std::string text;
  text += results.size() == 1 ? "Result file\n" : "Result files\n";
  for (const ResultSummary& r : results) text += ResultLine(r);
  if (results.size() == 2) text += WinnerLine(results, winner);

  text += Format("\nStrain-life curve (%s, repetition %d)\n", OptimiserName(winner.optimiser),
                 winner.bestRep);
  text +=
      "  eps_a = (sig_f/E)*(2*ETA)^b + eps_f*(2*ETA)^(b+c); the lives at one eps_a are\n"
      "  Weibull distributed with scale ETA (cycles) and shape BETA\n";
  struct Named {
    const char* name;
    double value;
    const char* meaning;
  };
  const Named parameters[] = {
      {"E", curve.E, "elastic modulus, as typed (stress unit of the fit, e.g. MPa)"},
      {"sig_f", curve.sig_f, "fatigue strength coefficient (unit of E)"},
      {"b", curve.b, "fatigue strength exponent (-)"},
      {"eps_f", curve.eps_f, "fatigue ductility coefficient (strain, -)"},
      {"c", curve.c, "fatigue ductility exponent (-)"},
      {"BETA", curve.BETA, "Weibull shape parameter (-)"},
  };
  for (const Named& p : parameters) {
    text += Format("  %-6s %14e  %s\n", p.name, p.value, p.meaning);
  }
  text += Format("  %-6s %14s  %s\n", "Cost", winner.bestCostText.c_str(),
                 "negative log-likelihood of the data (-)");

  const double transition = curve.TransitionReversals();
  if (std::isfinite(transition) && transition > 0) {
    text += Format(
        "\nTransition life (elastic strain = plastic strain): eps_a = %.4e at\n"
        "  2*ETA = %.4e reversals (ETA = %s cycles); median life there %s cycles\n",
        2 * curve.ElasticStrain(transition), transition, LifeText(transition / 2).c_str(),
        LifeText(curve.LifeAtProbability(transition / 2, 0.5)).c_str());
  } else {
    text += "\nTransition life: outside the range of numbers\n";
  }

  const std::vector<AmplitudeRow> rows = LifeTable(curve, data, probabilities);
  text += Format(
      "\nLives in cycles at the measured strain amplitudes (%s, %d points, %zu "
      "amplitudes)\n",
      data.path.c_str(), data.n, rows.size());
  text += "  N(p) is the life at probability of failure p: ETA * (-ln(1-p))^(1/BETA)\n";
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> head{"eps_a", "n", "ETA"};
  for (double p : probabilities) head.push_back("N(" + PercentText(p) + "%)");
  cells.push_back(head);
  std::vector<std::string> measured{"measured N"};
  for (const AmplitudeRow& row : rows) {
    std::vector<std::string> line{Format("%.6g", row.strainAmplitude),
                                  std::to_string(row.measuredLives.size())};
    line.push_back(row.onCurve ? LifeText(row.ETA) : "-");
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
      line.push_back(row.onCurve ? LifeText(row.lives[i]) : "-");
    }
    cells.push_back(line);
    std::string lives;
    for (double n : row.measuredLives) lives += (lives.empty() ? "" : " ") + Format("%.10g", n);
    measured.push_back(lives);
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
  return text;
}

}  // namespace enfit::report
