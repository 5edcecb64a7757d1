#pragma once
#include <string>
#include <vector>

#include "measurement/exclusions.hpp"
#include "measurement/measurement_reader.hpp"
#include "model/likelihood.hpp"
#include "report/analysis/result_summary.hpp"
#include "report/analysis/strain_life_curve.hpp"

namespace enfit::report {

struct ReportAnalysis;

// The measurement file the fit used, read by the fit's own reader.
struct MeasurementData {
  std::string path;
  std::string sha256;      // of the file as read (ReadMeasurementData)
  MeasurementTable table;  // rows 1..n: eps_a at position 1, N at position 2
  int n = 0;
  MeasurementColumns columns;  // stress amplitudes, moduli, names of a file with a header
  // Tests left out (--exclude), in file order, and the file's record number
  // of each row kept (position 0 unused; empty when none is left out).
  std::vector<ExcludedTest> excluded;
  std::vector<int> fileRecords;
  // The file's record number of row k.
  int FileRecord(int k) const {
    return k < static_cast<int>(fileRecords.size()) ? fileRecords[static_cast<std::size_t>(k)] : k;
  }

  // Records that are runouts: tests stopped without failure.
  int Runouts() const;
};

// Smallest and largest tested strain amplitude (positive, finite); false
// when there is none.
bool TestedRange(const MeasurementData& data, double& lowest, double& highest);

// Throws ReportError when the file cannot be opened or read. `columns` (may
// be empty) says which column holds what (--columns).
MeasurementData ReadMeasurementData(const std::string& path, const ColumnMap& columns = {});
// The same with every option of the reading (--columns, --decimal-comma,
// --sheet), as the fit was given them.
MeasurementData ReadMeasurementData(const std::string& path, const ReadingOptions& options);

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

// The level of each record's strain amplitude (rows 1..n, position 0
// unused): amplitudes within `sameAmplitude` relative of the first of a
// level in file order are one level (0.0040025 and 0.004 at 1e-3), stated
// at the amplitude most of its tests have (the first in file order on a
// tie). With 0 each distinct amplitude is its own level. Not-a-number and
// infinite amplitudes are their own.
std::vector<double> AmplitudeLevels(const MeasurementData& data, double sameAmplitude);

// One row per level of the strain amplitudes of the data (AmplitudeLevels)
// and per amplitude of `untestedAmplitudes` that is none of them, from the
// highest to the lowest.
std::vector<AmplitudeRow> LifeTable(const StrainLifeCurve& curve, const MeasurementData& data,
                                    const std::vector<double>& probabilities,
                                    const std::vector<double>& untestedAmplitudes = {},
                                    double sameAmplitude = 0);

// Where the elastic and the plastic strain of the curve are equal.
struct TransitionLife {
  double reversals = 0;  // 2*ETA; not a positive finite number: outside the range of numbers
  double strain = 0;     // eps_a there
  // The median life there, when 2*ETA/2 lies within the tested lives.
  bool withinTestedLives = false;
  double medianLife = 0;
  // Smallest and largest measured life (runouts' counts included); 0 when
  // no life is a positive finite number.
  double shortestTested = 0, longestTested = 0;
};
TransitionLife TransitionOf(const StrainLifeCurve& curve, const MeasurementData& data);

}  // namespace enfit::report
