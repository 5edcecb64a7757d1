// At a thread count of one the report's whole analysis runs on the calling
// thread: no step may start a pool of a size of its own (a fixed count of two
// once did so for the shape tests and the stresses' compatibility test),
// which would both ignore --threads and leave the rest of the analysis with
// a pool of the wrong size.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "evaluation/worker_pool.hpp"
#include "report/report_findings.hpp"
#include "support/process.hpp"

namespace fs = std::filesystem;

namespace {

// Threads of this process now.
int ThreadsOfThisProcess() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/task")) {
    (void)entry;
    ++count;
  }
  return count;
}

TEST(OneThreadReport, TheWholeAnalysisStartsNoThread) {
  enfit::testing::TempDir dir;
  fs::copy_file(fs::path(ENFIT_EXAMPLES_DIR) / "steel-cyclic.dat", dir.path() / "steel-cyclic.dat");
  const auto fit = enfit::testing::RunIn(
      dir.path(), ENFIT_BINARY, "", {"steel-cyclic.dat", "-E", "205000", "-n", "20", "-m", "both"},
      "/dev/null");
  ASSERT_EQ(fit.exitStatus, 0) << fit.err;

  enfit::SetDefaultThreads(1);
  const int before = ThreadsOfThisProcess();
  // Every simulation loop of the analysis with stresses: the calibration,
  // the constants' ends, the shape tests of both scatter models, the
  // stresses' compatibility test and the outliers' refits.
  enfit::report::ReportRequest request;
  request.calibrationSeries = 20;
  request.scatter = enfit::report::ScatterChoice::Both;
  const enfit::report::ReportAnalysis analysis = enfit::testing::Analysed(
      {dir.path() / "steel-cyclic_GA_itMax20.txt", dir.path() / "steel-cyclic_DASA_itMax20.txt"},
      dir.path() / "steel-cyclic.dat", request);
  EXPECT_TRUE(analysis.confidence.has_value());
  EXPECT_TRUE(analysis.stressAgreement.has_value());
  ASSERT_TRUE(analysis.scatter.has_value());
  EXPECT_EQ(analysis.scatter->models.size(), 2u);
  EXPECT_EQ(ThreadsOfThisProcess(), before);
}

}  // namespace
