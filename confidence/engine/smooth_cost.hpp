#pragma once
#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "confidence/engine/statement.hpp"
#include "confidence/engine/stress_response.hpp"
#include "model/likelihood.hpp"
#include "model/parameters.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit::confidence {

using enfit::kParameterCount;

// The distribution of the lives at one strain amplitude. Weibull: scale ETA
// from the curve, shape BETA (the fit's model). Lognormal: ln N normal with
// mean ln ETA (the curve then gives the median life) and standard deviation
// SIGMA. Both have five parameters; the fifth is BETA or SIGMA.
enum class Scatter { Weibull, Lognormal };
// "weibull" or "lognormal", as the command line and the JSON file name them.
const char* ScatterName(Scatter scatter);
// "BETA" or "SIGMA".
const char* ShapeName(Scatter scatter);

// The box the analysis searches, 1-based like a parameter vector (sig_f, b,
// eps_f, c, BETA). The optimisers' box caps the Weibull shape at 10, and in
// small series, whose fitted shape comes out high, that cap cuts the
// estimate and every refit of the calibration short, so the thresholds come
// out too small. The analysis lets the shape go to 1000, lives within about
// 0.1 % of each other: where the lives at each amplitude are nearly equal
// the likelihood keeps rising with the shape, and the report says so
// instead of stating the limit as an estimate. The two coefficients reach a
// decade below and two decades above the optimisers' ranges (sig_f 10 .. 1e6
// in the unit of E, eps_f 1e-6 .. 1000): the optimisers' 1e4 and 10 cut
// intervals short (the demo's upper ends of both), and near such a bound the
// calibration's refits cannot show how far the truth may lie. The increment
// c reaches -2, so that c' = b + c reaches at least -2 for any b: the
// optimisers' -1 held the demo's c on it and cut the region of every series
// whose plastic term falls steeply, or leaves the elastic line to the tests.
// b keeps the optimisers' range, whose -0.01 is already as flat as any metal.
inline constexpr double kAnalysisLower[kParameterCount + 1] = {0.0, 10, -1, 1e-6, -2, 0.1};
inline constexpr double kAnalysisUpper[kParameterCount + 1] = {0.0, 1e6, -0.01, 1e3, -0.01, 1000};

// SIGMA's bounds in the analysis: from a factor of 1.001 in life per standard
// deviation, the lognormal twin of BETA = 1000, to one of 20000, wider than
// any fatigue series.
inline constexpr double kSigmaLower = 0.001;
inline constexpr double kSigmaUpper = 10;

// A point in working coordinates, 0-based: ln sig_f, b, ln eps_f, c, ln BETA
// (ln SIGMA for the lognormal scatter).
// The three positive parameters enter the likelihood as powers, so on a log
// scale the Cost is far closer to a quadratic and all five coordinates have
// comparable ranges, which the local optimisers need.
using Working = std::array<double, kParameterCount>;

// A constant of the material card that an engineer can hold at a value
// taken from elsewhere (a handbook, an earlier series) while the data fit the
// rest: sig_f, b, eps_f, the conventional ductility exponent c' = b + c, and
// the scatter's shape (BETA or SIGMA).
enum class Constant {
  StrengthCoefficient,
  StrengthExponent,
  DuctilityCoefficient,
  DuctilityExponent,
  Shape
};
struct FixedConstant {
  Constant constant = Constant::Shape;
  double value = 0;
};
// In the order the engineer gave them; each constant at most once.
using FixedConstants = std::vector<FixedConstant>;
// "sig_f", "b", "eps_f", "c'", and "BETA" or "SIGMA".
const char* ConstantName(Constant constant, Scatter scatter);
// Whether the values can be held; when not (a constant given twice, a value
// outside the range the fit searches, a shape of the other scatter), an
// invalid input and why, in one line.
Check CheckFixedConstants(const FixedConstants& fixed, Scatter scatter);

// A range of one parameter narrower than the analysis's own, set by the
// engineer (--bounds) to keep the estimate and every statement within values
// known from elsewhere: position 1..5 as in a parameter vector; a range of
// the shape (position 5) belongs to the scatter it names and leaves the
// other scatter's model alone.
struct RangeLimit {
  int position = 0;
  double lower = 0;
  double upper = 0;
  Scatter scatter = Scatter::Weibull;  // whose shape, for position 5
};
using RangeLimits = std::vector<RangeLimit>;
// Whether the ranges can narrow the analysis's box for the stated scatter;
// when not (a range inverted or empty, beyond the analysis's own, given
// twice, or excluding a held value), an invalid input and why, in one line.
Check CheckRangeLimits(const RangeLimits& limits, Scatter scatter, const FixedConstants& fixed);

