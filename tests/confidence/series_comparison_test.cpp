// The comparison of series on the example data and on copies of it with
// every life scaled by a known factor, where the answers are known: the
// pooled fit is the fit of the concatenated file, a copy shifted along the
// life axis fits the same shape, the ratio of median lives is the factor and
// its interval is symmetric about it on the log scale, with each end where
// the profile of the log ratio (computed here by nesting the single-series
// life profiles) crosses the threshold.
#include "confidence/studies/series_comparison.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence_fixture.hpp"

namespace enfit::confidence {
namespace {

const std::string kRun = std::string(ENFIT_GOLDEN_DIR) + "/itMax150-method3/";
const std::string kData = std::string(ENFIT_EXAMPLES_DIR) + "/steel-synthetic.dat";

// An example series and the starts of a fit of it.
struct Base {
  MeasurementTable table;
  int n = 0;
  AnalysisInput fit;
};
// The example series with its committed fit: the pooled fit's case.
const Base& Synthetic() {
  static const Base base = [] {
    Base b;
    b.table = testing::ReadTable(kData, b.n);
    b.fit = testing::InputFor(
        b.table, b.n,
        {kRun + "steel-synthetic_GA_itMax150.txt", kRun + "steel-synthetic_DASA_itMax150.txt"});
    return b;
  }();
  return base;
}
// The replicate series, started from the values it was drawn with and a
// vector beside them. Its optimum lies well inside the search bounds, and so
// does that of a copy with lives scaled by 0.5 or 2, which is the same curve
// moved along the life axis.
const Base& Replicates() {
  static const Base base = [] {
    Base b;
    b.table = testing::ReadTable(std::string(ENFIT_EXAMPLES_DIR) + "/steel-replicates.dat", b.n);
    b.fit.E = 200000;
    b.fit.starts = {{0, 1200, -0.1, 0.5, -0.6, 3.5}, {0, 1000, -0.09, 0.3, -0.55, 3}};
    b.fit.fileParameters = b.fit.starts[0];
    b.fit.fileCost = Cost(b.table, b.n, b.fit.E, b.fit.fileParameters);
    return b;
  }();
  return base;
}

// The curve whose lives are `factor` times those of p at every amplitude:
// (2 factor ETA)^b = factor^b (2 ETA)^b, so sig_f and eps_f take the factor.
Vector Shifted(Vector p, double factor) {
  p[1] *= std::pow(factor, -p[2]);
  p[3] *= std::pow(factor, -(p[2] + p[4]));
  return p;
}

// A copy of the base series with every life times factor (runouts stay
// runouts), with the fit's starts moved with it.
struct Copy {
  MeasurementTable table;
  SeriesInput input;
};
Copy ScaledCopy(double factor, const Base& base = Replicates()) {
  Copy copy;
  copy.table = base.table;
  for (int k = 1; k <= base.n; ++k) copy.table[k][2] *= factor;
  copy.input.n = base.n;
  for (const Vector& start : base.fit.starts) copy.input.starts.push_back(Shifted(start, factor));
  copy.input.fileParameters = Shifted(base.fit.fileParameters, factor);
  copy.input.fileCost = Cost(copy.table, base.n, base.fit.E, copy.input.fileParameters);
  return copy;
}

ComparisonInput InputOf(std::vector<Copy>& copies, std::vector<double> amplitudes,
                        const Base& base = Replicates()) {
  ComparisonInput input;
  input.E = base.fit.E;
  input.amplitudes = std::move(amplitudes);
  for (Copy& copy : copies) {
    copy.input.table = &copy.table;
    input.series.push_back(copy.input);
  }
  return input;
}

TEST(ChiSquarePValue, AgreesWithClosedForms) {
  for (double x : {0.1, 1.0, 3.841459, 10.0}) {
    EXPECT_NEAR(ChiSquarePValue(x, 1), std::erfc(std::sqrt(x / 2)), 1e-12) << x;
    EXPECT_NEAR(ChiSquarePValue(x, 2), std::exp(-x / 2), 1e-12) << x;
    // Four degrees of freedom: exp(-x/2) (1 + x/2).
    EXPECT_NEAR(ChiSquarePValue(x, 4), std::exp(-x / 2) * (1 + x / 2), 1e-12) << x;
  }
  EXPECT_EQ(ChiSquarePValue(0, 5), 1);
}

TEST(SeriesComparison, PooledFitIsTheFitOfTheConcatenatedFile) {
  // The second series: lives 1.5 times longer, the two longest runouts.
  const Base& base = Synthetic();
  std::vector<Copy> copies{ScaledCopy(1, base), ScaledCopy(1.5, base)};
  copies[1].table[1].runout = true;
  copies[1].table[2].runout = true;
  const Comparison c = CompareSeries(InputOf(copies, {}, base));

  MeasurementTable concatenated = copies[0].table;
  concatenated.insert(concatenated.end(), copies[1].table.begin() + 1, copies[1].table.end());
  AnalysisInput input = base.fit;
  const int n = 2 * base.n;
  input.table = &concatenated;
  input.n = n;
  input.starts.insert(input.starts.end(), copies[1].input.starts.begin(),
                      copies[1].input.starts.end());
  input.fileCost = Cost(concatenated, n, input.E, input.fileParameters);
  input.probabilities = {};
  const Analysis single = Analyse(input);

  EXPECT_NEAR(c.pooled.cost, single.optimum.refinedCost,
              1e-7 * std::fabs(single.optimum.refinedCost));
  EXPECT_NEAR(c.pooled.cost, Cost(concatenated, n, input.E, c.pooled.parameters[0]), 1e-9);
  for (int i = 1; i <= kParameterCount; ++i) {
    EXPECT_NEAR(c.pooled.parameters[0][i], single.optimum.refined[i],
                1e-4 * std::fabs(single.optimum.refined[i]))
        << i;
    EXPECT_EQ(c.pooled.parameters[0][i], c.pooled.parameters[1][i]) << i;
  }
}

// The minimum over s of the two series' life profiles at s and s + t: the
// profile of the log ratio t in the model of separate fits, by golden
// section over s.
double NestedProfile(const SmoothCost& first, const SmoothCost& other, double eps_a, double t,
                     const Working& c1, const Working& c2) {
  const SearchBounds bounds;
  const Target target = Target::LogLife(eps_a, 0.5);
  const double s0 = first.LogLife(eps_a, 0.5, c1, nullptr);
  auto sum = [&](double s) {
    return Profile(first, target, s, c1, bounds).cost +
           Profile(other, target, s + t, c2, bounds).cost;
  };
  const double phi = (std::sqrt(5.0) - 1) / 2;
  double a = s0 - 2 + std::min(0.0, t), b = s0 + 2 + std::max(0.0, t);
  double x1 = b - phi * (b - a), x2 = a + phi * (b - a);
  double f1 = sum(x1), f2 = sum(x2);
  for (int i = 0; i < 60; ++i) {
    if (f1 < f2) {
      b = x2, x2 = x1, f2 = f1, x1 = b - phi * (b - a), f1 = sum(x1);
    } else {
      a = x1, x1 = x2, f1 = f2, x2 = a + phi * (b - a), f2 = sum(x2);
    }
  }
  return std::min(f1, f2);
}

struct ScaleCase {
  double factor;
};

class ScaledSeries : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledSeries, RatioIsTheFactorWithASymmetricProfileInterval) {
  const double factor = GetParam().factor;
  std::vector<Copy> copies{ScaledCopy(1), ScaledCopy(factor)};
  const std::vector<double> amplitudes{0.015, 0.005, 0.0025};
  const Comparison c = CompareSeries(InputOf(copies, amplitudes));
  const int n = Replicates().n;

