#pragma once
#include <optional>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/result_summary.hpp"

namespace enfit::report {

struct ReportAnalysis;

// How sure the curve is: the optimum of the Cost from the final best of every
// repetition, the profile-likelihood intervals of the parameters, the bounds
// of the lives at the life table's amplitudes and, for the plot, the band of
// the median curve and the design curve.
struct ConfidenceReport {
  confidence::Analysis analysis;
  std::vector<double> amplitudes;  // life-table amplitudes with bounds, table order
  std::vector<double> probabilities;
  int starts = 0;  // repetitions whose final best started a local search
  confidence::Scatter scatter = confidence::Scatter::Weibull;

  // Bounds of the lives at eps_a (one interval per probability), or null when
  // the table's row at eps_a has none (an amplitude that is not positive).
  const std::vector<confidence::Interval>* LivesAt(double eps_a) const;
};

// What the confidence analysis is asked for, besides the files.
struct ConfidenceRequest {
  std::vector<double> probabilities;
  std::vector<double> bandAmplitudes;  // where the plotted band is computed
  double level = 0.95;                 // of the two-sided intervals and bounds
  std::vector<confidence::DesignRequest> designs;
  std::vector<double> designAmplitudes;
  int calibrationSeries = 0;
  const confidence::Optimum* optimum = nullptr;  // the estimate, when already refined
  // The lognormal analysis starts from the Weibull estimate (LognormalInput).
  confidence::Scatter scatter = confidence::Scatter::Weibull;
  std::vector<double> weibullEstimate;
  confidence::FixedConstants fixed;  // held in every statement
};

// The name of parameter position (1..5) under a scatter: BETA or SIGMA in 5.
const char* ParameterName(confidence::Scatter scatter, int position);

// The analysis's input from the files: the measurement table, E, every
// repetition's final best as a start, and the winner's vector and Cost.
confidence::AnalysisInput AnalysisInputOf(const std::vector<ResultSummary>& results,
                                          const ResultSummary& winner, const MeasurementData& data);

// Runs the analysis on the measurement file for the rows of the life table
// and, where bandAmplitudes are given, for the plotted band. level in (0, 1).
ConfidenceReport AnalyseConfidence(const std::vector<ResultSummary>& results,
                                   const ResultSummary& winner, const MeasurementData& data,
                                   const std::vector<AmplitudeRow>& rows,
                                   const ConfidenceRequest& request);

// The analysis as the report runs it: one that fails as a whole gives nothing
// and a note of why in notes; one that fails in parts gives a note for each
// statement it could not compute (see MissingStatements).
std::optional<ConfidenceReport> TryAnalyseConfidence(const std::vector<ResultSummary>& results,
                                                     const ResultSummary& winner,
                                                     const MeasurementData& data,
                                                     const std::vector<AmplitudeRow>& rows,
                                                     const ConfidenceRequest& request,
                                                     std::vector<std::string>& notes);

// The line that stands for the analysis's sections when it failed as a whole.
std::string AnalysisFailedText(const std::vector<std::string>& notes);

// The sections of the report text that follow the life table: the optimum
// (when the report states the optimiser's file), the intervals, the design
// curves and how their thresholds were obtained.
std::string ConfidenceText(const ReportAnalysis& analysis);

// The name design practice gives a design curve: "B-basis" for R90C95,
// "A-basis" for R99C95, empty otherwise.
std::string BasisName(const confidence::DesignCurve& design);

// A design curve as the report names it: "R90C95".
std::string DesignName(double R, double C);

// One line for each statement of the analysis that could not be computed, and
// why, for the JSON file's notes; empty when everything was computed.
std::vector<std::string> MissingStatements(const ConfidenceReport& report);

// The sentence for a life bound the analysis could not find, as the life
// table and the JSON notes give it.
std::string MissingLifeBound(const char* side, double p, double eps_a, const std::string& why);

// Level as the report names it: 0.95 -> "95 %".
std::string LevelText(double level);

}  // namespace enfit::report
