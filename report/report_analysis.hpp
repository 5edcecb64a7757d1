#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/confidence_section.hpp"
#include "report/life_table.hpp"
#include "report/material_card.hpp"
#include "report/result_summary.hpp"
#include "report/strain_life_curve.hpp"

namespace enfit::report {

// What a report is asked for, besides its files.
struct ReportRequest {
  std::vector<double> probabilities{0.1, 0.5, 0.9};  // ascending
  std::vector<double> untestedAmplitudes;            // --at: extra rows of the life table
  double confidenceLevel = 0.95;                     // 0: no confidence analysis
  bool plot = false;  // the band is then computed across the plot's strain range
  // Tests whose plastic strain amplitude is not above this are left out of
  // the cyclic stress-strain curve.
  double minPlasticStrain = 1e-4;
};

// Everything the report states, computed once: the files, the winner and its
// curve, the life table, the confidence analysis and what could not be
// computed. The text, the plot and the JSON file render this object and
// compute nothing of their own.
struct ReportAnalysis {
  std::vector<ResultSummary> results;  // as given
  std::size_t winner = 0;              // index into results
  MeasurementData data;
  StrainLifeCurve curve;  // of the winner
  ReportRequest request;
  std::vector<AmplitudeRow> rows;  // the life table, from the highest amplitude down
  std::optional<ConfidenceReport> confidence;
  std::vector<std::string> notes;  // statements that could not be computed, and why
  // The material data card: conventional constants, cyclic curve, agreement,
  // warnings; set by AnalyseReport.
  std::optional<MaterialAnalysis> material;

  const ResultSummary& Winner() const { return results[winner]; }
  const ConfidenceReport* Confidence() const { return confidence ? &*confidence : nullptr; }
  // The analysis was asked for and failed as a whole (notes say why).
  bool AnalysisFailed() const { return request.confidenceLevel > 0 && !confidence; }
};

// Chooses the winner (ChooseWinner), draws its curve (ReportError when its
// parameters give none), builds the life table and, when a level is asked
// for, runs the confidence analysis; an analysis that fails leaves a note,
// never an exception. The caller has checked that the files belong together.
ReportAnalysis AnalyseReport(std::vector<ResultSummary> results, MeasurementData data,
                             const ReportRequest& request);

}  // namespace enfit::report
