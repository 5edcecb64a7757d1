#include "report/report_analysis.hpp"

#include "report/svg_plot.hpp"

namespace enfit::report {

namespace {

// The card is stated from one parameter vector: the refined optimum when the
// confidence analysis ran, else the winner's parameters.
void AddMaterialAnalysis(ReportAnalysis& a) {
  const confidence::Analysis* analysis = a.confidence ? &a.confidence->analysis : nullptr;
  const Vector& estimate = analysis != nullptr ? analysis->refined : a.Winner().parameters;
  const double cost = analysis != nullptr ? analysis->refinedCost : a.Winner().bestCost;
  a.material = AnalyseMaterial(a.data, a.Winner().E, estimate, cost, analysis != nullptr, analysis,
                               a.request.confidenceLevel, a.request.minPlasticStrain);
  const MaterialAnalysis& m = *a.material;
  if (m.exponentSum) {
    for (const confidence::End* end : {&m.exponentSum->lower, &m.exponentSum->upper}) {
      if (end->computed) continue;
      a.notes.push_back(std::string("interval of c' = b + c: ") +
                        (end == &m.exponentSum->lower ? "lower" : "upper") +
                        " end not computed: " + end->missing);
    }
  }
  if (m.compatibility && !m.compatibility->computed) {
    a.notes.push_back("compatibility test not computed: " + m.compatibility->missing);
  }
}

}  // namespace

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
  AddMaterialAnalysis(a);
  return a;
}

}  // namespace enfit::report
