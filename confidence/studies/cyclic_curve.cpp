#include "confidence/studies/cyclic_curve.hpp"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>

namespace enfit::confidence {

namespace {

// The least-squares line of the curve's tests: n, K, sse and `fitted`;
// meanX, sxx and lnK for the intervals. False with fewer than two tests of
// distinct eps_pa.
bool FitLine(CyclicCurve& curve, const std::vector<double>& stress, double& meanX, double& sxx,
             double& lnK) {
  const int m = curve.TestsUsed();
  if (m < 2) return false;
  // Centred sums, in file order.
  double meanY = 0;
  meanX = 0;
  for (int k : curve.used) {
    meanX += std::log(curve.plasticStrain[k]);
    meanY += std::log(stress[k]);
  }
  meanX /= m;
  meanY /= m;
  double sxy = 0;
  sxx = 0;
  for (int k : curve.used) {
    const double dx = std::log(curve.plasticStrain[k]) - meanX;
    sxx += dx * dx;
    sxy += dx * (std::log(stress[k]) - meanY);
  }
  if (!(sxx > 0)) return false;
  curve.fitted = true;
  curve.n = sxy / sxx;
  lnK = meanY - curve.n * meanX;
  curve.K = std::exp(lnK);
  curve.sse = CyclicResiduals(curve, stress, lnK, curve.n, nullptr, nullptr);
  return true;
}

}  // namespace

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
  double meanX = 0, sxx = 0, lnK = 0;
  if (!FitLine(curve, stress, meanX, sxx, lnK) || m < 3) return curve;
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

CyclicCurve RefitCyclicCurve(const CyclicCurve& design, const std::vector<double>& stress) {
  CyclicCurve curve;
  curve.minPlasticStrain = design.minPlasticStrain;
  curve.elasticStrain = design.elasticStrain;
  curve.plasticStrain = design.plasticStrain;
  curve.used = design.used;
  curve.leftOut = design.leftOut;
  double meanX = 0, sxx = 0, lnK = 0;
  FitLine(curve, stress, meanX, sxx, lnK);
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