  // A copy moved along the life axis fits as well with its own curve: its
  // Cost is higher by n ln(factor) (each density is divided by the factor),
  // and one shape serves both, so the same-scatter statistic vanishes.
  const double cost0 = Cost(copies[0].table, n, Replicates().fit.E, c.separate.parameters[0]);
  const double cost1 = Cost(copies[1].table, n, Replicates().fit.E, c.separate.parameters[1]);
  EXPECT_NEAR(cost1 - cost0, n * std::log(factor), 1e-5);
  EXPECT_LT(c.sameScatterOnly.statistic, 1e-4);
  EXPECT_EQ(c.sameCurveAndScatter.dof, 5);
  EXPECT_EQ(c.sameCurveOnly.dof, 4);
  EXPECT_EQ(c.sameScatterOnly.dof, 1);
  if (factor == 1) {
    EXPECT_LT(c.sameCurveAndScatter.statistic, 1e-4);
    EXPECT_GT(c.sameCurveAndScatter.pValue.value, 0.999);
  } else {
    EXPECT_GT(c.sameCurveAndScatter.statistic, 10);
    EXPECT_LT(c.sameCurveAndScatter.pValue.value, 0.01);
  }
  // Nested models: no smaller model fits better than one that holds it.
  EXPECT_GE(c.pooled.cost, c.sameCurve.cost - 1e-9);
  EXPECT_GE(c.pooled.cost, c.sameScatter.cost - 1e-9);
  EXPECT_GE(c.sameCurve.cost, c.separate.cost - 1e-9);
  EXPECT_GE(c.sameScatter.cost, c.separate.cost - 1e-9);

