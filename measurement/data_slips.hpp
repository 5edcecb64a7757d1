#pragma once
#include <string>
#include <vector>

#include "measurement/measurement_reader.hpp"
#include "model/likelihood.hpp"

namespace enfit {

// A value of the measurement file that runs but is likely a typing or unit
// slip: the fit goes on, and both programs say so.
struct DataSlip {
  // fractional_life, modulus_unit, strain_off_trend, elastic_strain_above_total,
  // duplicate_specimen
  std::string code;
  std::string message;       // names the records; follows "measurement file F: "
  std::vector<int> records;  // those it concerns, ascending
};

// The slips of a file as read (rows 1..n), with E the run's modulus:
// - a life that is not a whole number of reversals, or not a whole or half
//   number of cycles (2N not whole either way);
// - a modulus column whose values look like GPa while read as MPa, or like
//   MPa while converted from GPa;
// - a failure whose strain amplitude lies far off the trend of the other
//   failures (ln eps_a against ln N, leave-one-out quadratic least squares)
//   and on it when read as percent, or with the decimal point moved one place;
// - a test whose elastic strain sigma_a/E is at or above eps_a;
// - a specimen name given to more than one record.
// Each code is given at most once, naming every record it concerns.
std::vector<DataSlip> FindDataSlips(const MeasurementTable& table, int n,
                                    const MeasurementColumns& columns, double E);

}  // namespace enfit
