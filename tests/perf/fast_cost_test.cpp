// The fast evaluator must give the plain Costs bit for bit (NaN included),
// whatever the data layout, the repeats among candidates and the thread count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "evaluation/cost_evaluator.hpp"
#include "evaluation/fast_cost_evaluator.hpp"
#include "measurement/measurement_reader.hpp"

namespace {

using enfit::FastCostEvaluator;
using enfit::Matrix;
using enfit::MeasurementTable;
using enfit::PlainCostEvaluator;
using enfit::Vector;

const double kLower[6] = {0, 100, -1, 0.0001, -1, 0.50001};
const double kUpper[6] = {0, 10000, -0.01, 10, -0.01, 10};

std::uint64_t Bits(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

std::string Show(const Vector& p) {
  char text[160];
  std::snprintf(text, sizeof text, "(%.17g, %.17g, %.17g, %.17g, %.17g)", p[1], p[2], p[3], p[4],
                p[5]);
  return text;
}

MeasurementTable Load(const char* file, int& n) {
  const std::string path = std::string(ENFIT_EXAMPLES_DIR) + "/" + file;
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    n = 0;
    return MeasurementTable(1);
  }
  return enfit::ReadMeasurementFile(in, path, n);
}

MeasurementTable FromPairs(std::initializer_list<std::pair<double, double>> pairs, int& n) {
  MeasurementTable t(1);
  for (const auto& [eps_a, N] : pairs) t.push_back({0.0, eps_a, N});
  n = static_cast<int>(pairs.size());
  return t;
}

// Rows of pairs with the listed rows (1-based) marked as runouts.
MeasurementTable WithRunouts(MeasurementTable t, std::initializer_list<int> rows) {
  for (int k : rows) t[k].runout = true;
  return t;
}

struct DataCase {
  const char* name;
  MeasurementTable table;
  int n;
  double E;
};

// The example data, the replicate series (amplitudes in blocks), the same
// series shuffled (amplitudes interleaved, so a sum formed amplitude by
// amplitude would round differently), and small tables with signed zeros, a
// NaN amplitude and no rows at all; with runouts, the bundled file (runouts at
// the two lowest amplitudes), the same shuffled, runouts at both clamps of
// the ratio and beside a NaN amplitude, and the replicate series stopped at
// 5000 cycles.
std::vector<DataCase> DataCases() {
  std::vector<DataCase> cases;
  int n = 0;
  MeasurementTable t = Load("steel-synthetic.dat", n);
  cases.push_back({"synthetic", t, n, 202000});
  t = Load("steel-replicates.dat", n);
  cases.push_back({"replicates", t, n, 200000});
  std::mt19937_64 engine(7);
  std::shuffle(t.begin() + 1, t.begin() + 1 + n, engine);
  cases.push_back({"replicates_shuffled", t, n, 200000});
  t = FromPairs({{0.004, 9000}, {0.0, 1e7}, {-0.0, 2e7}, {0.004, 12000}, {0.01, 800}, {0.0, 5e6}},
                n);
  cases.push_back({"signed_zero_amplitudes", t, n, 200000});
  t = FromPairs({{0.004, 9000}, {std::nan(""), 100}, {0.004, 0}, {0.004, 1e30}}, n);
  cases.push_back({"nan_amplitude_and_extreme_lives", t, n, 200000});
  t = FromPairs({}, n);
  cases.push_back({"empty_table", t, n, 200000});
  t = Load("steel-runouts.dat", n);
  cases.push_back({"runouts", t, n, 205000});
  std::shuffle(t.begin() + 1, t.begin() + 1 + n, engine);
  cases.push_back({"runouts_shuffled", t, n, 205000});
  t = WithRunouts(FromPairs({{0.004, 9000},
                             {0.004, 1e-30},
                             {std::nan(""), 100},
                             {0.004, 1e30},
                             {0.002, 2e6},
                             {0.002, 2e6}},
                            n),
                  {2, 3, 4, 6});
  cases.push_back({"runouts_at_the_clamps", t, n, 200000});
  t = Load("steel-replicates-runouts.dat", n);
  cases.push_back({"replicate_runouts", t, n, 200000});
  return cases;
}

// Candidates of several kinds: uniform within the bounds, close to a good
// fit, every corner of the bounds, and values no optimiser hands out but
// that the arithmetic must still carry through identically.
Matrix Candidates() {
  Matrix rows(1);
  std::mt19937_64 engine(2024);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int k = 0; k < 60; ++k) {
    Vector p = enfit::MakeVector(5);
    for (int i = 1; i <= 5; ++i) p[i] = kLower[i] + unit(engine) * (kUpper[i] - kLower[i]);
    rows.push_back(p);
  }
  const double fit[6] = {0, 1200, -0.1, 0.5, -0.6, 3.5};
  for (int k = 0; k < 20; ++k) {
    Vector p = enfit::MakeVector(5);
    for (int i = 1; i <= 5; ++i) p[i] = fit[i] * (1 + 0.02 * (unit(engine) - 0.5));
    rows.push_back(p);
  }
  for (int corner = 0; corner < 32; ++corner) {
    Vector p = enfit::MakeVector(5);
    for (int i = 1; i <= 5; ++i) p[i] = (corner >> (i - 1)) & 1 ? kUpper[i] : kLower[i];
    rows.push_back(p);
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const Vector& p : std::vector<Vector>{{0, nan, -0.1, 0.5, -0.6, 3},
                                             {0, 1200, -0.1, 0.5, -0.6, nan},
                                             {0, 1200, 0.0, 0.5, 0.0, 3},
                                             {0, 1200, -0.0, 0.5, -0.0, 3},
                                             {0, inf, -0.1, 0.5, -0.6, 3},
                                             {0, 0.0, -0.1, 0.0, -0.6, 3},
                                             {0, 1200, -0.1, 0.5, -0.6, 1.0}}) {
    rows.push_back(p);
  }
  return rows;
}

