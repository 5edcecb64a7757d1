#include "report/analysis/weak_data.hpp"

#include <algorithm>

#include "report/analysis/data_check.hpp"
#include "report/format.hpp"

namespace enfit::report {

int FailureAmplitudes(const MeasurementData& data) {
  std::vector<double> failedAt;
  for (int k = 1; k <= data.n; ++k) {
    if (!data.table[k].runout) failedAt.push_back(data.table[k][1]);
  }
  std::sort(failedAt.begin(), failedAt.end());
  return static_cast<int>(
      std::distance(failedAt.begin(), std::unique(failedAt.begin(), failedAt.end())));
}

std::vector<WeakDataFinding> WeakDataOf(const MeasurementData& data,
                                        const confidence::FixedConstants& fixed,
                                        confidence::Scatter stated,
                                        const std::vector<double>& parameters,
                                        const confidence::SearchBounds& box, bool analysisBox) {
  std::vector<WeakDataFinding> findings;
  const int failures = data.n - data.Runouts();
  const int amplitudes = FailureAmplitudes(data);
  const bool shapeHeld = std::any_of(
      fixed.begin(), fixed.end(),
      [](const confidence::FixedConstant& f) { return f.constant == confidence::Constant::Shape; });
  if (failures < kFewFailures) {
    const WeakDataKind kind =
        shapeHeld ? WeakDataKind::FewFailuresScatterHeld : WeakDataKind::FewFailures;
    findings.push_back({kind, std::nullopt, stated, failures});
  }
  if (amplitudes < kFewFailureAmplitudes) {
    findings.push_back({WeakDataKind::FewAmplitudes, std::nullopt, stated, amplitudes});
  }
  constexpr int kScatter = confidence::kParameterCount;
  const SearchBound bound = SearchBoundOf(kScatter, parameters[kScatter], box);
  if (shapeHeld || bound == SearchBound::None) return findings;
  const Side side = bound == SearchBound::Lower ? Side::Lower : Side::Upper;
  // The limit where the scatter is smallest: SIGMA's lower, BETA's upper.
  const Side smallest = stated == confidence::Scatter::Lognormal ? Side::Lower : Side::Upper;
  const WeakDataKind kind = analysisBox && side == smallest ? WeakDataKind::ScatterAtSearchLimit
                                                            : WeakDataKind::ScatterOnBound;
  findings.push_back({kind, IntervalKey(stated, kScatter, side), stated, 0, parameters[kScatter]});
  return findings;
}

std::string WeakDataText(const WeakDataFinding& finding) {
  const bool lognormal = finding.scatter == confidence::Scatter::Lognormal;
  const int n = finding.count;
  switch (finding.kind) {
    case WeakDataKind::FewFailures:
      return Format(
          "only %d failure%s: in series this small the fitted %s, so the scatter is likely "
          "underestimated, and the bounds rest heavily on the model",
          n, n == 1 ? "" : "s",
          lognormal ? "SIGMA tends to come out too low"
                    : "Weibull shape tends to come out too high");
    case WeakDataKind::FewFailuresScatterHeld:
      return Format("only %d failure%s: the bounds rest heavily on the model", n,
                    n == 1 ? "" : "s");
    case WeakDataKind::FewAmplitudes:
      return Format(
          "failures at only %d strain amplitude%s: the shape of the curve, and every life away "
          "from %s, rests on the model rather than on the data",
          n, n == 1 ? "" : "s", n == 1 ? "it" : "them");
    case WeakDataKind::ScatterAtSearchLimit:
      return Format(
          "the %s is at the limit of the range the analysis searches (%g): the lives at each "
          "amplitude lie so close together that the likelihood keeps rising as the scatter "
          "shrinks, so the scatter is too small to measure and the bounds rest on the model",
          lognormal ? "lognormal SIGMA" : "Weibull shape BETA", finding.value);
    case WeakDataKind::ScatterOnBound:
      return Format(
          "the %s is on its search bound: the data do not fix the scatter, "
          "and the bounds rest heavily on the model",
          lognormal ? "lognormal SIGMA" : "Weibull shape BETA");
  }
  return "";
}

std::vector<std::string> WeakDataTexts(const std::vector<WeakDataFinding>& findings) {
  std::vector<std::string> texts;
  for (const WeakDataFinding& finding : findings) texts.push_back(WeakDataText(finding));
  return texts;
}

}  // namespace enfit::report
