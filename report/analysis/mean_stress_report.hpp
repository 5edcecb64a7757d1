#pragma once
#include <optional>
#include <string>
#include <vector>

#include "confidence/engine/statement.hpp"
#include "confidence/studies/mean_stress.hpp"
#include "report/analysis/life_table.hpp"
#include "report/analysis/report_notes.hpp"

namespace enfit::report {

struct ReportAnalysis;

// Ratios within this of each other are one tested ratio (the stresses at
// half-life scatter about the commanded one).
inline constexpr double kSameRatio = 0.05;

// The lives of one strain amplitude at one stress ratio under the stated
// mean-stress model.
struct RatioLives {
  double ratio = -1;
  double strainAmplitude = 0;
  std::vector<double> lives;  // at the request's probabilities, in order
  // The median life's profile-likelihood interval at the report's level;
  // NaN where it was not computed.
  double lower = NAN, upper = NAN;
  // Per design curve of the request (R, C): the one-sided lower bound of
  // N(1 - R) at confidence C, the lower end of the two-sided 2C - 1
  // profile-likelihood interval; NaN where it was not found.
  std::vector<double> design;
};

// The mean-stress analysis (--mean-stress): Walker's exponent fitted with the
// curve, its interval and tests, the other models by their AIC, and the
// lives at the stress ratios asked for.
struct MeanStressReport {
  confidence::MeanStressModel model = confidence::MeanStressModel::None;
  confidence::MeanStressStudy study;
  // Every fit is of the lives and the stress amplitudes together (the card's
  // joint likelihood); false: of the lives alone.
  bool withStresses = false;
  std::vector<double> testRatio;  // rows 1..n: R = sigma_min/sigma_max
  std::vector<double> ratios;     // of the curves and rows: --ratio, else the tested ones
  bool ratiosTested = true;       // the ratios are the tested ones (no --ratio)
  std::vector<RatioLives> rows;   // per ratio, per amplitude of the life table
  double level = 0.95;            // of the intervals

  // The median curve at each ratio, for the plot: strain amplitudes from the
  // highest down and the median lives there (cycles).
  struct Curve {
    double ratio = -1;
    std::vector<double> strainAmplitude, life;
  };
  std::vector<Curve> curves;
  // Why lives at ratios are not stated (Morrow's need the stress amplitude);
  // empty when they are.
  std::string noLives;

  // The fit every statement at a ratio comes from.
  const confidence::MeanStressFit& Stated() const;
};

// Whether the data can go with the model; when not (a test whose maximum
// stress is not positive, no peak stresses, Walker's exponent not determined
// by the tested ratios), an invalid input and why, in one line.
confidence::Check CheckMeanStress(const MeasurementData& data, confidence::MeanStressModel model);

// The ratios of the tests (rows 1..n) grouped within kSameRatio, each
// stated as the median of its group, ascending.
std::vector<double> TestedRatios(const std::vector<double>& testRatio, int n);

// The study's fits whose search failed, one note each (the model's name and
// why), in the order the report tables them.
std::vector<Note> MeanStressNotes(const MeanStressReport& m);

// Runs the study from the report's estimate; set by AnalyseReport when the
// request names a model.
MeanStressReport AnalyseMeanStress(const ReportAnalysis& a);

}  // namespace enfit::report
