#include "report/analysis/report_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "report/analysis/card_standing.hpp"
#include "report/analysis/data_check.hpp"
#include "report/analysis/fit_warnings.hpp"
#include "report/analysis/plot_range.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

// Points of the design curves' grid across the tested strain range.
constexpr int kDesignGridPoints = 21;

// The card is stated from the report's estimate, with the intervals of the
// confidence analysis when it ran; what it could not state is noted.
Noted<MaterialAnalysis> MaterialOf(const ReportAnalysis& a) {
  const confidence::Analysis* analysis = a.confidence ? &a.confidence->analysis : nullptr;
  MaterialAnalysis m = AnalyseMaterial(
      a.data, a.Winner().E, a.estimate.parameters, a.estimate.cost, a.estimate.refined, analysis,
      a.request.confidenceLevel, a.request.stressTolerance, a.stated, a.request.fixed,
      a.request.calibrationSeries, a.request.jointStressModel, a.request.limits,
      a.stressAgreement ? &*a.stressAgreement : nullptr);
  std::vector<Note> notes;
  for (const StatementKey& key : StatementKeys(m)) {
    const std::optional<std::string> why = WhyNotMade(m, key);
    if (!why) continue;
    const NoteKind kind =
        key.kind == StatementKind::Test ? NoteKind::TestNotComputed : NoteKind::EndNotComputed;
    notes.push_back({kind, key, *why});
  }
  return {std::move(m), std::move(notes)};
}

}  // namespace

bool ReportAnalysis::TestedRange(double& lowest, double& highest) const {
  return report::TestedRange(data, lowest, highest);
}

bool ReportAnalysis::Extrapolated(double eps_a) const {
  double lowest = 0, highest = 0;
  if (!TestedRange(lowest, highest)) return true;
  return eps_a < lowest || eps_a > highest;
}

std::vector<double> DesignAmplitudes(const ReportAnalysis& a,
                                     const std::vector<double>& bandAmplitudes) {
  std::vector<double> amplitudes = bandAmplitudes;
  for (const AmplitudeRow& row : a.rows) {
    if (row.onCurve) amplitudes.push_back(row.strainAmplitude);
  }
  double lowest = 0, highest = 0;
  if (a.TestedRange(lowest, highest)) {
    for (int i = 1; i + 1 < kDesignGridPoints; ++i) {
      const double t = double(i) / (kDesignGridPoints - 1);
      amplitudes.push_back(std::exp(std::log(lowest) + t * (std::log(highest) - std::log(lowest))));
    }
    // The ends exactly, not as the logarithms round them.
    amplitudes.push_back(lowest);
    amplitudes.push_back(highest);
  }
  std::sort(amplitudes.begin(), amplitudes.end(), std::greater<double>());
  // A grid point that rounding put next to an amplitude of the table (the
  // range's ends above all) adds nothing.
  std::vector<double> distinct;
  for (double eps_a : amplitudes) {
    if (distinct.empty() || distinct.back() - eps_a > 1e-9 * distinct.back()) {
      distinct.push_back(eps_a);
    }
  }
  return distinct;
}

