#include "report/analysis/scatter_models.hpp"

#include <cmath>

#include "report/analysis/confidence_report.hpp"
#include "report/analysis/data_check.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/report_analysis.hpp"

namespace enfit::report {

using confidence::Scatter;

double ScatterModel::LogLife(const ReportAnalysis& a, double eps_a, double p) const {
  const confidence::SmoothCost cost(a.data.table, a.data.n, a.Winner().E, scatter);
  return cost.LogLife(eps_a, p, confidence::ToWorking(parameters), nullptr);
}

const ScatterModel* ScatterModels::Find(Scatter scatter) const {
  for (const ScatterModel& model : models) {
    if (model.scatter == scatter) return &model;
  }
  return nullptr;
}

namespace {

// A test that cannot be made (too few amplitudes with failures) says so in
// its own section, not among the notes of what failed.
void AddShapeTest(const ReportAnalysis& a, ScatterModel& model) {
  model.shapeTest = confidence::TestConstantShape(
      a.data.table, a.data.n, a.Winner().E, model.scatter, model.parameters,
      a.request.calibrationSeries, 0, AmplitudeLevels(a.data, a.request.sameAmplitude));
}

// The model's lives at the life table's amplitudes, N(p) = exp(ln N(p)).
void AddLives(const ReportAnalysis& a, ScatterModel& model) {
  for (double eps_a : model.amplitudes) {
    ScatterModel::Lives lives;
    lives.median = std::exp(model.LogLife(a, eps_a, 0.5));
    for (double p : a.request.probabilities) {
      lives.atProbability.push_back(std::exp(model.LogLife(a, eps_a, p)));
    }
    model.lives.push_back(lives);
  }
}

}  // namespace

Noted<ScatterModels> AnalyseScatter(const ReportAnalysis& a) {
  std::vector<Note> notes;
  ScatterModels s;
  s.choice = a.request.scatter;
  s.withStresses = a.jointSource;
  std::vector<double> amplitudes;
  for (const AmplitudeRow& row : a.rows) {
    if (row.onCurve) amplitudes.push_back(row.strainAmplitude);
  }
  // The Weibull model is the report's own estimate; the lognormal fit starts
  // from it, so it is there whichever model is asked for.
  {
    ScatterModel weibull;
    weibull.scatter = Scatter::Weibull;
    weibull.parameters = a.weibull.parameters;
    weibull.cost = a.weibull.cost;
    weibull.amplitudes = amplitudes;
    weibull.bounds = a.weibull.refined
                         ? confidence::SearchBounds::For(Scatter::Weibull, {}, a.request.limits)
                         : OptimiserBox();
    for (int i = 1; i <= confidence::kParameterCount; ++i) {
      const confidence::SearchBounds& bounds = weibull.bounds;
      if (weibull.parameters[i] == bounds.lower[i] || weibull.parameters[i] == bounds.upper[i]) {
        weibull.onBound.push_back(i);
      }
    }
    AddShapeTest(a, weibull);
    AddLives(a, weibull);
    s.models.push_back(std::move(weibull));
  }
  if (s.choice == ScatterChoice::Weibull) return {std::move(s), std::move(notes)};

  ScatterModel lognormal;
  lognormal.scatter = Scatter::Lognormal;
  lognormal.bounds = confidence::SearchBounds::For(Scatter::Lognormal, {}, a.request.limits);
  lognormal.amplitudes = amplitudes;
  if (a.stated == Scatter::Lognormal && !a.fixedTest) {
    // The report's own estimate and analysis.
    lognormal.parameters = a.estimate.parameters;
    lognormal.cost = a.estimate.cost;
    if (a.optimum) lognormal.onBound = a.optimum->onBound;
    if (a.confidence) lognormal.analysis = a.confidence->analysis;
  } else
    try {
      const confidence::AnalysisInput input = AnalysisInputFor(a, Scatter::Lognormal, false);
      const confidence::Optimum optimum = confidence::Refine(input);
      lognormal.parameters = optimum.refined;
      lognormal.cost = optimum.refinedCost;
      lognormal.onBound = optimum.onBound;
      if (a.request.confidenceLevel > 0) {
        try {
          lognormal.analysis = confidence::Analyse(input, &optimum);
        } catch (const std::exception& e) {
          notes.push_back({NoteKind::LognormalAnalysisFailed, std::nullopt, e.what()});
        }
      }
    } catch (const std::exception& e) {
      lognormal.statement = confidence::Statement::NotMade(e.what());
      notes.push_back({NoteKind::LognormalFitFailed, std::nullopt, e.what()});
    }
  if (lognormal.statement.Made()) {
    AddShapeTest(a, lognormal);
    AddLives(a, lognormal);
  }

  s.models.push_back(std::move(lognormal));

  const ScatterModel& w = s.models.front();
  const ScatterModel& l = s.models.back();
  if (w.statement.Made() && l.statement.Made() && std::isfinite(w.cost) && std::isfinite(l.cost)) {
    s.compared = true;
    s.aicDifference = w.Aic() - l.Aic();
    if (std::fabs(s.aicDifference) >= kAicDistinguishes) {
      s.preferred = s.aicDifference > 0 ? Scatter::Lognormal : Scatter::Weibull;
    }
  }
  return {std::move(s), std::move(notes)};
}

}  // namespace enfit::report
