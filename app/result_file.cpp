#include "app/result_file.hpp"

#include <system_error>

namespace enfit {

std::string ResultFileName(const std::string& inputName, ResultKind kind, std::int32_t itMax) {
  const std::string stem = inputName.substr(0, inputName.size() >= 4 ? inputName.size() - 4 : 0);
  const char* middle = kind == ResultKind::GA ? "_GA_itMax" : "_DASA_itMax";
  return stem + middle + std::to_string(itMax) + ".txt";
}

namespace {

RunFailure WriteFailure(const std::string& name, const std::string& reason) {
  return RunFailure("\nError writing result file " + name + ".\n",
                    "Error writing result file " + name +
                        (reason.empty() ? std::string(".") : ": " + reason + "."));
}

}  // namespace

void ResultFile::CheckWrites() {
  std::string reason;
  if (!file_->Healthy(reason)) throw WriteFailure(file_->finalName(), reason);
}

void ResultFile::Close() {
  std::string reason;
  if (!file_->Commit(reason)) throw WriteFailure(file_->finalName(), reason);
}

ResultFile OpenResultFile(const RunSetup& setup, ResultKind kind) {
  const std::string name = ResultFileName(setup.inputFileName, kind, setup.itMax);
  std::unique_ptr<ReplacementFile> replacement;
  try {
    replacement = std::make_unique<ReplacementFile>(name);
  } catch (const std::system_error& e) {
    throw RunFailure("\nNapaka pri odpiranju datoteke " + name + "!\n",
                     "Cannot create result file " + name + ": " + e.code().message() + ".");
  }
  ResultFile file(std::move(replacement));
  std::FILE* f = file.get();
  std::fprintf(f, "E - elastic modulus\t%e\n", setup.E);
  std::fprintf(f, "rep\t%d\n", kRepetitions);
  std::fprintf(f, "itMax\t%d\n", static_cast<int>(setup.itMax));
  if (kind == ResultKind::GA) {
    std::fprintf(f, "popSize\t%d\n", kMembers);
    std::fprintf(f, "numParms\t%d\n", kParameters);
    std::fprintf(f, "probCrossover\t%e\n", 0.6);
    std::fprintf(f, "fractLinCrossover\t%e\n", 0.5);
    std::fprintf(f, "probMutation\t%e\n", 0.05);
    std::fprintf(f, "momWeight\t%e\n", 1.0);
    std::fprintf(f, "momThresh\t%e\n\n", 2.0);
  } else {
    std::fprintf(f, "numAnts\t%d\n", kMembers);
    std::fprintf(f, "numParms\t%d\n", kParameters);
    std::fprintf(f, "b\t%e\n", 10.0);
    std::fprintf(f, "ro\t%e\n", 0.2);
    std::fprintf(f, "s_plus\t%e\n", 0.02);
    std::fprintf(f, "s_minus\t%e\n", 0.01);
    std::fprintf(f, "eps\t%e\n\n", setup.eps[1]);
  }
  return file;
}

void WriteRepHeader(ResultFile& file, int r) {
  file.CheckWrites();
  std::fprintf(file.get(), "\nRVGA_BASE->rep\t%d\n", r);
}

void WriteBlock(ResultFile& file, std::int64_t numIter, const Vector& point, double cost) {
  file.CheckWrites();
  std::FILE* f = file.get();
  // numIter is a checkpoint below itMax or itMax itself, so it fits an int.
  std::fprintf(f, "numIter\t%d\npar_best\n", static_cast<int>(numIter));
  std::fprintf(f, "%e\t%e\t%e\t%e\t%e\n", point[1], point[2], point[3], point[4], point[5]);
  std::fprintf(f, "cf_best\t%e\n", cost);
}

void WriteSummary(ResultFile& file, int bestRep, double bestCost) {
  std::fprintf(file.get(), "\nbest_rep\t%d\ncf_tot_best\t%e\n", bestRep, bestCost);
  file.Close();
}

}  // namespace enfit
