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

}  // namespace enfit::confidence::testing
