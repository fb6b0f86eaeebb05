// The evaluation of the power, fast and literal, at several numbers of exposure levels,
// and whole sample-size searches at the engine level.

#include <benchmark/benchmark.h>

#include "engine/cell_model.h"
#include "engine/evaluate_power.h"
#include "engine/sample_size_search.h"
#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"
#include "tests/engine/literal_power.h"

namespace gxeplan {
namespace {

StudyInput bench_study(double k) {
  StudyInput study;
  study.ans = 's';
  study.power0 = 0.8;
  study.k = k;
  study.probg = 0.3;
  study.c = 1;
  study.oretb = 1.5;
  study.orgtb = 2;
  study.orintb = 2;
  return study;
}

template <bool (*Evaluate)(const CellModel&, double, double, ExpectedCounts&, PowerValues&)>
void evaluate_at_levels(benchmark::State& state) {
  CellModel model{};
  build_cell_model(bench_study(static_cast<double>(state.range(0))), model);
  ExpectedCounts counts{};
  PowerValues values{};
  double ntot = 1000.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ntot);
    Evaluate(model, kZalpha, ntot, counts, values);
    benchmark::DoNotOptimize(values.power);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EvaluatePowerFast(benchmark::State& state) { evaluate_at_levels<evaluate_power>(state); }
BENCHMARK(BM_EvaluatePowerFast)->Arg(2)->Arg(4)->Arg(10)->Arg(100);

void BM_EvaluatePowerLiteral(benchmark::State& state) {
  evaluate_at_levels<literal_evaluate_power>(state);
}
BENCHMARK(BM_EvaluatePowerLiteral)->Arg(2)->Arg(4)->Arg(10)->Arg(100);

}  // namespace
}  // namespace gxeplan
