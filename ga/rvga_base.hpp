#pragma once
#include "numeric/random_stream.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit {

// Real-valued genetic algorithm over a fixed population of 20 members of 5
// parameters. It never computes a Cost: the caller evaluates currentPop after
// every Generation and hands the Costs back through UpdateCosts.
class RVGA_Base {
 public:
  int numParms = 5;
  int popSize = 20;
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

  RVGA_Base(const Vector& lower, double probCrossover, double fractLinCrossover,
            double probMutation, double momWeight, double momThresh, const Vector& upper);
  virtual ~RVGA_Base() = default;

  RVGA_Base(const RVGA_Base&) = delete;
  RVGA_Base& operator=(const RVGA_Base&) = delete;

  void SetPopulation(const Matrix& population);
  void SetInitialCosts(const Vector& costs);
  void Generation(SeedWord& seed);
  void UpdateCosts(const Vector& costs);

  // Selection probabilities from Costs: lower Cost, larger weight; sum 1.
  virtual void SelectionWeights(const Vector& costs, int n, Vector& weights);
  // Children of roulette pairs, one elite row, refill without replacement.
  virtual void Reproduce(SeedWord& seed);
  // Gaussian steps on single parameters, with momentum for weak members.
  virtual void Mutate(SeedWord& seed);

 private:
  void RecordBestIfBetter(bool always);
};

// Roulette over cumulative weights cum[0..m] (cum[0] = 0): the smallest l with
// cum[l-1] <= u <= cum[l], or 0 when no l qualifies.
int RouletteIndex(const Vector& cum, int m, double u);

// Cut position of a one-point crossover for a draw u.
int OnePointCut(double u, int numParms);

}  // namespace enfit
