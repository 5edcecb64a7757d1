// Writes one series of the coverage benchmark (bench/coverage.sh): the lives
// of a layout's tests drawn from its known curve (bench/coverage_layouts.hpp).
//
//   coverage_series list                    the layouts' names, one a line
//   coverage_series describe LAYOUT         one line that says what it is
//   coverage_series LAYOUT SEED OUT.dat     writes the series; prints the
//                                           modulus E and the layout's
//                                           amplitudes, comma-separated
//
// The same layout and seed give the same file on every machine; the layouts
// draw from different streams for the same seed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "bench/coverage_layouts.hpp"

using enfit::bench::CoverageLayout;
using enfit::bench::Draws;

namespace {

int Usage() {
  std::fprintf(stderr, "usage: coverage_series list | describe LAYOUT | LAYOUT SEED OUT.dat\n");
  return 2;
}

std::size_t IndexOf(const CoverageLayout& layout) {
  return static_cast<std::size_t>(&layout - enfit::bench::CoverageLayouts().data());
}

int WriteSeries(const CoverageLayout& layout, unsigned long long seed, const char* path) {
  std::seed_seq seeds{static_cast<unsigned>(IndexOf(layout) + 1),
                      static_cast<unsigned>(seed & 0xffffffffu), static_cast<unsigned>(seed >> 32)};
  Draws draw(seeds);
  std::FILE* out = std::fopen(path, "w");
  if (out == nullptr) {
    std::perror(path);
    return 1;
  }
  std::fprintf(out, "# coverage series %s, seed %llu\n", layout.name.c_str(), seed);
  for (double eps_a : layout.amplitudes) {
    const double ETA = layout.truth.ScaleAt(eps_a);
    for (int s = 0; s < layout.testsPerAmplitude; ++s) {
      // Six digits: the lives as the curve drew them, not rounded to whole
      // cycles, so that the benchmark measures the statistics alone.
      const double life = layout.truth.DrawLife(draw, ETA);
      if (layout.cycleLimit > 0 && life > layout.cycleLimit)
        std::fprintf(out, "%.6g >%.6g\n", eps_a, layout.cycleLimit);
      else
        std::fprintf(out, "%.6g %.6g\n", eps_a, life);
    }
  }
  if (std::fclose(out) != 0) {
    std::perror(path);
    return 1;
  }
  std::printf("%.0f ", layout.truth.E);
  for (std::size_t k = 0; k < layout.amplitudes.size(); ++k)
    std::printf("%s%.6g", k == 0 ? "" : ",", layout.amplitudes[k]);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "list") {
    for (const CoverageLayout& layout : enfit::bench::CoverageLayouts())
      std::printf("%s\n", layout.name.c_str());
    return 0;
  }
  const CoverageLayout* layout =
      argc >= 3 ? enfit::bench::FindCoverageLayout(argv[argc == 3 ? 2 : 1]) : nullptr;
  if (argc == 3 && std::string(argv[1]) == "describe" && layout != nullptr) {
    std::printf("%s\n", layout->description.c_str());
    return 0;
  }
  if (argc != 4 || layout == nullptr) return Usage();
  return WriteSeries(*layout, std::strtoull(argv[2], nullptr, 10), argv[3]);
}
