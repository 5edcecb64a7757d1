#include "report/analysis/material_card.hpp"

#include <cmath>

#include "confidence/studies/exponent_interval.hpp"
#include "measurement/data_slips.hpp"
#include "measurement/plausibility_limits.hpp"
#include "report/analysis/file_digest.hpp"
#include "report/analysis/report_analysis.hpp"
#include "report/format.hpp"

namespace enfit::report {

std::vector<ReportWarning> DataWarnings(const MeasurementData& data, double E) {
  std::vector<ReportWarning> warnings;
  if (E < kLeastLikelyModulus) {
    warnings.push_back({"low_modulus", Format("the elastic modulus %g is below 1000; was it given "
                                              "in GPa instead of MPa?",
                                              E)});
  }
  int first = 0, count = 0;
  for (int k = 1; k <= data.n; ++k) {
    if (data.table[k][1] >= kLargestLikelyStrainAmplitude) {
      if (first == 0) first = k;
      ++count;
    }
  }
  if (count == 1) {
    warnings.push_back(
        {"large_strain_amplitude",
         Format("record %d: strain amplitude %g is 0.1 or more; was it given in percent?", first,
                data.table[first][1])});
  } else if (count > 1) {
    warnings.push_back({"large_strain_amplitude",
                        Format("%d strain amplitudes are 0.1 or more (the first %g, record %d); "
                               "were they given in percent?",
                               count, data.table[first][1], first)});
  }
  for (const std::string& unit : data.columns.unitsAsWritten) {
    warnings.push_back({"unit_taken_as_written", unit});
  }
  for (DataSlip& slip : FindDataSlips(data.table, data.n, data.columns, E)) {
    warnings.push_back({std::move(slip.code), std::move(slip.message)});
  }
  return warnings;
}

std::optional<StressAgreement> AgreeStresses(const MeasurementData& data, double E,
                                             const Vector& estimate, double estimateCost,
                                             double level, double stressTolerance,
                                             confidence::Scatter scatter,
                                             const confidence::FixedConstants& fixed,
                                             int calibrationSeries, bool jointStressModel) {
  // The verdict's likelihood is the Weibull one.
  if (!data.columns.HasStress() || scatter != confidence::Scatter::Weibull) return std::nullopt;
  StressAgreement agreement;
  agreement.cyclic = confidence::FitCyclicCurve(data.table, data.n, data.columns.stressAmplitude,
                                                data.columns.modulus, E, level);
  agreement.compatibility = confidence::TestCompatibility(
      data.table, data.n, E, estimate, estimateCost, agreement.cyclic, data.columns.stressAmplitude,
      fixed, calibrationSeries, 0, stressTolerance,
      level > 0 && level < 1 ? level : confidence::kDefaultLifeLevel);
  const confidence::Compatibility& t = agreement.compatibility;
  agreement.jointSource = jointStressModel && fixed.empty() && t.statement.Made() && t.compatible;
  return agreement;
}

confidence::StressResponses StressResponsesOf(const MeasurementData& data,
                                              const confidence::CyclicCurve& cyclic) {
  return confidence::ResponsesOf(cyclic, data.columns.stressAmplitude);
}

MaterialAnalysis AnalyseMaterial(const MeasurementData& data, double E, const Vector& estimate,
                                 double estimateCost, bool refined,
                                 const confidence::Analysis* analysis, double level,
                                 double stressTolerance, confidence::Scatter scatter,
                                 const confidence::FixedConstants& fixed, int calibrationSeries,
                                 bool jointStressModel, const confidence::RangeLimits& limits,
                                 const StressAgreement* agreement) {
  MaterialAnalysis m;
  m.estimate = estimate;
  m.estimateCost = estimateCost;
  m.refined = refined;
  m.level = level;
  m.scatter = scatter;
  m.warnings = DataWarnings(data, E);
  std::optional<StressAgreement> own;
  if (agreement == nullptr) {
    own = AgreeStresses(data, E, estimate, estimateCost, level, stressTolerance, scatter, fixed,
                        calibrationSeries, jointStressModel);
    // Reached here, the verdict only describes the estimate given, which is
    // not the joint one (the report states it only from its own refinement).
    if (own) own->jointSource = false;
    if (own) agreement = &*own;
  }
  m.jointCard = agreement != nullptr && agreement->jointSource;
  if (analysis != nullptr) {
    // The joint estimate's c' interval is of the joint likelihood, as are
    // its other intervals.
    m.exponentSum = confidence::ExponentSumInterval(
        data.table, data.n, E, estimate, estimateCost,
        confidence::ThresholdsOf(*analysis, confidence::Target::ExponentSum()), scatter, fixed,
        limits,
        m.jointCard ? StressResponsesOf(data, agreement->cyclic) : confidence::StressResponses{});
  }
  if (data.columns.HasStress()) {
    m.cyclic = agreement != nullptr
                   ? agreement->cyclic
                   : confidence::FitCyclicCurve(data.table, data.n, data.columns.stressAmplitude,
                                                data.columns.modulus, E, level);
    m.conventional = confidence::FitConventionalConstants(data.table, *m.cyclic,
                                                          data.columns.stressAmplitude, level);
  }
  if (agreement != nullptr) {
    m.compatibility = agreement->compatibility;
    const confidence::Compatibility& t = *m.compatibility;
    if (t.statement.Made() && t.stressesAgree && !t.livesAgree) {
      m.warnings.push_back(
          {"incompatible_lives",
           Format("no single strain-life curve fits both the lives and the stresses: the "
                  "estimate that meets the stresses moves the median life by %+.1f %% at eps_a "
                  "= %g, outside the lives' own %g %% interval at %d tested strain "
                  "amplitude(s), so the lives contradict the card's strain-life constants",
                  100 * t.largestLifeShift, t.largestLifeShiftAt, 100 * t.lifeLevel,
                  t.amplitudesOutside)});
    }
    if (t.statement.Made() && !t.stressesAgree) {
      m.warnings.push_back(
          {"incompatible_cyclic_curve",
           Format("no single strain-life curve fits both the lives and the stresses: the "
                  "cyclic curve the constants imply differs from the fitted one by %.1f %% in "
                  "stress at eps_a = %g (tolerance %g %%), so the card's K', n' and "
                  "strain-life constants do not describe one material",
                  100 * t.largestStressDifference, t.largestDifferenceAt, 100 * t.tolerance)});
    }
  }
  return m;
}

namespace {

CardConstant FromInterval(const char* key, const char* name, const char* meaning, double value,
                          const confidence::Interval* interval) {
  CardConstant constant{key, name, meaning, value};
  if (interval == nullptr) return constant;
  if (interval->fixed) return constant;
  constant.hasLower = interval->lower.statement.Made();
  constant.hasUpper = interval->upper.statement.Made();
  constant.lower = interval->lower.value;
  constant.upper = interval->upper.value;
  constant.lowerAtBound = interval->lower.statement.Made() && interval->lower.atBound;
  constant.upperAtBound = interval->upper.statement.Made() && interval->upper.atBound;
  return constant;
}

}  // namespace

std::vector<CardConstant> CardConstants(const ReportAnalysis& a) {
  std::vector<CardConstant> card;
  if (!a.material) return card;
  const MaterialAnalysis& m = *a.material;
  const Vector& p = m.CardEstimate();
  const confidence::Analysis* analysis =
      a.Confidence() != nullptr ? &a.Confidence()->analysis : nullptr;
  auto intervalOf = [&](int position) -> const confidence::Interval* {
    return analysis != nullptr ? &analysis->intervals[static_cast<std::size_t>(position - 1)]
                               : nullptr;
  };
  card.push_back({"E", "E", "elastic modulus, as typed (not estimated)", a.Winner().E});
  if (m.cyclic && m.cyclic->fitted) {
    const confidence::CyclicCurve& cyclic = *m.cyclic;
    CardConstant K{"K", "K'", "cyclic strength coefficient (unit of E)", cyclic.K};
    CardConstant n{"n", "n'", "cyclic strain hardening exponent (-)", cyclic.n};
    if (cyclic.hasIntervals) {
      K.hasLower = K.hasUpper = n.hasLower = n.hasUpper = true;
      K.lower = cyclic.KLower;
      K.upper = cyclic.KUpper;
      n.lower = cyclic.nLower;
      n.upper = cyclic.nUpper;
      K.lowerAtBound = cyclic.KLowerAtBound;
      K.upperAtBound = cyclic.KUpperAtBound;
      n.lowerAtBound = cyclic.nLowerAtBound;
      n.upperAtBound = cyclic.nUpperAtBound;
    }
    card.push_back(K);
    card.push_back(n);
  }
  card.push_back(FromInterval("sig_f", "sig_f'", "fatigue strength coefficient (unit of E)", p[1],
                              intervalOf(1)));
  card.push_back(FromInterval("b", "b", "fatigue strength exponent (-)", p[2], intervalOf(2)));
  card.push_back(
      FromInterval("eps_f", "eps_f'", "fatigue ductility coefficient (-)", p[3], intervalOf(3)));
  const confidence::Interval* exponentSum = m.exponentSum ? &*m.exponentSum : nullptr;
  card.push_back(FromInterval("c", "c'", "fatigue ductility exponent, c' = b + c (-)", p[2] + p[4],
                              exponentSum));
  if (m.scatter == confidence::Scatter::Lognormal) {
    card.push_back(FromInterval("SIGMA", "SIGMA", "standard deviation of ln N (lognormal, -)", p[5],
                                intervalOf(5)));
  } else {
    card.push_back(
        FromInterval("BETA", "BETA", "Weibull shape of the lives (-)", p[5], intervalOf(5)));
  }
  // Held constants have no interval: they are the engineer's values.
  for (const confidence::FixedConstant& f : a.request.fixed) {
    const char* keys[] = {"sig_f", "b", "eps_f", "c",
                          m.scatter == confidence::Scatter::Lognormal ? "SIGMA" : "BETA"};
    const std::string key = keys[static_cast<int>(f.constant)];
    for (CardConstant& c : card) {
      if (c.key != key) continue;
      c.fixed = true;
      c.hasLower = c.hasUpper = false;
      for (const HeldRange& range : a.request.heldRanges) {
        if (range.constant != f.constant) continue;
        c.heldRange = true;
        c.heldLow = range.low;
        c.heldHigh = range.high;
      }
    }
  }
  return card;
}

}  // namespace enfit::report
