#pragma once

namespace enfit {

// The GA's settings, stated once: the optimiser runs with them and the GA
// result file's header reports them.
struct RVGA_Settings {
  // The population and parameter counts are fixed: the breeding and the
  // result file are laid out for 20 members of 5 parameters.
  static constexpr int popSize = 20;
  static constexpr int numParms = 5;

  double probCrossover = 0.6;
  double fractLinCrossover = 0.5;
  double probMutation = 0.05;
  double momWeight = 1.0;
  double momThresh = 2.0;
};

}  // namespace enfit
