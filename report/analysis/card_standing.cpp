#include "report/analysis/card_standing.hpp"

#include <algorithm>
#include <cmath>

#include "report/analysis/fit_warnings.hpp"

namespace enfit::report {

namespace {

// The design curves' lower bounds at the tested amplitudes of both analyses.
std::vector<DesignLifeChange> DesignChanges(const ReportAnalysis& with,
                                            const ReportAnalysis& without) {
  std::vector<DesignLifeChange> changes;
  if (!with.confidence || !without.confidence) return changes;
  const auto& a = with.confidence->analysis.designs;
  const auto& b = without.confidence->analysis.designs;
  for (std::size_t d = 0; d < a.size() && d < b.size(); ++d) {
    for (const AmplitudeRow& row : with.rows) {
      if (!row.tested || !row.onCurve) continue;
      const double eps_a = row.strainAmplitude;
      const auto at = [eps_a](const confidence::DesignCurve& curve) -> const confidence::End* {
        for (std::size_t j = 0; j < curve.amplitudes.size(); ++j) {
          if (std::fabs(curve.amplitudes[j] - eps_a) <= 1e-9 * eps_a &&
              curve.lower[j].statement.Made()) {
            return &curve.lower[j];
          }
        }
        return nullptr;
      };
      const confidence::End* x = at(a[d]);
      const confidence::End* y = at(b[d]);
      if (x == nullptr || y == nullptr || !(x->value > 0)) continue;
      changes.push_back({a[d].R, a[d].C, eps_a, x->value, y->value});
    }
  }
  return changes;
}

}  // namespace

OutlierAnalysis OutliersOf(const ReportAnalysis& a, const AnalyseData& analyse) {
  OutlierAnalysis outliers;
  outliers.tails = TailProbabilities(a);
  if (a.request.outlierEffects && a.confidence) {
    for (const TailProbability& t : outliers.tails) {
      if (!t.flagged || static_cast<int>(outliers.effects.size()) >= kMostOutlierEffects) continue;
      OutlierEffect effect;
      effect.record = t.record;
      ReportRequest request = a.request;
      request.outlierEffects = false;
      request.plot = false;
      request.meanStress = confidence::MeanStressModel::None;
      request.ratios.clear();
      request.history.reset();
      try {
        const ReportAnalysis without = analyse(WithoutRow(a.data, t.record, "outlier"), request);
        effect.changes = DesignChanges(a, without);
        effect.computed = !effect.changes.empty();
        if (!effect.computed) effect.why = "the design curves without it were not computed";
      } catch (const std::exception& e) {
        effect.why = e.what();
      }
      outliers.effects.push_back(std::move(effect));
    }
  }
  return outliers;
}

std::vector<TestRow> FlagOutliers(std::vector<TestRow> tests, const OutlierAnalysis& outliers) {
  for (std::size_t i = 0; i < tests.size(); ++i) {
    TestRow& row = tests[i];
    row.flags.erase(std::remove_if(row.flags.begin(), row.flags.end(),
                                   [](const std::string& flag) {
                                     return flag == "short_life" || flag == "long_life";
                                   }),
                    row.flags.end());
    const TailProbability* t = outliers.Of(static_cast<int>(i) + 1);
    if (t != nullptr && t->flagged) {
      row.flags.insert(row.flags.begin(), t->shortLife ? "short_life" : "long_life");
    }
  }
  return tests;
}

std::vector<ReportWarning> WithOutlierWarnings(std::vector<ReportWarning> warnings,
                                               const std::vector<ReportWarning>& outliers) {
  // Before the request's own warnings (--at), as the data's come first.
  auto at = std::find_if(warnings.begin(), warnings.end(),
                         [](const ReportWarning& w) { return w.code == "at_far_outside"; });
  warnings.insert(at, outliers.begin(), outliers.end());
  return warnings;
}

std::vector<CardConstant> CardInUnit(std::vector<CardConstant> card, const OutputUnit& unit) {
  const std::string label = "(" + unit.Label() + ")";
  for (CardConstant& c : card) {
    if (c.key != "E" && c.key != "K" && c.key != "sig_f") continue;
    c.value = unit.Stress(c.value);
    c.lower = unit.Stress(c.lower);
    c.upper = unit.Stress(c.upper);
    c.heldLow = unit.Stress(c.heldLow);
    c.heldHigh = unit.Stress(c.heldHigh);
    const std::string::size_type at = c.meaning.find("(unit of E)");
    if (at != std::string::npos) c.meaning.replace(at, 11, label);
    if (c.key == "E") c.meaning = "elastic modulus " + label + ", as given (not estimated)";
  }
  return card;
}

std::vector<TestRow> TestsInUnit(std::vector<TestRow> tests, const OutputUnit& unit) {
  for (TestRow& row : tests) row.stressAmplitude = unit.Stress(row.stressAmplitude);
  return tests;
}

MeasurementData WithoutRow(const MeasurementData& data, int k, const std::string& reason) {
  MeasurementData rest = data;
  std::vector<ExcludedTest> excluded;
  std::vector<int> kept;
  const std::string problem = ExcludeTests(rest.table, rest.n, rest.columns,
                                           {{"#" + std::to_string(k), reason}}, excluded, kept);
  if (!problem.empty()) throw ReportError(problem);
  // Record numbers stay the file's.
  rest.fileRecords.assign(1, 0);
  for (std::size_t i = 1; i < kept.size(); ++i)
    rest.fileRecords.push_back(data.FileRecord(kept[i]));
  for (ExcludedTest& test : excluded) test.record = data.FileRecord(test.record);
  rest.excluded.insert(rest.excluded.end(), excluded.begin(), excluded.end());
  return rest;
}

}  // namespace enfit::report
