#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/studies/fixed_test.hpp"
#include "report/analysis/card_exponents.hpp"
#include "report/analysis/confidence_report.hpp"
#include "report/analysis/held_range.hpp"
#include "report/analysis/history_report.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/material_card.hpp"
#include "report/analysis/mean_stress_report.hpp"
#include "report/analysis/names.hpp"
#include "report/analysis/optimiser_check.hpp"
#include "report/analysis/outliers.hpp"
#include "report/analysis/output_units.hpp"
#include "report/analysis/particulars.hpp"
#include "report/analysis/probability_positions.hpp"
#include "report/analysis/report_notes.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/analysis/scatter_models.hpp"
#include "report/analysis/strain_life_curve.hpp"
#include "report/analysis/test_rows.hpp"
#include "report/analysis/verdict.hpp"
#include "report/analysis/weak_data.hpp"

namespace enfit::report {

// Simulated series of the small-sample calibration when none is asked for:
// each end's threshold rests on the tail of its signed roots beyond the
// 97.5 % quantile (ten roots of 400), and the calibrated report stays within
// five times the demo's fit (make bench).
inline constexpr int kDefaultCalibrationSeries = 400;

// What a report is asked for, besides its files.
struct ReportRequest {
  std::vector<double> probabilities{0.1, 0.5, 0.9};  // ascending
  std::vector<double> untestedAmplitudes;            // --at: extra rows of the life table
  double confidenceLevel = 0.95;                     // 0: no confidence analysis
  bool plot = false;  // the band is then computed across the plot's strain range
  // Design curves (reliability, one-sided confidence), in the order given.
  std::vector<confidence::DesignRequest> designs{{0.9, 0.95}};
  int calibrationSeries = kDefaultCalibrationSeries;  // 0: chi-square thresholds
  // false: the report states the optimiser's file as the fit, and refines
  // only for the confidence analysis.
  bool refine = true;
  // The relative difference in stress within which the cyclic curve the
  // strain-life constants imply and the free one are one material's
  // (--stress-tolerance).
  double stressTolerance = confidence::kDefaultStressTolerance;
  // --stress-model joint (true, the default) or lives: whether the card
  // states the joint estimate of the lives and the stresses when the two
  // describe one material.
  bool jointStressModel = true;
  // Strain amplitudes within this relative difference are one level of the
  // life table, the shape test and the plots (--same-amplitude).
  double sameAmplitude = 1e-3;
  // The scatter models fitted and compared (--scatter).
  ScatterChoice scatter = ScatterChoice::Both;
  // Constants held at values from elsewhere (--fix): every statement is then
  // of the model with the rest fitted. They must pass CheckFixedConstants
  // for the stated scatter; the estimate is then always refined.
  confidence::FixedConstants fixed;
  // Held constants known only within a range (--fix NAME=LOW:HIGH), each
  // also in `fixed` (at its range's value of best likelihood once analysed).
  // The analysis runs at the ranges' grid (HeldGrid) and states the most
  // conservative bound over it; at most kMostHeldRanges.
  HeldRanges heldRanges;
  // Ranges narrower than the analysis's own (--bounds); they must pass
  // CheckRangeLimits for the stated scatter and the held constants.
  confidence::RangeLimits limits;
  // The mean-stress model (--mean-stress) and the stress ratios of its lives
  // and curves (--ratio; empty: the tested ones).
  confidence::MeanStressModel meanStress = confidence::MeanStressModel::None;
  std::vector<double> ratios;
  // A load history (--history): the life of a part under it.
  std::optional<HistoryRequest> history;
  // The unit the card, the report, the HTML and the CSV state stresses in
  // (--units); the fit's own unit unless asked.
  StressUnit units = StressUnit::AsFitted;
  // With flagged failures, the whole analysis is made again without each
  // (at most kMostOutlierEffects) to state what it does to the design lives.
  bool outlierEffects = true;
  // The series' particulars (--material, --heat, ...), printed by every view.
  Particulars particulars;
};

// The parameter vector every statement of the report comes from.
struct Estimate {
  std::vector<double> parameters;  // 1-based sig_f, b, eps_f, c, BETA
  double cost = 0;
  bool refined = false;  // the refined optimum; false: the winner's file
};

// The held constants against the data: the likelihood-ratio test of the
// held model within the free one, calibrated for the sample size with the
// request's number of simulated series.
struct FixedTest {
  Estimate free;  // the free model's estimate, of the stated scatter
  std::optional<confidence::Optimum> freeOptimum;
  confidence::HeldConstantsTest test;
  // The level below which the report says the data contradict the values.
  static constexpr double kContradicted = 0.05;
};

// Everything the report states, computed once: the files, the winner, the
// estimate and its curve, the life table, the confidence analysis and what
// could not be computed. The text, the plot and the JSON file render this
// object and compute nothing of their own.
struct ReportAnalysis {
  std::vector<ResultSummary> results;  // as given
  std::size_t winner = 0;              // index into results
  MeasurementData data;
  Estimate estimate;
  // The box the estimate was searched in: the analysis's own (set by the
  // model) when it was refined, the optimisers' when the file's is stated.
  confidence::SearchBounds box;
  bool analysisBox = false;
  // The scatter every statement comes from: the lognormal one with
  // --scatter lognormal, the Weibull one otherwise; then `weibull` is the
  // Weibull estimate the lognormal fit started from (else the estimate).
  confidence::Scatter stated = confidence::Scatter::Weibull;
  Estimate weibull;
  std::optional<confidence::Optimum> optimum;  // when the estimate was refined (of `stated`)
  // With stress amplitudes: the cyclic curve and its verdict at the lives'
  // own estimate. When it sets jointSource, the estimate, the optimum and
  // every statement (curve, life table, intervals and bounds, design curves,
  // card, the lognormal model) are of the joint likelihood of the lives and
  // the stress amplitudes, whose responses are `stresses`; livesAlone then
  // holds the lives' own estimate and its search.
  std::optional<StressAgreement> stressAgreement;
  bool jointSource = false;
  confidence::StressResponses stresses;
  std::optional<Estimate> livesAlone;
  std::optional<confidence::Optimum> livesOptimum;
  std::optional<FixedTest> fixedTest;  // with --fix
  // With a held value given as a range: where the held analysis ran and
  // which held value gives each bound.
  std::optional<HeldRangeAnalysis> heldRange;
  int starts = 0;             // repetitions that started a refinement
  StrainLifeCurve curve;      // of the estimate
  TransitionLife transition;  // of the curve
  ReportRequest request;
  std::vector<AmplitudeRow> rows;  // the life table, from the highest amplitude down
  std::optional<ConfidenceReport> confidence;
  // Why the data decide little (few failures, few amplitudes, the shape on
  // its search bound); empty when they decide enough.
  std::vector<WeakDataFinding> weakData;
  std::vector<Note> notes;  // statements that could not be computed, and why
  // The material data card: conventional constants, cyclic curve, agreement,
  // warnings; set by AnalyseReport.
  std::optional<MaterialAnalysis> material;
  // The card's constants with their intervals, in the card's order
  // (CardConstants), as every view prints them.
  std::vector<CardConstant> card;
  // The scatter models: the Weibull one (the estimate above), the lognormal
  // one when asked for, their comparison and the tests of a constant shape.
  std::optional<ScatterModels> scatter;
  // The tests on probability paper under each fitted scatter model, in the
  // models' order.
  std::vector<ProbabilityPanel> probabilityPanels;
  // Every test in file order with its standardised life and flags (TestRows).
  std::vector<TestRow> tests;
  // With --mean-stress: Walker's exponent, the models compared, lives at ratios.
  std::optional<MeanStressReport> meanStress;
  // With --history: the life under the load history.
  std::optional<HistoryReport> history;
  // Every failure read against the fit without it (the one definition of an
  // outlier), and what removing each flagged one does to the design lives.
  std::optional<OutlierAnalysis> outliers;
  // Whether the card can be signed, and why not.
  Verdict verdict;
  // The unit every view states stresses in, and the factor from the fit's.
  OutputUnit unit;
  // The optimiser's result against the optimum of its own likelihood.
  OptimiserCheck optimiserCheck;
  // c' = b + c of the card and the cyclic curve its constants imply.
  CardExponents cardExponents;

