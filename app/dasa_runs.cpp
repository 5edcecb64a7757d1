#include "app/optimiser_runs.hpp"
#include "app/progress.hpp"
#include "app/result_file.hpp"
#include "dasa/dasa_class_modif.hpp"

namespace enfit {

double RunDASA(RunSetup& setup, CostEvaluator& evaluator) {
  ResultFile file = OpenResultFile(setup, ResultKind::DASA);
  int bestRep = 0;
  double bestRepCost = 0;
  DASA_Class_Modif dasa;
  ProgressLine progress("DASA", kRepetitions, setup.itMax);
  for (int r = 1; r <= kRepetitions; ++r) {
    setup.seed = setup.repSeeds[r];
    progress.StartRepetition(r);
    dasa = DASA_Class_Modif(setup.lower, setup.upper, setup.eps, 10, 0.2, 0.02, 0.01);
    Vector& start = setup.population[r];
    PerturbMember(setup.seed, start, setup.lower, setup.upper);
    for (int i = 1; i <= dasa.numParms; ++i) dasa.bestPoint[i] = start[i];
    dasa.bestCost = evaluator.EvaluateOne(start);
    WriteRepHeader(file, r);

    Checkpoints checkpoints(setup.itMax);
    for (std::int64_t t = 1; t <= setup.itMax; ++t) {
      dasa.ConstructSolutions(setup.seed, setup.candidates);
      evaluator.EvaluateRows(setup.candidates, kMembers, setup.candidateCosts);
      for (int j = 1; j <= dasa.numAnts; ++j) dasa.antCost[j] = setup.candidateCosts[j];
      dasa.UpdateBestPath();
      if (checkpoints.Due(t)) WriteBlock(file, t, dasa.bestPoint, dasa.bestCost);
      progress.IterationDone(t);
    }
    WriteBlock(file, setup.itMax, dasa.bestPoint, dasa.bestCost);

    const double f = dasa.bestCost;
    if (r == 1 || f < bestRepCost) {
      bestRep = r;
      bestRepCost = f;
    }
  }
  WriteSummary(file, bestRep, bestRepCost);
  return bestRepCost;
}

}  // namespace enfit