// Plain Costs of rows 1..count, one at a time.
Vector PlainCosts(const DataCase& data, const Matrix& rows, int count) {
  PlainCostEvaluator plain(data.table, data.n, data.E);
  Vector costs = enfit::MakeVector(count);
  for (int j = 1; j <= count; ++j) costs[j] = plain.EvaluateOne(rows[j]);
  return costs;
}

void ExpectSameBits(const Vector& expected, const Vector& actual, const Matrix& rows, int count,
                    const std::string& where) {
  for (int j = 1; j <= count; ++j) {
    EXPECT_EQ(Bits(expected[j]), Bits(actual[j]))
        << where << ", candidate " << j << " " << Show(rows[j]) << ": plain " << expected[j]
        << ", fast " << actual[j];
  }
}

TEST(FastCost, EqualsPlainBitForBitOnEveryDataSetAndModulus) {
  const Matrix rows = Candidates();
  const int count = static_cast<int>(rows.size()) - 1;
  for (DataCase data : DataCases()) {
    for (double E : {data.E, 0.0, -data.E}) {
      data.E = E;
      const Vector expected = PlainCosts(data, rows, count);
      FastCostEvaluator fast(data.table, data.n, E, 2);
      Vector actual = enfit::MakeVector(count);
      fast.EvaluateRows(rows, count, actual);
      ExpectSameBits(expected, actual, rows, count,
                     std::string(data.name) + ", E " + std::to_string(E));
      // One at a time, through the single-candidate path.
      Vector one = enfit::MakeVector(count);
      for (int j = 1; j <= count; ++j) one[j] = fast.EvaluateOne(rows[j]);
      ExpectSameBits(expected, one, rows, count,
                     std::string(data.name) + " one by one, E " + std::to_string(E));
    }
  }
}

// Batches of 20 as the optimisers hand them over, with the repeats the
// evaluator reuses: copies within a batch, copies of rows of the batch
// before, BETA-only changes (more of them than an entry keeps Costs for),
// rows that differ from an earlier one in a single bit, and a row that
// returns after a batch without it.
TEST(FastCost, ReusedScalesAndCostsEqualPlainOverBatchesWithRepeats) {
  struct ThreadCase {
    const char* name;
    int threads;
  };
  const ThreadCase threadCases[] = {{"one thread", 1}, {"two threads", 2}, {"five threads", 5}};
  const Matrix pool = Candidates();
  const std::vector<DataCase> dataCases = DataCases();
  for (const ThreadCase& tc : threadCases) {
    for (const DataCase& data : {dataCases[0], dataCases[2], dataCases[7]}) {
      FastCostEvaluator fast(data.table, data.n, data.E, tc.threads);
      std::mt19937_64 engine(99);
      Matrix previous = enfit::MakeMatrix(20, 5);
      for (int j = 1; j <= 20; ++j) previous[j] = pool[j];
      const Vector returning = pool[70];
      for (int batch = 1; batch <= 40; ++batch) {
        Matrix rows = enfit::MakeMatrix(20, 5);
        for (int j = 1; j <= 20; ++j) {
          switch (engine() % 6) {
            case 0:  // fresh
              rows[j] = pool[engine() % (pool.size() - 1) + 1];
              break;
            case 1:  // copy of the batch before
              rows[j] = previous[engine() % 20 + 1];
              break;
            case 2:  // copy of an earlier row of this batch
              rows[j] = rows[engine() % j + 1];
              break;
            case 3:  // BETA changed only
              rows[j] = previous[engine() % 4 + 1];
              rows[j][5] = kLower[5] + (engine() % 1000) * 0.009;
              break;
            case 4: {  // one bit away from a row of the batch before
              rows[j] = previous[engine() % 20 + 1];
              const int i = static_cast<int>(engine() % 4) + 1;
              rows[j][i] = std::nextafter(rows[j][i], 0.0);
              break;
            }
            default:
              rows[j] = returning;
          }
        }
        Vector actual = enfit::MakeVector(20);
        fast.EvaluateRows(rows, 20, actual);
        ExpectSameBits(
            PlainCosts(data, rows, 20), actual, rows, 20,
            std::string(tc.name) + ", " + data.name + ", batch " + std::to_string(batch));
        if (batch % 7 == 0) {
          const Vector& single = rows[engine() % 20 + 1];
          EXPECT_EQ(Bits(fast.EvaluateOne(single)),
                    Bits(PlainCostEvaluator(data.table, data.n, data.E).EvaluateOne(single)))
              << tc.name << ", " << data.name << ", single after batch " << batch;
        }
        previous = rows;
      }
      // A batch larger than any before it, and an empty one.
      Matrix big(1);
      for (int j = 1; j <= 50; ++j) big.push_back(pool[(j * 7) % (pool.size() - 1) + 1]);
      Vector actual = enfit::MakeVector(50);
      fast.EvaluateRows(big, 50, actual);
      ExpectSameBits(PlainCosts(data, big, 50), actual, big, 50,
                     std::string(tc.name) + ", " + data.name + ", batch of 50");
      fast.EvaluateRows(big, 0, actual);
      fast.EvaluateRows(big, 20, actual);
      ExpectSameBits(PlainCosts(data, big, 20), actual, big, 20,
                     std::string(tc.name) + ", " + data.name + ", after an empty batch");
    }
  }
}

}  // namespace
