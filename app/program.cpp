#include "app/program.hpp"

#include <cstdio>
#include <new>

#include "app/dialogue.hpp"
#include "measurement/measurement_reader.hpp"
#include "app/optimiser_runs.hpp"
#include "app/result_file.hpp"

namespace enfit {

namespace {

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

int Run() {
  PrintBanner();
  const Answers answers = AskQuestions();
  if (answers.method >= 1 && answers.method <= 3) CheckResultNames(answers);

  RunSetup setup;
  setup.inputFileName = answers.inputFileName;
  setup.E = answers.E;
  setup.itMax = answers.itMax;
  setup.method = answers.method;

  std::FILE* input = std::fopen(setup.inputFileName.c_str(), "r");
  if (input == nullptr) {
    throw RunFailure("\nNapaka pri odpiranju datoteke " + setup.inputFileName + "!\n");
  }
  try {
    setup.table = ReadMeasurementFile(input, setup.inputFileName, setup.n);
  } catch (const MeasurementFileError& e) {
    throw RunFailure(std::string("\n") + e.what() + "\n");
  }

  InitialiseBoundsAndStorage(setup);
  DrawInitialPopulation(setup);

  {
    std::unique_ptr<CostEvaluator> evaluator = MakeCostEvaluator(setup.table, setup.n, setup.E);
    double gaCost = 0;
    double dasaCost = 0;
    if (setup.method == 1 || setup.method == 3) gaCost = RunGA(setup, *evaluator);
    if (setup.method == 2 || setup.method == 3) dasaCost = RunDASA(setup, *evaluator);
    if (setup.method == 3) {
      // Only a strictly lower GA Cost names the GA; ties and NaN name DASA.
      std::fputs(gaCost < dasaCost ? "\nBetter solution was obtained by GA.\n"
                                   : "\nBetter solution was obtained by DASA.\n",
                 stdout);
    }
  }

  setup = RunSetup{};  // release the run's storage before the closing line
  std::fputs("\nCe zelis koncati, pritisni poljubno tipko!\n", stdout);
  WaitForKey();
  return 0;
}

}  // namespace

int RunProgram() {
  try {
    return Run();
  } catch (const RunFailure& failure) {
    std::fputs(failure.what(), stdout);
    std::fflush(stdout);
    return 1;
  } catch (const std::bad_alloc&) {
    // A measurement file too large for this machine's memory.
    std::fputs("\nOut of memory: the measurement file is too large for this machine.\n", stdout);
    std::fflush(stdout);
    return 1;
  }
}

}  // namespace enfit
