#pragma once
#include <string>

namespace enfit::report {

struct MaterialAnalysis;

// The card's strain-life constants in the form a solver reads, computed once
// for every view: the fatigue ductility exponent c' = b + c and the cyclic
// curve those constants imply, n'_c = b/c' and K'_c = sig_f'/eps_f'^n'_c.
// They are of the estimate the card states (the joint one where the lives
// and the stresses describe one material), named in `estimate`; the
// compatibility test's implied curve is of the lives' own estimate.
struct CardExponents {
  bool made = false;  // false without a card
  double cPrime = 0;
  double nImplied = 0;
  double KImplied = 0;
  std::string estimate;  // "the joint estimate", "the refined optimum", ...
};

// Of the card's estimate; not made without a card.
CardExponents CardExponentsOf(const MaterialAnalysis* card);

}  // namespace enfit::report