namespace {

// An estimate with the search that found it (none for the optimiser's file).
struct FoundEstimate {
  Estimate estimate;
  std::optional<confidence::Optimum> optimum;
};

FoundEstimate FoundBy(confidence::Optimum optimum) {
  FoundEstimate found{{optimum.refined, optimum.refinedCost, true}, std::nullopt};
  found.optimum = std::move(optimum);
  return found;
}

// The maximum-likelihood estimate: cheap next to the fit, and every
// statement of the report comes from it. Where it cannot be found (or is not
// asked for) the report states the optimiser's file, and a failure says so.
Noted<FoundEstimate> StatedEstimate(const confidence::AnalysisInput& base,
                                    const ResultSummary& winner, bool refine) {
  std::vector<Note> notes;
  if (refine) {
    try {
      return {FoundBy(confidence::Refine(base)), {}};
    } catch (const std::exception& e) {
      notes.push_back({NoteKind::RefinementFailed, std::nullopt, e.what()});
    }
  }
  return {{{winner.parameters, winner.bestCost, false}, std::nullopt}, std::move(notes)};
}

// The joint estimate of the lives and the stress amplitudes: refined from
// the repetitions and the verdict's constrained estimate, on the joint Cost,
// with the input every later search of the report starts from. Nothing, and
// a note, where that search fails.
struct JointEstimate {
  FoundEstimate found;
  confidence::AnalysisInput input;
};

Noted<std::optional<JointEstimate>> JointEstimateOf(const MeasurementData& data,
                                                    const StressAgreement& agreement,
                                                    const confidence::AnalysisInput& base) {
  confidence::AnalysisInput joint = base;
  AddStresses(joint, StressResponsesOf(data, agreement.cyclic));
  joint.starts.push_back(agreement.compatibility.constrained);
  try {
    confidence::Optimum optimum = confidence::Refine(joint);
    return {JointEstimate{FoundBy(std::move(optimum)), std::move(joint)}, {}};
  } catch (const std::exception& e) {
    return {std::nullopt, {{NoteKind::JointEstimateFailed, std::nullopt, e.what()}}};
  }
}

// There is no optimiser's lognormal fit: the estimate is always the
// analysis's own, from the Weibull estimate and the repetitions.
FoundEstimate LognormalEstimate(const confidence::AnalysisInput& base, const Estimate& weibull) {
  const confidence::AnalysisInput input = confidence::LognormalInput(base, weibull.parameters);
  try {
    return FoundBy(confidence::Refine(input));
  } catch (const std::exception& e) {
    throw ReportError(std::string("the lognormal fit failed: ") + e.what());
  }
}

// The held model, refined from the same starts moved onto the held values,
// and its test against the free one (`free`, of the stated scatter).
struct HeldEstimate {
  FoundEstimate found;
  FixedTest test;
};

// The lognormal model starts from the Weibull estimate `weibull`.
HeldEstimate HeldModel(const MeasurementData& data, double E, const ReportRequest& request,
                       confidence::Scatter stated, const Estimate& weibull,
                       const confidence::AnalysisInput& base, const FoundEstimate& free) {
  HeldEstimate held;
  held.test.free = free.estimate;
  held.test.freeOptimum = free.optimum;
  confidence::AnalysisInput input = stated == confidence::Scatter::Lognormal
                                        ? confidence::LognormalInput(base, weibull.parameters)
                                        : base;
  input.fixed = request.fixed;
  try {
    held.found = FoundBy(confidence::Refine(input));
  } catch (const std::exception& e) {
    throw ReportError(std::string("the fit with the fixed constants failed: ") + e.what());
  }
  // The held model lies within the free one: a lower held Cost can only
  // be a free search that stopped short.
  const Estimate& estimate = held.found.estimate;
  held.test.test = confidence::TestHeldConstants(
      data.table, data.n, E, stated, request.fixed, estimate.parameters,
      2 * (estimate.cost - free.estimate.cost), request.calibrationSeries, base.threads);
  return held;
}

// The confidence analysis of the stated model for the life table's rows,
// the design curves' points and, with a plot, the band across the plot's
// strain range; the curve constants' intervals withdrawn where the failures
// do not bound them.
Noted<std::optional<ConfidenceReport>> ConfidenceOf(const ReportAnalysis& a) {
  Noted<std::optional<ConfidenceReport>> report = TryAnalyseConfidence(a);
  if (report.value) {
    std::optional<Note> withdrawn =
        WithdrawUnboundedConstants(*report.value, FailureAmplitudes(a.data));
    if (withdrawn) report.notes.push_back(std::move(*withdrawn));
  }
  return report;
}

// The whole analysis with every held constant at one value: each step
// returns its finding, and the steps after it read the findings so far.
ReportAnalysis AnalyseHeldAtOneValue(std::vector<ResultSummary> results, MeasurementData data,
                                     const ReportRequest& request) {
  ReportAnalysis a;
  a.results = std::move(results);
  a.winner = static_cast<std::size_t>(&ChooseWinner(a.results) - a.results.data());
  a.data = std::move(data);
  a.request = request;
  const confidence::Check meanStress = CheckMeanStress(a.data, request.meanStress);
  if (!meanStress.Made()) throw ReportError(meanStress.Why());
  confidence::AnalysisInput base = AnalysisInputOf(a.results, a.Winner(), a.data);
  base.limits = request.limits;
  a.starts = static_cast<int>(base.starts.size());
  FoundEstimate found = Take(StatedEstimate(base, a.Winner(), request.refine), a.notes);
  if (found.estimate.refined && request.scatter != ScatterChoice::Lognormal &&
      request.fixed.empty()) {
    // The verdict on the stresses decides which estimate every statement
    // comes from, so it comes first, at the lives' own estimate.
    a.stressAgreement = AgreeStresses(
        a.data, a.Winner().E, found.estimate.parameters, found.estimate.cost,
        request.confidenceLevel, request.stressTolerance, confidence::Scatter::Weibull,
        request.fixed, request.calibrationSeries, request.jointStressModel);
    if (a.stressAgreement && a.stressAgreement->jointSource) {
      // Where the joint search fails the lives' estimate stays.
      std::optional<JointEstimate> joint =
          Take(JointEstimateOf(a.data, *a.stressAgreement, base), a.notes);
      a.stressAgreement->jointSource = joint.has_value();
      if (joint) {
        a.livesAlone = found.estimate;
        a.livesOptimum = found.optimum;
        found = std::move(joint->found);
        a.stresses = joint->input.stresses;
        a.jointSource = true;
        base = std::move(joint->input);
      }
    }
  }
  a.weibull = found.estimate;
  if (request.scatter == ScatterChoice::Lognormal) {
    found = LognormalEstimate(base, a.weibull);
    a.stated = confidence::Scatter::Lognormal;
  }
  if (!request.fixed.empty()) {
    HeldEstimate held = HeldModel(a.data, a.Winner().E, request, a.stated, a.weibull, base, found);
    found = std::move(held.found);
    a.fixedTest = std::move(held.test);
  }
  a.estimate = found.estimate;
  a.optimum = std::move(found.optimum);
  a.analysisBox = a.estimate.refined;
  a.box = a.analysisBox ? confidence::SearchBounds::For(a.stated, request.fixed, request.limits)
                        : OptimiserBox();
  ResultSummary stated = a.Winner();
  stated.parameters = a.estimate.parameters;
  a.curve = CurveOf(stated, a.stated);
  a.transition = TransitionOf(a.curve, a.data);
  a.rows = LifeTable(a.curve, a.data, request.probabilities, request.untestedAmplitudes,
                     request.sameAmplitude);
  a.weakData =
      WeakDataOf(a.data, request.fixed, a.stated, a.estimate.parameters, a.box, a.analysisBox);
  if (request.confidenceLevel > 0) a.confidence = Take(ConfidenceOf(a), a.notes);
  a.material = Take(MaterialOf(a), a.notes);
  for (ReportWarning& warning : FitWarnings(a.data, request.untestedAmplitudes))
    a.material->warnings.push_back(std::move(warning));
  a.scatter = Take(AnalyseScatter(a), a.notes);
  if (std::optional<ModelChoice> choice = ModelChoiceOf(a)) {
    StateModelChoice(*choice, a.confidence->analysis);
    a.confidence->modelChoice = std::move(choice);
  }
  a.card = CardConstants(a);
  a.probabilityPanels = ProbabilityPanels(a);
  a.tests = TestRows(a.data, a.curve);
  a.optimiserCheck = CheckOptimiser(a);
  a.cardExponents = CardExponentsOf(a.material ? &*a.material : nullptr);
  if (request.meanStress != confidence::MeanStressModel::None) {
    a.meanStress = AnalyseMeanStress(a);
    for (Note& note : MeanStressNotes(*a.meanStress)) a.notes.push_back(std::move(note));
  }
  if (request.history) a.history = AnalyseHistory(a, *request.history);
  return a;
}

// The card's ends beyond the confidence analysis's (c' = b + c) over the
// runs: each the furthest out, or the last run's reason where a run could
// not find it. A held c' is its value.
void FoldCardEnds(const std::vector<ReportAnalysis>& runs, MaterialAnalysis& card) {
  if (card.exponentSum && card.exponentSum->fixed) return;
  for (const StatementKey& key : StatementKeys(card)) {
    confidence::End* end = EndAt(card, key);
    if (end == nullptr) continue;
    const int outwards = key.side == Side::Lower ? -1 : 1;
    for (const ReportAnalysis& run : runs) {
      const confidence::End* other = run.material ? FindEnd(*run.material, key) : nullptr;
      if (other == nullptr) continue;
      if (!other->statement.Made() ||
          (end->statement.Made() && outwards * (other->value - end->value) > 0)) {
        *end = *other;
      }
    }
  }
}

// The analyses at the range's points (runs[i] at range.points[i]) folded
// into the one at the value of best likelihood, with each bound the most
// conservative over them; records in `range` which point each bound comes
// from. Without an analysis at some point no bound over the range is stated.
ReportAnalysis FoldRuns(const std::vector<ReportAnalysis>& runs, HeldRangeAnalysis& range,
                        const HeldRanges& ranges) {
  range.best = static_cast<std::size_t>(std::min_element(range.costs.begin(), range.costs.end()) -
                                        range.costs.begin());
  ReportAnalysis a = runs[range.best];
  a.request.heldRanges = ranges;
  if (!a.confidence) return a;
  std::vector<const confidence::Analysis*> at;
  std::vector<std::vector<double>> lifeAmplitudes;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i].confidence) {
      a.notes.push_back(
          {NoteKind::AnalysisFailedAtHeldValue, std::nullopt, HeldPointText(range, i, a.stated)});
      a.confidence.reset();
      return a;
    }
    at.push_back(&runs[i].confidence->analysis);
    lifeAmplitudes.push_back(runs[i].confidence->amplitudes);
  }
  // The notes name what is missing over the range, not at one value.
  for (const Note& missing : MissingStatements(*a.confidence)) {
    a.notes.erase(std::remove_if(a.notes.begin(), a.notes.end(),
                                 [&](const Note& note) { return SameStatement(note, missing); }),
                  a.notes.end());
  }
  FoldAcrossRange(at, lifeAmplitudes, range, a.confidence->analysis);
  for (Note& note : MissingStatements(*a.confidence)) a.notes.push_back(std::move(note));
  if (runs.size() == range.gridPoints) {
    at.resize(range.gridPoints);
    CheckMonotone(at, range);
  }
  if (a.material) FoldCardEnds(runs, *a.material);
  return a;
}

