#include <memory>

#include "app/optimiser_runs.hpp"
#include "app/progress.hpp"
#include "app/result_file.hpp"
#include "ga/rvga_base.hpp"

namespace enfit {

double RunGA(RunSetup& setup, CostEvaluator& evaluator) {
  ResultFile file = OpenResultFile(setup, ResultKind::GA);
  int bestRep = 0;
  double bestRepCost = 0;
  std::unique_ptr<RVGA_Base> ga;
  ProgressLine progress("GA", kRepetitions, setup.itMax);
  for (int r = 1; r <= kRepetitions; ++r) {
    setup.seed = setup.repSeeds[r];
    progress.StartRepetition(r);
    ga.reset();
    ga = std::make_unique<RVGA_Base>(setup.lower, 0.6, 0.5, 0.05, 1.0, 2.0, setup.upper);
    // The shakes accumulate: the population is never restored.
    for (int m = 1; m <= kMembers; ++m) {
      PerturbMember(setup.seed, setup.population[m], setup.lower, setup.upper);
    }
    ga->SetPopulation(setup.population);
    evaluator.EvaluateRows(setup.population, kMembers, setup.candidateCosts);
    ga->SetInitialCosts(setup.candidateCosts);
    WriteRepHeader(file, r);

    Checkpoints checkpoints(setup.itMax);
    for (std::int64_t t = 1; t <= setup.itMax; ++t) {
      ga->Generation(setup.seed);
      for (int j = 1; j <= ga->popSize; ++j) {
        for (int i = 1; i <= ga->numParms; ++i) setup.candidates[j][i] = ga->currentPop[j][i];
      }
      evaluator.EvaluateRows(setup.candidates, kMembers, setup.candidateCosts);
      ga->UpdateCosts(setup.candidateCosts);
      if (checkpoints.Due(t)) WriteBlock(file, t, ga->bestPoint, ga->bestCost);
      progress.IterationDone(t);
    }
    WriteBlock(file, setup.itMax, ga->bestPoint, ga->bestCost);

    const double f = ga->bestCost;
    if (r == 1 || f < bestRepCost) {
      bestRep = r;
      bestRepCost = f;
    }
  }
  ga.reset();
  WriteSummary(file, bestRep, bestRepCost);
  return bestRepCost;
}

}  // namespace enfit
