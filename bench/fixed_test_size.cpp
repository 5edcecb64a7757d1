// How often the likelihood-ratio test of constants held at values from
// elsewhere (enfit-report --fix) rejects when the values are the true ones:
// every rejection is a false alarm, so the rates should be near the levels.
// Two designs of laboratory size (seven amplitudes with three tests each,
// five with eight), the Weibull scatter, and three sets of held constants:
// the shape, the ductility exponent c' = b + c, and both. Every series is
// drawn with a fixed seed and fitted free and held by bounded local searches
// from the curve it was drawn from, as the report refines its estimates, and
// tested with the chi-square law alone and by its Monte Carlo p-value from
// INNER simulated series, as the report makes it. Prints each rate with its
// binomial standard error.
//
//   fixed_test_size DRAWS [INNER] [FIRST_SEED]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/lab_designs.hpp"
#include "confidence/engine/calibration.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/studies/fixed_test.hpp"
#include "confidence/studies/series_comparison.hpp"

namespace {

using enfit::MeasurementTable;
using enfit::Vector;
using namespace enfit::confidence;

constexpr double kE = 202000;

using enfit::bench::LabDesign;

struct Rates {
  int used = 0, at5 = 0, at1 = 0;      // chi-square p-values
  int simulated5 = 0, simulated1 = 0;  // Monte Carlo p-values, as the report makes them
  double meanStatistic = 0;
};

Rates Run(const MeasurementTable& design, const Vector& truth, const FixedConstants& fixed,
          int draws, int inner, unsigned long long firstSeed) {
  const int n = static_cast<int>(design.size()) - 1;
  const SearchBounds free = SearchBounds::For(Scatter::Weibull);
  const SearchBounds held = SearchBounds::For(Scatter::Weibull, fixed);
  Rates rates;
  for (int d = 0; d < draws; ++d) {
    const MeasurementTable series =
        SimulatedSeries(design, n, kE, truth, firstSeed + static_cast<unsigned long long>(d));
    const SmoothCost freeCost(series, n, kE, Scatter::Weibull, free);
    const SmoothCost heldCost(series, n, kE, Scatter::Weibull, held);
    const LocalMinimum f = MinimiseFrom(freeCost, ToWorking(truth, free), free);
    const LocalMinimum h = MinimiseFrom(heldCost, ToWorking(truth, held), held);
    if (!std::isfinite(f.cost) || !std::isfinite(h.cost)) continue;
    // The held fit is a point of the free model: the free minimum is at most its Cost.
    const double statistic = 2 * std::max(0.0, h.cost - std::min(f.cost, h.cost));
    const double p = ChiSquarePValue(statistic, static_cast<int>(fixed.size()));
    ++rates.used;
    rates.at5 += p < 0.05 ? 1 : 0;
    rates.at1 += p < 0.01 ? 1 : 0;
    rates.meanStatistic += statistic;
    const HeldConstantsTest test = TestHeldConstants(series, n, kE, Scatter::Weibull, fixed,
                                                     ToParameters(h.w, held), statistic, inner, 2);
    rates.simulated5 += test.pValue.value < 0.05 ? 1 : 0;
    rates.simulated1 += test.pValue.value < 0.01 ? 1 : 0;
  }
  if (rates.used > 0) rates.meanStatistic /= rates.used;
  return rates;
}

void Print(const char* design, const char* held, int dof, const Rates& r) {
  for (const auto& [level, count] :
       {std::pair{"5 %", r.at5}, std::pair{"1 %", r.at1},
        std::pair{"5 %, Monte Carlo", r.simulated5}, std::pair{"1 %, Monte Carlo", r.simulated1}}) {
    const double rate = r.used > 0 ? double(count) / r.used : 0;
    const double se = r.used > 0 ? std::sqrt(rate * (1 - rate) / r.used) : 0;
    std::printf("  %-10s %-12s at %-16s %6.2f %% +- %.2f (%d of %d)\n", design, held, level,
                100 * rate, 100 * se, count, r.used);
  }
  std::printf("  %-10s %-12s mean statistic %.3f (chi-square: %d)\n", design, held, r.meanStatistic,
              dof);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fixed_test_size DRAWS [INNER] [FIRST_SEED]\n");
    return 2;
  }
  const int draws = std::atoi(argv[1]);
  const int inner = argc > 2 ? std::atoi(argv[2]) : 400;  // the report's default
  const unsigned long long first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 3000001;
  const Vector truth{0, 900, -0.09, 0.35, -0.6, 4};
  const double ductility = truth[2] + truth[4];
  const struct {
    const char* name;
    FixedConstants fixed;
  } sets[] = {
      {"BETA", {{Constant::Shape, truth[5]}}},
      {"c'", {{Constant::DuctilityExponent, ductility}}},
      {"c' and BETA", {{Constant::DuctilityExponent, ductility}, {Constant::Shape, truth[5]}}}};
  const MeasurementTable small = LabDesign({0.02, 0.01, 0.008, 0.006, 0.004, 0.003, 0.0025}, 3);
  const MeasurementTable larger = LabDesign({0.02, 0.01, 0.006, 0.004, 0.003}, 8);
  std::printf(
      "Rejection rates of the likelihood-ratio test of held constants at their true values,\n"
      "%d series each (Weibull, BETA 4, c' %.2f), %d simulated series per test\n",
      draws, ductility, inner);
  for (const auto& set : sets) {
    const int dof = static_cast<int>(set.fixed.size());
    Print("7 x 3", set.name, dof, Run(small, truth, set.fixed, draws, inner, first));
    Print("5 x 8", set.name, dof, Run(larger, truth, set.fixed, draws, inner, first));
  }
  return 0;
}
