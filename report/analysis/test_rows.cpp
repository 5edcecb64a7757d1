#include "report/analysis/test_rows.hpp"

#include <algorithm>
#include <cmath>

#include "measurement/plausibility_limits.hpp"

namespace enfit::report {

double OutlierLimit(int n) { return n > 0 ? 0.025 / n : 0.025; }

std::vector<TestRow> TestRows(const MeasurementData& data, const StrainLifeCurve& curve) {
  const bool weibull = curve.scatter == confidence::Scatter::Weibull;
  const double limit = OutlierLimit(data.n);
  std::vector<TestRow> rows;
  for (int k = 1; k <= data.n; ++k) {
    TestRow row;
    row.record = data.FileRecord(k);
    if (static_cast<int>(data.columns.specimen.size()) > k) row.specimen = data.columns.specimen[k];
    row.strainAmplitude = data.table[k][1];
    row.life = data.table[k][2];
    row.runout = data.table[k].runout;
    if (static_cast<int>(data.columns.stressAmplitude.size()) > k) {
      row.hasStress = true;
      row.stressAmplitude = data.columns.stressAmplitude[k];
    }
    row.onCurve = row.strainAmplitude > 0 && std::isfinite(row.strainAmplitude) && row.life > 0 &&
                  std::isfinite(row.life) && curve.IsFalling();
    if (row.onCurve) {
      row.ETA = curve.EtaAtStrain(row.strainAmplitude);
      const double lnRatio = std::log(row.life / row.ETA);
      if (weibull) {
        row.residual = curve.BETA * lnRatio;
        const double u = std::exp(row.residual);
        row.probability = -std::expm1(-u);
        row.survival = std::exp(-u);
      } else {
        row.residual = lnRatio / curve.SIGMA;
        row.probability = 0.5 * std::erfc(-row.residual / std::sqrt(2.0));
        row.survival = 0.5 * std::erfc(row.residual / std::sqrt(2.0));
      }
      // A runout only says the life is longer: it cannot be too short, and
      // a long one is what a runout is for.
      if (!row.runout && row.probability < limit) row.flags.push_back("short_life");
      if (!row.runout && row.survival < limit) row.flags.push_back("long_life");
    }
    if (row.strainAmplitude >= kLargestLikelyStrainAmplitude) {
      row.flags.push_back("large_strain_amplitude");
    }
    if (!row.onCurve) row.flags.push_back("not_on_curve");
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace enfit::report
