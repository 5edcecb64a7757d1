#pragma once
#include <functional>

namespace enfit {

// When a search for an end stops: after `maxSteps` halvings, or earlier once
// the bracket is no wider than `width`. A width of 0 halves up to the cap,
// or until the two points meet.
struct EndSearch {
  int maxSteps = 0;
  double width = 0;
};

// What is left of the bracket: `inside` is the last point found inside the
// region (or the one it started from), `outside` the last found outside it.
struct EndBracket {
  double inside = 0;
  double outside = 0;
  int steps = 0;  // the points asked about
  // The end reported: the middle of what is left.
  double Middle() const { return 0.5 * (inside + outside); }
};

// The end of a region along a line, between a point `inside` it and a point
// `outside` it, by halving: each step asks `isInside` about the middle of the
// bracket, 0.5 * (inside + outside), and keeps the half that still holds the
// end.
// - The two points given are never asked about: the caller's own stepping
//   found them. A bracket that holds no end closes on the point whose side
//   never answered.
// - `isInside` is asked once a step, in order, so it may keep what it learnt
//   at a point inside (a warm start for the next search) and the same answers
//   always give the same bits.
// - A point of the bracket that is not a number leaves it as it is, with no
//   step asked; its middle is then not a number either. Where a value that is
//   not a number falls is the predicate's answer.
// Throws std::invalid_argument for a negative cap or a width that is negative
// or not a number.
EndBracket FindEnd(double inside, double outside, const std::function<bool(double)>& isInside,
                   EndSearch search);

}  // namespace enfit
