#pragma once
#include <cstdio>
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

}  // namespace enfit::confidence::testing
