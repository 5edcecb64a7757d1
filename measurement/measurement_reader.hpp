#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>

#include "model/likelihood.hpp"

namespace enfit {

// One record of the measurement file while it is being read.
class ElInList {
 public:
  int index = 0;
  int count = 0;
  std::vector<double> values;  // 1-based; position 0 is the fallback of a bad index
  ElInList* next = nullptr;    // successor; not owned

  ElInList(int index, int count, const double* source);
  virtual ~ElInList() = default;

  double GetValue(int i) const;
};

// A measurement file the program cannot use; the message names the file and
// the record at fault.
class MeasurementFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads white-space separated pairs (eps_a, N) until the end of the stream and
// closes it. Returns the table (rows 0..n) and sets n. Throws
// MeasurementFileError for a token that is not a number, a last eps_a without
// its N, or a file without any pair.
MeasurementTable ReadMeasurementFile(std::FILE* stream, const std::string& fileName, int& n);

}  // namespace enfit
