/*
 * Fits two log-log lines by least squares against reversals to failure, one for stress amplitude
 * and one for plastic strain. Tests are filtered and logged first, then each pair of vectors goes
 * through the same line fit. That fit returns early with what it has, so fitted and hasIntervals
 * must be checked before the numbers are read.
 */
#include "confidence/studies/conventional_constants.hpp"

#include <boost/math/distributions/students_t.hpp>
#include <cmath>

namespace enfit::confidence {

namespace {

// The least-squares line of y on x, centred sums in file order.
ConventionalLine FitLine(const std::vector<double>& x, const std::vector<double>& y, double level) {
  ConventionalLine line;
  const int m = static_cast<int>(x.size());
  line.used = m;
  if (m < 2) return line;
  double meanX = 0, meanY = 0;
  for (int i = 0; i < m; ++i) {
    meanX += x[i];
    meanY += y[i];
  }
  meanX /= m;
  meanY /= m;
  double sxx = 0, sxy = 0;
  for (int i = 0; i < m; ++i) {
    const double dx = x[i] - meanX;
    sxx += dx * dx;
    sxy += dx * (y[i] - meanY);
  }
  // Equal lives leave no spread in x and so no slope; the negated test also stops NaN.
  if (!(sxx > 0)) return line;
  line.fitted = true;
  line.exponent = sxy / sxx;
  const double intercept = meanY - line.exponent * meanX;
  line.coefficient = std::exp(intercept);
  // Two points fit exactly, leaving no degrees of freedom for the scatter.
  if (m < 3 || !(level > 0 && level < 1)) return line;
  double sse = 0;
  for (int i = 0; i < m; ++i) {
    const double r = y[i] - intercept - line.exponent * x[i];
    sse += r * r;
  }
  const int dof = m - 2;
  const double s = std::sqrt(sse / dof);
  // Two-sided: level 0.95 takes the 0.975 quantile.
  const double t =
      boost::math::quantile(boost::math::students_t_distribution<double>(dof), (1 + level) / 2);
  const double seSlope = s / std::sqrt(sxx);
  const double seIntercept = s * std::sqrt(1.0 / m + meanX * meanX / sxx);
  line.hasIntervals = true;
  line.exponentLower = line.exponent - t * seSlope;
  line.exponentUpper = line.exponent + t * seSlope;
  // Symmetric in the logarithm, so the ends are positive but not equidistant from the coefficient.
  line.coefficientLower = std::exp(intercept - t * seIntercept);
  line.coefficientUpper = std::exp(intercept + t * seIntercept);
  return line;
}

}  // namespace

ConventionalConstants FitConventionalConstants(const MeasurementTable& table,
                                               const CyclicCurve& curve,
                                               const std::vector<double>& stress, double level) {
  ConventionalConstants constants;
  constants.level = level;
  std::vector<double> strengthX, strengthY, ductilityX, ductilityY;
  for (int k : curve.used) {
    if (table[k].runout || !(table[k][2] > 0)) continue;
    const double reversals = std::log(2 * table[k][2]);
    strengthX.push_back(reversals);
    // FitCyclicCurve admits only positive, finite stresses to used, so pass the same stress vector
    // here.
    strengthY.push_back(std::log(stress[k]));
    if (curve.plasticStrain[k] > 0) {
      ductilityX.push_back(reversals);
      ductilityY.push_back(std::log(curve.plasticStrain[k]));
    }
  }
  constants.strength = FitLine(strengthX, strengthY, level);
  constants.ductility = FitLine(ductilityX, ductilityY, level);
  return constants;
}

}  // namespace enfit::confidence
