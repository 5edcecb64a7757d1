#pragma once
#include "numeric/random_stream.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit {

// Rows 1..count of `rows` are the candidates whose Costs the optimiser wants.
// The rows belong to the optimiser and stay valid until its next Ask.
struct Candidates {
  const Matrix& rows;
  int count;
};

// The protocol between the run driver and an optimiser. The optimiser
// proposes candidates (Ask), is told their Costs in the same order (Tell) and
// reports the best point it has been told about. It never computes a Cost
// itself, so the driver is free to evaluate candidates however it likes
// (reusing earlier results, on several cores) without touching the optimiser.
//
// Calls alternate Ask, Tell, Ask, Tell ... The first Ask hands out the points
// the optimiser starts from and draws nothing; every later Ask is one
// iteration and draws from `stream`.
class Optimiser {
 public:
  virtual ~Optimiser() = default;

  virtual Candidates Ask(RandomStream& stream) = 0;
  // costs[j] is the Cost of candidate j of the latest Ask, j = 1..count.
  virtual void Tell(const Vector& costs) = 0;

  virtual const Vector& BestPoint() const = 0;
  virtual double BestCost() const = 0;
};

}  // namespace enfit
