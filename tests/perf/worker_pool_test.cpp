#include "evaluation/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Counts {
  std::vector<std::atomic<int>> runs;
  explicit Counts(int n) : runs(static_cast<std::size_t>(n)) {}
  static void Task(void* self, int index) {
    static_cast<Counts*>(self)->runs[static_cast<std::size_t>(index)].fetch_add(1);
  }
};

// Many short batches in a row, of changing sizes: every task of every batch
// runs exactly once, none of a finished batch runs again, and Run returns
// only when its batch is complete.
TEST(WorkerPool, RunsEveryTaskOfEveryBatchExactlyOnce) {
  for (int threads : {1, 2, 3, 8}) {
    enfit::WorkerPool pool(threads);
    EXPECT_EQ(pool.threads(), threads);
    for (int batch = 0; batch < 3000; ++batch) {
      const int count = batch % 23;  // 0, 1 and larger batches
      Counts counts(count);
      pool.ForEach(count, [&](int index) { Counts::Task(&counts, index); });
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(counts.runs[static_cast<std::size_t>(i)].load(), 1)
            << threads << " threads, batch " << batch << ", task " << i;
      }
    }
  }
}

}  // namespace

namespace {

// The slow paths: workers that have fallen asleep between batches (the
// caller pauses longer than they watch), and a caller that falls asleep
// waiting for a long last task. No wake-up may be lost: every batch ends
// with each of its tasks run once.
TEST(WorkerPool, WakesSleepersAndTheWaitingCaller) {
  for (int threads : {2, 4}) {
    enfit::WorkerPool pool(threads);
    for (int batch = 0; batch < 200; ++batch) {
      const int count = 1 + batch % 7;
      if (batch % 3 == 0) std::this_thread::sleep_for(enfit::WorkerPool::kSpin * 4);
      Counts counts(count);
      pool.ForEach(count, [&](int index) {
        // The last index now and then outlasts the caller's watch.
        if (batch % 5 == 0 && index == count - 1) {
          std::this_thread::sleep_for(enfit::WorkerPool::kSpin * 3);
        }
        Counts::Task(&counts, index);
      });
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(counts.runs[static_cast<std::size_t>(i)].load(), 1)
            << threads << " threads, batch " << batch << ", task " << i;
      }
    }
  }
}

}  // namespace

namespace {

// The threads in use change from another thread while batches run, down to
// the caller alone and back up: every batch still ends with each task run
// once, and none waits for a thread that was put to sleep.
TEST(WorkerPool, KeepsEveryBatchWhileTheThreadsInUseChange) {
  enfit::WorkerPool pool(6);
  std::atomic<bool> running{true};
  std::thread changer([&] {
    for (int round = 0; running.load(); ++round) {
      pool.UseThreads(1 + round % 6);
      std::this_thread::sleep_for(enfit::WorkerPool::kSpin * (round % 3));
    }
  });
  for (int batch = 0; batch < 3000; ++batch) {
    const int count = 1 + batch % 19;
    Counts counts(count);
    pool.ForEach(count, [&](int index) { Counts::Task(&counts, index); });
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(counts.runs[static_cast<std::size_t>(i)].load(), 1)
          << "batch " << batch << ", task " << i;
    }
  }
  running = false;
  changer.join();
}

}  // namespace
