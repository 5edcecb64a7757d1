#pragma once
#include <array>
#include <string>
#include <vector>

#include "confidence/engine/local_search.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/studies/simulated_p_value.hpp"
#include "model/likelihood.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit::confidence {

// How the mean stress of a test moves its life.
// - Walker: the life scale at stress ratio R = sigma_min/sigma_max is
//   ln ETA(eps_a, R) = ln ETA_0(eps_a) - ((1 - gamma)/b) ln((1 - R)/2), ETA_0
//   the curve's scale at R = -1 (Dowling's equivalent life 2N* = 2N ((1 -
//   R)/2)^((1 - gamma)/b)); gamma fitted with the curve.
// - Swt: Walker with gamma = 0.5, the Smith-Watson-Topper-like case.
// - Morrow: the mean stress lowers the elastic term's coefficient,
//   (sig_f' - sigma_m)/E; no exponent of its own.
// - None: the lives do not depend on the mean stress (Walker's gamma = 1).
enum class MeanStressModel { None, Walker, Swt, Morrow };
// "none", "walker", "swt", "morrow", as the command line and the JSON name them.
const char* MeanStressModelName(MeanStressModel model);

// The range gamma is searched in. Measured exponents of metals lie between
// about 0.2 and 1 (low for strong steels, near 0.5 for aluminium alloys);
// -1..2 keeps any plausible profile interval clear of the box, and beyond it
// the life factor ((1 - R)/2)^(-(1 - gamma)/b) at R = 0.5 would exceed a
// factor of 10^5 for usual b, far outside any series' resolution.
inline constexpr double kGammaLower = -1;
inline constexpr double kGammaUpper = 2;
// The tested ratios spread too little for gamma when ln((1 - R)/2) varies by
// less than this across the tests (a life factor of about 1.1 at b = -0.1
// and gamma 0.5 away from its value): gamma and the curve's scale then trade
// freely.
inline constexpr double kRatioSpreadNeeded = 0.1;

// Working coordinates of the Walker model: the five of the curve and scatter
// (as SmoothCost's) and gamma.
using WalkerPoint = std::array<double, kParameterCount + 1>;

// Minus the log-likelihood of the lives under a mean-stress model, with its
// exact gradient: each test's scale from SmoothCost::LogScale moved by its
// stress ratio, the lives Weibull or lognormal about it, runouts by their
// survival probability, every term held within the fit's clamps. With
// stress amplitudes, their term of the joint Cost is added (StressTerm:
// ln sigma_a about the cyclic curve the constants imply, which the mean
// stress does not move): the stresses then fix b, which the lives alone
// trade against Walker's exponent.
class MeanStressCost {
 public:
  // ratio and meanStress rows 1..n like the table (position 0 unused);
  // stresses empty for the lives alone.
  MeanStressCost(const MeasurementTable& table, int n, double E, Scatter scatter,
                 const SearchBounds& bounds, const std::vector<double>& ratio,
                 const std::vector<double>& meanStress, StressResponses stresses = {});

  // Walker's Cost at x; gradient (may be null) receives dCost/dx, 6 values.
  double Walker(const WalkerPoint& x, double* gradient) const;
  // Morrow's Cost at w; gradient (may be null) receives 5 values. Infinite
  // where sig_f' is not above a test's mean stress.
  double Morrow(const Working& w, double* gradient) const;

  // ln ETA under Walker at strain amplitude eps_a and ratio R; gradient (may
  // be null) receives 6 values.
  double WalkerLogScale(double eps_a, double R, const WalkerPoint& x, double* gradient) const;

  const SmoothCost& Curve() const { return curve_; }
  // The largest mean stress of the tests: Morrow's sig_f' must lie above it.
  double LargestMeanStress() const;
  int Tests() const { return static_cast<int>(logLife_.size()); }
  const StressResponses& Stresses() const { return stresses_; }

 private:
  // The stresses' term at the curve's coordinates, its gradient added to
  // the first five entries of gradient (may be null).
  double StressPart(const double* w, double* gradient) const;

  SmoothCost curve_;
  StressResponses stresses_;
  std::vector<double> amplitude_;  // per test, 0-based
  std::vector<double> logLife_;
  std::vector<char> runout_;
  std::vector<double> logHalfRange_;  // ln((1 - R)/2)
  std::vector<double> meanStress_;
};

// A fit of one mean-stress model.
struct MeanStressFit {
  Vector parameters;  // 1-based sig_f, b, eps_f, c, BETA (or SIGMA)
  double gamma = 1;   // Walker's exponent (held, fitted, or 1 for none)
  double cost = 0;
  int parameterCount = 5;  // for the AIC: 6 with gamma fitted
  // Not made when the local search whose point is kept failed and left no
  // finite Cost at or below its start's (its reason keeps NLopt's result
  // code); the point is then where it stopped, or its start.
  Statement made;
  double Aic() const { return 2 * cost + 2 * parameterCount; }
};

