#pragma once
#include "ga/rvga_settings.hpp"
#include "numeric/optimiser.hpp"
#include "numeric/random_stream.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit {

// Real-valued genetic algorithm over a fixed population of 20 members of 5
// parameters. The first Ask hands out the population given to SetPopulation;
// every later Ask breeds and mutates one generation.
class RVGA_Base : public Optimiser {
 public:
  RVGA_Base(const RVGA_Settings& settings, const Vector& lower, const Vector& upper);

  RVGA_Base(const RVGA_Base&) = delete;
  RVGA_Base& operator=(const RVGA_Base&) = delete;

  // The members the search starts from, rows 1..popSize; momenta start at 0.
  void SetPopulation(const Matrix& population);

  Candidates Ask(RandomStream& stream) override;
  void Tell(const Vector& costs) override;
  const Vector& BestPoint() const override { return bestPoint; }
  double BestCost() const override { return bestCost; }

 protected:
  // The steps of the algorithm, open to variants that derive from this class.
  void SetInitialCosts(const Vector& costs);
  void Generation(RandomStream& stream);
  void UpdateCosts(const Vector& costs);
  // Selection probabilities from Costs: lower Cost, larger weight; sum 1.
  virtual void SelectionWeights(const Vector& costs, int n, Vector& weights);
  // Children of roulette pairs, one elite row, refill without replacement.
  virtual void Reproduce(RandomStream& stream);
  // Gaussian steps on single parameters, with momentum for weak members.
  virtual void Mutate(RandomStream& stream);

  static constexpr int numParms = RVGA_Settings::numParms;
  static constexpr int popSize = RVGA_Settings::popSize;
  int numCross = 0;
  double probCrossover = 0;
  double fractLinCrossover = 0;
  double probMutation = 0;
  double momWeight = 0;
  double momThresh = 0;
  Vector lowerBound;
  Vector upperBound;
  Vector mutStep;
  Matrix parentPop;
  Matrix currentPop;
  Matrix parentMom;
  Matrix currentMom;
  Vector parentCost;
  Vector currentCost;
  Vector bestPoint;
  Vector bestMom;
  double bestCost = 0;

 private:
  void RecordBestIfBetter(bool always);

  // False until the Costs of the starting population have been told.
  bool started_ = false;
};

// Roulette over cumulative weights cum[0..m] (cum[0] = 0): the smallest l with
// cum[l-1] <= u <= cum[l], or 0 when no l qualifies.
int RouletteIndex(const Vector& cum, int m, double u);

// Cut position of a one-point crossover for a draw u.
int OnePointCut(double u, int numParms);

}  // namespace enfit
