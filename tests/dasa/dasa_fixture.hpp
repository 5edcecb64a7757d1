#pragma once
// Shared helpers of the DASA tests: optimisers built with the driver's
// settings and their state opened to the tests, and ways to steer the ants'
// draws by writing distribution rows.
#include <memory>
#include <vector>

#include "app/run_setup.hpp"
#include "dasa/dasa_class_modif.hpp"
#include "numeric/random_stream.hpp"

namespace enfit::testing {

enum class Kind { Base, Modif };

// Either DASA class with its state and steps opened to the tests: built as
// Kind::Base it updates its distributions as DASA_Base does, as Kind::Modif as
// DASA_Class_Modif does (the two classes differ in nothing else).
class DasaProbe : public DASA_Class_Modif {
 public:
  DasaProbe(const DASA_Settings& settings, const Vector& lower, const Vector& upper,
            Kind kind = Kind::Modif)
      : DASA_Class_Modif(settings, lower, upper), kind_(kind) {}

  using DASA_Base::CauchyWeight;
  using DASA_Base::ConstructSolutions;
  using DASA_Base::ResetDistributions;
  using DASA_Base::UpdateBestPath;

  using DASA_Base::antCost;
  using DASA_Base::antPath;
  using DASA_Base::antPoint;
  using DASA_Base::b;
  using DASA_Base::bestCost;
  using DASA_Base::bestPath;
  using DASA_Base::bestPoint;
  using DASA_Base::centre;
  using DASA_Base::distribution;
  using DASA_Base::eps;
  using DASA_Base::evaporated;
  using DASA_Base::evaporatedInit;
  using DASA_Base::levels;
  using DASA_Base::lowerBound;
  using DASA_Base::lowerExp;
  using DASA_Base::numAnts;
  using DASA_Base::numParms;
  using DASA_Base::offsets;
  using DASA_Base::ro;
  using DASA_Base::s_minus;
  using DASA_Base::s_plus;
  using DASA_Base::scale;
  using DASA_Base::scaleInit;
  using DASA_Base::step;
  using DASA_Base::upperBound;
  using DASA_Base::upperExp;

  void AfterImprovement() override {
    if (kind_ == Kind::Base) {
      DASA_Base::AfterImprovement();
    } else {
      DASA_Class_Modif::AfterImprovement();
    }
  }
  void AfterNoImprovement() override {
    if (kind_ == Kind::Base) {
      DASA_Base::AfterNoImprovement();
    } else {
      DASA_Class_Modif::AfterNoImprovement();
    }
  }

 private:
  Kind kind_;
};

// The run's bounds, taken from the driver's own set-up so that the grids
// under test are the ones every run searches.
inline const RunSetup& DriverSettings() {
  static const RunSetup setup = [] {
    RunSetup s;
    InitialiseBoundsAndStorage(s);
    return s;
  }();
  return setup;
}

// An optimiser with the driver's settings: b 10, ro 0.2, s_plus 0.02,
// s_minus 0.01, eps 1e-5.
template <class Optimiser>
Optimiser MakeDriverOptimiser(Kind kind = Kind::Modif) {
  const RunSetup& s = DriverSettings();
  return Optimiser(DASA_Settings{}, s.lower, s.upper, kind);
}

// A start point well inside the bounds, as the driver hands one in.
inline void PlaceBestPoint(DasaProbe& dasa) {
  const Vector start{0.0, 5000, -0.5, 1, -0.5, 2};
  for (int i = 1; i <= dasa.numParms; ++i) dasa.bestPoint[i] = start[i];
  dasa.bestCost = 1000;
}

// Every weight of parameter i on one position: each draw lands there.
inline void Concentrate(DasaProbe& dasa, int i, int position) {
  for (int p = 1; p <= 2 * dasa.levels[i] + 1; ++p) dasa.distribution[i][p] = 0;
  dasa.distribution[i][position] = 1;
}

inline int Middle(const DasaProbe& dasa, int i) { return dasa.levels[i] + 1; }

// A stream restarted with `seed`, as every repetition starts.
inline RandomStream Restarted(SeedWord seed) {
  RandomStream stream;
  stream.SetSeed(seed);
  return stream;
}

// Records which of the overridable steps ran, and the draw count of `stream`
// when the distributions were reset, then lets the real step run.
class Recording : public DasaProbe {
 public:
  using DasaProbe::DasaProbe;

  const RandomStream* stream = nullptr;
  std::vector<long long> resetsAtDraw;
  int improvements = 0;
  int nonImprovements = 0;
  std::vector<int> bestPathSeenAtImprovement;
  double bestCostSeenAtImprovement = 0;

  void ResetDistributions() override {
    resetsAtDraw.push_back(stream != nullptr ? stream->draws() : -1);
    DasaProbe::ResetDistributions();
  }
  void AfterImprovement() override {
    ++improvements;
    bestPathSeenAtImprovement = this->bestPath;
    bestCostSeenAtImprovement = this->bestCost;
    DasaProbe::AfterImprovement();
  }
  void AfterNoImprovement() override {
    ++nonImprovements;
    DasaProbe::AfterNoImprovement();
  }
};

}  // namespace enfit::testing
