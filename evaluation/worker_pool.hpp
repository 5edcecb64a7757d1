#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace enfit {

// A fixed set of threads that work through the tasks of one batch together
// with the calling thread. The threads start once; between batches a worker
// first watches for the next batch for a short while (the optimiser's own
// step between two batches takes microseconds, far less than waking a
// sleeping thread) and only then sleeps on a condition variable. Tasks are
// handed out one at a time from a shared counter: a worker that the system
// schedules late simply finds less to do, and the caller never waits for a
// task nobody took. While every thread is awake, a batch is handed out and
// collected through atomic counters alone: no lock is taken, so no thread
// waits in the kernel for another that holds one.
class WorkerPool {
 public:
  // threads counts the caller too: threads - 1 workers are started (none for
  // 1 or less).
  explicit WorkerPool(int threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Lets only `threads` of them (counting the caller, at least 1) take
  // tasks from now on; the others sleep until a later call wakes them. Any
  // thread may call it, also while a batch runs: which threads run the tasks
  // never changes a result. Lets a block of work take over the processors
  // that another block beside it has finished with.
  void UseThreads(int threads);

  // Runs body(i) once for every i in 0..count-1 and returns when all have
  // finished. Which thread runs which index is not fixed, so a body must only
  // write to places of its own (a slot per index): the result is then the
  // same whatever the thread count. Should bodies throw, every index still
  // runs, and the exception of the lowest index that threw is rethrown here,
  // the same one whatever the thread count.
  //
  // Called from inside a task of any pool, the indices run one after another
  // on the calling thread: a task never starts a batch over threads that
  // are already busy with its own.
  template <class Body>
  void ForEach(int count, Body&& body);

  // True on a thread that is running a task of some pool.
  static bool InsideTask();

  // How long a worker watches for the next batch, and the caller for the last
  // tasks of its batch, before sleeping.
  static constexpr std::chrono::microseconds kSpin{50};

 private:
  using Task = void (*)(void* context, int index);

  // A batch as the workers read it. Batch g is written to slot g % 2, so the
  // slot a worker reads is rewritten only once batch g + 1 has ended; a worker
  // that read it that late finds the ticket counter past batch g and takes
  // nothing (see Drain).
  struct Slot {
    std::atomic<int> count{0};
    std::atomic<Task> task{nullptr};
    std::atomic<void*> context{nullptr};
  };

  // The first failure of a batch by index.
  class Failures {
   public:
    void Record(int index, std::exception_ptr error);
    void Rethrow();

   private:
    std::mutex mutex_;
    int index_ = -1;
    std::exception_ptr error_;
  };

  void Run(int count, Task task, void* context);
  void WorkerLoop(int index);
  void Drain(std::uint32_t generation);

  std::vector<std::thread> workers_;
  std::uint32_t generation_ = 0;  // of the caller's latest batch; only the caller touches it
  Slot slots_[2];

  // Generation of the newest batch, which the workers watch.
  std::atomic<std::uint32_t> published_{0};
  // Generation of the batch in the upper 32 bits, next task index in the
  // lower: a worker still holding an earlier batch cannot take a task of the
  // current one.
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<int> done_{0};
  std::atomic<bool> stopped_{false};

  // Sleeping: a worker sleeps on wake_, the caller on finished_, each after
  // announcing it in sleepers_ or callerWaiting_; whoever has news for a
  // sleeper takes mutex_ before notifying, so no wake-up is lost.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::atomic<int> sleepers_{0};
  std::atomic<bool> callerWaiting_{false};
  // Threads that take tasks (counting the caller); worker i (1, 2, ...) waits
  // on resumed_ while i is not below it.
  std::atomic<int> active_{1};
  std::condition_variable resumed_;
};

template <class Body>
void WorkerPool::ForEach(int count, Body&& body) {
  if (count <= 0) return;
  struct Context {
    std::remove_reference_t<Body>* body;
    Failures failures;
  } context{&body, {}};
  Run(
      count,
      [](void* c, int index) {
        auto& ctx = *static_cast<Context*>(c);
        try {
          (*ctx.body)(index);
        } catch (...) {
          ctx.failures.Record(index, std::current_exception());
        }
      },
      &context);
  context.failures.Rethrow();
}

// The processors this process may run on (its affinity mask, which a
// container, taskset or a batch system narrows), not the machine's total; at
// least 1.
int AvailableProcessors();

// A thread count as a person writes it: a whole number from 1 to
// kMaxThreads, nothing else. Empty when the text is not one.
std::optional<int> ParseThreadCount(const std::string& text);
constexpr int kMaxThreads = 1024;

// The environment variable that sets the thread count of both programs when
// the command line does not.
constexpr const char* kThreadsVariable = "ENFIT_THREADS";

// The thread count of a run: `requested` when positive, else the
// environment's ENFIT_THREADS, else AvailableProcessors(). Throws
// std::invalid_argument when ENFIT_THREADS is set but not a thread count.
int ResolveThreadCount(int requested);

// The thread count of ParallelFor when it is given 0: set by the program's
// entry layer (--threads, ENFIT_THREADS); until then every processor
// available.
void SetDefaultThreads(int threads);
int DefaultThreads();

// Runs body(i) for every i in 0..count-1 over one pool that the whole process
// shares, on `threads` threads counting the caller (0: DefaultThreads()), with
// WorkerPool::ForEach's guarantees: a slot per index makes the result the
// same whatever the thread count, and the exception of the lowest index that
// threw is rethrown. Inside a pool task, or when another thread holds the
// shared pool, the indices run on the calling thread: nothing is ever
// oversubscribed.
template <class Body>
void ParallelFor(int threads, int count, Body&& body);

namespace detail {
// The shared pool with `threads` threads, locked for the caller; empty when
// it is in use or when one thread is asked for.
class SharedPoolLease {
 public:
  explicit SharedPoolLease(int threads);
  ~SharedPoolLease();
  SharedPoolLease(const SharedPoolLease&) = delete;
  SharedPoolLease& operator=(const SharedPoolLease&) = delete;
  WorkerPool* pool() const { return pool_; }

 private:
  WorkerPool* pool_ = nullptr;
};
}  // namespace detail

template <class Body>
void ParallelFor(int threads, int count, Body&& body) {
  if (count <= 0) return;
  if (threads <= 0) threads = DefaultThreads();
  if (threads > 1 && count > 1 && !WorkerPool::InsideTask()) {
    detail::SharedPoolLease lease(threads);
    if (lease.pool() != nullptr) {
      lease.pool()->ForEach(count, body);
      return;
    }
  }
  WorkerPool serial(1);
  serial.ForEach(count, body);
}

}  // namespace enfit
