// Writes one small strain-life series drawn from a random curve, the kind of
// series a laboratory tests: 2 to 6 strain amplitudes, 1 to 5 specimens each,
// Weibull lives around the curve, and in some series a cycle limit at which
// the tests still running were stopped (runouts). Used by the report sweep
// (bench/report_sweep.sh) to look for series on which the report fails.
//
//   random_series SEED OUT.dat    prints the modulus E to type in
//
// The same seed gives the same file on every machine (bench/series_draws.hpp).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/series_draws.hpp"

using enfit::bench::Curve;
using enfit::bench::Draws;
using enfit::bench::Rounded;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: random_series SEED OUT.dat\n");
    return 2;
  }
  Draws draw(std::strtoull(argv[1], nullptr, 10));
  const double moduli[] = {70000, 115000, 200000, 206000};
  Curve curve;
  curve.E = moduli[draw.Integer(0, 3)];
  curve.sig_f = draw.Between(0.004, 0.015) * curve.E;
  curve.b = draw.Between(-0.14, -0.05);
  curve.eps_f = std::exp(draw.Between(std::log(0.05), std::log(2.0)));
  curve.c = draw.Between(-0.8, -0.4);
  curve.BETA = draw.Between(1.2, 8.0);

  // Amplitudes spread evenly in log life between a short and a long median.
  const int amplitudes = draw.Integer(2, 6);
  const double shortest = draw.Between(2.0, 3.5), longest = draw.Between(4.5, 6.5);
  const bool censored = draw.Unit() < 0.4;
  const double limit = censored ? Rounded(std::pow(10.0, longest - draw.Between(0.0, 0.5)), 2) : 0;

  std::FILE* out = std::fopen(argv[2], "w");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  std::fprintf(out, "# random strain-life series, seed %s\n", argv[1]);
  int failures = 0;
  std::vector<std::string> lines;
  for (int k = 0; k < amplitudes; ++k) {
    const double logLife =
        amplitudes == 1 ? shortest : shortest + (longest - shortest) * k / (amplitudes - 1);
    const double eps_a = Rounded(curve.StrainAt(std::pow(10.0, logLife)), 4);
    const double ETA = curve.ScaleAt(eps_a);
    const int specimens = draw.Integer(1, 5);
    for (int s = 0; s < specimens; ++s) {
      const double life =
          std::max(1.0, std::round(ETA * std::pow(-std::log(draw.Unit()), 1 / curve.BETA)));
      char line[96];
      if (censored && life > limit) {
        std::snprintf(line, sizeof line, "%.4g >%.0f", eps_a, limit);
      } else {
        std::snprintf(line, sizeof line, "%.4g %.0f", eps_a, life);
        ++failures;
      }
      lines.push_back(line);
    }
  }
  // A series of runouts only cannot be fitted: the last runout is written as
  // a failure at the limit instead.
  if (failures == 0) lines.back().erase(lines.back().find('>'), 1);
  for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
  if (std::fclose(out) != 0) {
    std::perror(argv[2]);
    return 1;
  }
  std::printf("%.0f\n", curve.E);
  return 0;
}
