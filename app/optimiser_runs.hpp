#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/result_file.hpp"
#include "app/run_setup.hpp"
#include "evaluation/cost_evaluator.hpp"
#include "numeric/random_stream.hpp"

namespace enfit {

// Makes an evaluator of the run's Costs on the given number of threads.
using EvaluatorMaker = std::function<std::unique_ptr<CostEvaluator>(int threads)>;

// Ten seeded GA repetitions, each starting from the whole population shaken
// once more; writes the GA result file and returns the lowest final Cost,
// its repetition's final best point in setup.bestPoint.
double RunGA(RunSetup& setup, CostEvaluator& evaluator, RandomStream& stream);
// The same into a GA file already opened with OpenGAFile.
ResultFile OpenGAFile(const RunSetup& setup);
// `alongside` (may be empty) gives the progress text of a block that runs
// beside it.
// `best` (may be null) receives the best repetition's final best point.
double RunGA(RunSetup& setup, ResultFile& file, CostEvaluator& evaluator, RandomStream& stream,
             Vector* best, std::function<std::string(std::size_t)> alongside = {});

// The population as the GA block leaves it: each GA repetition restarts the
// stream with its seed and shakes every member before it draws anything
// else, so the shakes do not depend on what the GA draws. Lets the DASA
// block start before the GA block has ended.
Matrix PopulationAfterGAShakes(const RunSetup& setup);

// Ten seeded DASA repetitions, repetition r starting from member r of
// `population` shaken once more; writes the DASA result file and returns the
// lowest final Cost (`best`, may be null, receives its repetition's final
// best point). The repetitions are independent: each restarts the
// stream with its own seed, shakes its own member and draws no Gaussian
// deviate, so they run at the same time on `threads` threads (counting the
// caller), each on a copy of `stream` with an evaluator of its own, and the
// file is written in repetition order, the same whatever the thread count.
// With one thread they run one after another on `evaluator`.
//
// A block that runs beside the GA's is given `beside`: it then draws no
// progress line of its own, counts its iterations in beside->done (-1 once
// it has ended) and is abandoned, with its file, once beside->stop is set.
// Its file is completed only once beside->gaOutcome says the GA block
// succeeded (1); a failed GA block (-1) abandons it.
// A thread of the block that finds no repetition left to start calls
// threadFreed (may be empty), and once its repetitions have ended and their
// threads are gone the block calls repetitionsEnded (may be empty), both
// from the block's threads: the GA block can take over those processors.
struct BlockBeside {
  std::atomic<bool> stop{false};
  std::atomic<std::int64_t> done{0};
  std::atomic<int> gaOutcome{0};  // 0 running, 1 succeeded, -1 failed
  std::function<void()> threadFreed;
  std::function<void()> repetitionsEnded;
};
double RunDASA(RunSetup& setup, Matrix& population, CostEvaluator& evaluator,
               const EvaluatorMaker& makeEvaluator, int threads, const RandomStream& stream,
               BlockBeside* beside = nullptr, Vector* best = nullptr);

// The DASA block's progress text beside another block's line for `done`
// iterations of all its repetitions together (-1: all): the repetition they
// come to as if run one after another; empty when it does not fit `width`.
std::string DASAProgressText(const RunSetup& setup, std::int64_t done, std::size_t width);
// Draws the DASA block's progress line until beside.done reads -1.
void WatchDASA(const RunSetup& setup, const BlockBeside& beside);

// How a run's threads are shared when both optimisers run at the same time:
// the GA's repetitions follow one another, each generation over gaThreads;
// the DASA repetitions share the rest.
struct ThreadSplit {
  int gaThreads = 1;
  int dasaThreads = 0;
};
ThreadSplit SplitThreads(int threads, int gaThreadCap);

}  // namespace enfit
