#pragma once
// The test layouts the size benchmarks draw their series on: so many tests at
// each strain amplitude, as a laboratory plans a series. The lives are
// placeholders; the simulation draws its own.
#include <vector>

#include "model/likelihood.hpp"

namespace enfit::bench {

inline MeasurementTable LabDesign(const std::vector<double>& amplitudes, int perAmplitude) {
  MeasurementTable table(1);
  for (double eps_a : amplitudes) {
    for (int i = 0; i < perAmplitude; ++i) {
      MeasurementPoint point;
      point[1] = eps_a;
      point[2] = 1000;
      table.push_back(point);
    }
  }
  return table;
}

}  // namespace enfit::bench
