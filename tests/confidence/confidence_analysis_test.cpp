// The optimum, the profile-likelihood intervals and the life bounds on the
// example data (from result files of real fits) and on a large synthetic
// series where the likelihood is nearly quadratic and the Wald intervals of a
// numerical Hessian must agree with the profile intervals.
#include "confidence/engine/confidence_analysis.hpp"

#include <gtest/gtest.h>
#include <Eigen/Dense>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>

#include "confidence/engine/region_search.hpp"
#include "confidence_fixture.hpp"
#include "support/process.hpp"

namespace enfit::confidence {
namespace {

namespace fs = std::filesystem;

const std::string kGolden = std::string(ENFIT_GOLDEN_DIR);
const std::string kExamples = std::string(ENFIT_EXAMPLES_DIR);

// A data set with the result files of a fit of it.
struct Case {
  std::string name;
  std::string data;
  std::vector<std::string> results;
};

// The committed golden runs of the example data, and a fit of the replicate
// series made here with the real binary.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    std::vector<Case> list;
    for (const char* run : {"itMax0-method3", "itMax11-method3", "itMax150-method3"}) {
      const std::string dir = kGolden + "/" + run + "/";
      const std::string itMax = std::string(run).substr(0, std::string(run).find('-'));
      list.push_back({std::string("synthetic-") + run,
                      kExamples + "/steel-synthetic.dat",
                      {dir + "steel-synthetic_GA_" + itMax + ".txt",
                       dir + "steel-synthetic_DASA_" + itMax + ".txt"}});
    }
    // Removed when the test program ends.
    static const enfit::testing::TempDir folder;
    const fs::path dir = folder.path();
    fs::copy_file(kExamples + "/steel-replicates.dat", dir / "steel-replicates.dat",
                  fs::copy_options::overwrite_existing);
    enfit::testing::RunIn(dir, ENFIT_BINARY, "steel-replicates.dat\n200000\n150\n3\n");
    list.push_back({"replicates-itMax150-method3",
                    (dir / "steel-replicates.dat").string(),
                    {(dir / "steel-replicates_GA_itMax150.txt").string(),
                     (dir / "steel-replicates_DASA_itMax150.txt").string()}});
    return list;
  }();
  return cases;
}

struct AnalysedCase {
  MeasurementTable table;
  int n = 0;
  AnalysisInput input;
  Analysis analysis;
};

// Analyses each case once; the tests below look at the results from several
// sides.
const AnalysedCase& RunOf(const Case& c) {
  static std::map<std::string, AnalysedCase> runs;
  auto it = runs.find(c.name);
  if (it != runs.end()) return it->second;
  AnalysedCase& run = runs[c.name];
  run.table = testing::ReadTable(c.data, run.n);
  run.input = testing::InputFor(run.table, run.n, c.results);
  run.input.amplitudes = {0.002, 0.005, 0.01};
  run.input.bandAmplitudes = {0.0015, 0.003, 0.008, 0.02};
  run.input.designs = {{0.9, 0.95}, {0.99, 0.95}};
  run.input.designAmplitudes = run.input.bandAmplitudes;
  run.analysis = Analyse(run.input);
  return run;
}

TEST(ConfidenceAnalysis, RefinedCostIsNeverAboveTheFilesAndIsTheFitsCost) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const AnalysedCase& run = RunOf(c);
    const Analysis& a = run.analysis;
    EXPECT_LE(a.optimum.refinedCost, run.input.fileCost);
    EXPECT_EQ(a.optimum.refinedCost, Cost(run.table, run.n, run.input.E, a.optimum.refined));
    EXPECT_EQ(a.optimum.improved,
              run.input.fileCost - a.optimum.refinedCost > 1e-6 * std::fabs(run.input.fileCost));
    EXPECT_NEAR(a.threshold - a.optimum.refinedCost, 3.841458820694124 / 2, 1e-9);
    // A refined vector on a bound names exactly the parameters on it.
    const SearchBounds bounds;
    for (int i = 1; i <= kParameterCount; ++i) {
      const bool onBound =
          a.optimum.refined[i] == bounds.lower[i] || a.optimum.refined[i] == bounds.upper[i];
      EXPECT_EQ(onBound, std::find(a.optimum.onBound.begin(), a.optimum.onBound.end(), i) !=
                             a.optimum.onBound.end());
    }
  }
}

