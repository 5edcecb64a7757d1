#pragma once
#include <vector>

namespace enfit::confidence {

// How a test's p-value was made: from the statistics of series simulated
// under the null hypothesis, or, with no simulation, from the large-sample
// chi-square law.
enum class PValueMethod { ChiSquare, MonteCarlo };

// The p-value a test states. By simulation it is (1 + k) / (B + 1), k of the
// B simulated statistics at or above the observed one: the observed series
// counted among the simulated ones, so the p-value is never 0 and a test at
// level alpha rejects a true null at most alpha of the time. With k = 0 the
// simulations only bound it: p < 1 / (B + 1).
struct PValue {
  PValueMethod method = PValueMethod::ChiSquare;
  double value = 1;
  int simulations = 0;  // B: the simulated statistics that could be computed
  int atLeast = 0;      // k: of which at or above the observed statistic

  bool Simulated() const { return method == PValueMethod::MonteCarlo; }
  // No simulated statistic reached the observed one: value is 1 / (B + 1)
  // and the p-value is below it.
  bool BelowResolution() const { return Simulated() && atLeast == 0; }
};

// From the simulated statistics (those that could not be computed are NaN
// and left out); without any, the chi-square p-value given.
PValue MonteCarloPValue(double observed, const std::vector<double>& simulated,
                        double chiSquarePValue);

// The key and phrase of a method, as the JSON files and the text print them.
const char* PValueMethodKey(PValueMethod method);

}  // namespace enfit::confidence
