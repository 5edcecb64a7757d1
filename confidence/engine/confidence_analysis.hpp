#pragma once
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "confidence/engine/calibration.hpp"
#include "confidence/engine/smooth_cost.hpp"
#include "confidence/engine/statement.hpp"
#include "model/likelihood.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit::confidence {

// A design curve asked for: reliability R (the life's probability of
// failure is 1 - R) at one-sided confidence C, as design rules state them
// (R90C95, R99C95).
struct DesignRequest {
  double R = 0.9;
  double C = 0.95;
};

// What the analysis starts from: the measurement table the fit used, the final
// best vectors of its repetitions, the fit's best vector and Cost, the
// confidence level and where lives are to be bounded.
struct AnalysisInput {
  const MeasurementTable* table = nullptr;
  int n = 0;
  double E = 0;
  std::vector<Vector> starts;  // 1-based parameter vectors
  Vector fileParameters;
  double fileCost = 0;
  double level = 0.95;
  std::vector<double> amplitudes;  // strain amplitudes of the life table
  // Per amplitude of the table (missing: false): asked for, not a tested
  // level. Such a row's bounds are searched like every other but their
  // vectors start no other bound's search, so that every other bound is the
  // same whichever rows are asked for.
  std::vector<bool> askedAmplitudes;
  std::vector<double> probabilities;   // of failure, ascending
  std::vector<double> bandAmplitudes;  // where the plotted band is computed
  int threads = 0;                     // counts the calling thread; 0: the process's default
  // Design curves: one-sided lower bounds of the life at p = 1 - R with
  // confidence C, at designAmplitudes.
  std::vector<DesignRequest> designs;
  std::vector<double> designAmplitudes;
  // Per design amplitude (missing: false): asked for beside the curve's own
  // grid. As an asked row's, its bound is searched like every other but its
  // vector starts no other bound's search.
  std::vector<bool> askedDesignAmplitudes;
  // Simulated series of the small-sample calibration; 0 leaves the
  // chi-square thresholds as they are.
  int calibrationSeries = 0;
  // The scatter of the lives. Weibull: fileParameters, fileCost and every
  // Cost checked are the fit's own (the fast evaluator). Lognormal: there is
  // no optimiser's Cost, so every Cost checked is the model's exact one (the
  // smooth Cost, whose scales are solved to full precision), and the starts
  // and fileParameters carry SIGMA in position 5.
  Scatter scatter = Scatter::Weibull;
  // Constants held at values from elsewhere: every statement is then of the
  // model with the rest fitted, and the starts (fits of the free model) are
  // moved onto the held values.
  FixedConstants fixed;
  // Ranges narrower than the analysis's own (--bounds): the estimate and
  // every statement lie within them.
  RangeLimits limits;
  // The stress amplitudes as a second response (empty: the lives alone).
  // With them every Cost is the joint one, the lives' plus the stresses'
  // term, fileCost included, and the calibration simulates both.
  StressResponses stresses;
};

// The input of the lognormal analysis from the Weibull one: the starts are
// the Weibull estimate and every repetition's final best, each with SIGMA =
// pi / (sqrt(6) BETA) (the standard deviation of ln N under the Weibull
// scatter), and the Weibull estimate's curve with half and twice that SIGMA;
// fileParameters is the first start and fileCost its exact lognormal Cost.
AnalysisInput LognormalInput(const AnalysisInput& weibull, const Vector& weibullEstimate);

// One end of a confidence interval or bound: its value and the parameter
// vector that attains it (its Cost at or below the threshold).
struct End {
  double value = 0;
  // The end is where the search stopped, not fixed by the data: a search
  // bound of a parameter, or a life forty decades from the centre's.
  bool atBound = false;
  Vector at;
  double cost = 0;
  // The Cost threshold the end was searched at: the two-sided one of its
  // statement's side, or its design curve's.
  double threshold = 0;
  // Not made when no vector within the region could be found for this end
  // (its value is then meaningless).
  Statement statement;

  // The end as one statement: its value, or the reason it was not found.
  Stated<double> Located() const {
    return statement.Made() ? Stated<double>(value) : NotMadeAs<double>(statement);
  }
  // Records why no end was found; the value is then meaningless.
  void NotFound(Reason why) { statement = Statement(std::move(why)); }
};

struct Interval {
  End lower;
  End upper;
  bool fixed = false;  // a constant held at a value: both ends are the value
};

// The band at one amplitude: the bounds of the life at probability 0.5. A
// bound that could not be found is a gap in the band, with its end's reason.
struct BandPoint {
  double eps_a = 0;
  Stated<double> medianLower = Stated<double>::NotMade(Unmade::NotComputed, "not computed");
  Stated<double> medianUpper = Stated<double>::NotMade(Unmade::NotComputed, "not computed");
};

// The lower bound of the life at p = 1 - R with one-sided confidence C: the
// smallest N(p) of the region whose Cost is at or below threshold, where the
// threshold is the refined Cost plus half the chi-square quantile (one degree
// of freedom) at 2C - 1, or with the calibration the square of the simulated
// C-quantile of the signed root (never less).
struct DesignCurve {
  double R = 0;
  double C = 0;
  double p = 0;
  double quantile = 0;            // chi-square, one degree of freedom, at 2C - 1
  double calibratedQuantile = 0;  // in use: threshold = refined Cost + this / 2
  double threshold = 0;
  double uncalibratedThreshold = 0;
  // The threshold's Monte Carlo 95 % range (from the calibration's range of
  // its root quantile); both the threshold itself when not calibrated.
  double thresholdLow = 0, thresholdHigh = 0;
  std::vector<double> amplitudes;
  std::vector<End> lower;  // per amplitude
};

