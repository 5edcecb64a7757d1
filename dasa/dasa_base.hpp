#pragma once
#include <vector>

#include "dasa/dasa_settings.hpp"
#include "numeric/optimiser.hpp"
#include "numeric/random_stream.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit {

// Ant-stigmergy optimiser on per-parameter grids of signed powers of b laid
// around the best point. The first Ask hands out the start point given to
// SetStartPoint; every later Ask sends the ants out once, and the Tell that
// follows moves the best path and updates the distributions.
class DASA_Base : public Optimiser {
 public:
  using IntVector = std::vector<int>;
  using IntMatrix = std::vector<IntVector>;

  DASA_Base(const DASA_Settings& settings, const Vector& lower, const Vector& upper);
  ~DASA_Base() override = default;

  // One optimiser per repetition, never copied or moved: the driver holds it
  // by pointer.
  DASA_Base(const DASA_Base&) = delete;
  DASA_Base& operator=(const DASA_Base&) = delete;

  // The point the search starts from, parameters 1..numParms.
  void SetStartPoint(const Vector& start);

  Candidates Ask(RandomStream& stream) override;
  void Tell(const Vector& costs) override;
  const Vector& BestPoint() const override { return bestPoint; }
  double BestCost() const override { return bestCost; }

 protected:
  // The steps of the algorithm; variants that derive from this class replace
  // the distribution updates.
  virtual void BuildGrids();
  virtual void ResetDistributions();
  virtual void AfterImprovement();
  virtual void AfterNoImprovement();

  // Draws a path for every ant and places the ants (antPath, antPoint).
  void ConstructSolutions(RandomStream& stream);
  // Takes the best ant's path when its Cost (antCost) beats bestCost.
  void UpdateBestPath();

  // Cauchy weight of grid position p of parameter i for centre c and scale w.
  double CauchyWeight(int i, int p, double c, double w) const;
  // Working scale of the distributions, held within 1e-8..8.
  double WorkingScale() const;
  // New centre of parameter i after an iteration without improvement.
  double SlideCentre(int i) const;

  static constexpr int numAnts = DASA_Settings::numAnts;
  static constexpr int numParms = DASA_Settings::numParms;
  double b = 0;
  double ro = 0;
  double s_plus = 0;
  double s_minus = 0;
  double scale = 0;
  double evaporated = 0;
  double scaleInit = 0;
  double evaporatedInit = 0;
  IntVector upperExp;
  IntVector lowerExp;
  IntVector levels;
  Vector centre;
  Vector lowerBound;
  Vector upperBound;
  Vector eps;
  Matrix offsets;
  Matrix distribution;
  Vector step;
  IntMatrix antPath;
  Matrix antPoint;
  Vector antCost;
  IntVector bestPath;
  Vector bestPoint;
  double bestCost = 0;

 private:
  // Cumulative distribution rows of ConstructSolutions, kept between calls
  // so that an iteration allocates nothing.
  Matrix cumulative_;
  // The start point as the single candidate of the first Ask.
  Matrix startRow_;
  // False until the start point's Cost has been told.
  bool started_ = false;
};

// Pi as the distribution weights use it (deliberately this value).
constexpr double kDasaPi = 3.141592653538979;

}  // namespace enfit
