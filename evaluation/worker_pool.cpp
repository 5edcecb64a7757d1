#include "evaluation/worker_pool.hpp"

#include <sched.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace enfit {

namespace {

// Tells the core that this is a busy wait, so that it spends less power and
// leaves more to the other hardware thread of the core.
void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#else
  std::this_thread::yield();
#endif
}

// Busy-waits until done() holds or WorkerPool::kSpin has passed; returns
// done().
template <class Done>
bool SpinUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + WorkerPool::kSpin;
  for (;;) {
    for (int i = 0; i < 64; ++i) {
      if (done()) return true;
      CpuRelax();
    }
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // Let a thread that waits for this core, perhaps the one we wait for, in.
    std::this_thread::yield();
  }
}

// Set while this thread runs a task of a pool.
thread_local bool insideTask = false;

class TaskScope {
 public:
  TaskScope() : was_(insideTask) { insideTask = true; }
  ~TaskScope() { insideTask = was_; }
  TaskScope(const TaskScope&) = delete;
  TaskScope& operator=(const TaskScope&) = delete;

 private:
  bool was_;
};

}  // namespace

bool WorkerPool::InsideTask() { return insideTask; }

void WorkerPool::Failures::Record(int index, std::exception_ptr error) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index_ < 0 || index < index_) {
    index_ = index;
    error_ = std::move(error);
  }
}

void WorkerPool::Failures::Rethrow() {
  if (error_) std::rethrow_exception(error_);
}

WorkerPool::WorkerPool(int threads) {
  active_.store(threads > 1 ? threads : 1);
  for (int t = 1; t < threads; ++t) workers_.emplace_back([this, t] { WorkerLoop(t); });
}

void WorkerPool::UseThreads(int threads) {
  active_.store(threads > 1 ? threads : 1);
  { std::lock_guard<std::mutex> lock(mutex_); }
  resumed_.notify_all();
}

WorkerPool::~WorkerPool() {
  stopped_.store(true);
  { std::lock_guard<std::mutex> lock(mutex_); }
  wake_.notify_all();
  resumed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void WorkerPool::Run(int count, Task task, void* context) {
  if (count <= 0) return;
  if (workers_.empty() || count == 1) {
    TaskScope scope;
    for (int i = 0; i < count; ++i) task(context, i);
    return;
  }
  // Every task of the previous batch has ended (the caller waited for it):
  // slot g % 2, last written for batch g - 2, is one whose tasks no worker
  // can take any more.
  const std::uint32_t generation = ++generation_;
  Slot& slot = slots_[generation % 2];
  slot.count.store(count, std::memory_order_release);
  slot.task.store(task, std::memory_order_release);
  slot.context.store(context, std::memory_order_release);
  done_.store(0);
  ticket_.store(static_cast<std::uint64_t>(generation) << 32);
  published_.store(generation);
  if (sleepers_.load() > 0) {
    // A worker between its last look at published_ and its sleep holds the
    // lock: taking it here means it either sees the batch or gets the call.
    { std::lock_guard<std::mutex> lock(mutex_); }
    wake_.notify_all();
  }
  Drain(generation);
  if (!SpinUntil([&] { return done_.load() >= count; })) {
    std::unique_lock<std::mutex> lock(mutex_);
    callerWaiting_.store(true);
    finished_.wait(lock, [&] { return done_.load() >= count; });
    callerWaiting_.store(false);
  }
}

// Takes tasks of batch `generation` until none is left or a newer batch has
// replaced it. The slot is read before the first ticket: should it already
// hold a later batch, the ticket counter has moved past this one (it moves
// before the slot is rewritten), so no task is taken with what was read.
void WorkerPool::Drain(std::uint32_t generation) {
  const Slot& slot = slots_[generation % 2];
  const int count = slot.count.load(std::memory_order_acquire);
  const Task task = slot.task.load(std::memory_order_acquire);
  void* const context = slot.context.load(std::memory_order_acquire);
  const std::uint64_t first = static_cast<std::uint64_t>(generation) << 32;
  const std::uint64_t end = first + static_cast<std::uint64_t>(count);
  std::uint64_t ticket = ticket_.load();
  for (;;) {
    if (ticket < first || ticket >= end) return;
    if (!ticket_.compare_exchange_weak(ticket, ticket + 1)) continue;
    {
      TaskScope scope;
      task(context, static_cast<int>(ticket - first));
    }
    if (done_.fetch_add(1) + 1 == count && callerWaiting_.load()) {
      { std::lock_guard<std::mutex> lock(mutex_); }
      finished_.notify_one();
    }
    ticket = ticket_.load();
  }
}

void WorkerPool::WorkerLoop(int index) {
  std::uint32_t seen = 0;
  const auto idle = [&] { return index >= active_.load(); };
  for (;;) {
    const auto news = [&] { return published_.load() != seen || stopped_.load() || idle(); };
    if (!SpinUntil(news)) {
      std::unique_lock<std::mutex> lock(mutex_);
      sleepers_.fetch_add(1);
      wake_.wait(lock, news);
      sleepers_.fetch_sub(1);
    }
    if (idle() && !stopped_.load()) {
      // Not among the threads in use: asleep, and not counted among the
      // sleepers a new batch wakes.
      std::unique_lock<std::mutex> lock(mutex_);
      resumed_.wait(lock, [&] { return !idle() || stopped_.load(); });
    }
    if (stopped_.load()) return;
    seen = published_.load();
    Drain(seen);
  }
}

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

std::optional<int> ParseThreadCount(const std::string& text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kMaxThreads) return std::nullopt;
  return value;
}

int ResolveThreadCount(int requested) {
  if (requested > 0) return requested;
  if (const char* given = std::getenv(kThreadsVariable)) {
    const std::optional<int> count = ParseThreadCount(given);
    if (!count) {
      throw std::invalid_argument(std::string(kThreadsVariable) +
                                  " must be a whole number from 1 to " +
                                  std::to_string(kMaxThreads) + ", not '" + given + "'");
    }
    return *count;
  }
  return AvailableProcessors();
}

namespace {
std::atomic<int> defaultThreads{0};
}  // namespace

void SetDefaultThreads(int threads) { defaultThreads = threads; }

int DefaultThreads() {
  const int set = defaultThreads.load();
  return set > 0 ? set : AvailableProcessors();
}

namespace detail {

namespace {

// The pool the whole process shares for coarse tasks, made at its first use
// and made again only when another size is asked for.
std::mutex sharedPoolMutex;
std::unique_ptr<WorkerPool> sharedPool;

}  // namespace

SharedPoolLease::SharedPoolLease(int threads) {
  if (threads <= 1 || !sharedPoolMutex.try_lock()) return;
  if (!sharedPool || sharedPool->threads() != threads) {
    sharedPool.reset();
    sharedPool = std::make_unique<WorkerPool>(threads);
  }
  pool_ = sharedPool.get();
}

SharedPoolLease::~SharedPoolLease() {
  if (pool_ != nullptr) sharedPoolMutex.unlock();
}

}  // namespace detail

}  // namespace enfit
