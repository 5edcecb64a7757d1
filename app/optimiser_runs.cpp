#include "app/optimiser_runs.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "app/progress.hpp"
#include "app/repetition_driver.hpp"
#include "app/result_file.hpp"
#include "dasa/dasa_class_modif.hpp"
#include "evaluation/worker_pool.hpp"
#include "fileio/interrupt_cleanup.hpp"
#include "ga/rvga_base.hpp"

namespace enfit {

// The run's population and parameter storage is laid out for both optimisers.
static_assert(RVGA_Settings::popSize == kMembers && RVGA_Settings::numParms == kParameterCount);
static_assert(DASA_Settings::numAnts == kMembers && DASA_Settings::numParms == kParameterCount);

namespace {

void ShakeAll(RandomStream& stream, Matrix& population, const RunSetup& setup) {
  for (int m = 1; m <= kMembers; ++m) {
    PerturbMember(stream, population[m], setup.lower, setup.upper);
  }
}

}  // namespace

ResultFile OpenGAFile(const RunSetup& setup) { return OpenResultFile(setup, RVGA_Settings{}); }

double RunGA(RunSetup& setup, CostEvaluator& evaluator, RandomStream& stream) {
  ResultFile file = OpenGAFile(setup);
  return RunGA(setup, file, evaluator, stream, &setup.bestPoint);
}

double RunGA(RunSetup& setup, ResultFile& file, CostEvaluator& evaluator, RandomStream& stream,
             Vector* best, std::function<std::string(std::size_t)> alongside) {
  const RVGA_Settings settings;
  return RunRepetitions(
      "GA", file, setup, evaluator, stream,
      [&](int, RandomStream& s) {
        auto ga = std::make_unique<RVGA_Base>(settings, setup.lower, setup.upper);
        // The shakes accumulate: the population is never restored.
        ShakeAll(s, setup.population, setup);
        ga->SetPopulation(setup.population);
        return ga;
      },
      best, std::move(alongside));
}

Matrix PopulationAfterGAShakes(const RunSetup& setup) {
  Matrix population = setup.population;
  for (int r = 1; r <= kRepetitions; ++r) {
    RandomStream stream;
    stream.SetSeed(setup.repSeeds[r]);
    ShakeAll(stream, population, setup);
  }
  return population;
}

double RunDASA(RunSetup& setup, Matrix& population, CostEvaluator& evaluator,
               const EvaluatorMaker& makeEvaluator, int threads, const RandomStream& stream,
               BlockBeside* beside, Vector* best) {
  const DASA_Settings settings;
  ResultFile file = OpenResultFile(setup, settings);
  const RepetitionStart start = [&](int r, RandomStream& s) {
    auto dasa = std::make_unique<DASA_Class_Modif>(settings, setup.lower, setup.upper);
    Vector& member = population[r];  // only repetition r touches member r
    PerturbMember(s, member, setup.lower, setup.upper);
    dasa->SetStartPoint(member);
    return dasa;
  };
  if (threads <= 1 && beside == nullptr) {
    RandomStream own = stream;
    return RunRepetitions("DASA", file, setup, evaluator, own, start, best);
  }

  std::vector<RepetitionRecord> records(kRepetitions + 1);
  // Threads beyond one per repetition go to the repetitions' evaluators.
  const int evaluatorThreads = std::max(1, threads / kRepetitions);
  const int repetitionThreads = std::min(threads, kRepetitions);
  BlockBeside own;
  BlockBeside& watch = beside != nullptr ? *beside : own;
  std::exception_ptr failure;
  std::atomic<int> started{0};
  const auto run = [&] {
    try {
      WorkerPool pool(repetitionThreads);
      pool.ForEach(kRepetitions, [&](int index) {
        started.fetch_add(1);
        const int r = index + 1;
        RandomStream repStream = stream;
        std::unique_ptr<CostEvaluator> repEvaluator;
        CostEvaluator* used = &evaluator;
        if (repetitionThreads > 1) {
          repEvaluator = makeEvaluator(evaluatorThreads);
          used = repEvaluator.get();
        }
        records[r] =
            RunRepetition(r, setup, *used, repStream, start, nullptr, &watch.done, &watch.stop);
        // Every repetition has been taken: this thread has no more to do.
        if (beside != nullptr && beside->threadFreed && started.load() >= kRepetitions) {
          beside->threadFreed();
        }
      });
    } catch (...) {
      failure = std::current_exception();
    }
  };
  if (beside != nullptr) {
    // The caller is a thread of its own beside the GA's: it draws nothing.
    run();
    if (beside->repetitionsEnded) beside->repetitionsEnded();
    watch.done.store(-1);
  } else {
    std::thread runner;
    {
      // The threads start with the terminating signals blocked and keep them
      // so: the signals always reach the main thread, which owns the files.
      TerminatingSignalsBlocked blocked;
      runner = std::thread([&] {
        run();
        watch.done.store(-1);
      });
    }
    WatchDASA(setup, watch);
    runner.join();
  }
  if (failure) std::rethrow_exception(failure);
  if (beside != nullptr) {
    // As when the blocks run in turn: no DASA file unless the GA's is complete.
    while (beside->gaOutcome.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (beside->gaOutcome.load() < 0) throw RepetitionStopped{};
  }

  BestRepetition bestRep;
  for (int r = 1; r <= kRepetitions; ++r) {
    WriteRepetition(file, r, records[r]);
    bestRep.Add(r, records[r]);
  }
  if (best != nullptr) *best = bestRep.point();
  return CompleteFile("DASA", file, bestRep);
}

namespace {

// Which repetition and iteration `done` iterations of all repetitions
// together come to, as if they had run one after another.
std::pair<int, std::int64_t> AsIfInTurn(const RunSetup& setup, std::int64_t done) {
  const std::int64_t perRep = std::max<std::int64_t>(1, setup.itMax);
  const std::int64_t rep = std::min<std::int64_t>(kRepetitions, done / perRep + 1);
  return {static_cast<int>(rep), std::min<std::int64_t>(done - (rep - 1) * perRep, setup.itMax)};
}

}  // namespace

std::string DASAProgressText(const RunSetup& setup, std::int64_t done, std::size_t width) {
  if (done < 0) done = std::int64_t(kRepetitions) * std::max(0, setup.itMax);
  const int rep = AsIfInTurn(setup, done).first;
  // Beside another block's line only the repetition: "DASA repetition 7/10".
  const std::string text =
      "DASA repetition " + std::to_string(rep) + "/" + std::to_string(kRepetitions);
  return text.size() <= width ? text : std::string();
}

void WatchDASA(const RunSetup& setup, const BlockBeside& beside) {
  ProgressLine progress("DASA", kRepetitions, setup.itMax);
  for (std::int64_t d = beside.done.load(); d >= 0; d = beside.done.load()) {
    const auto [rep, t] = AsIfInTurn(setup, d);
    progress.StartRepetition(rep);
    progress.IterationDone(t - t % ProgressLine::kIterationsPerClockCheck);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

ThreadSplit SplitThreads(int threads, int gaThreadCap) {
  // In the time of one GA repetition on one thread: a DASA repetition takes
  // about two (the GA's elite and refill rows reuse their Costs, DASA's ants
  // hardly ever), and a GA generation on g threads runs about
  // g / (1 + 0.12 (g - 1)) times as fast as on one, the hand-out and the wait
  // for a batch's last Cost growing with g (docs/performance.md). The
  // repetitions of DASA go whole to their threads, ceil(10/d) rounds on d.
  // The split that ends both blocks soonest wins.
  constexpr double kDasaRepetition = 2.0;
  constexpr double kPerExtraThread = 0.12;
  ThreadSplit best;
  double bestTime = HUGE_VAL;
  for (int g = 1; g < threads && g <= gaThreadCap; ++g) {
    const int d = threads - g;
    const double ga = kRepetitions * (1 + kPerExtraThread * (g - 1)) / g;
    const double dasa = d >= kRepetitions ? kDasaRepetition * kRepetitions / d
                                          : kDasaRepetition * double((kRepetitions + d - 1) / d);
    const double time = std::max(ga, dasa);
    if (time < bestTime) {
      bestTime = time;
      best = {g, d};
    }
  }
  if (best.dasaThreads == 0) best = {1, 0};
  return best;
}

}  // namespace enfit