// The analysis at every held value of the ranges' grid (and between grid
// points around an extreme the grid finds inside a range), folded into the
// one at the value of best likelihood: its curve, lives N(p), card values and
// test are stated, with each bound the most conservative over all values.
ReportAnalysis AnalyseAcrossHeldRanges(const std::vector<ResultSummary>& results,
                                       const MeasurementData& data, const ReportRequest& request) {
  HeldRangeAnalysis range;
  range.ranges = request.heldRanges;
  std::vector<ReportAnalysis> runs;
  auto runAt = [&](const std::vector<double>& values) {
    ReportRequest at = request;
    at.heldRanges.clear();
    at.fixed = HeldAt(request.fixed, range.ranges, values);
    runs.push_back(AnalyseHeldAtOneValue(results, data, at));
    range.points.push_back(values);
    range.costs.push_back(runs.back().estimate.cost);
    range.pValues.push_back(runs.back().fixedTest->test.pValue.value);
  };
  for (const std::vector<double>& values : HeldGrid(range.ranges)) runAt(values);
  range.gridPoints = range.points.size();
  // A bound whose extreme lies inside a range is not bounded by the grid
  // alone: the design lives of the curve's constants need not be monotone in
  // the held value (they are in the shape in the examples), so the analysis
  // goes on around each such extreme, halving the step each round.
  ReportAnalysis a = FoldRuns(runs, range, request.heldRanges);
  for (int round = 0; round < kRefinementRounds && a.confidence; ++round) {
    const std::vector<std::vector<double>> between = PointsAroundInnerExtremes(range);
    if (between.empty()) break;
    for (const std::vector<double>& values : between) runAt(values);
    a = FoldRuns(runs, range, request.heldRanges);
  }
  a.heldRange = std::move(range);
  a.card = CardConstants(a);
  return a;
}

}  // namespace

ReportAnalysis AnalyseReport(std::vector<ResultSummary> results, MeasurementData data,
                             const ReportRequest& request) {
  const AnalyseData analyse = [&results](const MeasurementData& other, const ReportRequest& asked) {
    return asked.heldRanges.empty() ? AnalyseHeldAtOneValue(results, other, asked)
                                    : AnalyseAcrossHeldRanges(results, other, asked);
  };
  ReportAnalysis a = analyse(data, request);
  // Its standing, once every statement is made.
  a.outliers = OutliersOf(a, analyse);
  a.tests = FlagOutliers(std::move(a.tests), *a.outliers);
  if (a.material) {
    a.material->warnings = WithOutlierWarnings(std::move(a.material->warnings), OutlierWarnings(a));
  }
  a.verdict = JudgeCard(a);
  a.unit = OutputUnitFor(a.request.units);
  if (a.request.units != StressUnit::AsFitted) {
    a.card = CardInUnit(std::move(a.card), a.unit);
    a.tests = TestsInUnit(std::move(a.tests), a.unit);
  }
  return a;
}

}  // namespace enfit::report
