#pragma once
#include <optional>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/studies/compatibility.hpp"
#include "confidence/studies/conventional_constants.hpp"
#include "confidence/studies/cyclic_curve.hpp"
#include "report/analysis/life_table.hpp"

namespace enfit::report {

struct ReportAnalysis;

// A statement about the data or E that likely means a wrong unit or a slip,
// for the report and the JSON file's `warnings`.
struct ReportWarning {
  // low_modulus, large_strain_amplitude, unit_taken_as_written, the slips of
  // the data (FindDataSlips), outlier, at_far_outside
  std::string code;
  std::string message;
};

// The same checks the fit makes on the data and E (modulus below 1000,
// strain amplitudes of 0.1 or more, the slips of FindDataSlips), and the
// units the reader took as written.
std::vector<ReportWarning> DataWarnings(const MeasurementData& data, double E);

// What the material data card states: the strain-life constants in the
// conventional form, the cyclic stress-strain curve when the file gives
// stress amplitudes, whether the two agree, and the warnings. Computed from
// one life-curve parameter vector (the estimate) and its Cost.
struct MaterialAnalysis {
  Vector estimate;  // positions 1..5: sig_f, b, eps_f, c, BETA
  double estimateCost = 0;
  bool refined = false;  // the estimate is the confidence analysis's optimum
  double level = 0;      // of the intervals; 0 when there are none
  // The scatter of the estimate: the card states SIGMA for BETA, and the
  // compatibility test (a Weibull likelihood) is made with the Weibull only.
  confidence::Scatter scatter = confidence::Scatter::Weibull;
  // c' = b + c; with the confidence analysis only.
  std::optional<confidence::Interval> exponentSum;
  std::optional<confidence::CyclicCurve> cyclic;  // with stress amplitudes only
  std::optional<confidence::Compatibility> compatibility;
  // The estimate, and with it the card and every statement of the report, is
  // the joint estimate of the lives and the stress amplitudes rather than the
  // lives' alone: with --stress-model joint, the Weibull scatter, no held
  // constants, and the verdict compatible (see ReportAnalysis::jointSource).
  bool jointCard = false;
  // The strain-life constants the card states, positions 1..5.
  const Vector& CardEstimate() const { return estimate; }
  // The standard test-practice lines, beside as a cross-check.
  std::optional<confidence::ConventionalConstants> conventional;
  std::vector<ReportWarning> warnings;
};

// The cyclic curve of the stress amplitudes and its verdict against the
// strain-life constants of the lives alone, found before any statement: the
// verdict decides which estimate the report states.
struct StressAgreement {
  confidence::CyclicCurve cyclic;
  confidence::Compatibility compatibility;
  // The joint estimate is stated: the verdict is compatible and the request
  // allows it.
  bool jointSource = false;
};

// Computes the card from the estimate. analysis (may be null) gives the
// intervals and the threshold; level is the report's (0: none). With
// constants held, the c' interval and the agreement test are the held
// model's, and with ranges narrowed (limits) the c' interval lies within
// them; calibrationSeries simulated series give the agreement test's
// p-value (0: the chi-square one); stressTolerance is its practical verdict's
// relative difference in stress. jointStressModel: the card states the
// joint estimate when the verdict allows (see MaterialAnalysis::jointCard).
MaterialAnalysis AnalyseMaterial(const MeasurementData& data, double E, const Vector& estimate,
                                 double estimateCost, bool refined,
                                 const confidence::Analysis* analysis, double level,
                                 double stressTolerance,
                                 confidence::Scatter scatter = confidence::Scatter::Weibull,
                                 const confidence::FixedConstants& fixed = {},
                                 int calibrationSeries = 0, bool jointStressModel = true,
                                 const confidence::RangeLimits& limits = {},
                                 const StressAgreement* agreement = nullptr);

// The cyclic curve and its verdict at the lives' own estimate (positions
// 1..5, Cost estimateCost); the joint estimate is to be stated when the
// verdict is compatible and jointStressModel asks for it. Without stress
// amplitudes, or with a scatter other than the Weibull (the verdict's
// likelihood), nothing.
std::optional<StressAgreement> AgreeStresses(const MeasurementData& data, double E,
                                             const Vector& estimate, double estimateCost,
                                             double level, double stressTolerance,
                                             confidence::Scatter scatter,
                                             const confidence::FixedConstants& fixed,
                                             int calibrationSeries, bool jointStressModel);

// The stress amplitudes of the curve's tests as the joint Cost's second
// response.
confidence::StressResponses StressResponsesOf(const MeasurementData& data,
                                              const confidence::CyclicCurve& cyclic);

// One constant of the card with its interval where there is one.
struct CardConstant {
  std::string key;      // E, K, n, sig_f, b, eps_f, c, BETA
  std::string name;     // as the report prints it (sig_f', c', ...)
  std::string meaning;  // with its unit
  double value = 0;
  bool hasLower = false, hasUpper = false;
  double lower = 0, upper = 0;
  bool lowerAtBound = false, upperAtBound = false;
  bool fixed = false;  // held at its value (--fix), not estimated
  // Held within a range (--fix NAME=LOW:HIGH): value is the range's value of
  // best likelihood.
  bool heldRange = false;
  double heldLow = 0, heldHigh = 0;
};

// The constants in the card's order: E, K, n (with stress amplitudes only),
// sig_f, b, eps_f, c (c' = b + c), BETA.
std::vector<CardConstant> CardConstants(const ReportAnalysis& analysis);

}  // namespace enfit::report
