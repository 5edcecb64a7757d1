#include "report/analysis/card_exponents.hpp"

#include <cmath>

#include "report/analysis/material_card.hpp"

namespace enfit::report {

CardExponents CardExponentsOf(const MaterialAnalysis* card) {
  CardExponents e;
  if (card == nullptr) return e;
  const MaterialAnalysis& m = *card;
  const Vector& p = m.CardEstimate();
  e.made = true;
  e.cPrime = p[2] + p[4];
  e.nImplied = p[2] / e.cPrime;
  e.KImplied = p[1] / std::pow(p[3], p[2] / e.cPrime);
  e.estimate = m.jointCard ? "the joint estimate"
                           : (m.refined ? "the refined optimum" : "the winner's parameters");
  return e;
}

}  // namespace enfit::report
