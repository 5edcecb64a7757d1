// A run whose console is a terminal: the progress line shows while the
// optimisers run, and afterwards the console holds exactly the dialogue of a
// run without a terminal, with the same result files.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/process.hpp"
#include "support/terminal_screen.hpp"

namespace fs = std::filesystem;
using enfit::testing::FilesIn;
using enfit::testing::ReadFile;
using enfit::testing::RunIn;
using enfit::testing::ScreenText;
using enfit::testing::ShellQuote;
using enfit::testing::TempDir;
using enfit::testing::TerminalScreen;
using enfit::testing::WriteFile;

namespace {

bool HaveScript() { return std::system("command -v script >/dev/null 2>&1") == 0; }

// Long enough for both blocks to outlast the first refresh interval many
// times over, also with a faster evaluator on a fast machine (400 iterations
// took about a quarter of a second a block there, no longer than the
// interval).
const char* const kAnswers = "steel-synthetic.dat\n202000\n4000\n3\n";

// The bytes a terminal receives for text written with plain line ends.
std::string WithTerminalLineEnds(const std::string& text) {
  std::string converted;
  for (char ch : text) converted += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  return converted;
}

void CopyExample(const fs::path& dir) {
  fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-synthetic.dat", dir / "steel-synthetic.dat");
}

TEST(ProgressOnTerminal, LineShowsAndTheConsoleEndsAsWithoutTerminal) {
  if (!HaveScript()) GTEST_SKIP() << "script (bsdutils) is not installed";

  TempDir plain;
  CopyExample(plain.path());
  const auto piped = RunIn(plain.path(), ENFIT_BINARY, kAnswers);
  ASSERT_EQ(piped.exitStatus, 0);
  EXPECT_EQ(piped.err, "") << "nothing on standard error when it is not a terminal";

  // Standard output and standard error on a pseudo-terminal; the answers
  // still come from a file, as in a piped run on a console.
  TempDir terminal;
  CopyExample(terminal.path());
  WriteFile(terminal.path() / "answers.txt", kAnswers);
  const std::string inner = "cd " + ShellQuote(terminal.path().string()) + " && " +
                            ShellQuote(ENFIT_BINARY) + " < answers.txt";
  const auto onTerminal =
      RunIn(terminal.path(), "script", "", {"-qec", inner, "/dev/null"}, "/dev/null");
  ASSERT_EQ(onTerminal.exitStatus, 0) << onTerminal.err;

  EXPECT_NE(onTerminal.out.find("GA repetition "), std::string::npos) << "no GA progress line";
  EXPECT_NE(onTerminal.out.find("DASA repetition "), std::string::npos) << "no DASA progress line";

  TerminalScreen screen;
  screen.Feed(onTerminal.out);
  EXPECT_EQ(screen.unexpected(), "");
  EXPECT_EQ(screen.Text(), ScreenText(WithTerminalLineEnds(piped.out)));

  fs::remove(terminal.path() / "answers.txt");
  ASSERT_EQ(FilesIn(terminal.path()), FilesIn(plain.path()));
  for (const auto& file : FilesIn(plain.path())) {
    EXPECT_EQ(ReadFile(terminal.path() / file), ReadFile(plain.path() / file)) << file;
  }
}

}  // namespace