  ASSERT_EQ(c.ratios.size(), amplitudes.size());
  const SmoothCost first(copies[0].table, n, Replicates().fit.E);
  const SmoothCost other(copies[1].table, n, Replicates().fit.E);
  const Working c1 = ToWorking(c.separate.parameters[0]);
  const Working c2 = ToWorking(c.separate.parameters[1]);
  const double minimum = first.Value(c1, nullptr) + other.Value(c2, nullptr);
  for (const MedianRatio& r : c.ratios) {
    SCOPED_TRACE(r.eps_a);
    ASSERT_TRUE(r.lowerStatement.Made() && r.upperStatement.Made());
    // Each end is attained within the region, by the fit's own Cost.
    for (const Vector* at : {r.lowerAt, r.upperAt}) {
      EXPECT_LE(Cost(copies[0].table, n, Replicates().fit.E, at[0]) +
                    Cost(copies[1].table, n, Replicates().fit.E, at[1]),
                c.separate.cost + c.quantile / 2);
    }
    EXPECT_NEAR(r.ratio, factor, 1e-4 * factor);
    EXPECT_LT(r.lower, factor);
    EXPECT_GT(r.upper, factor);
    // Exchanging the series maps the region onto itself and t onto
    // 2 ln(factor) - t.
    EXPECT_NEAR(std::log(r.lower) + std::log(r.upper), 2 * std::log(factor), 2e-3);
    // Each end is where the profile of the log ratio crosses minimum + q/2
    // (less the search's margin), and beyond it the profile is above.
    const double threshold = minimum + c.quantile / 2;
    for (double end : {std::log(r.lower), std::log(r.upper)}) {
      EXPECT_NEAR(NestedProfile(first, other, r.eps_a, end, c1, c2), threshold, 3e-3);
      const double beyond = end + 0.05 * (end - std::log(factor));
      EXPECT_GT(NestedProfile(first, other, r.eps_a, beyond, c1, c2), threshold);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, ScaledSeries, ::testing::Values(ScaleCase{1}, ScaleCase{2}),
                         [](const auto& info) {
                           return "factor" + std::to_string(static_cast<int>(info.param.factor));
                         });

TEST(SeriesComparison, SimulatedSetsGiveThePValuesAndScaleTheRatiosThreshold) {
  std::vector<Copy> copies{ScaledCopy(1), ScaledCopy(2)};
  ComparisonInput input = InputOf(copies, {0.005});
  const Comparison plain = CompareSeries(input);
  input.calibrationSeries = 4;
  input.threads = 1;
  const Comparison c = CompareSeries(input);
  input.threads = 3;
  const Comparison again = CompareSeries(input);

  EXPECT_EQ(c.calibration.series, 4);
  EXPECT_EQ(c.calibration.eps_a, 0.005);
  const ComparisonCalibration& cal = c.calibration;
  for (const auto& [test, chiSquare, other, simulated] :
       {std::tuple{&c.sameCurveAndScatter, &plain.sameCurveAndScatter, &again.sameCurveAndScatter,
                   &cal.sameCurveAndScatter},
        std::tuple{&c.sameCurveOnly, &plain.sameCurveOnly, &again.sameCurveOnly, &cal.sameCurve},
        std::tuple{&c.sameScatterOnly, &plain.sameScatterOnly, &again.sameScatterOnly,
                   &cal.sameScatter},
        std::tuple{&c.pooledInSameCurve, &plain.pooledInSameCurve, &again.pooledInSameCurve,
                   &cal.pooledInSameCurve},
        std::tuple{&c.pooledInSameScatter, &plain.pooledInSameScatter, &again.pooledInSameScatter,
                   &cal.pooledInSameScatter}}) {
    EXPECT_EQ(test->statistic, chiSquare->statistic);
    EXPECT_GE(test->factor, 1);
    EXPECT_EQ(test->pValueUncalibrated, chiSquare->pValue.value);
    EXPECT_FALSE(chiSquare->pValue.Simulated());
    EXPECT_EQ(chiSquare->factor, 1);
    // The p-value counts the simulated sets of its own hypothesis at or
    // above the data's statistic.
    int atLeast = 0;
    for (double w : simulated->statistics) atLeast += w >= test->statistic ? 1 : 0;
    ASSERT_TRUE(test->pValue.Simulated());
    EXPECT_EQ(test->pValue.simulations, simulated->used);
    EXPECT_EQ(test->pValue.atLeast, atLeast);
    EXPECT_EQ(test->pValue.value, (1.0 + atLeast) / (simulated->used + 1));
    EXPECT_EQ(test->pValue.value, other->pValue.value);  // whatever the thread count
  }
  EXPECT_EQ(c.threshold, c.quantile * c.calibration.ratio.factor);
  EXPECT_EQ(plain.threshold, plain.quantile);

  // The calibrated interval holds the chi-square one, and its ends are where
  // the profile of the log ratio crosses minimum + threshold / 2.
  ASSERT_EQ(c.ratios.size(), 1u);
  const MedianRatio& r = c.ratios[0];
  ASSERT_TRUE(r.lowerStatement.Made() && r.upperStatement.Made());
  EXPECT_EQ(r.lower, again.ratios[0].lower);
  EXPECT_EQ(r.upper, again.ratios[0].upper);
  EXPECT_LE(r.lower, plain.ratios[0].lower);
  EXPECT_GE(r.upper, plain.ratios[0].upper);
  const int n = Replicates().n;
  const SmoothCost first(copies[0].table, n, Replicates().fit.E);
  const SmoothCost other(copies[1].table, n, Replicates().fit.E);
  const Working c1 = ToWorking(c.separate.parameters[0]);
  const Working c2 = ToWorking(c.separate.parameters[1]);
  const double threshold = first.Value(c1, nullptr) + other.Value(c2, nullptr) + c.threshold / 2;
  for (double end : {std::log(r.lower), std::log(r.upper)}) {
    EXPECT_NEAR(NestedProfile(first, other, r.eps_a, end, c1, c2), threshold, 3e-3);
  }
}

TEST(SeriesComparison, ThreeSeriesCountTheirDegreesOfFreedomAndRatios) {
  std::vector<Copy> copies{ScaledCopy(1), ScaledCopy(2), ScaledCopy(0.5)};
  const Comparison c = CompareSeries(InputOf(copies, {0.004}));
  EXPECT_EQ(c.sameCurveAndScatter.dof, 10);
  EXPECT_EQ(c.sameCurveOnly.dof, 8);
  EXPECT_EQ(c.sameScatterOnly.dof, 2);
  EXPECT_EQ(c.pooledInSameCurve.dof, 2);
  EXPECT_EQ(c.pooledInSameScatter.dof, 8);
  EXPECT_LT(c.sameScatterOnly.statistic, 1e-4);
  ASSERT_EQ(c.ratios.size(), 2u);
  EXPECT_EQ(c.ratios[0].series, 1);
  EXPECT_NEAR(c.ratios[0].ratio, 2, 2e-4);
  EXPECT_EQ(c.ratios[1].series, 2);
  EXPECT_NEAR(c.ratios[1].ratio, 0.5, 5e-5);
  // The interval of a series half as long is that of one twice as long,
  // inverted: the first series stands in the same relation to both.
  EXPECT_NEAR(c.ratios[1].lower * c.ratios[0].upper, 1, 2e-3);
  EXPECT_NEAR(c.ratios[1].upper * c.ratios[0].lower, 1, 2e-3);
}

}  // namespace
}  // namespace enfit::confidence
