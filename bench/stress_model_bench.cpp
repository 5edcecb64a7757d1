// What the stress amplitudes add to the card, on series drawn from one
// compatible material (E 200 GPa, sig_f' 1000 MPa, b -0.09, eps_f' 0.4,
// c' -0.6, Weibull BETA 3, stress scatter s = 0.03 of ln sigma_a about the
// cyclic curve the constants imply): the errors of b and sig_f' of the joint
// estimate against the lives alone; how often the card's joint intervals
// (95 %, each end at its threshold calibrated by INNER series of lives and
// stresses drawn from the joint estimate, as the report computes them) cover
// the true constants; the likelihood-ratio test's size at 5 % (its chi-square
// p-value, and the simulated one the report prints, from INNER series); and
// the practical verdict's rates, on the
// compatible truth and on stresses from a K' 20 % above the implied one.
// Lives from three tests per amplitude, strain amplitudes log-spaced from
// 0.02 down to 0.003; every draw from this program's own seeded generator.
// With SCATTER "lognormal" the lives are lognormal instead (median on the
// same curve, SIGMA 0.257 of ln N) and the card's intervals are those of the
// lognormal model on the joint Cost, as the report states them beside the
// Weibull ones; the verdict stays the Weibull one, as in the report.
//
//   stress_model_bench TESTS SERIES [FIRST_SEED [INNER [THREADS [SCATTER]]]]
#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/region_search.hpp"
#include "confidence/studies/compatibility.hpp"
#include "confidence/studies/exponent_interval.hpp"

namespace {

using enfit::MeasurementPoint;
using enfit::MeasurementTable;
using enfit::Vector;
using namespace enfit::confidence;

constexpr double kE = 200000;
// sig_f, b, eps_f, c (c' = b + c = -0.6), BETA.
const Vector kTruth{0, 1000, -0.09, 0.4, -0.51, 3};
constexpr double kStressScatter = 0.03;
// The lognormal truth's SIGMA of ln N about the median on the same curve.
constexpr double kTrueSigma = 0.257;

double Uniform(std::mt19937_64& generator) {
  return (static_cast<double>(generator() >> 11) + 0.5) * 0x1.0p-53;
}

// The Weibull scale ETA (cycles) at eps_a: the root of the
// strain-life equation in ln 2N, by bisection.
double ScaleAt(double eps_a) {
  double low = 0, high = 40;
  for (int i = 0; i < 200; ++i) {
    const double t = (low + high) / 2;
    const double e = kTruth[1] / kE * std::exp(kTruth[2] * t) +
                     kTruth[3] * std::exp((kTruth[2] + kTruth[4]) * t);
    (e > eps_a ? low : high) = t;
  }
  return std::exp((low + high) / 2) / 2;
}

struct Draw {
  MeasurementTable table{MeasurementPoint{}};
  std::vector<double> stress{0};
  int n = 0;
};

Draw DrawSeries(int tests, unsigned long long seed, double strengthFactor, Scatter scatter) {
  std::mt19937_64 generator(seed);
  const boost::math::normal_distribution<double> normal;
  const int amplitudes = tests / 3;
  const double lnK = std::log(ImpliedK(kTruth) * strengthFactor), nPrime = ImpliedN(kTruth);
  Draw d;
  for (int k = 0; k < tests; ++k) {
    const int level = k % amplitudes;
    const double eps_a =
        std::exp(std::log(0.02) + level * (std::log(0.003) - std::log(0.02)) / (amplitudes - 1));
    MeasurementPoint point{};
    point[1] = eps_a;
    point[2] = scatter == Scatter::Weibull
                   ? ScaleAt(eps_a) * std::pow(-std::log(Uniform(generator)), 1 / kTruth[5])
                   : ScaleAt(eps_a) *
                         std::exp(kTrueSigma * boost::math::quantile(normal, Uniform(generator)));
    d.table.push_back(point);
    const double z = boost::math::quantile(normal, Uniform(generator));
    d.stress.push_back(
        std::exp(CurveLogStress(eps_a, kE, lnK, nPrime, nullptr, nullptr) + kStressScatter * z));
    ++d.n;
  }
  return d;
}

struct Fits {
  bool ok = false;
  Vector lives, joint;
  Compatibility test;
  CyclicCurve curve;
};

Fits FitBoth(const Draw& d) {
  Fits f;
  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull);
  const SmoothCost cost(d.table, d.n, kE, Scatter::Weibull, bounds);
  // The lives alone from a start away from the truth, as a refinement from
  // an optimiser's point would be.
  const Vector start{0, 800, -0.1, 0.3, -0.5, 3};
  const LocalMinimum minimum = MinimiseFrom(cost, ToWorking(start, bounds), bounds);
  if (minimum.Failed()) return f;
  f.lives = ToParameters(minimum.w, bounds);
  f.curve = FitCyclicCurve(d.table, d.n, d.stress, {}, kE, 0.95);
  f.test = TestCompatibility(d.table, d.n, kE, f.lives, enfit::Cost(d.table, d.n, kE, f.lives),
                             f.curve, d.stress);
  if (!f.test.statement.Made()) return f;
  f.joint = f.test.constrained;
  f.ok = true;
  return f;
}

