#pragma once
// Shared helpers of the DASA tests: optimisers built as the run driver builds
// them, and ways to steer the ants' draws by writing distribution rows.
#include <vector>

#include "app/run_setup.hpp"
#include "dasa/dasa_class_modif.hpp"
#include "numeric/random_stream.hpp"

namespace enfit::testing {

// The run's bounds and precision, taken from the driver's own set-up so that
// the grids under test are the ones every run searches.
inline const RunSetup& DriverSettings() {
  static const RunSetup setup = [] {
    RunSetup s;
    InitialiseBoundsAndStorage(s);
    return s;
  }();
  return setup;
}

// An optimiser with the driver's settings: b 10, ro 0.2, s_plus 0.02, s_minus 0.01.
template <class Optimiser>
Optimiser MakeDriverOptimiser() {
  const RunSetup& s = DriverSettings();
  return Optimiser(s.lower, s.upper, s.eps, 10, 0.2, 0.02, 0.01);
}

// A start point well inside the bounds, as the driver hands one in.
inline void PlaceBestPoint(DASA_Base& dasa) {
  const Vector start{0.0, 5000, -0.5, 1, -0.5, 2};
  for (int i = 1; i <= dasa.numParms; ++i) dasa.bestPoint[i] = start[i];
  dasa.bestCost = 1000;
}

// Every weight of parameter i on one position: each draw lands there.
inline void Concentrate(DASA_Base& dasa, int i, int position) {
  for (int p = 1; p <= 2 * dasa.levels[i] + 1; ++p) dasa.distribution[i][p] = 0;
  dasa.distribution[i][position] = 1;
}

inline int Middle(const DASA_Base& dasa, int i) { return dasa.levels[i] + 1; }

// Records which of the overridable steps ran, and the draw count when the
// distributions were reset, then lets the real step run.
template <class Optimiser>
class Recording : public Optimiser {
 public:
  using Optimiser::Optimiser;

  std::vector<long long> resetsAtDraw;
  int improvements = 0;
  int nonImprovements = 0;
  std::vector<int> bestPathSeenAtImprovement;
  double bestCostSeenAtImprovement = 0;

  void ResetDistributions() override {
    resetsAtDraw.push_back(Ran1DrawCount());
    Optimiser::ResetDistributions();
  }
  void AfterImprovement() override {
    ++improvements;
    bestPathSeenAtImprovement = this->bestPath;
    bestCostSeenAtImprovement = this->bestCost;
    Optimiser::AfterImprovement();
  }
  void AfterNoImprovement() override {
    ++nonImprovements;
    Optimiser::AfterNoImprovement();
  }
};

}  // namespace enfit::testing
