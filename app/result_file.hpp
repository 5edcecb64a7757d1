#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include "app/run_setup.hpp"

namespace enfit {

enum class ResultKind { GA, DASA };

// Name of the result file: the input name without its last four characters,
// then "_GA_itMax" or "_DASA_itMax", itMax in decimal and ".txt".
std::string ResultFileName(const std::string& inputName, ResultKind kind, std::int32_t itMax);

// Longest result file name the system writes.
constexpr std::size_t kMaxResultNameLength = 255;

// One open result file. Closed exactly once, by WriteSummary or, when a run is
// abandoned, by the destructor.
class ResultFile {
 public:
  ResultFile(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}
  ResultFile(const ResultFile&) = delete;
  ResultFile& operator=(const ResultFile&) = delete;
  ResultFile(ResultFile&& other) noexcept : file_(other.file_), name_(std::move(other.name_)) {
    other.file_ = nullptr;
  }
  ResultFile& operator=(ResultFile&&) = delete;
  ~ResultFile();

  std::FILE* get() const { return file_; }
  const std::string& name() const { return name_; }
  // Closes the file; throws RunFailure when any write to it failed.
  void Close();

 private:
  std::FILE* file_;
  std::string name_;
};

// Creates (or replaces) the result file of this kind and writes its header.
// Throws RunFailure with the open-failure message when it cannot be created.
ResultFile OpenResultFile(const RunSetup& setup, ResultKind kind);
void WriteRepHeader(ResultFile& file, int r);
void WriteBlock(ResultFile& file, std::int64_t numIter, const Vector& point, double cost);
void WriteSummary(ResultFile& file, int bestRep, double bestCost);

}  // namespace enfit
