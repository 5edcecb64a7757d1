// No result is ever lost: a run that is interrupted (SIGINT, SIGTERM) or
// cannot complete its file (a full disk) leaves an earlier result file of the
// same name exactly as it was and no temporary file behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/process.hpp"

namespace {

namespace fs = std::filesystem;
using enfit::testing::EntriesIn;
using enfit::testing::ReadFile;
using enfit::testing::RunIn;
using enfit::testing::TempDir;
using enfit::testing::WriteFile;
using Args = std::vector<std::string>;

const std::string kData = "steel-synthetic.dat";

// A complete result file from an earlier run of the same data and itMax.
std::string EarlierResult() {
  return ReadFile(fs::path(ENFIT_GOLDEN_DIR) / "itMax150-method3" /
                  "steel-synthetic_DASA_itMax150.txt");
}

// Starts `enfit args...` in `dir` with `input` on standard input (from a file
// in `io`, where its output goes too) and returns its process id.
pid_t Start(const fs::path& dir, const fs::path& io, const Args& args, const std::string& input) {
  WriteFile(io / "stdin.txt", input);
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // The child: nothing here may throw or return.
  std::vector<char*> argv{const_cast<char*>(ENFIT_BINARY)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int in = open((io / "stdin.txt").c_str(), O_RDONLY);
  const int out = open((io / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open((io / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
  dup2(in, 0);
  dup2(out, 1);
  dup2(err, 2);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execv(ENFIT_BINARY, argv.data());
  _exit(127);
}

// Waits until a temporary file appears in `dir`: the run is then writing
// its result file.
bool TemporaryFileAppears(const fs::path& dir) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : EntriesIn(dir)) {
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

struct InterruptCase {
  const char* name;
  int signal;
  Args args;            // empty: the dialogue
  std::string input;    // answers of the dialogue
  std::string earlier;  // name of the earlier result file the re-run replaces
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class Interrupted : public ::testing::TestWithParam<InterruptCase> {};

// A re-run long enough (a million iterations) to be interrupted while it
// writes the file of the earlier run.
TEST_P(Interrupted, LeavesTheEarlierFileAndNoTemporaryFile) {
  const InterruptCase& c = GetParam();
  TempDir dir, io;
  fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / kData, dir.path() / kData);
  WriteFile(dir.path() / c.earlier, EarlierResult());

  const pid_t pid = Start(dir.path(), io.path(), c.args, c.input);
  ASSERT_GT(pid, 0);
  const bool writing = TemporaryFileAppears(dir.path());
  // Well into the iterations, with the evaluator's threads at work.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, c.signal);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(writing) << "no temporary file appeared";

  // Ended by the signal itself, so a shell reports 128 + its number (130, 143,
  // 129).
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), c.signal);
  EXPECT_EQ(ReadFile(dir.path() / c.earlier), EarlierResult());
  std::vector<std::string> expected{kData, c.earlier};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(EntriesIn(dir.path()), expected);
}

const std::string kGaLong = "steel-synthetic_GA_itMax1000000.txt";
const std::string kDasaLong = "steel-synthetic_DASA_itMax1000000.txt";

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupted,
    ::testing::Values(
        InterruptCase{"DialogueSigint", SIGINT, {}, kData + "\n202000\n1000000\n1\n", kGaLong},
        InterruptCase{"DialogueSigterm", SIGTERM, {}, kData + "\n202000\n1000000\n3\n", kGaLong},
        InterruptCase{"CommandLineSigint",
                      SIGINT,
                      {kData, "-E", "202000", "-n", "1000000", "-m", "dasa"},
                      "",
                      kDasaLong},
        InterruptCase{"CommandLineSigterm",
                      SIGTERM,
                      {kData, "-E", "202000", "-n", "1000000", "-m", "both"},
                      "",
                      kGaLong},
        // The terminal window closed under the run.
        InterruptCase{"CommandLineSighup",
                      SIGHUP,
                      {kData, "-E", "202000", "-n", "1000000", "-m", "ga"},
                      "",
                      kGaLong}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes limited to 2048 bytes per file (below the size of a result file of
// 150 iterations) stand for a full disk.
struct FullDiskCase {
  const char* name;
  Args args;
  std::string input;
  std::string out;  // standard output
  std::string err;  // standard error
};

void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(FullDisk, LeavesTheEarlierFileAndNoTemporaryFile) {
  const FullDiskCase& c = GetParam();
  TempDir dir;
  fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / kData, dir.path() / kData);
  const std::string earlier = "steel-synthetic_GA_itMax150.txt";
  WriteFile(dir.path() / earlier, EarlierResult());
  Args args{"-c", "ulimit -f 4 && exec \"$0\" \"$@\"", ENFIT_BINARY};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const auto run = RunIn(dir.path(), "/bin/sh", c.input, args);
  EXPECT_EQ(run.exitStatus, 1);
  const std::string& out = run.out;
  ASSERT_GE(out.size(), c.out.size());
  EXPECT_EQ(out.substr(out.size() - c.out.size()), c.out);
  EXPECT_EQ(run.err, c.err);
  EXPECT_EQ(ReadFile(dir.path() / earlier), EarlierResult());
  // The dot files are those of the test's runner (standard input and output).
  std::vector<std::string> entries;
  for (const std::string& name : EntriesIn(dir.path())) {
    if (name != ".stdin.txt" && name != ".stdout.txt" && name != ".stderr.txt") {
      entries.push_back(name);
    }
  }
  std::vector<std::string> expected{kData, earlier};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries, expected);
}

INSTANTIATE_TEST_SUITE_P(
    BothForms, FullDisk,
    ::testing::Values(FullDiskCase{"Dialogue",
                                   {},
                                   kData + "\n202000\n150\n3\n",
                                   "\nError writing result file steel-synthetic_GA_itMax150.txt.\n",
                                   ""},
                      FullDiskCase{
                          "CommandLine",
                          {kData, "-E", "202000", "-n", "150", "-m", "both"},
                          "",
                          "",
                          "enfit: Error writing result file steel-synthetic_GA_itMax150.txt: File "
                          "too large.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused input leaves the earlier file as it was, in either form.
TEST(RefusedInput, LeavesTheEarlierFile) {
  TempDir dir;
  WriteFile(dir.path() / "bad.dat", "0.01 300\n0.02 5OO\n");
  const std::string earlier = "bad_GA_itMax150.txt";
  WriteFile(dir.path() / earlier, EarlierResult());
  EXPECT_EQ(RunIn(dir.path(), ENFIT_BINARY, "bad.dat\n202000\n150\n1\n").exitStatus, 1);
  EXPECT_EQ(
      RunIn(dir.path(), ENFIT_BINARY, "", {"bad.dat", "-E", "202000", "-n", "150", "-m", "ga"})
          .exitStatus,
      1);
  EXPECT_EQ(RunIn(dir.path(), ENFIT_BINARY, "", {"bad.dat", "-E", "0", "-n", "150", "-m", "ga"})
                .exitStatus,
            1);
  EXPECT_EQ(ReadFile(dir.path() / earlier), EarlierResult());
  EXPECT_EQ(EntriesIn(dir.path()), (std::vector<std::string>{"bad.dat", earlier}));
}

}  // namespace