// The maximum-likelihood estimate: the lowest Cost of a local search from
// every repetition's final best, of the starts themselves and of the file's
// vector.
struct Optimum {
  Vector refined;
  double refinedCost = 0;
  bool improved = false;  // lower than the file's by more than 1e-6 relative
  // Local searches that failed (their starts still count); firstFailure says
  // how the first of them failed, with its NLopt result code (no words and
  // no code while none failed).
  int failedSearches = 0;
  Reason firstFailure;
  std::vector<int> onBound;  // 1-based parameter positions on a search bound
  // The Cost each start's local search reached, in the starts' order (NaN
  // where it failed): how many land at the optimum says whether the optimum
  // depends on where the optimisers stopped.
  std::vector<double> minimumCosts;
  // The region is searched around a minimum of the smooth Cost (or the
  // refined vector when no search gave a finite one).
  Working centre{};
  double centreCost = 0;
};

// The calibrated thresholds of the two ends of one representative two-sided
// statement (a parameter, c' = b + c, or a life at one of the lowest, middle
// and highest tested amplitudes): the refined Cost plus half of q, q the
// square of the signed root's tail quantile, never below the chi-square
// quantile (but for the shape's, unless its estimate is on a bound). Lives
// at other amplitudes take q interpolated in ln eps_a
// between these (held beyond the tested range). An end of a parameter's
// interval is then calibrated again where it lies (RootsAtEnd, from the
// vector the first search found it at) and searched again at its own q;
// such an end carries the count of the roots drawn there.
struct CalibratedEnds {
  Target target;
  int roots = 0;                         // simulated roots the quantiles rest on
  double lowerQ = 0;                     // q of the lower end
  double upperQ = 0;                     // q of the upper end
  double lowerQLow = 0, lowerQHigh = 0;  // their Monte Carlo 95 % ranges
  double upperQLow = 0, upperQHigh = 0;
  // Roots drawn at the lower or upper end itself (0: q is the estimate's),
  // and the vector they were drawn from: where the end was first found.
  int lowerEndRoots = 0, upperEndRoots = 0;
  Vector lowerDrawnAt, upperDrawnAt;
  // A life's end whose tail is the narrowest third's.
  bool lowerFromNarrowThird = false, upperFromNarrowThird = false;
};

struct Analysis {
  double level = 0;
  double quantile = 0;               // chi-square, one degree of freedom, at level
  double threshold = 0;              // refined Cost + factor * quantile / 2
  double uncalibratedThreshold = 0;  // refined Cost + quantile / 2
  // The threshold's Monte Carlo 95 % range, from the mean statistic's error;
  // both the threshold itself when not calibrated.
  double thresholdLow = 0, thresholdHigh = 0;
  Calibration calibration;
  // Each end of the two-sided statements calibrated on its own (empty
  // without calibration), in the order: free parameters, c' = b + c, lives.
  std::vector<CalibratedEnds> calibratedEnds;
  Optimum optimum;                                  // the estimate the region is searched around
  std::array<Interval, kParameterCount> intervals;  // sig_f, b, eps_f, c, BETA
  // lives[a][j]: bounds of the life at amplitudes[a], probabilities[j].
  std::vector<std::vector<Interval>> lives;
  std::vector<BandPoint> band;
  std::vector<DesignCurve> designs;
  // Life bounds that the cross-check moved: another bound's vector reached
  // further, and the search went on from it.
  int extendedBounds = 0;
  // Constants held (AnalysisInput::fixed); with c' held, c's interval is
  // b's turned round, c = c' - b.
  int heldConstants = 0;
  bool ductilityExponentHeld = false;
};

// The thresholds of the lower and upper end of a two-sided statement on
// target: calibrated per end where the analysis calibrated it (for a life,
// interpolated between the calibrated amplitudes), else analysis.threshold.
struct EndThresholds {
  double lower = 0, upper = 0;
};
EndThresholds ThresholdsOf(const Analysis& analysis, const Target& target);

// Chi-square quantile with one degree of freedom at level (0 < level < 1).
double ChiSquareQuantile(double level);

// The analysis cannot be made at all: no finite Cost anywhere near the fit.
class AnalysisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The optimum, the five profile-likelihood intervals, the bounds of the lives
// and the band. Deterministic: the work is shared out over threads, but every
// piece is computed from the same inputs whichever thread runs it. An end
// that cannot be found is marked (End::statement) and the rest goes on; throws
// AnalysisError when there is no finite optimum to start from.
//
// A life bound is the extremum over the whole region: once every end is
// found, each bound is compared with the life that every other end's vector
// (and the optimum) gives at its amplitude, among the vectors within its
// threshold; where one reaches further, the search continues from it.
// optimum, when given, is Refine(input) computed before.
Analysis Analyse(const AnalysisInput& input, const Optimum* optimum = nullptr);

// The estimate alone, as the analysis starts; throws AnalysisError.
Optimum Refine(const AnalysisInput& input);

}  // namespace enfit::confidence