// The box the analysis searches, 1-based like a parameter vector. A constant held
// fixed has its lower and upper bound at the value. With the ductility
// exponent c' = b + c held, working coordinate 4 is c' rather than c (so the
// constraint is a bound like the others), and b's bounds are narrowed so that
// c = c' - b stays within its own.
struct SearchBounds {
  Vector lower{std::begin(kAnalysisLower), std::end(kAnalysisLower)};
  Vector upper{std::begin(kAnalysisUpper), std::end(kAnalysisUpper)};
  double ductilityExponent = NAN;  // the held c', NaN when free
  // The fit's box for the curve, and BETA's or SIGMA's bounds.
  static SearchBounds For(Scatter scatter);
  // The same with the constants held; they must pass CheckFixedConstants.
  static SearchBounds For(Scatter scatter, const FixedConstants& fixed);
  // Narrowed by the engineer's ranges first, then with the constants held.
  static SearchBounds For(Scatter scatter, const FixedConstants& fixed, const RangeLimits& limits);
  bool HoldsDuctilityExponent() const { return !std::isnan(ductilityExponent); }
  // Parameter position 1..5 held at one value.
  bool Held(int position) const { return lower[position] == upper[position]; }
  // Any constant held.
  bool AnyHeld() const;
};
Working WorkingLower(const SearchBounds& bounds);
Working WorkingUpper(const SearchBounds& bounds);

// Working coordinates of a parameter vector (positions 1..5) and back; the
// way back holds every parameter within the bounds, so that a point the
// optimiser left on a bound is exactly the bound. The two-argument
// ToWorking follows the bounds' coordinates (c' in place of c when held).
Working ToWorking(const Vector& parameters);
Working ToWorking(const Vector& parameters, const SearchBounds& bounds);
Vector ToParameters(const Working& w, const SearchBounds& bounds);

// Working coordinates within 1e-10 of a bound put on it: a local search
// stops a hair inside a bound it is pressed against, and the report names a
// parameter on its bound only when it is exactly there.
Working Snapped(Working w, const SearchBounds& bounds);

// The Cost of the fit with every scale ETA solved to full precision: the fit's
// own Newton iteration stops at a residual of 1e-8 in strain, which leaves the
// Cost with small steps wherever the number of Newton steps changes. This
// smooth twin differs from it by far less than any confidence threshold and
// has an exact gradient (by implicit differentiation of the curve's
// equation), so gradient-based local optimisers can work on it; every Cost
// the report prints is the fit's own, evaluated afterwards. A runout row
// enters with the log of its survival probability.
class SmoothCost {
 public:
  SmoothCost(const MeasurementTable& table, int n, double E, Scatter scatter = Scatter::Weibull);
  // The Cost in the coordinates of the bounds: with c' held, working
  // coordinate 4 is c' = b + c.
  SmoothCost(const MeasurementTable& table, int n, double E, Scatter scatter,
             const SearchBounds& bounds);
  // The joint Cost of the lives and the stress amplitudes: the lives' Cost
  // plus the stresses' term (StressTerm) when `stresses` has any.
  SmoothCost(const MeasurementTable& table, int n, double E, Scatter scatter,
             const SearchBounds& bounds, StressResponses stresses);

  // Cost at w; gradient (may be null) receives dCost/dw.
  double Value(const Working& w, double* gradient) const;
  // The stresses' share of Value (0 without stresses).
  double StressPart(const Working& w) const;
  const StressResponses& Stresses() const { return stresses_; }

  // ln ETA at strain amplitude eps_a > 0; gradient (may be null) receives
  // d ln ETA / dw.
  double LogScale(double eps_a, const Working& w, double* gradient) const;

  // ln N(p) at eps_a, with its gradient: ln(ETA * (-ln(1-p))^(1/BETA)) for
  // the Weibull scatter, ln ETA + SIGMA * z_p (z_p the standard normal
  // quantile at p) for the lognormal one.
  double LogLife(double eps_a, double p, const Working& w, double* gradient) const;

  // ln N(p) - ln ETA at the shape whose log is logShape (ln BETA or ln
  // SIGMA): ln(-ln(1-p))/BETA or SIGMA * z_p; byLogShape (may be null)
  // receives its derivative in logShape.
  double LogQuantileShift(double p, double logShape, double* byLogShape) const;

  double E() const { return E_; }
  Scatter scatter() const { return scatter_; }
  // Working coordinate 4 is c' = b + c rather than c.
  bool DuctilityExponentCoordinate() const { return ductilityCoordinate_; }

 private:
  // The curve's constants in the Newton solve for ln ETA: K = e^w0 / E, b,
  // eps_f = e^w2 and the plastic exponent b + c.
  struct CurveTerms {
    double K, b, eps_f, sum;
  };
  CurveTerms TermsOf(const Working& w) const;
  double LogScaleOf(double eps_a, const CurveTerms& curve, double* gradient) const;

  // Minus the log-likelihood of the lives, one test's term from termOf (the
  // scatter's), each ratio N/ETA held within 1e-15..1e15 as the fit holds it.
  template <class Term>
  double ValueWith(const Term& termOf, const Working& w, double* gradient) const;

  double E_;
  Scatter scatter_;
  bool ductilityCoordinate_ = false;
  std::vector<double> amplitude_;  // distinct amplitudes, 0-based
  std::vector<int> rowAmplitude_;  // per row, index into amplitude_
  std::vector<double> logLife_;    // per row, ln N
  std::vector<char> runout_;       // per row
  StressResponses stresses_;       // empty: the lives alone
};

}  // namespace enfit::confidence
