#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace enfit {

// A fixed set of threads that work through the tasks of one batch together
// with the calling thread. The threads start once; between batches a worker
// first watches for the next batch for a short while (the optimiser's own
// step between two batches takes microseconds, far less than waking a
// sleeping thread) and only then sleeps on a condition variable. Tasks are
// handed out one at a time from a shared counter: a worker that the system
// schedules late simply finds less to do, and the caller never waits for a
// task nobody took.
class WorkerPool {
 public:
  using Task = void (*)(void* context, int index);

  // threads counts the caller too: threads - 1 workers are started (none for
  // 1 or less).
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Runs task(context, i) once for every i in 0..count-1 and returns when all
  // have finished. Which thread runs which task is not fixed; tasks must only
  // write to places of their own.
  void Run(int count, Task task, void* context);

  // How long a worker watches for the next batch, and the caller for the last
  // tasks of its batch, before sleeping.
  static constexpr std::chrono::microseconds kSpin{50};

 private:
  struct Batch {
    std::uint32_t generation = 0;
    int count = 0;
    Task task = nullptr;
    void* context = nullptr;
  };

  void WorkerLoop();
  void Drain(const Batch& batch);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  Batch batch_;                 // guarded by mutex_
  bool stopping_ = false;       // guarded by mutex_
  int sleepers_ = 0;            // workers waiting on wake_; guarded by mutex_
  bool callerWaiting_ = false;  // guarded by mutex_

  // Generation of the newest batch, for watching without the lock.
  std::atomic<std::uint32_t> published_{0};
  // Generation of the batch in the upper 32 bits, next task index in the
  // lower: a worker still holding an earlier batch cannot take a task of the
  // current one.
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> stopped_{false};
};

}  // namespace enfit
