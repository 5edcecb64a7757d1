#pragma once
#include <vector>

#include "numeric/random_stream.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit {

// Ant-stigmergy optimiser on per-parameter grids of signed powers of b laid
// around the best point. Like the GA it never computes a Cost: the caller
// evaluates the candidates of ConstructSolutions, writes antCost and calls
// UpdateBestPath.
class DASA_Base {
 public:
  using IntVector = std::vector<int>;
  using IntMatrix = std::vector<IntVector>;

  int numAnts = 0;
  double b = 0;
  double ro = 0;
  double s_plus = 0;
  double s_minus = 0;
  double scale = 0;
  double evaporated = 0;
  double scaleInit = 0;
  double evaporatedInit = 0;
  int numParms = 0;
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

  // Empty object: owns nothing, serves only as the target of an assignment.
  DASA_Base() = default;
  DASA_Base(const Vector& lower, const Vector& upper, const Vector& precision, double b,
            double ro, double s_plus, double s_minus);
  virtual ~DASA_Base() = default;

  DASA_Base(const DASA_Base&) = delete;
  DASA_Base& operator=(const DASA_Base&) = delete;
  // Hands every array over; the source is left empty and the target keeps its
  // own class (and so its own distribution updates).
  DASA_Base(DASA_Base&& other) noexcept;
  DASA_Base& operator=(DASA_Base&& other) noexcept;

  virtual void BuildGrids();
  virtual void ResetDistributions();
  virtual void AfterImprovement();
  virtual void AfterNoImprovement();

  void ConstructSolutions(SeedWord& seed, Matrix& out);
  void UpdateBestPath();

  // Cauchy weight of grid position p of parameter i for centre c and scale w.
  double CauchyWeight(int i, int p, double c, double w) const;

 protected:
  // Working scale of the distributions, held within 1e-8..8.
  double WorkingScale() const;
  // New centre of parameter i after an iteration without improvement.
  double SlideCentre(int i) const;

 private:
  void TakeOver(DASA_Base& other) noexcept;
};

// Pi as the distribution weights use it (deliberately this value).
constexpr double kDasaPi = 3.141592653538979;

}  // namespace enfit
