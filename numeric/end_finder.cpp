#include "numeric/end_finder.hpp"

#include <cmath>
#include <stdexcept>

namespace enfit {

EndBracket FindEnd(double inside, double outside, const std::function<bool(double)>& isInside,
                   EndSearch search) {
  if (search.maxSteps < 0) throw std::invalid_argument("end search: negative step cap");
  if (!(search.width >= 0)) throw std::invalid_argument("end search: width not 0 or more");
  EndBracket bracket{inside, outside, 0};
  // The width is read before every step: a bracket with a point that is not a
  // number fails the comparison and is left as it is.
  while (bracket.steps < search.maxSteps &&
         std::fabs(bracket.outside - bracket.inside) > search.width) {
    const double middle = bracket.Middle();
    ++bracket.steps;
    (isInside(middle) ? bracket.inside : bracket.outside) = middle;
  }
  return bracket;
}

}  // namespace enfit
