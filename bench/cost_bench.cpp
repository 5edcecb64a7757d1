// Time of one Cost, plain and fast, on the example data (21 tests, 3 per
// amplitude), on the replicate series (96 tests, 12 per amplitude) and on the
// same series stopped at 5000 cycles (18 runouts at the two lowest
// amplitudes).
//
//   cost_bench --benchmark_filter=Synthetic
//
// The candidates are 64 random parameter vectors within the bounds, cycled,
// so that the fast evaluator's reuse of the previous batch never applies:
// these figures show the work per Cost, not the savings from repeats.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <string>

#include "evaluation/cost_evaluator.hpp"
#include "evaluation/fast_cost_evaluator.hpp"
#include "measurement/measurement_reader.hpp"

namespace {

using enfit::Matrix;
using enfit::Vector;

struct DataSet {
  const char* file;
  double E;
};

const DataSet kSynthetic{"steel-synthetic.dat", 202000};
const DataSet kReplicates{"steel-replicates.dat", 200000};
const DataSet kReplicateRunouts{"steel-replicates-runouts.dat", 200000};

enfit::MeasurementTable Load(const DataSet& data, int& n) {
  const std::string path = std::string(ENFIT_EXAMPLES_DIR) + "/" + data.file;
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) throw std::runtime_error("cannot open " + path);
  return enfit::ReadMeasurementFile(in, path, n);
}

// 64 candidates drawn uniformly within the parameter bounds, 1-based rows.
Matrix Candidates() {
  const double lower[6] = {0, 100, -1, 0.0001, -1, 0.50001};
  const double upper[6] = {0, 10000, -0.01, 10, -0.01, 10};
  std::mt19937_64 engine(20240601);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Matrix rows = enfit::MakeMatrix(64, 5);
  for (int j = 1; j <= 64; ++j) {
    for (int i = 1; i <= 5; ++i) rows[j][i] = lower[i] + unit(engine) * (upper[i] - lower[i]);
  }
  return rows;
}

void PlainCost(benchmark::State& state, const DataSet& data) {
  int n = 0;
  const enfit::MeasurementTable table = Load(data, n);
  const Matrix rows = Candidates();
  enfit::PlainCostEvaluator evaluator(table, n, data.E);
  int j = 0;
  for (auto _ : state) {
    j = j % 64 + 1;
    benchmark::DoNotOptimize(evaluator.EvaluateOne(rows[j]));
  }
  state.SetItemsProcessed(state.iterations());
}

// One thread: the gain from solving once per amplitude and sharing the first
// Newton step.
void FastCost(benchmark::State& state, const DataSet& data) {
  int n = 0;
  const enfit::MeasurementTable table = Load(data, n);
  const Matrix rows = Candidates();
  enfit::FastCostEvaluator evaluator(table, n, data.E, 1);
  int j = 0;
  for (auto _ : state) {
    j = j % 64 + 1;
    benchmark::DoNotOptimize(evaluator.EvaluateOne(rows[j]));
  }
  state.SetItemsProcessed(state.iterations());
}

// A batch of 20 distinct candidates, as one optimiser iteration hands over,
// on state.range(0) threads; items are Costs.
void FastBatch(benchmark::State& state, const DataSet& data) {
  int n = 0;
  const enfit::MeasurementTable table = Load(data, n);
  const Matrix all = Candidates();
  enfit::FastCostEvaluator evaluator(table, n, data.E, static_cast<int>(state.range(0)));
  Matrix batch = enfit::MakeMatrix(20, 5);
  Vector costs = enfit::MakeVector(20);
  int first = 0;
  for (auto _ : state) {
    // Copying 20 rows of the same size allocates nothing and costs little
    // beside 20 Costs.
    for (int j = 1; j <= 20; ++j) batch[j] = all[(first + j - 1) % 64 + 1];
    first = (first + 20) % 64;
    evaluator.EvaluateRows(batch, 20, costs);
    benchmark::DoNotOptimize(costs.data());
  }
  state.SetItemsProcessed(state.iterations() * 20);
}

BENCHMARK_CAPTURE(PlainCost, Synthetic, kSynthetic);
BENCHMARK_CAPTURE(FastCost, Synthetic, kSynthetic);
BENCHMARK_CAPTURE(FastBatch, Synthetic, kSynthetic)->Arg(1)->Arg(2)->UseRealTime();
BENCHMARK_CAPTURE(PlainCost, Replicates, kReplicates);
BENCHMARK_CAPTURE(FastCost, Replicates, kReplicates);
BENCHMARK_CAPTURE(FastBatch, Replicates, kReplicates)->Arg(1)->Arg(2)->UseRealTime();
BENCHMARK_CAPTURE(PlainCost, ReplicateRunouts, kReplicateRunouts);
BENCHMARK_CAPTURE(FastCost, ReplicateRunouts, kReplicateRunouts);
BENCHMARK_CAPTURE(FastBatch, ReplicateRunouts, kReplicateRunouts)->Arg(1)->Arg(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
