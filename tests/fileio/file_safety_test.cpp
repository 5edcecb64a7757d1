// The files both programs write and read: which outputs clash with inputs or
// with each other, the bounded whole-file read, and a protected target.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <signal.h>

#include <cerrno>
#include <functional>
#include <system_error>

#include "fileio/file_identity.hpp"
#include "fileio/replacement_file.hpp"
#include "fileio/whole_file.hpp"
#include "support/process.hpp"

namespace {

namespace fs = std::filesystem;
using enfit::FileError;
using enfit::FindOutputClash;
using enfit::NamedPath;
using enfit::NonRegularFiles;
using enfit::ReadBoundedFile;
using enfit::WriteWholeFile;
using enfit::testing::ReadFile;
using enfit::testing::TempDir;
using enfit::testing::WriteFile;

// Each case runs in a folder holding in.dat and sub/ (with sub/x.dat).
struct ClashCase {
  const char* name;
  std::function<void(const fs::path&)> prepare;
  std::vector<std::string> outputs;
  bool clash;
};

class OutputClash : public ::testing::TestWithParam<ClashCase> {};

TEST_P(OutputClash, IsFoundByTheFileNotTheText) {
  const ClashCase& c = GetParam();
  TempDir dir;
  WriteFile(dir.path() / "in.dat", "0.01 300\n");
  fs::create_directory(dir.path() / "sub");
  WriteFile(dir.path() / "sub" / "x.dat", "0.01 300\n");
  if (c.prepare) c.prepare(dir.path());
  const fs::path here = fs::current_path();
  fs::current_path(dir.path());
  std::vector<NamedPath> outputs;
  for (const std::string& path : c.outputs) outputs.push_back({"--out", path});
  const std::string clash = FindOutputClash({{"input", "in.dat"}, {"input", "sub/x.dat"}}, outputs);
  fs::current_path(here);
  EXPECT_EQ(!clash.empty(), c.clash) << clash;
}

const ClashCase kClashCases[] = {
    {"Distinct", nullptr, {"a.json", "b.svg", "sub/a.json"}, false},
    {"SameText", nullptr, {"in.dat"}, true},
    {"DotSlash", nullptr, {"./in.dat"}, true},
    {"ThroughTheParent", nullptr, {"sub/../in.dat"}, true},
    {"AbsoluteInSubFolder", nullptr, {"sub/./x.dat"}, true},
    {"SymbolicLink",
     [](const fs::path& d) { fs::create_symlink("in.dat", d / "l.txt"); },
     {"l.txt"},
     true},
    {"LinkedFolder",
     [](const fs::path& d) { fs::create_directory_symlink("sub", d / "s"); },
     {"s/x.dat"},
     true},
    {"HardLink",
     [](const fs::path& d) { fs::create_hard_link(d / "in.dat", d / "h.txt"); },
     {"h.txt"},
     true},
    {"TwoOutputsNotYetMade", nullptr, {"out.json", "./out.json"}, true},
    {"TwoOutputsThroughALinkedFolder",
     [](const fs::path& d) { fs::create_directory_symlink("sub", d / "s"); },
     {"sub/new.svg", "s/new.svg"},
     true},
    {"SameNameOtherFolder", nullptr, {"x.dat"}, false},
};

INSTANTIATE_TEST_SUITE_P(Paths, OutputClash, ::testing::ValuesIn(kClashCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedRead, RefusesWhatNoSuchFileCouldBeAndReadsTheRest) {
  TempDir dir;
  const fs::path file = dir.path() / "r.txt";
  WriteFile(file, std::string(100, 'x'));
  EXPECT_EQ(ReadBoundedFile(file.string(), 100).size(), 100u);
  EXPECT_THROW(ReadBoundedFile(file.string(), 99), FileError);
  EXPECT_THROW(ReadBoundedFile(dir.path().string(), 1000), FileError);
  ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  EXPECT_THROW(ReadBoundedFile((dir.path() / "fifo").string(), 1000), FileError);
  EXPECT_THROW(ReadBoundedFile("/dev/zero", 1000), FileError);
  // A device allowed is read up to the limit and refused past it.
  EXPECT_THROW(ReadBoundedFile("/dev/zero", 1000, NonRegularFiles::DevicesAllowed), FileError);
  EXPECT_EQ(ReadBoundedFile("/dev/null", 1000, NonRegularFiles::DevicesAllowed), "");
  EXPECT_THROW(ReadBoundedFile((dir.path() / "missing").string(), 1000), FileError);
}

// A file without any write permission is its owner's protection: it is not
// replaced, also where the access check would let the superuser through.
TEST(WholeFile, AProtectedTargetStaysAndAFolderIsRefused) {
  TempDir dir;
  const fs::path file = dir.path() / "card.txt";
  WriteFile(file, "old\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_THROW(WriteWholeFile(file.string(), "new\n"), FileError);
  EXPECT_EQ(ReadFile(file), "old\n");
  EXPECT_THROW(WriteWholeFile(dir.path().string(), "new\n"), FileError);
  const fs::path fresh = dir.path() / "new.txt";
  WriteWholeFile(fresh.string(), "text\n");
  EXPECT_EQ(ReadFile(fresh), "text\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  // A device is written as it stands, never replaced by a file of its name.
  EXPECT_NO_THROW(WriteWholeFile("/dev/null", "text\n"));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Two runs writing one file at once: the later gives way while the earlier
// one's temporary file stands and its process lives; a temporary file left
// by a process that is gone does not stop a run.
TEST(ReplacementFileWriters, TheLaterOfTwoLivingWritersGivesWay) {
  TempDir dir;
  const fs::path target = dir.path() / "r_GA_itMax10.txt";
  WriteFile(target, "old\n");
  pid_t gone = 4000000;
  while (gone > 1 && (kill(gone, 0) == 0 || errno == EPERM)) --gone;
  WriteFile(dir.path() / ("r_GA_itMax10.txt." + std::to_string(gone) + ".tmp"), "stale");
  {
    enfit::ReplacementFile file(target.string());  // a stale file is no writer
  }
  const fs::path living = dir.path() / ("r_GA_itMax10.txt." + std::to_string(getppid()) + ".tmp");
  WriteFile(living, "partial");
  try {
    enfit::ReplacementFile file(target.string());
    ADD_FAILURE() << "a second writer was let through";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EBUSY);
  }
  EXPECT_EQ(ReadFile(target), "old\n");
  EXPECT_EQ(ReadFile(living), "partial");
}

}  // namespace