// Every end is attained by its vector, whose Cost (the fit's) is at the
// threshold, or below it where the end is a search bound.
void ExpectEndAtThreshold(const AnalysedCase& run, const End& end, double valueAtVector) {
  const double cost = Cost(run.table, run.n, run.input.E, end.at);
  EXPECT_EQ(cost, end.cost);
  EXPECT_LE(cost, run.analysis.threshold);
  if (!end.atBound) {
    EXPECT_GT(cost, run.analysis.threshold - 1e-2);
  }
  EXPECT_DOUBLE_EQ(end.value, valueAtVector);
}

TEST(ConfidenceAnalysis, EachEndIsAttainedAtTheThreshold) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const AnalysedCase& run = RunOf(c);
    const Analysis& a = run.analysis;
    const SmoothCost smooth(run.table, run.n, run.input.E);
    for (int i = 0; i < kParameterCount; ++i) {
      SCOPED_TRACE(enfit::kParameters[i + 1].name);
      for (const End* end : {&a.intervals[i].lower, &a.intervals[i].upper}) {
        ExpectEndAtThreshold(run, *end, end->at[i + 1]);
      }
      EXPECT_LE(a.intervals[i].lower.value, a.optimum.refined[i + 1]);
      EXPECT_GE(a.intervals[i].upper.value, a.optimum.refined[i + 1]);
    }
    for (std::size_t k = 0; k < run.input.amplitudes.size(); ++k) {
      const double eps_a = run.input.amplitudes[k];
      for (std::size_t j = 0; j < run.input.probabilities.size(); ++j) {
        const double p = run.input.probabilities[j];
        SCOPED_TRACE("life at " + std::to_string(eps_a) + ", p " + std::to_string(p));
        const Interval& bound = a.lives[k][j];
        for (const End* end : {&bound.lower, &bound.upper}) {
          ExpectEndAtThreshold(run, *end,
                               std::exp(smooth.LogLife(eps_a, p, ToWorking(end->at), nullptr)));
        }
        const double life =
            std::exp(smooth.LogLife(eps_a, p, ToWorking(a.optimum.refined), nullptr));
        EXPECT_LE(bound.lower.value, life * (1 + 1e-12));
        EXPECT_GE(bound.upper.value, life * (1 - 1e-12));
      }
    }
  }
}

// A little beyond each end the profile, minimised from the end's vector and
// from the optimum, lies above the threshold: the end is not short.
TEST(ConfidenceAnalysis, ProfileBeyondEachEndIsAboveTheThreshold) {
  const SearchBounds bounds;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const AnalysedCase& run = RunOf(c);
    const Analysis& a = run.analysis;
    const SmoothCost smooth(run.table, run.n, run.input.E);
    const Working optimum = ToWorking(a.optimum.refined);
    const double rise = a.quantile / 2;
    const double base = smooth.Value(optimum, nullptr);
    auto profileAt = [&](const Target& target, double value, const Working& from) {
      return std::min(Profile(smooth, target, value, from, bounds).cost,
                      Profile(smooth, target, value, optimum, bounds).cost);
    };
    for (int i = 0; i < kParameterCount; ++i) {
      SCOPED_TRACE(enfit::kParameters[i + 1].name);
      const Interval& interval = a.intervals[i];
      const Working low = ToWorking(interval.lower.at), high = ToWorking(interval.upper.at);
      const double step = 0.02 * (high[i] - low[i]);
      if (!interval.lower.atBound) {
        EXPECT_GT(profileAt(Target::Coordinate(i), low[i] - step, low) - base, rise);
      }
      if (!interval.upper.atBound) {
        EXPECT_GT(profileAt(Target::Coordinate(i), high[i] + step, high) - base, rise);
      }
    }
    for (std::size_t k = 0; k < run.input.amplitudes.size(); ++k) {
      for (std::size_t j = 0; j < run.input.probabilities.size(); ++j) {
        const Target target = Target::LogLife(run.input.amplitudes[k], run.input.probabilities[j]);
        SCOPED_TRACE("life at " + std::to_string(target.eps_a) + ", p " + std::to_string(target.p));
        const Interval& bound = a.lives[k][j];
        const double low = std::log(bound.lower.value), high = std::log(bound.upper.value);
        const double step = 0.02 * (high - low);
        EXPECT_GT(profileAt(target, low - step, ToWorking(bound.lower.at)) - base, rise);
        EXPECT_GT(profileAt(target, high + step, ToWorking(bound.upper.at)) - base, rise);
      }
    }
  }
}