// The stress amplitudes of the series as the joint Cost's second response.
StressResponses ResponsesOf(const Draw& d) {
  StressResponses r;
  for (int k = 1; k <= d.n; ++k) {
    r.strainAmplitude.push_back(d.table[k][1]);
    r.modulus.push_back(kE);
    r.logStress.push_back(std::log(d.stress[k]));
  }
  return r;
}

// The card's intervals of sig_f', b, eps_f', c', BETA as the report states
// them from the joint estimate: the engine's analysis on the joint Cost with
// its calibration, and the c' interval at its calibrated thresholds.
std::vector<Interval> CardIntervals(const Draw& d, const Fits& f, int inner, int threads,
                                    Scatter scatter) {
  AnalysisInput input;
  input.table = &d.table;
  input.n = d.n;
  input.E = kE;
  input.stresses = ResponsesOf(d);
  input.starts = {f.joint, f.lives};
  input.fileParameters = f.joint;
  const SearchBounds bounds = SearchBounds::For(Scatter::Weibull);
  const SmoothCost joint(d.table, d.n, kE, Scatter::Weibull, bounds, input.stresses);
  input.fileCost =
      enfit::Cost(d.table, d.n, kE, f.joint) + joint.StressPart(ToWorking(f.joint, bounds));
  input.level = 0.95;
  input.amplitudes = {d.table[1][1]};
  input.probabilities = {0.1, 0.5, 0.9};
  input.designs.clear();
  input.calibrationSeries = inner;
  input.threads = threads;
  if (scatter == Scatter::Lognormal) {
    // The lognormal model beside, from the Weibull joint estimate.
    input = LognormalInput(input, f.joint);
    const Analysis analysis = Analyse(input);
    const Vector& p = analysis.optimum.refined;
    const Interval sum = ExponentSumInterval(d.table, d.n, kE, p, analysis.optimum.refinedCost,
                                             ThresholdsOf(analysis, Target::ExponentSum()),
                                             Scatter::Lognormal, {}, {}, input.stresses);
    return {analysis.intervals[0], analysis.intervals[1], analysis.intervals[2], sum,
            analysis.intervals[4]};
  }
  const Analysis analysis = Analyse(input);
  const Vector& p = analysis.optimum.refined;
  const Interval sum = ExponentSumInterval(
      d.table, d.n, kE, p,
      enfit::Cost(d.table, d.n, kE, p) + joint.StressPart(ToWorking(p, bounds)),
      ThresholdsOf(analysis, Target::ExponentSum()), Scatter::Weibull, {}, {}, input.stresses);
  return {analysis.intervals[0], analysis.intervals[1], analysis.intervals[2], sum,
          analysis.intervals[4]};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: stress_model_bench TESTS SERIES [FIRST_SEED]\n");
    return 2;
  }
  const int tests = std::atoi(argv[1]), series = std::atoi(argv[2]);
  const unsigned long long first = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
  const int inner = argc > 4 ? std::atoi(argv[4]) : 400;
  const int threads = argc > 5 ? std::atoi(argv[5]) : 2;
  const Scatter scatter =
      argc > 6 && std::string(argv[6]) == "lognormal" ? Scatter::Lognormal : Scatter::Weibull;
  int missed[5][2] = {};
  int used = 0, rejected = 0, rejectedSimulated = 0, compatible = 0, covered[5] = {0, 0, 0, 0, 0};
  double livesB = 0, jointB = 0, livesS = 0, jointS = 0;
  const double truth[] = {kTruth[1], kTruth[2], kTruth[3], kTruth[2] + kTruth[4],
                          scatter == Scatter::Weibull ? kTruth[5] : kTrueSigma};
  for (int i = 0; i < series; ++i) {
    const Draw d = DrawSeries(tests, first + i, 1.0, scatter);
    const Fits f = FitBoth(d);
    if (!f.ok) continue;
    ++used;
    livesB += (f.lives[2] - kTruth[2]) * (f.lives[2] - kTruth[2]);
    jointB += (f.joint[2] - kTruth[2]) * (f.joint[2] - kTruth[2]);
    const double livesLog = std::log(f.lives[1] / kTruth[1]);
    const double jointLog = std::log(f.joint[1] / kTruth[1]);
    livesS += livesLog * livesLog;
    jointS += jointLog * jointLog;
    rejected += f.test.chiSquarePValue < 0.05;
    // The p-value the report prints: from INNER series of lives and stresses
    // drawn from the constrained estimate.
    const Compatibility simulated =
        TestCompatibility(d.table, d.n, kE, f.lives, enfit::Cost(d.table, d.n, kE, f.lives),
                          f.curve, d.stress, {}, inner, threads);
    rejectedSimulated += simulated.statement.Made() && simulated.pValue.value < 0.05;
    compatible += f.test.compatible;
    const std::vector<Interval> intervals = CardIntervals(d, f, inner, threads, scatter);
    for (int j = 0; j < 5; ++j) {
      const bool below = truth[j] < intervals[j].lower.value;
      const bool above = truth[j] > intervals[j].upper.value;
      covered[j] += !below && !above;
      missed[j][0] += below;  // the lower end lies above the truth
      missed[j][1] += above;
    }
  }
  int offUsed = 0, offIncompatible = 0, offRejected = 0;
  for (int i = 0; i < series; ++i) {
    const Fits f = FitBoth(DrawSeries(tests, first + 100000 + i, 1.2, scatter));
    if (!f.ok) continue;
    ++offUsed;
    offIncompatible += !f.test.compatible;
    offRejected += f.test.chiSquarePValue < 0.05;
  }
  auto rate = [](int count, int of) { return of > 0 ? 100.0 * count / of : NAN; };
  const char* shape = scatter == Scatter::Weibull ? "BETA" : "SIGMA";
  std::printf("tests %d, series %d (used %d; K' 20 %% off: %d)\n", tests, series, used, offUsed);
  std::printf("rms error of b: lives alone %.4f, joint %.4f\n", std::sqrt(livesB / used),
              std::sqrt(jointB / used));
  std::printf("rms error of ln sig_f': lives alone %.4f, joint %.4f\n", std::sqrt(livesS / used),
              std::sqrt(jointS / used));
  std::printf(
      "coverage of the card's joint 95 %% intervals (calibrated by %d series): sig_f' %.1f, "
      "b %.1f, eps_f' %.1f, c' %.1f, %s %.1f %%\n",
      inner, rate(covered[0], used), rate(covered[1], used), rate(covered[2], used),
      rate(covered[3], used), shape, rate(covered[4], used));
  const char* names[] = {"sig_f'", "b", "eps_f'", "c'", shape};
  for (int j = 0; j < 5; ++j) {
    std::printf("  %-6s truth below the lower end %.1f %%, above the upper end %.1f %%\n", names[j],
                rate(missed[j][0], used), rate(missed[j][1], used));
  }
  std::printf("likelihood-ratio test, chi-square p below 0.05: %.1f %% (size)\n",
              rate(rejected, used));
  std::printf("likelihood-ratio test, simulated p below 0.05: %.1f %% (size, %d series each)\n",
              rate(rejectedSimulated, used), inner);
  std::printf("verdict compatible (compatible truth): %.1f %%\n", rate(compatible, used));
  std::printf("verdict incompatible (K' 20 %% off): %.1f %%\n", rate(offIncompatible, offUsed));
  std::printf("likelihood-ratio test, chi-square p below 0.05 (K' 20 %% off): %.1f %%\n",
              rate(offRejected, offUsed));
  return 0;
}
