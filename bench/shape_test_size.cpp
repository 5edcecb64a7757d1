// How often the test of a constant shape rejects at the 5 % and 1 % levels on
// series drawn with one shape: every rejection is a false alarm, so the rates
// should be near the levels. Two designs of laboratory size (seven amplitudes
// with three tests each, five with eight), each with the Weibull and the
// lognormal scatter; every series is drawn with a fixed seed, fitted by a
// bounded local search from the curve it was drawn from, and tested from
// that estimate as the report does. Prints each rate with its binomial
// standard error.
//
// Each test's p-value is the Monte Carlo one from INNER simulated series, as
// the report makes it; the chi-square p-value of the raw statistic is
// counted beside it.
//
//   shape_test_size DRAWS [INNER] [FIRST_SEED]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/lab_designs.hpp"
#include "confidence/engine/calibration.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/studies/series_comparison.hpp"
#include "confidence/studies/shape_test.hpp"

namespace {

using enfit::MeasurementTable;
using enfit::Vector;
using namespace enfit::confidence;

constexpr double kE = 202000;

using enfit::bench::LabDesign;

struct Rates {
  int used = 0, at5 = 0, at1 = 0;  // Monte Carlo p-values
  int plain5 = 0, plain1 = 0;      // chi-square p-values of the raw statistic
};

Rates Run(const MeasurementTable& design, Scatter scatter, const Vector& truth, int draws,
          int inner, unsigned long long firstSeed) {
  const int n = static_cast<int>(design.size()) - 1;
  const SearchBounds bounds = SearchBounds::For(scatter);
  Rates rates;
  for (int d = 0; d < draws; ++d) {
    const MeasurementTable series = SimulatedSeries(
        design, n, kE, truth, firstSeed + static_cast<unsigned long long>(d), scatter);
    const SmoothCost cost(series, n, kE, scatter);
    const LocalMinimum fit = MinimiseFrom(cost, ToWorking(truth), bounds);
    const ShapeTest test =
        TestConstantShape(series, n, kE, scatter, ToParameters(fit.w, bounds), inner, 2);
    if (!test.statement.Made()) continue;
    ++rates.used;
    rates.at5 += test.pValue.value < 0.05 ? 1 : 0;
    rates.at1 += test.pValue.value < 0.01 ? 1 : 0;
    const double plain = ChiSquarePValue(test.statistic, test.dof);
    rates.plain5 += plain < 0.05 ? 1 : 0;
    rates.plain1 += plain < 0.01 ? 1 : 0;
  }
  return rates;
}

void Print(const char* name, const Rates& r) {
  auto line = [&](const char* level, int count) {
    const double rate = r.used > 0 ? double(count) / r.used : 0;
    const double se = r.used > 0 ? std::sqrt(rate * (1 - rate) / r.used) : 0;
    std::printf("  %-34s at %-21s %6.2f %% +- %.2f (%d of %d)\n", name, level, 100 * rate, 100 * se,
                count, r.used);
  };
  line("5 %, Monte Carlo", r.at5);
  line("1 %, Monte Carlo", r.at1);
  line("5 %, chi-square only", r.plain5);
  line("1 %, chi-square only", r.plain1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: shape_test_size DRAWS [INNER] [FIRST_SEED]\n");
    return 2;
  }
  const int draws = std::atoi(argv[1]);
  const int inner = argc > 2 ? std::atoi(argv[2]) : 400;  // the report's default
  const unsigned long long first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1000001;
  const Vector weibull{0, 900, -0.09, 0.35, -0.6, 4};
  const Vector lognormal{0, 900, -0.09, 0.35, -0.6, 0.3};
  const MeasurementTable small = LabDesign({0.02, 0.01, 0.008, 0.006, 0.004, 0.003, 0.0025}, 3);
  const MeasurementTable larger = LabDesign({0.02, 0.01, 0.006, 0.004, 0.003}, 8);
  std::printf(
      "Rejection rates of the test of a constant shape, %d series each, %d simulated\n"
      "series per test\n",
      draws, inner);
  Print("7 x 3 tests, Weibull BETA 4", Run(small, Scatter::Weibull, weibull, draws, inner, first));
  Print("7 x 3 tests, lognormal SIGMA 0.3",
        Run(small, Scatter::Lognormal, lognormal, draws, inner, first));
  Print("5 x 8 tests, Weibull BETA 4", Run(larger, Scatter::Weibull, weibull, draws, inner, first));
  Print("5 x 8 tests, lognormal SIGMA 0.3",
        Run(larger, Scatter::Lognormal, lognormal, draws, inner, first));
  return 0;
}
