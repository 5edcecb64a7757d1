// The progress line of long runs: its text, and that what it draws on a
// terminal is taken back completely, leaving the cursor where it was.
#include "app/progress.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "support/terminal_screen.hpp"

using enfit::FormatProgressLine;
using enfit::ProgressLine;
using enfit::testing::TerminalScreen;

namespace {

// One call of FormatProgressLine and the text it must return. The total of 10 repetitions is fixed
// in the test, and maxWidth is the number of characters the line may take.
struct FormatCase {
  const char* name;
  const char* optimiser;
  int repetition;
  std::int64_t iteration;
  std::int64_t itMax;
  std::size_t maxWidth;
  const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ProgressLineText : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ProgressLineText, Reads) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatProgressLine(c.optimiser, c.repetition, 10, c.iteration, c.itMax, c.maxWidth),
            c.expected);
}

// The percentage is cut, not rounded: 149 of 150 is 99.3 and shows 99, so 100 appears only at the
// end. With the largest counts the text takes 54 characters and the percentage would add 7, one
// more than the 60 allowed, so it is left out whole. At width 18 the line is cut right after 3/10.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressLineText,
    ::testing::Values(
        FormatCase{"Typical", "GA", 3, 1200, 5000, 60,
                   "GA repetition 3/10, iteration 1200/5000 (24%)"},
        FormatCase{"LastIteration", "DASA", 10, 150, 150, 60,
                   "DASA repetition 10/10, iteration 150/150 (100%)"},
        FormatCase{"PercentRoundsDown", "GA", 1, 149, 150, 60,
                   "GA repetition 1/10, iteration 149/150 (99%)"},
        FormatCase{"LargestCountsDropThePercentage", "DASA", 10, 2147483647, 2147483647, 60,
                   "DASA repetition 10/10, iteration 2147483647/2147483647"},
        FormatCase{"NarrowTerminalCutsTheLine", "GA", 3, 1200, 5000, 18, "GA repetition 3/10"}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal stand-in: everything written to it, read back from the start.
class FakeTerminal {
 public:
  // std::tmpfile gives a file that is removed when it is closed, so the tests leave nothing on
  // disk.
  FakeTerminal() : file_(std::tmpfile()) {}
  std::FILE* get() const { return file_.get(); }
  // Reads back everything written so far without consuming it, so a test can call it repeatedly
  // and gets the full history each time. The flush brings buffered output into the file before the
  // position moves to the start.
  std::string Written() const {
    std::fflush(file_.get());
    std::string bytes;
    std::fseek(file_.get(), 0, SEEK_SET);
    char buffer[512];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file_.get())) > 0) bytes.append(buffer, got);
    // Returns to the end, so what the progress line writes next is appended and does not overwrite
    // the earlier bytes.
    std::fseek(file_.get(), 0, SEEK_END);
    return bytes;
  }

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

// What the console shows: the last prompt (answers from a pipe leave the
// cursor behind it), then whatever the progress line wrote.
std::string Screen(const std::string& progressBytes, const std::string& typedAfter = "") {
  // The raw bytes hold cursor movements and erasures, so the tests compare what remains visible
  // after TerminalScreen has carried them out. The check on unexpected() fails a test whose output
  // holds something the screen does not handle.
  TerminalScreen screen;
  screen.Feed("Insert selection: " + progressBytes + typedAfter);
  EXPECT_EQ(screen.unexpected(), "");
  return screen.Text();
}

// With an interval of zero the time condition is met at each clock check, so drawing depends on
// the iteration number alone and not on the speed of the machine.
constexpr auto kEveryCheck = std::chrono::steady_clock::duration::zero();

TEST(ProgressLineDrawing, DrawsOnClockChecksAndErasesBackToThePrompt) {
  FakeTerminal terminal;
  ProgressLine progress("GA", 10, 100, terminal.get(), kEveryCheck, 60);
  progress.StartRepetition(2);
  // Stops one iteration short of the clock check. Nothing may be drawn yet, even with an interval
  // of zero.
  for (int t = 1; t < ProgressLine::kIterationsPerClockCheck; ++t) progress.IterationDone(t);
  EXPECT_EQ(terminal.Written(), "") << "the clock is read only every few iterations";

  progress.IterationDone(16);
  EXPECT_EQ(Screen(terminal.Written()),
            "Insert selection: GA repetition 2/10, iteration 16/100 (16%)");
  progress.IterationDone(32);
  EXPECT_EQ(Screen(terminal.Written()),
            "Insert selection: GA repetition 2/10, iteration 32/100 (32%)");

  progress.Erase();
  // Nothing left, and the next output starts right behind the prompt.
  EXPECT_EQ(Screen(terminal.Written(), "X"), "Insert selection: X");
}

TEST(ProgressLineDrawing, ShorterLineLeavesNothingOfTheLongerOne) {
  FakeTerminal terminal;
  ProgressLine progress("DASA", 10, 1008, terminal.get(), kEveryCheck, 60);
  progress.StartRepetition(9);
  // Draws the longer line first: 48 characters with 1008/1008 (100%), against 45 for the line of
  // repetition 10. Without clearing, the last three would remain visible. Both 16 and 1008, which
  // is 63 * 16, are multiples of 16.
  progress.IterationDone(1008);
  progress.StartRepetition(10);
  progress.IterationDone(16);
  EXPECT_EQ(Screen(terminal.Written()),
            "Insert selection: DASA repetition 10/10, iteration 16/1008 (1%)");
}

TEST(ProgressLineDrawing, GoingOutOfScopeErasesTheLine) {
  FakeTerminal terminal;
  {
    ProgressLine progress("GA", 10, 64, terminal.get(), kEveryCheck, 60);
    progress.StartRepetition(1);
    progress.IterationDone(64);
    // Makes sure that a line was drawn; otherwise the check after the block would pass with
    // nothing to erase.
    ASSERT_NE(terminal.Written(), "");
  }
  // The destructor has run by now. The newline starts directly behind the prompt, so no rest of
  // the progress line may stand before it.
  EXPECT_EQ(Screen(terminal.Written(), "\r\nBetter"), "Insert selection:\nBetter");
}

TEST(ProgressLineDrawing, NothingBeforeTheIntervalHasPassed) {
  FakeTerminal terminal;
  // Iterations 16 and 32 reach the clock check, but an hour has not passed, so a short run stays
  // silent.
  ProgressLine progress("GA", 10, 64, terminal.get(), std::chrono::hours(1), 60);
  progress.StartRepetition(1);
  progress.IterationDone(16);
  progress.IterationDone(32);
  EXPECT_EQ(terminal.Written(), "");
}

TEST(ProgressLineDrawing, TerminalTooNarrowForAUsefulLineGetsNone) {
  FakeTerminal terminal;
  {
    // A width of 10 has no room for a useful line. The terminal is read after the block, so the
    // destructor too must write nothing when no line was drawn.
    ProgressLine progress("GA", 10, 64, terminal.get(), kEveryCheck, 10);
    progress.StartRepetition(1);
    progress.IterationDone(16);
  }
  EXPECT_EQ(terminal.Written(), "");
}

}  // namespace
