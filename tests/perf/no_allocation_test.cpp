// Once built, the fast evaluator allocates nothing per batch: this test
// executable replaces the global allocation functions to count calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "evaluation/fast_cost_evaluator.hpp"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// The non-throwing form too (std::stable_sort's buffer takes it), so that
// every allocation is counted and every block is freed by the allocator that
// made it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1);
  return std::malloc(size == 0 ? 1 : size);
}
// Memory from the operator new above goes back with free; the compiler cannot
// see that the two belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

TEST(FastCost, AllocatesNothingPerBatchOnceBuilt) {
  enfit::MeasurementTable table(1);
  for (int k = 1; k <= 30; ++k) table.push_back({0.0, 0.002 * (k % 6 + 1), 1000.0 * k});
  enfit::FastCostEvaluator fast(table, 30, 200000, 2);
  enfit::Matrix rows = enfit::MakeMatrix(20, 5);
  enfit::Vector costs = enfit::MakeVector(20);
  for (int j = 1; j <= 20; ++j) rows[j] = {0, 1000.0 + j, -0.1, 0.5, -0.6, 2.0 + (j % 3)};

  const long before = allocations.load();
  for (int batch = 1; batch <= 50; ++batch) {
    for (int j = 1; j <= 20; j += 3) rows[j][1] += 1;  // some new, some repeated rows
    fast.EvaluateRows(rows, 20, costs);
    fast.EvaluateOne(rows[batch % 20 + 1]);
  }
  EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
