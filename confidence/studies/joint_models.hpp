#pragma once
#include <array>
#include <vector>

#include "confidence/engine/local_search.hpp"
#include "confidence/engine/smooth_cost.hpp"

namespace enfit::confidence {

// The joint models of several series: which coordinates they share, their
// summed smooth Cost, a local search of it, and the profile of a ratio of
// median lives in the model of separate fits.

// Joint coordinate layout[r][i] is working coordinate i of row r (one row
// per series), so coordinates a model shares map to one joint coordinate.
using Layout = std::vector<std::array<int, kParameterCount>>;
Layout PooledLayout(std::size_t count);       // one curve and shape: 5 coordinates
Layout SameCurveLayout(std::size_t count);    // one curve, a shape per series: 4 + G
Layout SameScatterLayout(std::size_t count);  // a curve per series, one shape: 4 G + 1
int Dimension(const Layout& layout);

// The Costs of several series in one model: row r of the layout belongs to
// series members[r]. Its Cost is the sum of the series' smooth Costs, its
// gradient the sum of theirs over the series that share a coordinate.
struct JointCost {
  const std::vector<SmoothCost>* costs;
  std::vector<std::size_t> members;
  Layout layout;
  int dimension = 0;
  SearchBounds bounds;

  Working Of(const std::vector<double>& x, std::size_t r) const;
  // A joint vector from one working vector per row; a shared coordinate
  // takes the value of the first row that has it.
  std::vector<double> From(const std::vector<Working>& w) const;
  std::vector<double> Bound(bool upper) const;
  double Value(const std::vector<double>& x, std::vector<double>& grad) const;
};

// A bounded local minimisation of the joint smooth Cost from x (clamped into
// the box first; NLopt's limited-memory BFGS); returns how it ended. x
// receives the point reached, also when the optimiser stops on roundoff or
// fails: a candidate for the caller's check.
SearchOutcome MinimiseJoint(const JointCost& joint, std::vector<double>& x);

// The profile of the log ratio of median lives t = ln N50_g - ln N50_1 at
// eps_a in the model of separate fits: the minimum of the two series' smooth
// Costs over all pairs of vectors with that ratio. With s the first series'
// log median, it is the minimum over s of the two single-series life
// profiles at s and s + t (each a bounded minimisation with the life held,
// as for the life bounds of one series); Brent's method finds that minimum
// over s, which lies between the two profiles' own minima.
struct RatioProfile {
  const SmoothCost* first;
  const SmoothCost* other;
  double eps_a = 0;
  SearchBounds bounds;
  Working c1{}, cg{};     // the separate optima
  double s1 = 0, sg = 0;  // their log medians
  Working at1{}, atg{};   // the minimisers of the last Value

  // Sets the optima and their log medians.
  void Centre(const Working& first1, const Working& otherG);
  double Value(double t);
};

}  // namespace enfit::confidence
