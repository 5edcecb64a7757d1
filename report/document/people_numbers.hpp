#pragma once
#include <string>
#include <utility>

namespace enfit::report {

// Numbers as a person reads them in the text, HTML and CSV views: a few
// significant digits, trailing zeros dropped, plain notation between 1e-4 and
// 1e9 and exponent notation beyond. The JSON file and the card file keep full
// precision; these are for reading, not for further computation.
constexpr int kPeopleDigits = 4;
// The most digits a rounded end takes when two ends only differ further out.
constexpr int kMostPeopleDigits = 6;

// `value` rounded to `digits` significant digits (at least 1).
std::string Rounded(double value, int digits = kPeopleDigits);

// A life in cycles for a person: kPeopleDigits significant digits, but no
// fraction of a cycle once the life is 10 cycles or more (46, 226, 628100).
std::string RoundedLife(double cycles);

// A Cost (a negative log-likelihood) for a person: what tells Costs apart is
// their difference, of order one where the Costs are hundreds, so a Cost
// takes kMostPeopleDigits significant digits.
std::string CostText(double cost);

// The fewest significant digits, at least `digits` and at most
// kMostPeopleDigits, at which `value`, `lower` and `upper` print as three
// different numbers (where they differ at all): an interval whose ends print
// the same tells the reader nothing.
int DigitsToTellApart(double value, double lower, double upper, int digits = kPeopleDigits);

// The two ends of an interval at the digits that tell them apart from each
// other (and from `value`).
std::pair<std::string, std::string> RoundedEnds(double value, double lower, double upper,
                                                int digits = kPeopleDigits);

// `text` with every number of more than `digits` significant digits rounded
// to `digits` (Rounded), for text written at full precision and shown to a
// person (the HTML's copies of the text report). A number is a run of
// digits with an optional sign, decimal point and exponent that stands
// apart from letters, digits and points (so names such as S01, hashes,
// versions such as 1.1.0 and file names stay as they are).
std::string RoundedNumbersIn(const std::string& text, int digits);

// The significant digits of a number as printed: leading zeros and, in a
// whole number, trailing zeros do not count.
int SignificantDigits(const std::string& number);

}  // namespace enfit::report
