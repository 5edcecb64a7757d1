#pragma once
#include <optional>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/engine/statement.hpp"
#include "confidence/studies/shape_test.hpp"
#include "report/analysis/report_notes.hpp"

namespace enfit::report {

// The engine's types of what the scatter models state, under the report's own
// names: the views read these findings and never name the engine.
using Scatter = confidence::Scatter;
using IntervalEnd = confidence::End;
using ShapeTest = confidence::ShapeTest;
using ShapeGroup = confidence::ShapeGroup;
using ModelAnalysis = confidence::Analysis;
using DesignCurveFinding = confidence::DesignCurve;
inline constexpr int kModelParameterCount = confidence::kParameterCount;

struct ReportAnalysis;

// Which scatter models the report fits (--scatter).
enum class ScatterChoice { Weibull, Lognormal, Both };

// Below this difference of the AIC the data do not distinguish the models.
inline constexpr double kAicDistinguishes = 2;

// One scatter model fitted to the data: its maximum-likelihood estimate, its
// Cost (minus the log-likelihood of the lives N, densities in cycles), the
// test of a constant shape and, for the lognormal model, its own confidence
// analysis (the Weibull model's is the report's).
struct ScatterModel {
  confidence::Scatter scatter = confidence::Scatter::Weibull;
  confidence::Statement statement;  // not made: the model could not be fitted
  std::vector<double> parameters;   // 1-based sig_f, b, eps_f, c, BETA or SIGMA
  double cost = 0;                  // minus the log-likelihood
  std::vector<int> onBound;         // 1-based positions on a search bound
  std::vector<double> amplitudes;   // of the life table with lives, table order
  // Under the estimate, per amplitude: the median life and the life at each
  // of the request's probabilities (cycles).
  struct Lives {
    double median = 0;
    std::vector<double> atProbability;
  };
  std::vector<Lives> lives;
  // The box its estimate was searched in, for the parameters on its bounds.
  confidence::SearchBounds bounds;
  std::optional<confidence::Analysis> analysis;
  std::optional<confidence::ShapeTest> shapeTest;

  double LogLikelihood() const { return -cost; }
  // AIC = 2k - 2 log-likelihood with k = 5 free parameters.
  double Aic() const { return 2.0 * confidence::kParameterCount + 2 * cost; }
  // ln N(p) at eps_a under the estimate.
  double LogLife(const ReportAnalysis& a, double eps_a, double p) const;
};

struct ScatterModels {
  ScatterChoice choice = ScatterChoice::Both;
  std::vector<ScatterModel> models;  // the Weibull model first
  // With both models fitted: AIC(Weibull) - AIC(lognormal), and the model
  // the data prefer, none when the difference is below kAicDistinguishes.
  bool compared = false;
  double aicDifference = 0;
  std::optional<confidence::Scatter> preferred;
  // Both likelihoods are joint ones of the lives and the stress amplitudes
  // (the same stresses' term in each, so the AIC compares the lives' models).
  bool withStresses = false;

  const ScatterModel* Find(confidence::Scatter scatter) const;
};

// Fits the models the request asks for, from the report's Weibull estimate
// (set before): the lognormal fit and its confidence analysis by the
// analysis's own bounded local searches (LognormalInput), and each model's
// test of a constant shape. What cannot be computed leaves a note.
Noted<ScatterModels> AnalyseScatter(const ReportAnalysis& a);

}  // namespace enfit::report
