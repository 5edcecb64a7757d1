#pragma once
#include <string>
#include <vector>

#include "confidence/studies/series_comparison.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/analysis/strain_life_curve.hpp"

namespace enfit::report {

// One series of a comparison: its measurement file and the result files of
// the fit of it, checked to belong together.
struct ComparedSeries {
  std::string name;  // the measurement file's name without folder and extension
  MeasurementData data;
  std::vector<ResultSummary> results;
  std::size_t winner = 0;  // index into results (ChooseWinner)

  const ResultSummary& Winner() const { return results[winner]; }
};

// Everything the comparison states, computed once and rendered as text, SVG
// and JSON.
struct CompareAnalysis {
  std::vector<ComparedSeries> series;
  double E = 0;
  std::vector<double> amplitudes;  // compared: tested in every series, then --at, descending
  std::vector<bool> tested;        // per amplitude: tested in every series
  confidence::Comparison comparison;
  // Each series' Cost at its separate fit, by the fit's own Cost.
  std::vector<double> separateCosts;

  // The curves of series g's own fit and of the pooled fit (the Weibull
  // scatter, with the comparison's E).
  StrainLifeCurve SeriesCurve(std::size_t g) const;
  StrainLifeCurve PooledCurve() const;
};

// Names each series, checks that there are two or more and that all share
// one modulus E (ReportError naming both files otherwise), and runs the
// comparison at the amplitudes tested in every series and at `at`,
// calibrated by `calibrationSeries` simulated sets per hypothesis (0: none),
// the ratios' threshold at the middle of the amplitudes tested in every
// series (of the first series' when there are none).
CompareAnalysis AnalyseComparison(std::vector<ComparedSeries> series, const std::vector<double>& at,
                                  double level = 0.95, int calibrationSeries = 0);

}  // namespace enfit::report
