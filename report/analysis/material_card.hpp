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
  // The card's strain-life constants are the constrained joint estimate (the
  // lives and the stress amplitudes) rather than the lives' alone: with
  // --stress-model joint, the Weibull scatter, no held constants, and the
  // verdict compatible. jointIntervals: sig_f, b, eps_f, c', BETA (empty
  // without a level).
  bool jointCard = false;
  std::vector<confidence::Interval> jointIntervals;
  // The strain-life constants the card states, positions 1..5.
  const Vector& CardEstimate() const { return jointCard ? compatibility->constrained : estimate; }
  // The standard test-practice lines, beside as a cross-check.
  std::optional<confidence::ConventionalConstants> conventional;
  std::vector<ReportWarning> warnings;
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
                                 const confidence::RangeLimits& limits = {});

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
