#include "confidence/confidence_analysis.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "confidence_fixture.hpp"

namespace enfit::confidence {
namespace {

const std::string kGolden = std::string(ENFIT_GOLDEN_DIR) + "/itMax150-method3/";
const std::string kData = std::string(ENFIT_EXAMPLES_DIR) + "/steel-synthetic.dat";

TEST(ConfidenceExplore, Prints) {
  int n = 0;
  const bool rep = getenv("REP") != nullptr;
  const MeasurementTable table = testing::ReadTable(rep ? "/tmp/fitt/steel-replicates.dat" : kData, n);
  AnalysisInput input = testing::InputFor(
      table, n, rep ? std::vector<std::string>{"/tmp/fitt/steel-replicates_GA_itMax150.txt", "/tmp/fitt/steel-replicates_DASA_itMax150.txt"} : std::vector<std::string>{kGolden + "steel-synthetic_GA_itMax150.txt", kGolden + "steel-synthetic_DASA_itMax150.txt"});
  input.amplitudes = {0.002, 0.003, 0.005, 0.008, 0.012};
  for (int i = 0; i <= 40; ++i) input.bandAmplitudes.push_back(0.001 * std::pow(20.0, i / 40.0));
  const auto start = std::chrono::steady_clock::now();
  const Analysis a = Analyse(input);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("time %.3f s\nfile cost %.10g refined %.10g threshold %.10g improved %d\n", seconds,
              input.fileCost, a.refinedCost, a.threshold, a.improved);
  for (int i = 1; i <= 5; ++i) std::printf("  %s file %.6g refined %.6g\n", kParameterNames[i - 1], input.fileParameters[i], a.refined[i]);
  for (int i = 0; i < 5; ++i) {
    std::printf("%s [%.6g%s, %.6g%s] costs %.8g %.8g\n", kParameterNames[i], a.intervals[i].lower.value,
                a.intervals[i].lower.atBound ? "*" : "", a.intervals[i].upper.value,
                a.intervals[i].upper.atBound ? "*" : "", a.intervals[i].lower.cost - a.threshold,
                a.intervals[i].upper.cost - a.threshold);
  }
  for (std::size_t k = 0; k < input.amplitudes.size(); ++k) {
    std::printf("eps %.4g:", input.amplitudes[k]);
    for (const Interval& b : a.lives[k]) std::printf(" [%.5g %.5g] (%.2g %.2g)", b.lower.value, b.upper.value, b.lower.cost - a.threshold, b.upper.cost - a.threshold);
    std::printf("\n");
  }
  for (const BandPoint& p : a.band) std::printf("band %.5g: %.5g %.5g design %.5g\n", p.eps_a, p.medianLower, p.medianUpper, p.design);
}

}  // namespace
}  // namespace enfit::confidence
namespace enfit::confidence {
TEST(ConfidenceExplore, Gradient) {
  int n = 0;
  const MeasurementTable table = testing::ReadTable(kData, n);
  SmoothCost cost(table, n, 202000);
  Vector p{0, 7625.97, -0.248895, 9.23737, -1, 5.01837};
  Working w = ToWorking(p);
  for (double eps : {0.005, 0.008, 0.012}) {
    Working g{};
    double v = cost.LogLife(eps, 0.5, w, g.data());
    std::printf("eps %g lnN %g grad %g %g %g %g %g\n", eps, v, g[0], g[1], g[2], g[3], g[4]);
    for (int i = 0; i < 5; ++i) { Working w2 = w; w2[i] += 1e-6; std::printf("  fd %g", (cost.LogLife(eps, 0.5, w2, nullptr) - v) / 1e-6); }
    std::printf("\n");
  }
  Working g{};
  double v = cost.Value(w, g.data());
  std::printf("cost %g grad %g %g %g %g %g\n", v, g[0], g[1], g[2], g[3], g[4]);
  for (int i = 0; i < 5; ++i) { Working w2 = w; w2[i] += 1e-6; std::printf("  fd %g", (cost.Value(w2, nullptr) - v) / 1e-6); }
  std::printf("\n");
}
}
namespace enfit::confidence {
TEST(ConfidenceExplore, Gradient2) {
  int n = 0;
  const MeasurementTable table = testing::ReadTable(kData, n);
  SmoothCost cost(table, n, 202000);
  Vector p{0, 7625.97, -0.248895, 9.23737, -1, 5.01837};
  Working w = ToWorking(p);
  for (double eps : {0.002, 0.003,0.004, 0.005, 0.006,0.008, 0.01,0.012, 0.015, 0.02}) {
    Working g{};
    double v = cost.LogScale(eps, w, g.data());
    std::printf("eps %g lnE %.15g grad %g %g %g %g %g\n", eps, v, g[0], g[1], g[2], g[3], g[4]);
    for (int i = 0; i < 5; ++i) { Working w2 = w; w2[i] += 1e-6; std::printf("  fd %g", (cost.LogScale(eps, w2, nullptr) - v) / 1e-6); }
    std::printf("\n");
  }
}
}
