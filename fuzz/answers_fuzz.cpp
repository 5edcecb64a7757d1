// Feeds arbitrary bytes to the console dialogue as standard input. The
// dialogue must either return four usable answers or refuse with one line of
// text; and every word that reads as a whole number must read as the same
// real number too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogue.hpp"
#include "app/run_setup.hpp"

namespace {

std::FILE* OpenBytes(std::vector<char>& buffer, std::size_t size) {
  std::FILE* stream = fmemopen(buffer.data(), size, "r");
  if (stream == nullptr) std::abort();
  return stream;
}

bool HasWhiteSpace(const std::string& word) {
  return word.find_first_of(" \t\n\r\v\f") != std::string::npos;
}

void CheckDialogue(std::vector<char>& buffer, std::size_t size) {
  std::FILE* const console = stdin;
  stdin = OpenBytes(buffer, size);
  try {
    const enfit::Answers answers = enfit::AskQuestions();
    const std::string& name = answers.inputFileName;
    if (name.empty() || name.size() > enfit::kMaxInputNameLength || HasWhiteSpace(name)) {
      std::abort();
    }
  } catch (const enfit::RunFailure& failure) {
    // One line: a line end before it and one after it, none inside.
    const std::string message = failure.what();
    if (message.size() < 3 || message.front() != '\n' || message.back() != '\n' ||
        message.find('\n', 1) != message.size() - 1) {
      std::abort();
    }
  }
  std::fclose(stdin);
  stdin = console;
}

void CheckWords(std::vector<char>& buffer, std::size_t size) {
  std::FILE* stream = OpenBytes(buffer, size);
  std::string word;
  while (enfit::ReadWord(stream, word, 64)) {
    if (word.empty() || word.size() > 65 || HasWhiteSpace(word)) std::abort();
    std::int32_t whole = 0;
    double real = 0;
    if (enfit::ParseIntAnswer(word, whole) &&
        !(enfit::ParseRealAnswer(word, real) && real == static_cast<double>(whole))) {
      std::abort();
    }
  }
  std::fclose(stream);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The prompts are of no interest here.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> buffer(reinterpret_cast<const char*>(data),
                           reinterpret_cast<const char*>(data) + size);
  buffer.push_back('\0');
  CheckDialogue(buffer, size);
  CheckWords(buffer, size);
  return 0;
}
