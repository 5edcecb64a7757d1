#pragma once
#include <cmath>
#include <cstdio>
#include <functional>
#include <nlopt.hpp>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "measurement/measurement_reader.hpp"
#include "report/analysis/result_summary.hpp"

namespace enfit::confidence::testing {

inline MeasurementTable ReadTable(const std::string& path, int& n) {
  std::FILE* stream = std::fopen(path.c_str(), "r");
  if (stream == nullptr) throw std::runtime_error("cannot open " + path);
  return ReadMeasurementFile(stream, path, n);
}

// The analysis input for a measurement file and the result files of a fit
// of it: every repetition's final best as a start, the winner's vector and
// Cost as the file's.
inline AnalysisInput InputFor(const MeasurementTable& table, int n,
                              const std::vector<std::string>& resultFiles) {
  AnalysisInput input;
  input.table = &table;
  input.n = n;
  std::vector<report::ResultSummary> results;
  for (const std::string& path : resultFiles) results.push_back(report::ReadResultFile(path));
  const report::ResultSummary& winner = report::ChooseWinner(results);
  input.E = winner.E;
  for (const report::ResultSummary& r : results) {
    for (int rep = 1; rep <= r.repetitions; ++rep) input.starts.push_back(r.finalParameters[rep]);
  }
  input.fileParameters = winner.parameters;
  input.fileCost = winner.bestCost;
  input.probabilities = {0.1, 0.5, 0.9};
  return input;
}

// A measurement file with the fit the tests start from.
struct Series {
  MeasurementTable table;
  int n = 0;
  AnalysisInput input;
};

// The demo's series (examples/steel-synthetic.dat) and its committed fit
// (itMax 150, both optimisers), filled in place so that the input's table
// pointer stays the series' own.
inline void LoadDemo(Series& s) {
  const std::string run = std::string(ENFIT_GOLDEN_DIR) + "/itMax150-method3/";
  s.table = ReadTable(std::string(ENFIT_EXAMPLES_DIR) + "/steel-synthetic.dat", s.n);
  s.input = InputFor(
      s.table, s.n,
      {run + "steel-synthetic_GA_itMax150.txt", run + "steel-synthetic_DASA_itMax150.txt"});
}

// A derivative-free minimisation written apart from the engine's searches,
// for checking them.
struct Objective {
  std::function<double(const std::vector<double>&)> f;
};
inline double Call(const std::vector<double>& x, std::vector<double>&, void* data) {
  return static_cast<Objective*>(data)->f(x);
}

// Nelder-Mead within the box from each start, restarted from its result
// until it stops improving; the lowest value.
inline double DirectMinimum(const Objective& objective, const std::vector<double>& lower,
                            const std::vector<double>& upper,
                            std::vector<std::vector<double>> starts,
                            std::vector<double>* at = nullptr) {
  double best = HUGE_VAL;
  for (std::vector<double>& x : starts) {
    double value = HUGE_VAL;
    for (int round = 0; round < 6; ++round) {
      nlopt::opt opt(nlopt::LN_NELDERMEAD, static_cast<unsigned>(x.size()));
      opt.set_lower_bounds(lower);
      opt.set_upper_bounds(upper);
      opt.set_min_objective(Call, const_cast<Objective*>(&objective));
      opt.set_xtol_rel(1e-10);
      opt.set_maxeval(20000);
      double v = 0;
      try {
        opt.optimize(x, v);
      } catch (const std::exception&) {
        v = objective.f(x);
      }
      const bool improved = v < value - 1e-7;
      value = std::min(value, v);
      if (!improved) break;
    }
    if (value < best) {
      best = value;
      if (at) *at = x;
    }
  }
  return best;
}

}  // namespace enfit::confidence::testing