TEST(ConfidenceAnalysis, BandHoldsTheRefinedCurveAndTheDesignCurvesLieBelow) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const AnalysedCase& run = RunOf(c);
    const Analysis& a = run.analysis;
    const SmoothCost smooth(run.table, run.n, run.input.E);
    ASSERT_EQ(a.band.size(), run.input.bandAmplitudes.size());
    ASSERT_EQ(a.designs.size(), 2u);
    for (std::size_t k = 0; k < a.band.size(); ++k) {
      const BandPoint& point = a.band[k];
      SCOPED_TRACE(point.eps_a);
      const Working refined = ToWorking(a.optimum.refined);
      const double median = std::exp(smooth.LogLife(point.eps_a, 0.5, refined, nullptr));
      ASSERT_TRUE(point.medianLower.Made() && point.medianUpper.Made());
      EXPECT_LE(*point.medianLower, median * (1 + 1e-12));
      EXPECT_GE(*point.medianUpper, median * (1 - 1e-12));
      // The B-basis lies below the median's band and below the estimate's
      // own N(10 %); the A-basis lies below the B-basis.
      const End& bBasis = a.designs[0].lower[k];
      const End& aBasis = a.designs[1].lower[k];
      ASSERT_TRUE(bBasis.statement.Made() && aBasis.statement.Made());
      EXPECT_LT(bBasis.value, *point.medianLower);
      EXPECT_LT(bBasis.value, std::exp(smooth.LogLife(point.eps_a, 0.1, refined, nullptr)));
      EXPECT_LT(aBasis.value, bBasis.value);
    }
  }
}

// A one-sided bound at confidence C is the end of a two-sided region at
// 2C - 1: its threshold is the refined Cost plus half the chi-square quantile
// there, and its vector lies on that threshold (or the life at the reach).
TEST(ConfidenceAnalysis, DesignCurvesAreOneSidedBoundsAtTheirOwnThresholds) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const AnalysedCase& run = RunOf(c);
    const Analysis& a = run.analysis;
    for (const DesignCurve& design : a.designs) {
      EXPECT_DOUBLE_EQ(design.p, 1 - design.R);
      EXPECT_NEAR(design.threshold - a.optimum.refinedCost, 2.705543454095404 / 2, 1e-9);  // 90 %
      for (const End& end : design.lower) {
        ASSERT_TRUE(end.statement.Made());
        const double cost = Cost(run.table, run.n, run.input.E, end.at);
        EXPECT_LE(cost, design.threshold);
        if (!end.atBound) {
          EXPECT_GT(cost, design.threshold - 0.05);
        }
      }
    }
  }
}

// A bound is the extremum over the region: no vector that attains any other
// end (and lies within this bound's threshold) gives a life beyond it.
TEST(ConfidenceAnalysis, NoEndsVectorBeatsAnyLifeBound) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const AnalysedCase& run = RunOf(c);
    const Analysis& a = run.analysis;
    const SmoothCost smooth(run.table, run.n, run.input.E);
    std::vector<const End*> ends;
    for (const Interval& interval : a.intervals)
      ends.insert(ends.end(), {&interval.lower, &interval.upper});
    for (const auto& row : a.lives) {
      for (const Interval& bound : row) ends.insert(ends.end(), {&bound.lower, &bound.upper});
    }
    for (const DesignCurve& design : a.designs) {
      for (const End& end : design.lower) ends.push_back(&end);
    }
    auto check = [&](double eps_a, double p, const End& bound, int direction, double threshold) {
      for (const End* other : ends) {
        if (!other->statement.Made() || !(other->cost <= threshold)) continue;
        const double life = std::exp(smooth.LogLife(eps_a, p, ToWorking(other->at), nullptr));
        EXPECT_LE(direction * std::log(life / bound.value), 1e-6)
            << "eps_a " << eps_a << " p " << p << " direction " << direction;
      }
    };
    for (std::size_t k = 0; k < run.input.amplitudes.size(); ++k) {
      for (std::size_t j = 0; j < run.input.probabilities.size(); ++j) {
        const double eps_a = run.input.amplitudes[k], p = run.input.probabilities[j];
        check(eps_a, p, a.lives[k][j].lower, -1, a.threshold);
        check(eps_a, p, a.lives[k][j].upper, +1, a.threshold);
      }
    }
    for (const DesignCurve& design : a.designs) {
      for (std::size_t k = 0; k < design.amplitudes.size(); ++k) {
        check(design.amplitudes[k], design.p, design.lower[k], -1, design.threshold);
      }
    }
  }
}

