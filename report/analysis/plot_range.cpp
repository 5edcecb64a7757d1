#include "report/analysis/plot_range.hpp"

#include <algorithm>
#include <cmath>

namespace enfit::report {

Decades DecadesAround(double low, double high) {
  Decades d;
  d.first = static_cast<int>(std::floor(std::log10(low) - 0.1));
  d.last = static_cast<int>(std::ceil(std::log10(high) + 0.1));
  if (d.last <= d.first) d.last = d.first + 1;
  return d;
}

Decades StrainDecades(const StrainLifeCurve& curve, const MeasurementData& data) {
  bool any = false;
  double low = 0, high = 0;
  for (int k = 1; k <= data.n; ++k) {
    const double eps_a = data.table[k][1];
    const double reversals = 2 * data.table[k][2];
    if (eps_a > 0 && reversals > 0 && std::isfinite(eps_a) && std::isfinite(reversals)) {
      low = any ? std::min(low, eps_a) : eps_a;
      high = any ? std::max(high, eps_a) : eps_a;
      any = true;
    }
  }
  if (any) return DecadesAround(low, high);
  // The median curve's strains at the ends of the untested lives: it falls
  // with life, so the shortest life gives the highest strain.
  const double medianFactor = curve.ProbabilityFactor(0.5);
  const double shortest = curve.Strain(std::pow(10.0, kUntestedReversals.first) / medianFactor);
  const double longest = curve.Strain(std::pow(10.0, kUntestedReversals.last) / medianFactor);
  return DecadesAround(longest, shortest);
}

std::vector<double> BandStrainAmplitudes(const StrainLifeCurve& curve,
                                         const MeasurementData& data) {
  const Decades strain = StrainDecades(curve, data);
  // Twenty amplitudes a decade make the band's edges as smooth as the curves.
  const int count = 20 * (strain.last - strain.first);
  std::vector<double> amplitudes;
  for (int i = 0; i <= count; ++i) {
    amplitudes.push_back(
        std::pow(10.0, strain.first + (strain.last - strain.first) * double(i) / count));
  }
  return amplitudes;
}

}  // namespace enfit::report
