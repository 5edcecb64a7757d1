#include "confidence/studies/cyclic_curve.hpp"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>

namespace enfit::confidence {

CyclicCurve FitCyclicCurve(const MeasurementTable& table, int n, const std::vector<double>& stress,
                           const std::vector<double>& modulus, double E, double minPlasticStrain,
                           double level) {
  CyclicCurve curve;
  curve.minPlasticStrain = minPlasticStrain;
  curve.elasticStrain.assign(static_cast<std::size_t>(n) + 1, 0.0);
  curve.plasticStrain.assign(static_cast<std::size_t>(n) + 1, 0.0);
  for (int k = 1; k <= n; ++k) {
    const double specimenE =
        static_cast<std::size_t>(k) < modulus.size() && std::isfinite(modulus[k]) ? modulus[k] : E;
    curve.elasticStrain[k] = stress[k] / specimenE;
    curve.plasticStrain[k] = table[k][1] - curve.elasticStrain[k];
    (curve.plasticStrain[k] > minPlasticStrain ? curve.used : curve.leftOut).push_back(k);
  }
  const int m = curve.TestsUsed();
  if (m < 2) return curve;
  // Centred sums, in file order.
  double meanX = 0, meanY = 0;
  for (int k : curve.used) {
    meanX += std::log(curve.plasticStrain[k]);
    meanY += std::log(stress[k]);
  }
  meanX /= m;
  meanY /= m;
  double sxx = 0, sxy = 0;
  for (int k : curve.used) {
    const double dx = std::log(curve.plasticStrain[k]) - meanX;
    sxx += dx * dx;
    sxy += dx * (std::log(stress[k]) - meanY);
  }
  if (!(sxx > 0)) return curve;
  curve.fitted = true;
  curve.n = sxy / sxx;
  const double lnK = meanY - curve.n * meanX;
  curve.K = std::exp(lnK);
  curve.sse = CyclicResiduals(curve, stress, lnK, curve.n, nullptr, nullptr);
  if (m < 3) return curve;
  const int dof = m - 2;
  curve.residualSd = std::sqrt(curve.sse / dof);
  if (!(level > 0 && level < 1)) return curve;
  curve.hasIntervals = true;
  curve.level = level;
  const double t =
      boost::math::quantile(boost::math::students_t_distribution<double>(dof), (1 + level) / 2);
  const double seN = curve.residualSd / std::sqrt(sxx);
  const double seLnK = curve.residualSd * std::sqrt(1.0 / m + meanX * meanX / sxx);
  curve.nLower = curve.n - t * seN;
  curve.nUpper = curve.n + t * seN;
  curve.KLower = std::exp(lnK - t * seLnK);
  curve.KUpper = std::exp(lnK + t * seLnK);
  return curve;
}

double CyclicResiduals(const CyclicCurve& curve, const std::vector<double>& stress, double lnK,
                       double n, double* byLnK, double* byN) {
  double sse = 0, dLnK = 0, dN = 0;
  for (int k : curve.used) {
    const double x = std::log(curve.plasticStrain[k]);
    const double r = std::log(stress[k]) - lnK - n * x;
    sse += r * r;
    dLnK -= 2 * r;
    dN -= 2 * r * x;
  }
  if (byLnK) *byLnK = dLnK;
  if (byN) *byN = dN;
  return sse;
}

}  // namespace enfit::confidence
