// Why the data decide little: the findings a series gives (counted over its
// failures, not its tests; the scatter on the edge of its search unless it is
// held), and the one wording every view prints.
#include <gtest/gtest.h>

#include <vector>

#include "report/analysis/weak_data.hpp"

namespace {

namespace confidence = enfit::confidence;
using namespace enfit::report;

struct Specimen {
  double eps_a;
  bool runout;
};

MeasurementData Tests(const std::vector<Specimen>& tests) {
  MeasurementData data;
  data.table.resize(1);
  for (const Specimen& t : tests) {
    enfit::MeasurementPoint point{};
    point[1] = t.eps_a;
    point[2] = t.runout ? 1e7 : 1e4;
    point.runout = t.runout;
    data.table.push_back(point);
    ++data.n;
  }
  return data;
}

// `failures` failures spread over `amplitudes` amplitudes, and `runouts` runouts.
MeasurementData Series(int failures, int amplitudes, int runouts) {
  std::vector<Specimen> tests;
  for (int i = 0; i < failures; ++i) tests.push_back({0.002 + 0.001 * (i % amplitudes), false});
  for (int i = 0; i < runouts; ++i) tests.push_back({0.0015, true});
  return Tests(tests);
}

enum class Scatter { Inside, Lower, Upper };

TEST(WeakData, FindingsOfASeries) {
  const struct Case {
    const char* what;
    MeasurementData data;
    confidence::Scatter stated;
    bool shapeHeld;
    Scatter at;
    bool analysisBox;
    std::vector<WeakDataKind> kinds;
    std::vector<int> counts;
    Side side;  // of the scatter finding's subject
  } cases[] = {
      {"enough failures at enough amplitudes",
       Series(12, 4, 0),
       confidence::Scatter::Weibull,
       false,
       Scatter::Inside,
       true,
       {},
       {},
       Side::None},
      {"runouts are not failures",
       Series(9, 4, 5),
       confidence::Scatter::Weibull,
       false,
       Scatter::Inside,
       true,
       {WeakDataKind::FewFailures},
       {9},
       Side::None},
      {"few failures at two amplitudes",
       Series(5, 2, 0),
       confidence::Scatter::Lognormal,
       false,
       Scatter::Inside,
       true,
       {WeakDataKind::FewFailures, WeakDataKind::FewAmplitudes},
       {5, 2},
       Side::None},
      {"a held shape is neither biased nor on a bound",
       Series(5, 1, 2),
       confidence::Scatter::Weibull,
       true,
       Scatter::Upper,
       true,
       {WeakDataKind::FewFailuresScatterHeld, WeakDataKind::FewAmplitudes},
       {5, 1},
       Side::None},
      {"BETA at the analysis's upper limit",
       Series(12, 4, 0),
       confidence::Scatter::Weibull,
       false,
       Scatter::Upper,
       true,
       {WeakDataKind::ScatterAtSearchLimit},
       {0},
       Side::Upper},
      {"BETA on the lower bound",
       Series(12, 4, 0),
       confidence::Scatter::Weibull,
       false,
       Scatter::Lower,
       true,
       {WeakDataKind::ScatterOnBound},
       {0},
       Side::Lower},
      {"BETA on the optimisers' upper bound",
       Series(12, 4, 0),
       confidence::Scatter::Weibull,
       false,
       Scatter::Upper,
       false,
       {WeakDataKind::ScatterOnBound},
       {0},
       Side::Upper},
      {"SIGMA at the analysis's lower limit",
       Series(12, 4, 0),
       confidence::Scatter::Lognormal,
       false,
       Scatter::Lower,
       true,
       {WeakDataKind::ScatterAtSearchLimit},
       {0},
       Side::Lower},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const confidence::SearchBounds box = confidence::SearchBounds::For(c.stated);
    std::vector<double> parameters{0, 900, -0.09, 0.3, -0.55, 0};
    parameters[5] = c.at == Scatter::Lower   ? box.lower[5]
                    : c.at == Scatter::Upper ? box.upper[5]
                                             : 0.5 * (box.lower[5] + box.upper[5]);
    confidence::FixedConstants fixed;
    if (c.shapeHeld) fixed.push_back({confidence::Constant::Shape, parameters[5]});
    const std::vector<WeakDataFinding> findings =
        WeakDataOf(c.data, fixed, c.stated, parameters, box, c.analysisBox);
    ASSERT_EQ(findings.size(), c.kinds.size());
    for (std::size_t i = 0; i < findings.size(); ++i) {
      EXPECT_EQ(findings[i].kind, c.kinds[i]);
      EXPECT_EQ(findings[i].count, c.counts[i]);
      EXPECT_EQ(findings[i].scatter, c.stated);
      const bool onBound = c.kinds[i] == WeakDataKind::ScatterAtSearchLimit ||
                           c.kinds[i] == WeakDataKind::ScatterOnBound;
      ASSERT_EQ(findings[i].subject.has_value(), onBound);
      if (!onBound) continue;
      EXPECT_EQ(*findings[i].subject, IntervalKey(c.stated, 5, c.side));
      EXPECT_EQ(findings[i].value, parameters[5]);
    }
  }
}

// The JSON file's small_series, the text's and the HTML's notes read these.
TEST(WeakData, EachKindIsWordedOnce) {
  const struct {
    WeakDataFinding finding;
    const char* text;
  } cases[] = {
      {{WeakDataKind::FewFailures, std::nullopt, confidence::Scatter::Weibull, 3},
       "only 3 failures: in series this small the fitted Weibull shape tends to come out too "
       "high, so the scatter is likely underestimated, and the bounds rest heavily on the model"},
      {{WeakDataKind::FewFailures, std::nullopt, confidence::Scatter::Lognormal, 1},
       "only 1 failure: in series this small the fitted SIGMA tends to come out too low, so the "
       "scatter is likely underestimated, and the bounds rest heavily on the model"},
      {{WeakDataKind::FewFailuresScatterHeld, std::nullopt, confidence::Scatter::Weibull, 6},
       "only 6 failures: the bounds rest heavily on the model"},
      {{WeakDataKind::FewAmplitudes, std::nullopt, confidence::Scatter::Weibull, 1},
       "failures at only 1 strain amplitude: the shape of the curve, and every life away from it, "
       "rests on the model rather than on the data"},
      {{WeakDataKind::FewAmplitudes, std::nullopt, confidence::Scatter::Weibull, 2},
       "failures at only 2 strain amplitudes: the shape of the curve, and every life away from "
       "them, rests on the model rather than on the data"},
      {{WeakDataKind::ScatterAtSearchLimit,
        IntervalKey(confidence::Scatter::Lognormal, 5, Side::Lower), confidence::Scatter::Lognormal,
        0, 0.01},
       "the lognormal SIGMA is at the limit of the range the analysis searches (0.01): the lives "
       "at each amplitude lie so close together that the likelihood keeps rising as the scatter "
       "shrinks, so the scatter is too small to measure and the bounds rest on the model"},
      {{WeakDataKind::ScatterOnBound, IntervalKey(confidence::Scatter::Weibull, 5, Side::Upper),
        confidence::Scatter::Weibull, 0, 100},
       "the Weibull shape BETA is on its search bound: the data do not fix the scatter, and the "
       "bounds rest heavily on the model"},
  };
  for (const auto& c : cases) EXPECT_EQ(WeakDataText(c.finding), c.text);
}

}  // namespace
