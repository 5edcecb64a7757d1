/*
 * Turns the peak stresses of the tests into stress ratios and mean stresses, has the study fit the
 * mean-stress models to them, and evaluates the stated fit at each ratio to fill the life rows and
 * the plot curves. CheckMeanStress has to accept the data before AnalyseMeanStress runs, because
 * the latter divides by the maximum stress without testing it again. MeanStressNotes then reads
 * the finished study for searches that failed. Per-test arrays run from 1 to n like the
 * measurement columns, so slot 0 is filler.
 */
#include "report/analysis/mean_stress_report.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "report/analysis/report_analysis.hpp"
#include "report/format.hpp"

namespace enfit::report {

namespace {

// Points of each ratio's curve across the plotted strain range.
constexpr int kCurvePoints = 60;

// Slot 0 keeps the fill value -1 and belongs to no test. A test between -200 and 400 gives
// -200/400 = -0.5; a zero maximum would give an infinity or NaN, so the caller must have ruled it
// out.
std::vector<double> RatiosOf(const MeasurementColumns& columns, int n) {
  std::vector<double> ratio(static_cast<std::size_t>(n) + 1, -1.0);
  for (int k = 1; k <= n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    ratio[i] = columns.minStress[i] / columns.maxStress[i];
  }
  return ratio;
}

std::vector<double> MeanStressesOf(const MeasurementColumns& columns, int n) {
  std::vector<double> mean(static_cast<std::size_t>(n) + 1, 0.0);
  for (int k = 1; k <= n; ++k) {
    const auto i = static_cast<std::size_t>(k);
    mean[i] = (columns.maxStress[i] + columns.minStress[i]) / 2;
  }
  return mean;
}

}  // namespace

// The reference points into this report's own study, so it is valid only as long as the report is.
// None leaves the switch and shares the final return.
const confidence::MeanStressFit& MeanStressReport::Stated() const {
  switch (model) {
    case confidence::MeanStressModel::Walker:
      return study.walker;
    case confidence::MeanStressModel::Swt:
      return study.swt;
    case confidence::MeanStressModel::Morrow:
      return study.morrow;
    case confidence::MeanStressModel::None:
      break;
  }
  return study.none;
}

// The checks run in a needed order: the columns must exist before they are indexed, and each
// maximum must be positive before RatiosOf divides by it. The first failure decides the message.
confidence::Check CheckMeanStress(const MeasurementData& data, confidence::MeanStressModel model) {
  auto invalid = [](std::string why) {
    return confidence::Check::NotMade(confidence::Unmade::InvalidInput, std::move(why));
  };
  if (model == confidence::MeanStressModel::None) return {};
  const std::string name = confidence::MeanStressModelName(model);
  if (!data.columns.HasMeanStress()) {
    return invalid(
        "--mean-stress " + name + " needs the stresses of each test: measurement file " +
        data.path +
        " has neither maximum and minimum stress columns nor a mean stress beside the stress "
        "amplitude");
  }
  for (int k = 1; k <= data.n; ++k) {
    const double max = data.columns.maxStress[static_cast<std::size_t>(k)];
    // Written as a negation so that a NaN maximum is refused along with zero and negative ones.
    if (!(max > 0)) {
      return invalid(Format(
          "--mean-stress %s: test %d of measurement file %s has maximum stress %g, not above 0; "
          "the ratio R = sigma_min/sigma_max of the mean-stress models needs a tensile peak",
          name.c_str(), k, data.path.c_str(), max));
    }
  }
  if (model == confidence::MeanStressModel::Walker) {
    // Walker's exponent shows only through differences in ln((1 - R)/2). If every test has R = -1,
    // that term is ln(1) = 0 throughout and any exponent would fit equally well.
    const double spread = confidence::RatioSpread(RatiosOf(data.columns, data.n), data.n);
    if (spread < confidence::kRatioSpreadNeeded) {
      return invalid(Format(
          "--mean-stress walker: the stress ratios of measurement file %s do not spread (ln((1 - "
          "R)/2) varies by %.3g, below %g), so Walker's exponent is not determined by these "
          "tests; use swt, morrow or none",
          data.path.c_str(), spread, confidence::kRatioSpreadNeeded));
    }
  }
  return {};
}

// Sorts a copy and cuts it wherever two neighbours lie more than kSameRatio apart. With -1.0,
// -0.98 and 0.1, the gap of 1.08 closes the first group at median -0.99, and the end of the list
// closes the second at 0.1. No tests give no ratios.
std::vector<double> TestedRatios(const std::vector<double>& testRatio, int n) {
  std::vector<double> sorted(testRatio.begin() + 1, testRatio.begin() + n + 1);
  std::sort(sorted.begin(), sorted.end());
  std::vector<double> ratios;
  std::size_t first = 0;
  for (std::size_t i = 1; i <= sorted.size(); ++i) {
    // The loop runs one step past the last element so that the final group is closed too; the size
    // test comes first to keep sorted[i] in range.
    if (i < sorted.size() && sorted[i] - sorted[i - 1] <= kSameRatio) continue;
    const std::size_t count = i - first;
    const double median = count % 2 == 1
                              ? sorted[first + count / 2]
                              : (sorted[first + count / 2 - 1] + sorted[first + count / 2]) / 2;
    ratios.push_back(median);
    first = i;
  }
  return ratios;
}

std::vector<Note> MeanStressNotes(const MeanStressReport& m) {
  const confidence::MeanStressStudy& s = m.study;
  const struct {
    const char* name;
    const confidence::MeanStressFit* fit;
    bool made;
  } models[] = {{"walker", &s.walker, s.estimable},
                {"swt", &s.swt, true},
                {"none", &s.none, true},
                {"morrow", &s.morrow, s.morrowFitted}};
  std::vector<Note> notes;
  for (const auto& model : models) {
    // A model that was not fitted at all is no failure and gets no note; only an attempted fit
    // without a result does.
    if (!model.made || model.fit->made.Made()) continue;
    notes.push_back({NoteKind::MeanStressFitFailed, std::nullopt,
                     std::string(model.name) + ": " + model.fit->made.Why()});
  }
  return notes;
}

MeanStressReport AnalyseMeanStress(const ReportAnalysis& a) {
  MeanStressReport m;
  m.model = a.request.meanStress;
  // The study needs a level even when the request asks for no intervals, hence 0.95. The interval
  // code below still tests the request's own level, not this one.
  m.level = a.request.confidenceLevel > 0 ? a.request.confidenceLevel : 0.95;
  const int n = a.data.n;
  m.testRatio = RatiosOf(a.data.columns, n);
  confidence::MeanStressInput input;
  input.table = &a.data.table;
  input.n = n;
  input.E = a.Winner().E;
  input.scatter = a.stated;
  input.bounds = confidence::SearchBounds::For(a.stated, a.request.fixed, a.request.limits);
  input.start = a.estimate.parameters;
  input.ratio = m.testRatio;
  input.meanStress = MeanStressesOf(a.data.columns, n);
  // The stress amplitudes join the lives whenever the card's estimate is the
  // joint one; --stress-model lives keeps the lives alone.
  if (a.jointSource) input.stresses = a.stresses;
  m.withStresses = !input.stresses.Empty();
  input.level = m.level;
  input.series = a.request.calibrationSeries;
  const bool walker = m.model == confidence::MeanStressModel::Walker;
  if (walker && a.request.confidenceLevel > 0) {
    // The design curves at the ratios are calibrated by their signed roots
    // at the middle tested amplitude of each tested ratio.
    for (const confidence::DesignRequest& design : a.request.designs) {
      input.designs.push_back({design.R, design.C});
    }
    for (double R : TestedRatios(m.testRatio, n)) {
      // These start values mark an empty group: high stays 0 when no test with a positive
      // amplitude lies near R, and then no design point is added.
      double low = HUGE_VAL, high = 0;
      for (int k = 1; k <= n; ++k) {
        const double eps_a = a.data.table[k][1];
        if (std::fabs(m.testRatio[k] - R) > kSameRatio || !(eps_a > 0)) continue;
        low = std::min(low, eps_a);
        high = std::max(high, eps_a);
      }
      // The geometric mean is the middle on a logarithmic strain axis: amplitudes from 0.002 to
      // 0.008 give 0.004.
      if (high > 0) input.designPoints.push_back({std::sqrt(low * high), R});
    }
  }
  m.study = confidence::StudyMeanStress(input);
  m.ratiosTested = a.request.ratios.empty();
  m.ratios = m.ratiosTested ? TestedRatios(m.testRatio, n) : a.request.ratios;
  // The study and the ratios are already filled here, while rows and curves stay empty; noLives
  // tells the reader why.
  if (m.model == confidence::MeanStressModel::Morrow) {
    m.noLives =
        "Morrow's lives at a stress ratio need the stress amplitude at each strain amplitude; "
        "they are stated for the tests only";
    return m;
  }
  const confidence::MeanStressCost cost(a.data.table, n, input.E, input.scatter, input.bounds,
                                        input.ratio, input.meanStress, input.stresses);
  const confidence::MeanStressFit& fit = m.Stated();
  const confidence::Working w = confidence::ToWorking(fit.parameters, input.bounds);
  // The curve's working parameters come first and gamma takes the slot after them, the layout in
  // which WalkerLogScale receives the point.
  confidence::WalkerPoint x{};
  std::copy(w.begin(), w.end(), x.begin());
  x[confidence::kParameterCount] = fit.gamma;
  // Natural log of the life at failure probability p: the scale life at this amplitude and ratio,
  // shifted to the quantile. Callers take the exponential to get cycles.
  const auto logLife = [&](double eps_a, double R, double p) {
    return cost.WalkerLogScale(eps_a, R, x, nullptr) +
           cost.Curve().LogQuantileShift(p, w[4], nullptr);
  };
  // NaN stands for no held value, so Walker's intervals also carry the uncertainty of gamma; the
  // other models keep gamma at their fit's value.
  const double heldGamma = m.model == confidence::MeanStressModel::Walker ? NAN : fit.gamma;
  const double threshold = m.study.ThresholdAbove(fit.cost, m.level);
  for (double R : m.ratios) {
    for (const AmplitudeRow& row : a.rows) {
      if (!row.onCurve) continue;
      RatioLives lives;
      lives.ratio = R;
      lives.strainAmplitude = row.strainAmplitude;
      for (double p : a.request.probabilities) {
        lives.lives.push_back(std::exp(logLife(row.strainAmplitude, R, p)));
      }
      // Without a requested level, lower and upper keep their NaN defaults and design stays empty.
      if (a.request.confidenceLevel > 0) {
        const confidence::LifeInterval interval = confidence::WalkerLifeInterval(
            cost, input.bounds, fit, heldGamma, row.strainAmplitude, R, 0.5, threshold);
        lives.lower = std::exp(interval.lower);
        lives.upper = std::exp(interval.upper);
        // Walker's model only: the calibration refits gamma freely.
        for (std::size_t d = 0; walker && d < a.request.designs.size(); ++d) {
          const confidence::DesignRequest& design = a.request.designs[d];
          // The index d relies on input.designs having been filled from the same request list in
          // the same order, under the same two conditions.
          const double oneSided = m.study.DesignThreshold(fit.cost, d, design.C);
          // design.R is a reliability, unlike the stress ratio R beside it: 0.9 asks for the life
          // at failure probability 0.1. Only the lower end is used, as the bound is one-sided.
          const confidence::LifeInterval bound = confidence::WalkerLifeInterval(
              cost, input.bounds, fit, heldGamma, row.strainAmplitude, R, 1 - design.R, oneSided);
          lives.design.push_back(std::exp(bound.lower));
        }
      }
      m.rows.push_back(std::move(lives));
    }
  }
  double lowest = 0, highest = 0;
  if (a.TestedRange(lowest, highest)) {
    // A little beyond the tested range, as the plot's own curve runs.
    const double from = std::log(highest * 1.5), to = std::log(lowest / 1.5);
    for (double R : m.ratios) {
      MeanStressReport::Curve curve;
      curve.ratio = R;
      for (int i = 0; i < kCurvePoints; ++i) {
        // Dividing by kCurvePoints - 1 makes the first and last points fall exactly on the two
        // ends, with even steps in log strain. A tested range of 0.002 to 0.01 is drawn from 0.015
        // down to about 0.00133.
        const double eps_a = std::exp(from + (to - from) * i / (kCurvePoints - 1));
        curve.strainAmplitude.push_back(eps_a);
        curve.life.push_back(std::exp(logLife(eps_a, R, 0.5)));
      }
      m.curves.push_back(std::move(curve));
    }
  }
  return m;
}

}  // namespace enfit::report
