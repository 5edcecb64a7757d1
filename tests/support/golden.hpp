#pragma once
// Compares the result files a run wrote into a working folder with a folder
// of committed golden files.
#include <gtest/gtest.h>

#include "support/process.hpp"

namespace enfit::testing {

// Every golden file but stdout.txt is in `dir` with the same bytes, and `dir`
// holds nothing else but the measurement file `data`.
inline void ExpectGoldenResultFiles(const std::filesystem::path& dir,
                                    const std::filesystem::path& golden, const std::string& data) {
  std::vector<std::string> expectedFiles{data};
  for (const auto& entry : std::filesystem::directory_iterator(golden)) {
    const std::string file = entry.path().filename().string();
    if (file == "stdout.txt") continue;
    expectedFiles.push_back(file);
    EXPECT_EQ(ReadFile(dir / file), ReadFile(entry.path())) << file;
  }
  std::sort(expectedFiles.begin(), expectedFiles.end());
  EXPECT_EQ(FilesIn(dir), expectedFiles);
}

}  // namespace enfit::testing
