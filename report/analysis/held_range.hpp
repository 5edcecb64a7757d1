#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "confidence/engine/confidence_analysis.hpp"
#include "confidence/engine/smooth_cost.hpp"

// A held constant known only within a range (--fix NAME=LOW:HIGH): the held
// analysis runs at values spanning the range, and every bound the report
// states is the most conservative over them.
namespace enfit::report {

struct HeldRange {
  confidence::Constant constant = confidence::Constant::Shape;
  double low = 0;  // below high
  double high = 0;
};
using HeldRanges = std::vector<HeldRange>;

// Values of one range the held analysis runs at: both ends and three points
// between them.
inline constexpr int kHeldRangePoints = 5;
// The analysis runs at every point of the ranges' grid, kHeldRangePoints to
// the power of their number: two ranges are 25 analyses, a third would be 125.
inline constexpr std::size_t kMostHeldRanges = 2;
// Rounds of refinement around an extreme inside a range: after three, the
// values analysed next to it are an eighth of the grid's step away.
inline constexpr int kRefinementRounds = 3;

// The range's values are evenly spaced on the log scale for the positive
// constants that enter the curve as factors (sig_f, eps_f) and for the
// shape, whose effect on a quantile goes with its logarithm; on the linear
// scale for the exponents b and c'.
bool LogScaled(confidence::Constant constant);
// kHeldRangePoints values from low to high, both ends exact.
std::vector<double> RangeValues(const HeldRange& range);
// The value halfway between two values of the range, on its scale.
double RangeMidpoint(const HeldRange& range, double a, double b);

// The held values of every point of the grid, one value per range in the
// ranges' order; the first range varies slowest.
std::vector<std::vector<double>> HeldGrid(const HeldRanges& ranges);
// The grid's points with the ranges' corners (every range at one of its
// ends) first, so that a check of each names an end of a range that fails
// before a point inside it.
std::vector<std::vector<double>> CornersFirst(const HeldRanges& ranges);
// `fixed` with each ranged constant at its value of `values`.
confidence::FixedConstants HeldAt(const confidence::FixedConstants& fixed, const HeldRanges& ranges,
                                  const std::vector<double>& values);

// The held analysis across the ranges: the values it ran at, which of them
// the point estimates come from, and which gives each bound.
struct HeldRangeAnalysis {
  HeldRanges ranges;
  // Each analysis's held values, one per range: the grid's points first
  // (HeldGrid), then those added around an extreme found inside a range
  // (PointsAroundInnerExtremes).
  std::vector<std::vector<double>> points;
  std::size_t gridPoints = 0;
  std::vector<double> costs;    // the held Cost at each point
  std::vector<double> pValues;  // the held values' test at each point
  // The point of least held Cost, the range's value of best likelihood: the
  // curve, the lives N(p), the card's values and the test of the held values
  // are its.
  std::size_t best = 0;
  // The point each bound comes from: designFrom[d][k] for design curve d at
  // its amplitude k, livesLowerFrom[k][j] and livesUpperFrom[k][j] for the
  // life table's amplitude k and probability j, and the ends of each
  // parameter's interval.
  std::vector<std::vector<std::size_t>> designFrom;
  std::vector<std::vector<std::size_t>> livesLowerFrom, livesUpperFrom;
  std::array<std::size_t, confidence::kParameterCount> intervalLowerFrom{}, intervalUpperFrom{};
  // Design lives checked along the grid (each amplitude of each design
  // curve), and those of them that are not monotone in some held value
  // along a line of the grid.
  int designLives = 0;
  int notMonotone = 0;

  std::size_t Refined() const { return points.size() - gridPoints; }
};

// Folds the confidence analyses at each point (at[i] ran at points[i]; the
// same life-table amplitudes and probabilities, design curves and band) into
// `into`, a copy of the best point's: each life bound's lower end becomes the
// least over the points and its upper end the greatest, each design life the
// least, each free parameter's interval the union, and a ranged constant's
// interval the range itself. An end that some point could not find is not
// made over the range. Records where each end came from in `range`.
void FoldAcrossRange(const std::vector<const confidence::Analysis*>& at,
                     const std::vector<std::vector<double>>& lifeAmplitudes,
                     HeldRangeAnalysis& range, confidence::Analysis& into);

// The points to add around every bound whose extreme lies inside a range
// (not at one of its ends): along each such range, the values halfway to the
// nearest values analysed on either side, the other held values as at the
// extreme. Empty when every extreme lies at an end of the ranges. Applied
// kRefinementRounds times, each round halves the step around an extreme
// inside the range.
std::vector<std::vector<double>> PointsAroundInnerExtremes(const HeldRangeAnalysis& range);

// Counts the design lives that are not monotone along a line of the grid
// (range.designLives, range.notMonotone), from the analyses at the grid's
// points.
void CheckMonotone(const std::vector<const confidence::Analysis*>& at, HeldRangeAnalysis& range);

// "BETA = 5" or, for a point of a range, the held values it ran at: "BETA = 5,
// c' = -0.6" (the ranged constants only).
std::string HeldPointText(const HeldRangeAnalysis& range, std::size_t point,
                          confidence::Scatter scatter);

// The values alone, as a table's cell: "5" or "5, -0.6".
std::string HeldPointValuesText(const HeldRangeAnalysis& range, std::size_t point);
// The ranged constants' names, as a table's head: "BETA" or "BETA, c'".
std::string RangedNamesText(const HeldRangeAnalysis& range, confidence::Scatter scatter);
// The values of each range the grid holds: "BETA 5, 5.81, 6.708, 7.746, 9
// (log scale)", ranges joined by "; ".
std::string RangeGridText(const HeldRangeAnalysis& range, confidence::Scatter scatter);

}  // namespace enfit::report