// The likelihood-ratio test of gamma held at gamma0 within Walker's model:
// W = 2 (Cost held - Cost free), read against W of series simulated from the
// held fit (the data's design: amplitudes, ratios, the largest runout count
// as the censoring limit), each refitted free and held.
struct GammaTest {
  double gamma0 = 1;
  double statistic = 0;
  PValue pValue;           // by simulation; the chi-square one without series
  double plainPValue = 1;  // of the chi-square law with one degree of freedom
  int series = 0;
  int used = 0;
  double meanStatistic = 0;  // of the simulated statistics; 0 without any
};

struct MeanStressInput {
  const MeasurementTable* table = nullptr;
  int n = 0;
  double E = 0;
  Scatter scatter = Scatter::Weibull;
  SearchBounds bounds;             // the analysis's box for the five
  Vector start;                    // 1-based: the optimisers' (or refined) five
  std::vector<double> ratio;       // rows 1..n: R = sigma_min/sigma_max
  std::vector<double> meanStress;  // rows 1..n
  // The stress amplitudes as the second response of every fit (the joint
  // likelihood); empty: the lives alone. Simulated series draw their
  // stresses about the curve their truth implies.
  StressResponses stresses;
  double level = 0.95;  // of gamma's interval
  int series = 0;       // simulated series of each test; 0: chi-square
  int threads = 0;      // counts the calling thread; 0: the process's default
  // One-sided lower bounds of N(1 - R) at confidence C to calibrate, the
  // design curves at the ratios; and the points whose signed roots their
  // calibration pools (eps_a, R): the middle tested amplitude of each ratio.
  struct Design {
    double R = 0.9, C = 0.95;
  };
  std::vector<Design> designs;
  std::vector<std::array<double, 2>> designPoints;
};

struct MeanStressStudy {
  // gamma is determined by the tests: their ratios spread (kRatioSpreadNeeded).
  bool estimable = false;
  double spread = 0;  // of ln((1 - R)/2) across the tests
  MeanStressFit walker, swt, none, morrow;
  bool morrowFitted = false;
  // gamma's profile-likelihood interval at the input's level; an end on the
  // search range is the range's. Its threshold is the chi-square quantile
  // scaled by `factor`: the mean over series drawn from Walker's fit of W =
  // 2 (Cost at their true gamma - Cost free), never below 1 (a
  // Bartlett-type correction, as the report's other thresholds are
  // calibrated); 1 without simulated series.
  double lower = NAN, upper = NAN;
  bool lowerOnBound = false, upperOnBound = false;
  double factor = 1;
  int calibrationUsed = 0;  // simulated series the factor rests on
  GammaTest swtTest, noneTest;
  // Per design of the input: the C-quantile of the signed root
  // sign(estimate - truth) sqrt(W) of ln N(1 - R) at the design points, over
  // the series drawn from Walker's fit; NaN without series. A lower bound
  // that a too high fitted shape pushes up misses on one side, which the
  // factor of the two-sided statements does not follow.
  std::vector<double> designRoot;
  // The threshold of the intervals (gamma's and the lives'): Cost + factor
  // times half the chi-square quantile at the level.
  double ThresholdAbove(double cost, double level) const;
  // The threshold of design d's lower bound: Cost + r_C^2 / 2, never below
  // the chi-square one-sided quantile at C; without a root the scaled
  // chi-square one.
  double DesignThreshold(double cost, std::size_t d, double C) const;
};

// Fits Walker's model from the start with gamma = 0.5 and with gamma = 1,
// the SWT-like and no-effect models, Morrow's, gamma's interval and both
// tests. Deterministic: simulated series k draws from the generator seeded
// k + 1 plus the data's seed, whatever the thread count. Walker's fit, the interval and the tests
// are left out when gamma is not estimable.
MeanStressStudy StudyMeanStress(const MeanStressInput& input);

// Walker's fit with gamma held (heldGamma finite) or free (NaN), from each
// start (working coordinates and gamma), the lowest Cost kept.
MeanStressFit FitWalker(const MeanStressCost& cost, const SearchBounds& bounds,
                        const std::vector<WalkerPoint>& starts, double heldGamma);

// One series of the data's design drawn from Walker's model at x, the
// generator seeded by DataSeed(table, n) + `seed`; every test censored at the file's largest
// runout count when the file has runouts. Exposed for the benchmark.
MeasurementTable SimulatedRatioSeries(const MeasurementTable& table, int n,
                                      const MeanStressCost& cost, const std::vector<double>& ratio,
                                      const WalkerPoint& x, Scatter scatter,
                                      unsigned long long seed);

// The profile-likelihood interval of ln N(p), the life at probability of
// failure p, at strain amplitude eps_a and stress ratio R under Walker's
// model fitted in `fit` (gamma held at heldGamma, or free when NaN): the
// lives whose profile Cost lies within `threshold` of the fit's. The profile
// holds the life by solving the curve's equation for eps_f', so every
// point meets it exactly; an end that cannot be found is NaN.
struct LifeInterval {
  double lower = NAN, upper = NAN;  // ln N
};
LifeInterval WalkerLifeInterval(const MeanStressCost& cost, const SearchBounds& bounds,
                                const MeanStressFit& fit, double heldGamma, double eps_a, double R,
                                double p, double threshold);

// The spread of ln((1 - R)/2) across rows 1..n.
double RatioSpread(const std::vector<double>& ratio, int n);

}  // namespace enfit::confidence