  const ResultSummary& Winner() const { return results[winner]; }
  const ConfidenceReport* Confidence() const { return confidence ? &*confidence : nullptr; }
  // The analysis was asked for and failed as a whole (notes say why).
  bool AnalysisFailed() const { return request.confidenceLevel > 0 && !confidence; }
  // Smallest and largest tested strain amplitude (positive, finite); false
  // when there is none.
  bool TestedRange(double& lowest, double& highest) const;
  // A strain amplitude outside the tested ones: its lives rest on the model.
  bool Extrapolated(double eps_a) const;
};

// Chooses the winner (ChooseWinner), refines the estimate from every
// repetition's final best (unless the request says not to), draws its curve
// (ReportError when the parameters give none), builds the life table and,
// when a level is asked for, runs the confidence analysis; an analysis that
// fails leaves a note, never an exception. The caller has checked that the
// files belong together.
ReportAnalysis AnalyseReport(std::vector<ResultSummary> results, MeasurementData data,
                             const ReportRequest& request);

// Strain amplitudes where the design curves are computed: those of the life
// table, and a grid across the tested range (and the plot's band amplitudes
// when given), from the highest down.
std::vector<double> DesignAmplitudes(const ReportAnalysis& analysis,
                                     const std::vector<double>& bandAmplitudes);

}  // namespace enfit::report