bool SameEnd(const End& x, const End& y) {
  return x.value == y.value && x.atBound == y.atBound && x.at == y.at && x.cost == y.cost;
}

TEST(ConfidenceAnalysis, IsDeterministicWhateverTheThreadCount) {
  const Case& c = Cases().back();
  const AnalysedCase& run = RunOf(c);
  for (int threads : {1, 2, 3}) {
    SCOPED_TRACE(threads);
    AnalysisInput input = run.input;
    input.threads = threads;
    const Analysis again = Analyse(input);
    const Analysis& a = run.analysis;
    EXPECT_EQ(again.optimum.refined, a.optimum.refined);
    EXPECT_EQ(again.optimum.refinedCost, a.optimum.refinedCost);
    for (int i = 0; i < kParameterCount; ++i) {
      EXPECT_TRUE(SameEnd(again.intervals[i].lower, a.intervals[i].lower));
      EXPECT_TRUE(SameEnd(again.intervals[i].upper, a.intervals[i].upper));
    }
    for (std::size_t k = 0; k < a.lives.size(); ++k) {
      for (std::size_t j = 0; j < a.lives[k].size(); ++j) {
        EXPECT_TRUE(SameEnd(again.lives[k][j].lower, a.lives[k][j].lower));
        EXPECT_TRUE(SameEnd(again.lives[k][j].upper, a.lives[k][j].upper));
      }
    }
    for (std::size_t k = 0; k < a.band.size(); ++k) {
      EXPECT_TRUE(again.band[k].medianLower == a.band[k].medianLower);
      EXPECT_TRUE(again.band[k].medianUpper == a.band[k].medianUpper);
    }
    for (std::size_t d = 0; d < a.designs.size(); ++d) {
      for (std::size_t k = 0; k < a.designs[d].lower.size(); ++k) {
        EXPECT_TRUE(SameEnd(again.designs[d].lower[k], a.designs[d].lower[k]));
      }
    }
  }
}

// The calibration draws every simulated series from a generator of its own:
// the thresholds do not depend on how many threads share the work.
TEST(ConfidenceAnalysis, CalibratedThresholdsAreDeterministicWhateverTheThreadCount) {
  const Case& c = Cases()[2];  // the example data, 21 tests
  const AnalysedCase& run = RunOf(c);
  AnalysisInput input = run.input;
  input.calibrationSeries = 24;
  input.threads = 1;
  const Analysis one = Analyse(input);
  input.threads = 3;
  const Analysis three = Analyse(input);
  EXPECT_EQ(one.calibration.used, three.calibration.used);
  EXPECT_EQ(one.calibration.meanStatistic, three.calibration.meanStatistic);
  EXPECT_EQ(one.threshold, three.threshold);
  EXPECT_GE(one.calibration.factor, 1.0);
  EXPECT_NEAR(one.threshold - one.optimum.refinedCost, one.calibration.factor * one.quantile / 2,
              1e-9);
  EXPECT_EQ(one.uncalibratedThreshold, one.optimum.refinedCost + one.quantile / 2);
  for (std::size_t d = 0; d < one.designs.size(); ++d) {
    EXPECT_EQ(one.designs[d].threshold, three.designs[d].threshold);
    EXPECT_TRUE(SameEnd(one.designs[d].lower[0], three.designs[d].lower[0]));
  }
}

TEST(ConfidenceAnalysis, QuantileIsTheChiSquareOneDegree) {
  EXPECT_NEAR(ChiSquareQuantile(0.95), 3.841458820694124, 1e-12);
  EXPECT_NEAR(ChiSquareQuantile(0.99), 6.634896601021214, 1e-12);
  EXPECT_NEAR(ChiSquareQuantile(0.5), 0.454936423119572, 1e-12);
}

