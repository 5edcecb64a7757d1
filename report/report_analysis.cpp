#include "report/report_analysis.hpp"

#include "report/svg_plot.hpp"

namespace enfit::report {

ReportAnalysis AnalyseReport(std::vector<ResultSummary> results, MeasurementData data,
                             const ReportRequest& request) {
  ReportAnalysis a;
  a.results = std::move(results);
  a.winner = static_cast<std::size_t>(&ChooseWinner(a.results) - a.results.data());
  a.data = std::move(data);
  a.request = request;
  a.curve = CurveOf(a.Winner());
  a.rows = LifeTable(a.curve, a.data, request.probabilities, request.untestedAmplitudes);
  if (request.confidenceLevel > 0) {
    // The analysis runs for the life table's rows and, with a plot, for the
    // band across the plot's strain range.
    const std::vector<double> band =
        request.plot ? BandStrainAmplitudes(a.curve, a.data) : std::vector<double>();
    a.confidence =
        TryAnalyseConfidence(a.results, a.Winner(), a.data, a.rows, request.probabilities, band,
                             request.confidenceLevel, a.notes);
  }
  return a;
}

}  // namespace enfit::report
