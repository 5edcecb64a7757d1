#include "app/program.hpp"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/command_line.hpp"
#include "app/dialogue.hpp"
#include "app/optimiser_runs.hpp"
#include "app/plausibility.hpp"
#include "app/result_file.hpp"
#include "fileio/interrupt_cleanup.hpp"
#include "fileio/text_file_check.hpp"
#include "measurement/data_slips.hpp"
#include "measurement/exclusions.hpp"
#include "measurement/measurement_reader.hpp"
#include "measurement/modulus_units.hpp"
#include "model/parameters.hpp"

namespace enfit {

namespace {

// How the run was asked for: it decides where messages go and what is printed
// beside the result files.
enum class RunForm { Dialogue, CommandLine };

// Result names must fit the platform's name limit; refuse before any work.
void CheckResultNames(const Answers& answers) {
  const std::string& name = answers.inputFileName;
  if (name.size() < 4) {
    throw RunFailure("\nThe input file name " + name +
                     " is shorter than four characters; result file names are built by "
                     "replacing its last four characters.\n");
  }
  // Replacing the last four characters must not eat into the folder part of
  // the name: "data/abc" would put its results beside the folder data, not in it.
  if (name.find('/', name.size() - 4) != std::string::npos) {
    throw RunFailure("\nThe input file name " + name +
                     " has fewer than four characters after its folder; result file names "
                     "are built by replacing its last four characters.\n");
  }
  const bool ga = answers.method == 1 || answers.method == 3;
  const bool dasa = answers.method == 2 || answers.method == 3;
  for (ResultKind kind : {ResultKind::GA, ResultKind::DASA}) {
    if ((kind == ResultKind::GA && !ga) || (kind == ResultKind::DASA && !dasa)) continue;
    const std::string result = ResultFileName(name, kind, answers.itMax);
    if (result.size() > kMaxResultNameLength) {
      throw RunFailure("\nThe result file name for input file " + name +
                       " would be longer than 255 characters.\n");
    }
  }
}

void Warn(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

// The strain-life constants (sig_f, b, eps_f, c) of a best point that lie on
// the optimisers' search box: the data did not fix them, and a card made from
// the fit cannot be signed. This is the part of the report's verdict the fit
// can judge by itself.
std::vector<int> ConstantsOnBox(const Vector& best) {
  std::vector<int> on;
  for (int i = 1; i <= 4 && i < static_cast<int>(best.size()); ++i) {
    const double lower = kLowerSearchBounds[i], upper = kUpperSearchBounds[i];
    if (best[i] <= lower || std::fabs(best[i] - lower) <= 1e-6 * std::fabs(lower) ||
        best[i] >= upper || std::fabs(best[i] - upper) <= 1e-6 * std::fabs(upper)) {
      on.push_back(i);
    }
  }
  return on;
}

// Reads the measurement file, fits and writes the result files. The dialogue
// then prints its comparison line; the command line lists each result file
// once it is complete, and the comparison.
bool Fit(const Answers& answers, RunForm form) {
  if (answers.method >= 1 && answers.method <= 3) CheckResultNames(answers);
  Warn(ModulusWarning(answers.modulusAsTyped, answers.E));

  RunSetup setup;
  setup.inputFileName = answers.inputFileName;
  setup.E = answers.E;
  setup.itMax = answers.itMax;
  setup.method = answers.method;

  const std::string unreadable = TextFileProblem(setup.inputFileName);
  if (!unreadable.empty()) {
    throw RunFailure("\nMeasurement file " + setup.inputFileName + " " + unreadable + ".\n");
  }
  std::FILE* input = std::fopen(setup.inputFileName.c_str(), "r");
  if (input == nullptr) {
    throw RunFailure(
        "\nNapaka pri odpiranju datoteke " + setup.inputFileName + "!\n",
        "Cannot open measurement file " + setup.inputFileName + ": " + std::strerror(errno) + ".");
  }
  MeasurementColumns columns;
  try {
    ReadingOptions reading;
    reading.columns = answers.columns;
    reading.decimalComma = answers.decimalComma;
    reading.sheet = answers.sheet;
    setup.table = ReadMeasurementFile(input, setup.inputFileName, setup.n, &columns, reading);
    // Columns read past, units taken as written and converted, once each.
    for (const std::string& note : columns.notes) Warn(note);
    for (const std::string& conversion : columns.conversions) {
      Warn("Note: measurement file " + setup.inputFileName + ": " + conversion);
    }
  } catch (const MeasurementFileError& e) {
    throw RunFailure(std::string("\n") + e.what() + "\n");
  }
  if (!answers.exclusions.empty()) {
    std::vector<ExcludedTest> excluded;
    std::vector<int> records;
    const std::string problem =
        ExcludeTests(setup.table, setup.n, columns, answers.exclusions, excluded, records);
    if (!problem.empty()) throw RunFailure("\n" + problem + "\n");
    for (const ExcludedTest& test : excluded) {
      Warn("Note: measurement file " + setup.inputFileName + ": excluded " +
           ExcludedTestText(test));
    }
  }
  const std::string mismatch =
      ModulusMismatch(setup.table, setup.n, columns, setup.E, answers.modulusAsTyped);
  if (!mismatch.empty()) {
    throw RunFailure("\nmeasurement file " + setup.inputFileName + ": " + mismatch + "\n");
  }
  Warn(StrainAmplitudeWarning(setup.table, setup.n, setup.inputFileName));
  for (const DataSlip& slip : FindDataSlips(setup.table, setup.n, columns, setup.E)) {
    Warn("Warning: measurement file " + setup.inputFileName + ": " + slip.message);
  }

  InitialiseBoundsAndStorage(setup);
  // One stream for the whole run: the GA's last pending Gaussian deviate and
  // the population's shakes carry over into the DASA repetitions.
  RandomStream stream;
  DrawInitialPopulation(setup, stream);
  RefuseModulusWithoutFiniteCost(answers.modulusAsTyped, setup.E, setup.table, setup.n,
                                 setup.population, setup.inputFileName);

  int threads = 1;
  try {
    threads = FitThreads(answers.threads);
  } catch (const std::invalid_argument& e) {
    throw RunFailure(std::string("\n") + e.what() + ".\n");
  }
  const EvaluatorMaker makeEvaluator = [&](int count) {
    return MakeCostEvaluator(setup.table, setup.n, setup.E, count);
  };
  const bool ga = setup.method == 1 || setup.method == 3;
  const bool dasa = setup.method == 2 || setup.method == 3;
  const auto listed = [&](const char* optimiser, ResultKind kind) {
    if (form != RunForm::CommandLine) return;
    std::printf("%s result file: %s\n", optimiser,
                ResultFileName(setup.inputFileName, kind, setup.itMax).c_str());
    FlushStandardOutput();
  };
  double gaCost = 0;
  double dasaCost = 0;
  Vector gaBest, dasaBest;
  if (ga && dasa && threads > 1) {
    // Both blocks at once: the DASA block starts from the population as the
    // GA's shakes leave it, which is known before the GA runs.
    const ThreadSplit split = SplitThreads(threads, FitGenerationThreadCap());
    Matrix dasaPopulation = PopulationAfterGAShakes(setup);
    // The DASA repetitions copy the stream they are given while the GA draws
    // from the run's: they get a copy of their own, made before either
    // block starts. Each repetition restarts it from its own seed and draws
    // no Gaussian deviate, so nothing of it but the restart reaches a result.
    const RandomStream dasaStream = stream;
    ResultFile gaFile = OpenGAFile(setup);
    std::unique_ptr<CostEvaluator> gaEvaluator;
    std::mutex gaThreadsMutex;
    int gaThreads = split.gaThreads;  // guarded by gaThreadsMutex
    std::unique_ptr<CostEvaluator> dasaEvaluator;
    std::exception_ptr dasaFailure;
    BlockBeside beside;
    std::thread dasaBlock;
    {
      // The threads start with the terminating signals blocked and keep them
      // so: the signals always reach the main thread, which owns the result
      // files.
      TerminatingSignalsBlocked blocked;
      // The GA's evaluator gets threads for the whole run but uses its share
      // while the DASA repetitions run, one more for each DASA thread that
      // has no repetition left to start, and all of them once they have
      // ended.
      gaEvaluator = makeEvaluator(std::min(threads, FitGenerationThreadCap()));
      gaEvaluator->UseThreads(split.gaThreads);
      beside.threadFreed = [&] {
        std::lock_guard<std::mutex> lock(gaThreadsMutex);
        gaEvaluator->UseThreads(++gaThreads);
      };
      beside.repetitionsEnded = [&] {
        std::lock_guard<std::mutex> lock(gaThreadsMutex);
        gaThreads = threads;
        gaEvaluator->UseThreads(threads);
      };
      dasaEvaluator = makeEvaluator(1);
      dasaBlock = std::thread([&] {
        try {
          dasaCost = RunDASA(setup, dasaPopulation, *dasaEvaluator, makeEvaluator,
                             split.dasaThreads, dasaStream, &beside, &dasaBest);
        } catch (...) {
          dasaFailure = std::current_exception();
        }
        beside.done.store(-1);  // ended, also when it failed
      });
    }
    try {
      gaCost = RunGA(setup, gaFile, *gaEvaluator, stream, &gaBest, [&](std::size_t width) {
        return DASAProgressText(setup, beside.done.load(), width);
      });
    } catch (...) {
      // The DASA file is not written when the GA block fails.
      beside.stop = true;
      beside.gaOutcome = -1;
      dasaBlock.join();
      throw;
    }
    beside.gaOutcome = 1;
    listed("GA", ResultKind::GA);
    WatchDASA(setup, beside);
    dasaBlock.join();
    if (dasaFailure) std::rethrow_exception(dasaFailure);
    listed("DASA", ResultKind::DASA);
  } else {
    std::unique_ptr<CostEvaluator> evaluator;
    {
      TerminatingSignalsBlocked blocked;
      evaluator = makeEvaluator(ga ? std::min(threads, FitGenerationThreadCap()) : 1);
    }
    if (ga) {
      gaCost = RunGA(setup, *evaluator, stream);
      gaBest = setup.bestPoint;
      listed("GA", ResultKind::GA);
    }
    if (dasa) {
      dasaCost = RunDASA(setup, setup.population, *evaluator, makeEvaluator, threads, stream,
                         nullptr, &dasaBest);
      listed("DASA", ResultKind::DASA);
    }
  }
  // The winner as the comparison line names it: a strictly lower GA Cost.
  const Vector& best = ga && (!dasa || gaCost < dasaCost) ? gaBest : dasaBest;
  const std::vector<int> onBox = ConstantsOnBox(best);
  if (!onBox.empty() && form == RunForm::CommandLine && answers.strict) {
    static const char* const kNames[] = {"", "sig_f'", "b", "eps_f'", "c"};
    std::string names;
    for (int i : onBox) names += (names.empty() ? "" : ", ") + std::string(kNames[i]);
    Warn("enfit: not usable: " + names +
         " on the search box: the data do not fix the curve (exit status 3)");
  }
  if (ga && dasa) {
    // Only a strictly lower GA Cost names the GA; ties and NaN name DASA.
    const bool gaLower = gaCost < dasaCost;
    if (form == RunForm::Dialogue) {
      std::fputs(gaLower ? "\nBetter solution was obtained by GA.\n"
                         : "\nBetter solution was obtained by DASA.\n",
                 stdout);
    } else {
      std::fputs(gaLower ? "Lower Cost: GA\n" : "Lower Cost: DASA\n", stdout);
    }
  }
  return onBox.empty();
}

int RunDialogue() {
  PrintBanner();
  const Answers answers = AskQuestions();
  Fit(answers, RunForm::Dialogue);
  std::fputs("\nCe zelis koncati, pritisni poljubno tipko!\n", stdout);
  WaitForKey();
  return 0;
}

// The dialogue prints failures on standard output, as its texts always
// have; the command line prints them on standard error.
int Failed(RunForm form, const RunFailure& failure) {
  if (form == RunForm::Dialogue) {
    std::fputs(failure.what(), stdout);
    // Should standard output itself have failed, the reason is not lost.
    if (!StandardOutputWritten()) std::fprintf(stderr, "enfit: %s\n", failure.Line().c_str());
  } else {
    // A file name typed with an escape sequence must not drive the terminal.
    std::string line = failure.Line();
    for (char& ch : line) {
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = '?';
    }
    std::fprintf(stderr, "enfit: %s\n", line.c_str());
  }
  return 1;
}

int Run(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::Dialogue:
      return RunDialogue();
    case CommandLine::Action::Help:
      std::fputs(HelpText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::fputs(VersionText().c_str(), stdout);
      return 0;
    case CommandLine::Action::UsageError:
      std::fprintf(stderr, "enfit: %s (see enfit --help)\n", line.error.c_str());
      return 2;
    case CommandLine::Action::Fit:
      RefuseUnusableModulus(line.answers.modulusAsTyped, line.answers.E);
      // With --strict a fit that was written but cannot be used has its own
      // status, apart from a refusal (1) and wrong arguments (2).
      return Fit(line.answers, RunForm::CommandLine) || !line.answers.strict ? 0 : 3;
  }
  return 1;
}

}  // namespace

int RunProgram(const std::vector<std::string>& args) {
  InstallInterruptCleanup();
  const CommandLine line = ParseCommandLine(args);
  const RunForm form =
      line.action == CommandLine::Action::Dialogue ? RunForm::Dialogue : RunForm::CommandLine;
  int status = 1;
  try {
    status = Run(line);
  } catch (const RunFailure& failure) {
    return Failed(form, failure);
  } catch (const std::bad_alloc&) {
    // A measurement file too large for this machine's memory.
    return Failed(form, RunFailure("\nOut of memory: the measurement file is too large for this "
                                   "machine.\n"));
  }
  if (!StandardOutputWritten()) return 1;
  return status;
}

}  // namespace enfit
