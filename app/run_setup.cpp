#include "app/run_setup.hpp"

#include <cmath>
#include <iterator>

#include "model/parameters.hpp"

namespace enfit {

std::string RunFailure::Line() const {
  if (!line_.empty()) return line_;
  std::string text = what();
  const std::size_t first = text.find_first_not_of('\n');
  const std::size_t last = text.find_last_not_of('\n');
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

void InitialiseBoundsAndStorage(RunSetup& setup) {
  setup.lower.assign(std::begin(kLowerSearchBounds), std::end(kLowerSearchBounds));
  setup.upper.assign(std::begin(kUpperSearchBounds), std::end(kUpperSearchBounds));
  setup.candidateCosts = MakeVector(kMembers);
  setup.population = MakeMatrix(kMembers, kParameterCount);
}

void DrawInitialPopulation(RunSetup& setup, RandomStream& stream) {
  stream.SetSeed(-100);
  for (int m = 1; m <= kMembers; ++m) {
    for (int i = 1; i <= kParameterCount; ++i) {
      const double u = stream.Ran1();
      setup.population[m][i] = setup.lower[i] + u * std::fabs(setup.upper[i] - setup.lower[i]);
    }
  }
}

void PerturbMember(RandomStream& stream, Vector& member, const Vector& lower, const Vector& upper) {
  for (int i = 1; i <= kParameterCount; ++i) {
    const double u = stream.Ran1();
    double x = member[i];
    x = x + (u - 0.5) * 0.25 * std::fabs(upper[i] - lower[i]);
    if (x < lower[i]) x = lower[i];
    if (x > upper[i]) x = upper[i];
    member[i] = x;
  }
}

}  // namespace enfit
