#pragma once
// Runs a program of this project as a user would: in a working folder, with
// answers on standard input, capturing standard output and the exit status.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace enfit::testing {

struct RunResult {
  int exitStatus = -1;
  std::string out;
  std::string err;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') {
      q += "'\\''";
    } else {
      q += c;
    }
  }
  return q + "'";
}

// Runs `program args...` in folder `dir` with `input` on standard input
// (or /dev/null when stdinPath is given as such).
inline RunResult RunIn(const std::filesystem::path& dir, const std::string& program,
                       const std::string& input, const std::vector<std::string>& args = {},
                       const std::string& stdinPath = "") {
  const auto inFile = dir / ".stdin.txt";
  const auto outFile = dir / ".stdout.txt";
  const auto errFile = dir / ".stderr.txt";
  WriteFile(inFile, input);
  std::string cmd = "cd " + ShellQuote(dir.string()) + " && " + ShellQuote(program);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  cmd += " < " + ShellQuote(stdinPath.empty() ? inFile.string() : stdinPath);
  cmd += " > " + ShellQuote(outFile.string()) + " 2> " + ShellQuote(errFile.string());
  const int status = std::system(cmd.c_str());
  RunResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(outFile);
  result.err = ReadFile(errFile);
  std::filesystem::remove(inFile);
  std::filesystem::remove(outFile);
  std::filesystem::remove(errFile);
  return result;
}

// A fresh, empty working folder under the system's temporary folder, removed
// when the object goes.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "enfit-test-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    if (made == nullptr) std::abort();
    path_ = made;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Names of the regular files in a folder (dot files excluded), sorted.
inline std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!name.empty() && name[0] != '.') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every entry of a folder, dot files included, sorted: where a file must not
// hide anywhere.
inline std::vector<std::string> EntriesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace enfit::testing
