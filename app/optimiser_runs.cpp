#include "app/optimiser_runs.hpp"

#include <memory>

#include "app/repetition_driver.hpp"
#include "app/result_file.hpp"
#include "dasa/dasa_class_modif.hpp"
#include "ga/rvga_base.hpp"

namespace enfit {

// The run's population and parameter storage is laid out for both optimisers.
static_assert(RVGA_Settings::popSize == kMembers && RVGA_Settings::numParms == kParameterCount);
static_assert(DASA_Settings::numAnts == kMembers && DASA_Settings::numParms == kParameterCount);

double RunGA(RunSetup& setup, CostEvaluator& evaluator, RandomStream& stream) {
  const RVGA_Settings settings;
  ResultFile file = OpenResultFile(setup, settings);
  return RunRepetitions("GA", file, setup, evaluator, stream, [&](int) {
    auto ga = std::make_unique<RVGA_Base>(settings, setup.lower, setup.upper);
    // The shakes accumulate: the population is never restored.
    for (int m = 1; m <= kMembers; ++m) {
      PerturbMember(stream, setup.population[m], setup.lower, setup.upper);
    }
    ga->SetPopulation(setup.population);
    return ga;
  });
}

double RunDASA(RunSetup& setup, CostEvaluator& evaluator, RandomStream& stream) {
  const DASA_Settings settings;
  ResultFile file = OpenResultFile(setup, settings);
  return RunRepetitions("DASA", file, setup, evaluator, stream, [&](int r) {
    auto dasa = std::make_unique<DASA_Class_Modif>(settings, setup.lower, setup.upper);
    Vector& start = setup.population[r];
    PerturbMember(stream, start, setup.lower, setup.upper);
    dasa->SetStartPoint(start);
    return dasa;
  });
}

}  // namespace enfit
