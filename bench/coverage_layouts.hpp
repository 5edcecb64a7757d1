#pragma once
// The test layouts of the coverage benchmark (bench/coverage.sh): each draws
// its series from one known curve, so that what the report states about the
// fitted curve can be checked against the truth. The curve is close to the
// fit of examples/steel-synthetic.dat (E = 202000) but inside the search
// bounds, so that every parameter's interval can hold it.
#include <string>
#include <vector>

#include "bench/series_draws.hpp"

namespace enfit::bench {

struct CoverageLayout {
  std::string name;
  std::string description;
  Curve truth;
  std::vector<double> amplitudes;  // eps_a, from the highest down
  int testsPerAmplitude = 0;
  double cycleLimit = 0;  // tests still running there are stopped (runouts); 0: none
};

inline const std::vector<CoverageLayout>& CoverageLayouts() {
  const Curve steel{202000, 7000, -0.245, 6.0, -0.9, 5.0};
  Curve wide = steel;
  wide.BETA = 1.5;
  Curve tight = steel;
  tight.BETA = 20;
  // The lognormal twin of BETA 5: the same standard deviation of ln N.
  Curve lognormal = steel;
  lognormal.SIGMA = 0.257;
  static const std::vector<CoverageLayout> layouts = {
      {"example-21",
       "21 tests, 7 amplitudes x 3 (the layout of examples/steel-synthetic.dat)",
       steel,
       {0.02, 0.01, 0.008, 0.006, 0.004, 0.003, 0.002},
       3,
       0},
      {"small-12", "12 tests, 4 amplitudes x 3", steel, {0.02, 0.008, 0.004, 0.002}, 3, 0},
      {"large-50",
       "50 tests, 10 amplitudes x 5",
       steel,
       {0.02, 0.0155, 0.012, 0.0093, 0.0072, 0.0056, 0.0043, 0.0033, 0.0026, 0.002},
       5,
       0},
      {"runouts-24",
       "24 tests, 8 amplitudes x 3, stopped at 1e5 cycles (about 4.5 runouts a series)",
       steel,
       {0.02, 0.01, 0.006, 0.004, 0.003, 0.002, 0.0017, 0.0015},
       3,
       1e5},
      {"wide-15",
       "15 tests, 5 amplitudes x 3, wide scatter (BETA = 1.5)",
       wide,
       {0.02, 0.008, 0.004, 0.003, 0.002},
       3,
       0},
      {"lognormal-12",
       "12 tests, 4 amplitudes x 3, lognormal scatter (SIGMA = 0.257 in ln N)",
       lognormal,
       {0.02, 0.008, 0.004, 0.002},
       3,
       0},
      {"lognormal-21",
       "21 tests, 7 amplitudes x 3, lognormal scatter (SIGMA = 0.257 in ln N)",
       lognormal,
       {0.02, 0.01, 0.008, 0.006, 0.004, 0.003, 0.002},
       3,
       0},
      {"tight-21",
       "21 tests, 7 amplitudes x 3, tight scatter (BETA = 20)",
       tight,
       {0.02, 0.01, 0.008, 0.006, 0.004, 0.003, 0.002},
       3,
       0},
  };
  return layouts;
}

// The layout of that name, or null.
inline const CoverageLayout* FindCoverageLayout(const std::string& name) {
  for (const CoverageLayout& layout : CoverageLayouts())
    if (layout.name == name) return &layout;
  return nullptr;
}

}  // namespace enfit::bench
