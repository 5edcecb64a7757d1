#pragma once
#include <stdexcept>
#include <string>

#include "model/likelihood.hpp"
#include "numeric/random_stream.hpp"
#include "numeric/vector_ops.hpp"

namespace enfit {

constexpr int kRepetitions = 10;
constexpr int kMembers = 20;
constexpr int kParameters = 5;
constexpr std::size_t kMaxInputNameLength = 259;

// Everything one run shares, owned by the entry point.
struct RunSetup {
  std::string inputFileName;
  double E = 0;
  std::int32_t itMax = 0;
  std::int32_t method = 0;
  MeasurementTable table;
  int n = 0;
  Vector lower;
  Vector upper;
  Vector eps;
  std::int32_t repSeeds[kRepetitions + 1] = {0,     -100, -123, -765, -9684, -10000,
                                             -8675, -11,  -24567, -3435, -1000};
  SeedWord seed = 0;
  Matrix population;
  Matrix candidates;
  Vector candidateCosts;
};

// A failure that ends the run: the message is printed on standard output as
// it stands and the process ends with exit status 1.
class RunFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bounds, eps and the work storage of the run.
void InitialiseBoundsAndStorage(RunSetup& setup);

// The initial population: 100 draws after a restart with seed -100, member by
// member, each value lower + u * |upper - lower|.
void DrawInitialPopulation(RunSetup& setup);

// Shakes one member in place by up to an eighth of each bound range either
// way, clamped to the bounds; five draws.
void PerturbMember(SeedWord& seed, Vector& member, const Vector& lower, const Vector& upper);

}  // namespace enfit
