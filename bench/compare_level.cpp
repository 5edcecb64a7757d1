// How often the comparison of two series rejects at the 5 % level: pairs of
// series of laboratory size (5 amplitudes, 3 specimens each, no runouts)
// drawn from one curve, or from curves whose lives differ by `factor`, many
// times with fixed seeds; each series is fitted from the curve it was drawn
// from and from a vector beside it, as the report refines a fit. Prints the
// rejection rate of each hypothesis with its binomial standard error, and
// how often the 95 % interval of the median-life ratio at the middle
// amplitude holds the true ratio, both with the large-sample chi-square
// p-values and threshold and calibrated by CALIBRATE simulated sets per
// hypothesis (0: the chi-square figures only). One thread per process: the
// script runs the two scenarios side by side.
//
//   compare_level DRAWS FACTOR [FIRST_SEED] [CALIBRATE]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "confidence/studies/series_comparison.hpp"

namespace {

using enfit::MeasurementTable;
using enfit::Vector;

struct Curve {
  double E, sig_f, b, eps_f, c, BETA;
  double StrainAt(double cycles) const {
    const double r = 2 * cycles;
    return sig_f / E * std::pow(r, b) + eps_f * std::pow(r, b + c);
  }
  double ScaleAt(double eps_a) const {
    double low = 0, high = std::log(1e12);
    for (int i = 0; i < 200; ++i) {
      const double mid = 0.5 * (low + high);
      (StrainAt(std::exp(mid)) > eps_a ? low : high) = mid;
    }
    return std::exp(0.5 * (low + high));
  }
  Vector Parameters() const { return {0, sig_f, b, eps_f, c, BETA}; }
  // The same curve with every life times factor.
  Curve Shifted(double factor) const {
    Curve s = *this;
    s.sig_f *= std::pow(factor, -b);
    s.eps_f *= std::pow(factor, -(b + c));
    return s;
  }
};

MeasurementTable Draw(const Curve& curve, const double* amplitudes, int count, int specimens,
                      std::mt19937_64& engine) {
  MeasurementTable table(1);
  for (int a = 0; a < count; ++a) {
    const double ETA = curve.ScaleAt(amplitudes[a]);
    for (int s = 0; s < specimens; ++s) {
      const double u = (static_cast<double>(engine() >> 11) + 0.5) * 0x1.0p-53;
      enfit::MeasurementPoint point{};
      point[1] = amplitudes[a];
      point[2] = std::max(1.0, std::round(ETA * std::pow(-std::log(u), 1 / curve.BETA)));
      table.push_back(point);
    }
  }
  return table;
}

struct Tally {
  int rejected[3] = {0, 0, 0};
  int covered = 0, intervals = 0;
  void Add(const enfit::confidence::Comparison& c, bool calibrated, double factor) {
    auto p = [&](const enfit::confidence::LikelihoodRatio& t) {
      return calibrated ? t.pValue.value : t.pValueUncalibrated;
    };
    rejected[0] += p(c.sameCurveAndScatter) < 0.05;
    rejected[1] += p(c.sameCurveOnly) < 0.05;
    rejected[2] += p(c.sameScatterOnly) < 0.05;
    const enfit::confidence::MedianRatio& r = c.ratios.front();
    if (r.lowerStatement.Made() && r.upperStatement.Made()) {
      ++intervals;
      covered += r.lower <= factor && factor <= r.upper;
    }
  }
  void Print(const char* title, int draws, double eps_a, double factor) const {
    std::printf("  %s\n", title);
    const char* names[] = {"same curve and scatter", "same curve (shape free)",
                           "same scatter (curves free)"};
    for (int h = 0; h < 3; ++h) {
      const double rate = double(rejected[h]) / draws;
      std::printf("    %-28s rejected at 0.05 in %5.1f %% +- %.1f %%\n", names[h], 100 * rate,
                  100 * std::sqrt(rate * (1 - rate) / draws));
    }
    const double coverage = intervals > 0 ? double(covered) / intervals : 0;
    std::printf(
        "    95 %% interval of the median-life ratio at eps_a %g holds %g in %5.1f %% +- %.1f %% "
        "(%d intervals)\n",
        eps_a, factor, 100 * coverage,
        100 * std::sqrt(coverage * (1 - coverage) / std::max(1, intervals)), intervals);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: compare_level DRAWS FACTOR [FIRST_SEED] [CALIBRATE]\n");
    return 2;
  }
  const int draws = std::atoi(argv[1]);
  const double factor = std::atof(argv[2]);
  const unsigned long long first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  const int calibrate = argc > 4 ? std::atoi(argv[4]) : 0;
  const Curve base{200000, 1200, -0.1, 0.5, -0.6, 3.5};
  const Curve other = base.Shifted(factor);
  const double amplitudes[] = {0.01, 0.006, 0.004, 0.003, 0.0025};
  const int count = 5, specimens = 3;
  Tally plain, calibrated;
  double factors[4] = {0, 0, 0, 0};
  for (int d = 0; d < draws; ++d) {
    std::mt19937_64 engine(first + static_cast<unsigned long long>(d));
    MeasurementTable tables[2] = {Draw(base, amplitudes, count, specimens, engine),
                                  Draw(other, amplitudes, count, specimens, engine)};
    enfit::confidence::ComparisonInput input;
    input.E = base.E;
    input.amplitudes = {amplitudes[2]};
    input.threads = 1;
    for (int g = 0; g < 2; ++g) {
      const Curve& curve = g == 0 ? base : other;
      enfit::confidence::SeriesInput s;
      s.table = &tables[g];
      s.n = count * specimens;
      Vector beside = curve.Parameters();
      beside[1] *= 0.8;
      beside[5] *= 1.3;
      s.starts = {curve.Parameters(), beside};
      s.fileParameters = curve.Parameters();
      s.fileCost = enfit::Cost(tables[g], s.n, base.E, s.fileParameters);
      input.series.push_back(s);
    }
    plain.Add(enfit::confidence::CompareSeries(input), false, factor);
    if (calibrate > 0) {
      input.calibrationSeries = calibrate;
      const enfit::confidence::Comparison c = enfit::confidence::CompareSeries(input);
      calibrated.Add(c, true, factor);
      factors[0] += c.sameCurveAndScatter.factor / draws;
      factors[1] += c.sameCurveOnly.factor / draws;
      factors[2] += c.sameScatterOnly.factor / draws;
      factors[3] += c.calibration.ratio.factor / draws;
    }
  }
  std::printf("%d pairs of series (5 amplitudes x 3 specimens each), lives %g times apart:\n",
              draws, factor);
  plain.Print("large-sample chi-square p-values and threshold:", draws, amplitudes[2], factor);
  if (calibrate > 0) {
    char title[200];
    std::snprintf(title, sizeof title,
                  "calibrated by %d simulated sets per hypothesis (mean factors %.3f, %.3f, %.3f; "
                  "ratio %.3f):",
                  calibrate, factors[0], factors[1], factors[2], factors[3]);
    calibrated.Print(title, draws, amplitudes[2], factor);
  }
  return 0;
}
