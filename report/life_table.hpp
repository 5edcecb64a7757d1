#pragma once
#include <string>
#include <vector>

#include "model/likelihood.hpp"
#include "report/result_summary.hpp"
#include "report/strain_life_curve.hpp"

namespace enfit::report {

// The measurement file the fit used, read by the fit's own reader.
struct MeasurementData {
  std::string path;
  MeasurementTable table;  // rows 1..n: eps_a at position 1, N at position 2
  int n = 0;
};

// Throws ReportError when the file cannot be opened or read.
MeasurementData ReadMeasurementData(const std::string& path);

// The curve of the winning repetition; throws ReportError when its parameters
// do not give a falling curve (a file edited by hand, for instance).
StrainLifeCurve CurveOf(const ResultSummary& result);

// One row of the life table: all specimens tested at one strain amplitude.
struct AmplitudeRow {
  double strainAmplitude = 0;
  std::vector<double> measuredLives;  // in file order
  bool onCurve = false;               // false when eps_a is not positive
  double ETA = 0;                     // Weibull scale of the life at eps_a
  std::vector<double> lives;          // life at each probability, in order
};

// One row per distinct strain amplitude, from the highest to the lowest.
std::vector<AmplitudeRow> LifeTable(const StrainLifeCurve& curve, const MeasurementData& data,
                                    const std::vector<double>& probabilities);

// The report printed on standard output: the result files and the winner,
// the parameters with names and units, the transition life and the life
// table. `results` are the files as given, `winner` the one the report uses.
std::string ReportText(const std::vector<ResultSummary>& results, const ResultSummary& winner,
                       const MeasurementData& data, const std::vector<double>& probabilities);

// A probability as a percentage without needless digits: 0.1 -> "10".
std::string PercentText(double p);

}  // namespace enfit::report
