#pragma once
#include <string>
#include <vector>

#include "measurement/measurement_reader.hpp"
#include "model/likelihood.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/analysis/strain_life_curve.hpp"

namespace enfit::report {

struct ConfidenceReport;
struct ReportAnalysis;

// The measurement file the fit used, read by the fit's own reader.
struct MeasurementData {
  std::string path;
  MeasurementTable table;  // rows 1..n: eps_a at position 1, N at position 2
  int n = 0;
  MeasurementColumns columns;  // stress amplitudes, moduli, names of a file with a header

  // Records that are runouts: tests stopped without failure.
  int Runouts() const;
};

// Throws ReportError when the file cannot be opened or read.
MeasurementData ReadMeasurementData(const std::string& path);

// The curve of the winning repetition; throws ReportError when its parameters
// do not give a falling curve (a file edited by hand, for instance).
// With the lognormal scatter the fifth parameter is SIGMA.
StrainLifeCurve CurveOf(const ResultSummary& result,
                        confidence::Scatter scatter = confidence::Scatter::Weibull);

// One row of the life table: all specimens tested at one strain amplitude,
// or an amplitude asked for that has no tests.
struct AmplitudeRow {
  double strainAmplitude = 0;
  bool tested = true;                 // false: asked for, no specimen tested there
  std::vector<double> measuredLives;  // in file order
  std::vector<bool> runouts;          // per measured life: true for a runout
  bool onCurve = false;               // false when eps_a is not positive
  double ETA = 0;                     // Weibull scale of the life at eps_a
  std::vector<double> lives;          // life at each probability, in order

  int RunoutCount() const;
};

// One row per distinct strain amplitude of the data and per amplitude of
// `untestedAmplitudes` that the data do not hold, from the highest to the
// lowest.
std::vector<AmplitudeRow> LifeTable(const StrainLifeCurve& curve, const MeasurementData& data,
                                    const std::vector<double>& probabilities,
                                    const std::vector<double>& untestedAmplitudes = {});

// Rows of more tests than this list a summary of their lives instead of all.
constexpr std::size_t kMaxListedLives = 8;

// The measured lives of a row as the table shows them: every life, runouts
// with a leading '>', or for more than kMaxListedLives tests their count and
// the smallest, median and largest life.
std::string MeasuredLivesText(const AmplitudeRow& row);

// The report printed on standard output: the result files and the winner,
// the parameters with names and units (those on a search bound marked), the
// transition life, the life table (with the bounds of the lives when the
// analysis ran) and the sections of the confidence analysis, or the line
// that says it failed.
std::string ReportText(const ReportAnalysis& analysis);

// A probability as a percentage without needless digits: 0.1 -> "10".
std::string PercentText(double p);

}  // namespace enfit::report
