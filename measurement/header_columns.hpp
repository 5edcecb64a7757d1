#pragma once
#include <string>
#include <vector>

namespace enfit {

// What a column of a measurement file holds, as its header names it.
enum class ColumnRole {
  StrainAmplitude,  // eps_a, strain amplitude, ea
  Cycles,           // N, Nf, cycles: the life in cycles
  Reversals,        // 2N, 2Nf, reversals: the life in reversals, halved when read
  StressAmplitude,  // sigma_a, stress amplitude, sa
  Modulus,          // E: the modulus of the specimen
  RunoutFlag,       // runout, status
  Specimen,         // specimen, id
  Unused,           // any other name: read past
};

// One column named by the header.
struct HeaderColumn {
  std::string title;  // as written, unit included
  std::string unit;   // inside the brackets after the name; empty when none
  ColumnRole role = ColumnRole::Unused;
  // The value is 10^decimalShift times the number written: the decimal point
  // is moved in the text before the number is converted (a percent strain
  // reads exactly as the same strain written as a fraction).
  int decimalShift = 0;
  bool unitUnderstood = true;  // false: a unit that is taken as written, and noted
};

// The columns of a header line, in file order, and where each quantity is.
struct HeaderColumns {
  std::vector<HeaderColumn> columns;
  int strain = -1;  // index into columns; -1 when the header has none
  int life = -1;    // cycles or reversals
  int stress = -1;
  int modulus = -1;
  int runout = -1;
  int specimen = -1;
  bool lifeInReversals = false;

  // Only a strain amplitude and a life in cycles, in this order and without
  // any unit that changes a value: the file then reads as one without header.
  bool OnlyStrainAndLife() const;
};

// Reads the fields of a header line. Names are matched without regard to
// case, blanks or underscores, and a unit in brackets or parentheses after
// the name is taken apart. Returns an empty string, or what is wrong with the
// header in words that follow "the header '...' " (a name given twice, both
// or neither of cycles and reversals, no strain amplitude).
std::string ParseHeader(const std::vector<std::string>& fields, HeaderColumns& header);

// The token with its decimal point moved `places` places (to the left when
// negative), written so that strtod converts the same decimal number: the
// exponent is changed, or one is appended. False when the token is not a
// plain decimal number (a sign, digits with one point, an exponent).
bool ShiftDecimalPoint(const std::string& token, int places, std::string& shifted);

// A runout flag as written: yes/no, 1/0, true/false, runout/failed, without
// regard to case. False when the text is none of these.
bool ReadRunoutFlag(const std::string& text, bool& runout);

}  // namespace enfit
