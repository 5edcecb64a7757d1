#pragma once
#include <vector>

#include "report/analysis/life_table.hpp"
#include "report/analysis/strain_life_curve.hpp"

namespace enfit::report {

// A range of whole decades, 10^first to 10^last.
struct Decades {
  int first = 0;
  int last = 0;
};

// Whole decades around [low, high] (both positive), with a little room so
// that no value sits on an end, and at least one decade.
Decades DecadesAround(double low, double high);

// The lives in reversals the E-N plot spans when nothing measured can be
// shown: seven decades of the median curve.
inline constexpr Decades kUntestedReversals{1, 7};

// The strain amplitudes the E-N plot spans: the decades around the tests a
// log axis can show (eps_a and N positive and finite), or without any, around
// the median curve across kUntestedReversals. The plot widens it to take in
// the measured elastic and plastic parts; the band keeps to it.
Decades StrainDecades(const StrainLifeCurve& curve, const MeasurementData& data);

// Strain amplitudes evenly spaced on the log axis across StrainDecades, where
// the confidence analysis computes the band of the median curve.
std::vector<double> BandStrainAmplitudes(const StrainLifeCurve& curve, const MeasurementData& data);

}  // namespace enfit::report
