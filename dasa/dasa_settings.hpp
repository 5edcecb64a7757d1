#pragma once

namespace enfit {

// DASA's settings, stated once: the optimiser runs with them and the DASA
// result file's header reports them.
struct DASA_Settings {
  // Ant and parameter counts are fixed: the result file is laid out for 20
  // ants and 5 parameters.
  static constexpr int numAnts = 20;
  static constexpr int numParms = 5;

  // Base of the grids' signed powers.
  double b = 10;
  // Evaporation of the spread.
  double ro = 0.2;
  // Growth of the spread after an improvement, shrinkage after none.
  double s_plus = 0.02;
  double s_minus = 0.01;
  // Precision of every parameter: the finest grid step.
  double eps = 1e-5;
  // Spread and evaporation the distributions start from and reset to.
  double scaleInit = 4.0;
  double evaporatedInit = 0.0;
};

}  // namespace enfit
