#pragma once
// What the benchmarks' series generators share: reproducible uniform draws and
// the strain-life curve the lives are drawn from.
//
// The same seed gives the same draws on every machine: they come from a
// 64-bit Mersenne twister and are turned into numbers here, not by the
// library's distributions, whose algorithms differ between implementations.
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace enfit::bench {

class Draws {
 public:
  explicit Draws(unsigned long long seed) : engine_(seed) {}
  explicit Draws(std::seed_seq& seeds) : engine_(seeds) {}
  // Uniform on (0, 1), never 0.
  double Unit() { return (static_cast<double>(engine_() >> 11) + 0.5) * 0x1.0p-53; }
  double Between(double low, double high) { return low + (high - low) * Unit(); }
  int Integer(int low, int high) {  // low..high, both included
    return low + static_cast<int>(Unit() * (high - low + 1));
  }

 private:
  std::mt19937_64 engine_;
};

// eps_a = (sig_f/E)*(2*ETA)^b + eps_f*(2*ETA)^(b+c), Weibull shape BETA; or,
// with SIGMA > 0, ln N normal with mean ln ETA and standard deviation SIGMA
// (the curve then gives the median life).
struct Curve {
  double E, sig_f, b, eps_f, c, BETA;
  double SIGMA = 0;
  bool Lognormal() const { return SIGMA > 0; }
  double StrainAt(double cycles) const {
    const double reversals = 2 * cycles;
    return sig_f / E * std::pow(reversals, b) + eps_f * std::pow(reversals, b + c);
  }
  // The scale ETA at eps_a: the strain falls with the life, so bisection on
  // ln N brackets it between 1 and 1e12 cycles.
  double ScaleAt(double eps_a) const {
    double low = 0, high = std::log(1e12);
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (low + high);
      if (StrainAt(std::exp(mid)) > eps_a)
        low = mid;
      else
        high = mid;
    }
    return std::exp(0.5 * (low + high));
  }
  // The life at probability of failure p: ETA * (-ln(1-p))^(1/BETA), or
  // ETA * exp(SIGMA z_p).
  double LifeAt(double eps_a, double p) const {
    if (Lognormal()) {
      return ScaleAt(eps_a) *
             std::exp(SIGMA * boost::math::quantile(boost::math::normal_distribution<>(), p));
    }
    return ScaleAt(eps_a) * std::pow(-std::log(1 - p), 1 / BETA);
  }
  // One life at scale ETA: Weibull by inversion of a uniform draw, lognormal
  // from two uniform draws by the Box-Muller transform.
  double DrawLife(Draws& draw, double ETA) const {
    if (Lognormal()) {
      const double u = draw.Unit(), v = draw.Unit();
      return ETA * std::exp(SIGMA * std::sqrt(-2 * std::log(u)) * std::cos(2 * M_PI * v));
    }
    return ETA * std::pow(-std::log(draw.Unit()), 1 / BETA);
  }
};

// x with `digits` significant digits, as printed and read back.
inline double Rounded(double x, int digits) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, x);
  return std::strtod(text, nullptr);
}

}  // namespace enfit::bench
