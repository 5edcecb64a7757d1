#pragma once
#include "app/run_setup.hpp"
#include "evaluation/cost_evaluator.hpp"
#include "numeric/random_stream.hpp"

namespace enfit {

// Ten seeded GA repetitions, each starting from the whole population shaken
// once more; writes the GA result file and returns the lowest final Cost.
double RunGA(RunSetup& setup, CostEvaluator& evaluator, RandomStream& stream);

// Ten seeded DASA repetitions, repetition r starting from member r shaken
// once more; writes the DASA result file and returns the lowest final Cost.
double RunDASA(RunSetup& setup, CostEvaluator& evaluator, RandomStream& stream);

}  // namespace enfit