// A large series drawn from a known curve: 8 amplitudes of 250 specimens each,
// lives from the Weibull quantile of uniform numbers of a fixed generator.
MeasurementTable LargeSeries(const Vector& truth, double E, int& n) {
  const double amplitudes[] = {0.0016, 0.002, 0.0025, 0.003, 0.004, 0.006, 0.01, 0.02};
  std::mt19937_64 generator(20261215);
  MeasurementTable table(1);
  for (double eps_a : amplitudes) {
    // ETA by bisection on ln(2 ETA).
    double low = -10, high = 60;
    for (int i = 0; i < 200; ++i) {
      const double mid = (low + high) / 2;
      const double r = std::exp(mid);
      const double strain =
          truth[1] / E * std::pow(r, truth[2]) + truth[3] * std::pow(r, truth[2] + truth[4]);
      (strain > eps_a ? low : high) = mid;
    }
    const double ETA = std::exp((low + high) / 2) / 2;
    for (int k = 0; k < 250; ++k) {
      const double u = (static_cast<double>(generator() >> 11) + 0.5) / 9007199254740992.0;
      MeasurementPoint point;
      point[1] = eps_a;
      point[2] = ETA * std::pow(-std::log(u), 1 / truth[5]);
      table.push_back(point);
    }
  }
  n = static_cast<int>(table.size()) - 1;
  return table;
}

TEST(ConfidenceAnalysis, ProfileIntervalsMatchWaldIntervalsOnALargeSeries) {
  const double E = 200000;
  const Vector truth{0, 900, -0.09, 0.35, -0.6, 4.0};
  int n = 0;
  const MeasurementTable table = LargeSeries(truth, E, n);
  AnalysisInput input;
  input.table = &table;
  input.n = n;
  input.E = E;
  input.starts = {truth};
  input.fileParameters = truth;
  input.fileCost = Cost(table, n, E, truth);
  const Analysis a = Analyse(input);
  ASSERT_TRUE(a.optimum.onBound.empty());

  // Hessian in working coordinates by second differences of Cost values. The
  // fit's own Cost has steps of the order of 1e-2 on a series this large
  // (each Newton solution stops at a residual of 1e-8 and moves a whole
  // amplitude's 250 terms at once), too coarse for the small steps the
  // strongly correlated parameters need, so the differences are taken of the
  // smooth twin's values (not of its gradient, which the search itself uses).
  const Working centre = ToWorking(a.optimum.refined);
  const SmoothCost smooth(table, n, E);
  auto costAt = [&](const Working& w) { return smooth.Value(w, nullptr); };
  const Working step{1e-4, 1e-5, 1e-4, 1e-5, 1e-4};
  Eigen::Matrix<double, kParameterCount, kParameterCount> hessian;
  for (int i = 0; i < kParameterCount; ++i) {
    for (int j = 0; j < kParameterCount; ++j) {
      auto at = [&](double si, double sj) {
        Working w = centre;
        w[i] += si * step[i];
        w[j] += sj * step[j];
        return costAt(w);
      };
      hessian(i, j) = (at(1, 1) - at(1, -1) - at(-1, 1) + at(-1, -1)) / (4 * step[i] * step[j]);
    }
  }
  const Eigen::LLT<decltype(hessian)> cholesky(hessian);
  ASSERT_EQ(cholesky.info(), Eigen::Success);
  const auto covariance = cholesky.solve(decltype(hessian)::Identity()).eval();

  for (int i = 0; i < kParameterCount; ++i) {
    SCOPED_TRACE(enfit::kParameters[i + 1].name);
    // With 2000 tests the profile is nearly quadratic: its ends differ from
    // the Wald ends by a few per cent of the half-width, in the direction of
    // the likelihood's slight skew.
    const double halfWidth = std::sqrt(a.quantile * covariance(i, i));
    const double lower = ToWorking(a.intervals[i].lower.at)[i];
    const double upper = ToWorking(a.intervals[i].upper.at)[i];
    EXPECT_NEAR(lower, centre[i] - halfWidth, 0.08 * halfWidth);
    EXPECT_NEAR(upper, centre[i] + halfWidth, 0.08 * halfWidth);
    // The truth lies within the interval (it would fail 5 % of seeds; this
    // one is fixed).
    EXPECT_LT(lower, ToWorking(truth)[i]);
    EXPECT_GT(upper, ToWorking(truth)[i]);
  }
}

}  // namespace
}  // namespace enfit::confidence
