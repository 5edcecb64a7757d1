// How often the AIC names the wrong scatter model, and how often it names
// none, on series of laboratory size: series drawn with a Weibull scatter and
// with a lognormal one of about the same width, each fitted with both models
// by a bounded local search from the curve it was drawn from, as the report
// fits them. For each threshold T of the AIC difference the table gives the
// share of series where the data prefer the wrong model by T or more (the
// rule's error: the report then states one model's design lives alone, and
// the wrong one's lower tail), the right one, and neither (the report then
// states the smaller of the two models' design lives). Prints each rate with
// its binomial standard error.
//
//   model_choice_rule DRAWS [FIRST_SEED]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/lab_designs.hpp"
#include "confidence/engine/calibration.hpp"
#include "confidence/engine/region_search.hpp"

namespace {

using enfit::MeasurementTable;
using enfit::Vector;
using enfit::bench::LabDesign;
using namespace enfit::confidence;

constexpr double kE = 202000;
constexpr double kThresholds[] = {2, 4, 6, 10};
constexpr int kThresholdCount = sizeof kThresholds / sizeof kThresholds[0];

// SIGMA of the lognormal with the variance of ln N of a Weibull of shape BETA.
double SigmaOf(double BETA) { return M_PI / (std::sqrt(6.0) * BETA); }

struct Counts {
  int used = 0;
  int wrong[kThresholdCount] = {};
  int right[kThresholdCount] = {};
};

double FittedCost(const MeasurementTable& series, int n, Scatter scatter, const Vector& start) {
  const SmoothCost cost(series, n, kE, scatter);
  const SearchBounds bounds = SearchBounds::For(scatter);
  return MinimiseFrom(cost, ToWorking(start), bounds).cost;
}

Counts Run(const MeasurementTable& design, Scatter truthScatter, const Vector& truth, int draws,
           unsigned long long firstSeed) {
  const int n = static_cast<int>(design.size()) - 1;
  Vector weibullStart = truth, lognormalStart = truth;
  if (truthScatter == Scatter::Weibull)
    lognormalStart[5] = SigmaOf(truth[5]);
  else
    weibullStart[5] = SigmaOf(truth[5]);  // the same relation read the other way
  Counts counts;
  for (int d = 0; d < draws; ++d) {
    const MeasurementTable series = SimulatedSeries(
        design, n, kE, truth, firstSeed + static_cast<unsigned long long>(d), truthScatter);
    const double weibull = FittedCost(series, n, Scatter::Weibull, weibullStart);
    const double lognormal = FittedCost(series, n, Scatter::Lognormal, lognormalStart);
    if (!std::isfinite(weibull) || !std::isfinite(lognormal)) continue;
    ++counts.used;
    // AIC(Weibull) - AIC(lognormal), both with five parameters.
    const double difference = 2 * (weibull - lognormal);
    const double forTruth = truthScatter == Scatter::Weibull ? -difference : difference;
    for (int t = 0; t < kThresholdCount; ++t) {
      if (forTruth >= kThresholds[t]) ++counts.right[t];
      if (forTruth <= -kThresholds[t]) ++counts.wrong[t];
    }
  }
  return counts;
}

void Print(const char* name, const Counts& c) {
  std::printf("%s (%d series)\n", name, c.used);
  std::printf("  %4s %22s %22s %22s\n", "T", "prefers the wrong one", "prefers the truth",
              "neither (smaller taken)");
  auto cell = [&](int count) {
    const double rate = c.used > 0 ? double(count) / c.used : 0;
    const double se = c.used > 0 ? std::sqrt(rate * (1 - rate) / c.used) : 0;
    char text[64];
    std::snprintf(text, sizeof text, "%6.2f %% +- %4.2f", 100 * rate, 100 * se);
    return std::string(text);
  };
  for (int t = 0; t < kThresholdCount; ++t) {
    std::printf("  %4g %22s %22s %22s\n", kThresholds[t], cell(c.wrong[t]).c_str(),
                cell(c.right[t]).c_str(), cell(c.used - c.wrong[t] - c.right[t]).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: model_choice_rule DRAWS [FIRST_SEED]\n");
    return 2;
  }
  const int draws = std::atoi(argv[1]);
  const unsigned long long first = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 3000001;
  // The coverage benchmark's steel curve; the lognormal twin of BETA 5 has
  // SIGMA 0.257 in ln N.
  const Vector weibull{0, 7000, -0.245, 6.0, -0.9, 5.0};
  Vector lognormal = weibull;
  lognormal[5] = SigmaOf(5.0);
  const MeasurementTable small = LabDesign({0.02, 0.008, 0.004, 0.002}, 3);
  const MeasurementTable example = LabDesign({0.02, 0.01, 0.008, 0.006, 0.004, 0.003, 0.002}, 3);
  const MeasurementTable large =
      LabDesign({0.02, 0.0155, 0.012, 0.0093, 0.0072, 0.0056, 0.0043, 0.0033, 0.0026, 0.002}, 5);
  std::printf(
      "The AIC's choice of scatter model: AIC(wrong) - AIC(truth) <= -T names the\n"
      "wrong model, >= T the truth; %d series each\n",
      draws);
  Print("4 x 3 tests, Weibull BETA 5", Run(small, Scatter::Weibull, weibull, draws, first));
  Print("4 x 3 tests, lognormal SIGMA 0.257",
        Run(small, Scatter::Lognormal, lognormal, draws, first));
  Print("7 x 3 tests, Weibull BETA 5", Run(example, Scatter::Weibull, weibull, draws, first));
  Print("7 x 3 tests, lognormal SIGMA 0.257",
        Run(example, Scatter::Lognormal, lognormal, draws, first));
  Print("10 x 5 tests, Weibull BETA 5", Run(large, Scatter::Weibull, weibull, draws, first));
  Print("10 x 5 tests, lognormal SIGMA 0.257",
        Run(large, Scatter::Lognormal, lognormal, draws, first));
  return 0;
}
