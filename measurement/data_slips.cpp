/*
 * Searches measurements that have already been read for probable typing and unit mistakes, and
 * describes them without changing any value. FindDataSlips passes one list through five
 * independent checks; each adds at most one slip, made of a fixed code, a message that works out
 * one example, and the numbers of the records concerned. Records count from 1 to n in the table
 * and in the columns alike, and an optional column the file lacks is empty, which ends or adapts
 * the checks that use it.
 */
#include "measurement/data_slips.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "measurement/measurement_fields.hpp"
#include "measurement/plausibility_limits.hpp"

namespace enfit {

namespace {

std::string Number(double value) {
  // %g writes at most six significant digits, so 1234567 appears as 1.23457e+06 and the buffer
  // holds any double.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// A value the data only suggest, to three digits.
std::string Roughly(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

// "record 4", "records 4 and 7", "records 4, 7, 9 and 3 more"
std::string Records(const std::vector<int>& records) {
  // Long lists stop after eight numbers: ten records end in "and 2 more". Callers pass a list that
  // is not empty.
  constexpr std::size_t kShown = 8;
  std::string text = records.size() == 1 ? "record " : "records ";
  const std::size_t shown = records.size() > kShown ? kShown : records.size();
  for (std::size_t i = 0; i < shown; ++i) {
    // The last number gets " and " only when nothing is cut off; otherwise the closing count has
    // it.
    if (i > 0) text += i + 1 == shown && shown == records.size() ? " and " : ", ";
    text += std::to_string(records[i]);
  }
  if (shown < records.size()) text += " and " + std::to_string(records.size() - shown) + " more";
  return text;
}

// A record as a message names it: with its specimen where the file names it.
std::string Record(int k, const MeasurementColumns& columns) {
  std::string text = "record " + std::to_string(k);
  // The size test covers a file without specimen names, whose column is empty.
  if (static_cast<int>(columns.specimen.size()) > k && !columns.specimen[k].empty()) {
    text += " (" + Printable(columns.specimen[k]) + ")";
  }
  return text;
}

// NaN fails the comparison, so whatever passes can go through a logarithm.
bool Positive(double value) { return value > 0 && std::isfinite(value); }

// Counts of cycles and reversals are whole: 2N is a whole number either way.
void FractionalLives(const MeasurementTable& table, int n, const MeasurementColumns& columns,
                     std::vector<DataSlip>& slips) {
  std::vector<int> records;
  for (int k = 1; k <= n; ++k) {
    // The table holds cycles even where the file gave reversals. A life of 1234.5 cycles is 2469
    // reversals and passes; 1234.25 makes 2468.5 and is reported. Without the finite test a NaN
    // would count as fractional, being unequal to itself.
    const double reversals = 2 * table[k][2];
    if (std::isfinite(reversals) && std::floor(reversals) != reversals) records.push_back(k);
  }
  if (records.empty()) return;
  const int first = records.front();
  // The example is given in the unit the file used, so that its reader can find the number there.
  const std::string life =
      columns.lifeInReversals
          ? Number(2 * table[first][2]) + " reversals, not a whole number"
          : Number(table[first][2]) + " cycles, neither a whole nor a half number";
  slips.push_back({"fractional_life",
                   Records(records) + ": the life is not a count (" + Record(first, columns) +
                       ": " + life + "); was a digit or the decimal point mistyped, or the " +
                       (columns.lifeInReversals ? "reversals" : "cycles") + " column mixed up?",
                   records});
}

// Moduli of metals lie between 1000 MPa and 1000000 MPa by far.
constexpr double kLargestLikelyModulus = 1e6;

void ModulusUnit(int n, const MeasurementColumns& columns, std::vector<DataSlip>& slips) {
  if (columns.modulus.empty()) return;
  std::vector<int> low, high;
  for (int k = 1; k <= n; ++k) {
    const double E = columns.modulus[k];
    // Zero, negative and non-finite moduli say nothing about a unit and are passed over.
    if (!Positive(E)) continue;
    if (E < kLeastLikelyModulus) low.push_back(k);
    if (E > kLargestLikelyModulus) high.push_back(k);
  }
  const std::string column = "column '" + Printable(columns.modulusTitle) + "'";
  // Low values take precedence: high ones are reported only if no modulus is low. The hint depends
  // on whether the title's unit was applied: 206000 under a GPa title becomes 206000000 MPa and
  // prompts the question whether it was in MPa already.
  if (!low.empty()) {
    slips.push_back({"modulus_unit",
                     column + " gives moduli below 1000 MPa (" + Records(low) + ", the first " +
                         Number(columns.modulus[low.front()]) +
                         (columns.modulusConverted
                              ? "); is its unit wrong?"
                              : "); are they in GPa? Write the unit in the title, e.g. 'E [GPa]'"),
                     low});
  } else if (!high.empty()) {
    slips.push_back({"modulus_unit",
                     column + " gives moduli above 1000000 MPa (" + Records(high) + ", the first " +
                         Number(columns.modulus[high.front()]) +
                         (columns.modulusConverted ? "); are they in MPa, not in the title's unit?"
                                                   : "); is its unit wrong?"),
                     high});
  }
}

// Sums of the least squares of y on 1, u, u^2.
struct ParabolaSums {
  // m and xy hold the normal equations, yy the sum of squared y. A sign of -1 takes out a point
  // added before, so a fit without one failure needs no new pass over the rest; it must be given
  // the same u and y.
  double m[3][3] = {};
  double xy[3] = {};
  double yy = 0;
  int count = 0;

  void Add(double u, double y, double sign) {
    const double row[3] = {1, u, u * u};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += sign * row[r] * row[c];
      xy[r] += sign * row[r] * y;
    }
    yy += sign * y * y;
    count += sign > 0 ? 1 : -1;
  }

  // The coefficients and the residual standard deviation; false when the
  // points do not fix a parabola.
  bool Solve(double coefficient[3], double& residualSd) const {
    // The elimination works on an augmented copy, so the sums stay usable.
    double a[3][4];
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) a[r][c] = m[r][c];
      a[r][3] = xy[r];
    }
    // Gaussian elimination with partial pivoting, in a fixed order.
    for (int col = 0; col < 3; ++col) {
      int pivot = col;
      for (int r = col + 1; r < 3; ++r) {
        if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
      }
      // The pivot is judged relative to the top left entry, as the sums grow with the number of
      // points. Points at fewer than three distinct lives leave a pivot near zero and end here;
      // the negated form also turns away NaN.
      if (!(std::fabs(a[pivot][col]) > 1e-9 * std::fabs(a[0][0]))) return false;
      for (int c = 0; c < 4; ++c) std::swap(a[col][c], a[pivot][c]);
      for (int r = col + 1; r < 3; ++r) {
        const double f = a[r][col] / a[col][col];
        for (int c = col; c < 4; ++c) a[r][c] -= f * a[col][c];
      }
    }
    for (int r = 2; r >= 0; --r) {
      double sum = a[r][3];
      for (int c = r + 1; c < 3; ++c) sum -= a[r][c] * coefficient[c];
      coefficient[r] = sum / a[r][r];
    }
    // y'y - b'X'y: the residual sum of squares of least squares.
    double explained = 0;
    for (int r = 0; r < 3; ++r) explained += coefficient[r] * xy[r];
    // Rounding can make the difference slightly negative for a near perfect fit, and its root
    // would be NaN.
    const double squares = std::fmax(yy - explained, 0.0);
    // Three coefficients are fitted, so count has to exceed 3; the caller keeps at least 6 points.
    residualSd = std::sqrt(squares / (count - 3));
    return std::isfinite(residualSd);
  }
};

// A failure far off the trend of the others that lies on it once read as
// percent, or with its decimal point moved one place. The trend of the others
// is the parabola of ln eps_a in ln N without the failure (the sums less its
// own term), only where their lives reach.
void StrainsOffTrend(const MeasurementTable& table, int n, const MeasurementColumns& columns,
                     std::vector<DataSlip>& slips) {
  constexpr int kFewestOthers = 6;
  std::vector<int> failures;
  for (int k = 1; k <= n; ++k) {
    // A runout's life only says how long the test lasted, not when the specimen failed, so it
    // cannot help to fix the trend.
    if (!table[k].runout && Positive(table[k][1]) && Positive(table[k][2])) failures.push_back(k);
  }
  // One failure is judged against at least six others, so seven are needed.
  if (static_cast<int>(failures.size()) <= kFewestOthers) return;
  double mean = 0, lowest = HUGE_VAL, highest = -HUGE_VAL;
  int atLowest = 0, atHighest = 0;
  // Centring ln N keeps u and its square small, which makes the elimination less sensitive to
  // rounding.
  for (int k : failures) mean += std::log(table[k][2]);
  mean /= static_cast<double>(failures.size());
  ParabolaSums all;
  for (int k : failures) {
    const double x = std::log(table[k][2]);
    all.Add(x - mean, std::log(table[k][1]), 1);
    // The counters are reset before the new extreme is stored and increased after it, so they end
    // as the number of failures sharing the shortest and the longest life.
    if (x < lowest) atLowest = 0;
    if (x > highest) atHighest = 0;
    lowest = std::fmin(lowest, x);
    highest = std::fmax(highest, x);
    atLowest += x == lowest ? 1 : 0;
    atHighest += x == highest ? 1 : 0;
  }
  struct Reading {
    double factor;
    const char* how;
  };
  // Each factor is the written value over the intended one: 0.5 for 0.005 is 100, 0.05 is 10 and
  // 0.0005 is 0.1. The first reading that fits is taken.
  const Reading readings[] = {{100, "read as percent"},
                              {10, "with its decimal point moved one place left"},
                              {0.1, "with its decimal point moved one place right"}};
  std::vector<int> named;
  std::string first;
  for (int k : failures) {
    const double x = std::log(table[k][2]);
    // A failure alone at the shortest or longest life is skipped, because without it the parabola
    // would have to be extrapolated. If another failure shares that life, the other still holds
    // the end.
    if ((x == lowest && atLowest == 1) || (x == highest && atHighest == 1)) continue;
    const double u = x - mean, y = std::log(table[k][1]);
    // A fresh copy for each failure means that only the one being judged is left out.
    ParabolaSums others = all;
    others.Add(u, y, -1);
    double p[3] = {0, 0, 0}, sd = 0;
    if (!others.Solve(p, sd)) continue;
    const double trend = p[0] + p[1] * u + p[2] * u * u;
    const double residual = y - trend;
    // The strain has to be off by a factor of 5 or more, and by five standard deviations where the
    // scatter is wide.
    if (!(std::fabs(residual) >= std::fmax(std::log(5.0), 5 * sd))) continue;
    for (const Reading& reading : readings) {
      // The reading has to bring the strain within a factor of 1.5 of the trend, or three standard
      // deviations if that is more. With little scatter and a trend of 0.005, a written 0.6 is 120
      // times too large and fits percent as 0.006; 0.1 is 20 times too large and fits no reading,
      // so it is not reported.
      if (!(std::fabs(residual - std::log(reading.factor)) <= std::fmax(std::log(1.5), 3 * sd))) {
        continue;
      }
      named.push_back(k);
      // Failures are visited in file order, so the example is the earliest record named.
      if (first.empty()) {
        first = Record(k, columns) + ": strain amplitude " + Number(table[k][1]) +
                " where the others give about " + Roughly(std::exp(trend)) + " at its life; " +
                reading.how + ", " + Number(table[k][1] / reading.factor) + ", it would fit";
      }
      break;
    }
  }
  if (named.empty()) return;
  slips.push_back({"strain_off_trend",
                   Records(named) +
                       ": the strain amplitude lies far off the trend of the "
                       "other failures (" +
                       first + ")",
                   named});
}

// The elastic part of a strain amplitude cannot reach the whole of it.
void ElasticAboveTotal(const MeasurementTable& table, int n, const MeasurementColumns& columns,
                       double E, std::vector<DataSlip>& slips) {
  if (!columns.HasStress()) return;
  // A specimen's modulus in a wrong unit is a slip of its own (modulus_unit):
  // the run's E stands in for it here.
  const auto modulusOf = [&](int k) {
    // NAN fails both limits, so a missing column, an empty value read as NaN and an unlikely
    // modulus all lead to E.
    const double specimen = columns.modulus.empty() ? NAN : columns.modulus[k];
    return specimen >= kLeastLikelyModulus && specimen <= kLargestLikelyModulus ? specimen : E;
  };
  std::vector<int> records;
  for (int k = 1; k <= n; ++k) {
    // A stress of 400 MPa with a modulus of 200000 MPa gives 0.002: an eps_a of 0.002 or less is
    // reported, 0.005 is not. A NaN stress compares false and is passed over.
    if (columns.stressAmplitude[k] / modulusOf(k) >= table[k][1]) records.push_back(k);
  }
  if (records.empty()) return;
  const int k = records.front();
  // The message has to show the modulus the test used, or its quotient would not match the
  // verdict.
  const double specimenE = modulusOf(k);
  slips.push_back({"elastic_strain_above_total",
                   Records(records) + ": the elastic strain sigma_a/E is at or above eps_a (" +
                       Record(k, columns) + ": " + Number(columns.stressAmplitude[k]) + "/" +
                       Number(specimenE) + " = " + Number(columns.stressAmplitude[k] / specimenE) +
                       ", eps_a " + Number(table[k][1]) +
                       "); is the strain, the stress or E mistyped or in another unit?",
                   records});
}

void DuplicateSpecimens(int n, const MeasurementColumns& columns, std::vector<DataSlip>& slips) {
  if (columns.specimen.empty()) return;
  // Names match only when exactly equal. The map goes through them in sorted order, not file
  // order, hence the search for the earliest record and the sort below.
  std::map<std::string, std::vector<int>> byName;
  for (int k = 1; k <= n; ++k) {
    if (!columns.specimen[k].empty()) byName[columns.specimen[k]].push_back(k);
  }
  std::vector<int> records;
  std::string first;
  // One past the last record, so the first repeated name always replaces it.
  int firstRecord = n + 1;
  for (const auto& [name, same] : byName) {
    if (same.size() < 2) continue;
    records.insert(records.end(), same.begin(), same.end());
    // The message's example is the name given first in the file.
    if (same.front() < firstRecord) {
      // If A names records 2 and 3 and B names 1 and 4, A comes first in the map, but B takes over
      // the example because 1 is below 2.
      firstRecord = same.front();
      first = "'" + Printable(name) + "' names " + Records(same);
    }
  }
  if (records.empty()) return;
  // In that case the list was gathered as 2, 3, 1, 4 and the message needs it ascending.
  std::sort(records.begin(), records.end());
  slips.push_back({"duplicate_specimen",
                   Records(records) + ": a specimen name is given more than once (" + first +
                       "); was a test entered twice, or a name mistyped?",
                   records});
}

}  // namespace

std::vector<DataSlip> FindDataSlips(const MeasurementTable& table, int n,
                                    const MeasurementColumns& columns, double E) {
  // The order of the calls is the order in which the slips are returned.
  std::vector<DataSlip> slips;
  FractionalLives(table, n, columns, slips);
  ModulusUnit(n, columns, slips);
  StrainsOffTrend(table, n, columns, slips);
  ElasticAboveTotal(table, n, columns, E, slips);
  DuplicateSpecimens(n, columns, slips);
  return slips;
}

}  // namespace enfit
