// The evaluation of the power, fast and literal, at several numbers of exposure levels,
// and whole sample-size searches at the engine level. The study is the one of the
// program benchmarks: probg 0.3, c 1, OR_(E|G=0) 1.5, OR_(G|E=0) 2, ROR 2, power0 0.8.

#include <benchmark/benchmark.h>

#include "engine/cell_model.h"
#include "engine/evaluate_power.h"
#include "engine/hand_over.h"
#include "engine/sample_size_search.h"
#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"
#include "tests/support/literal_power.h"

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

// One whole sample-size calculation at the engine level: the cell model and the search,
// started as the calculation starts it. Reports the evaluations the search made.
void BM_SampleSizeSearch(benchmark::State& state) {
  const StudyInput entered = bench_study(static_cast<double>(state.range(0)));
  StudyInput study;
  EngineState engine;
  int evaluations = 0;
  for (auto _ : state) {
    study = entered;
    start_search(study, engine, total_sample_size(study.c, kPresetCases));
    evaluations = search_sample_size(study, engine).evaluations;
    benchmark::DoNotOptimize(study.ncases);
  }
  state.counters["evaluations"] = evaluations;
}
BENCHMARK(BM_SampleSizeSearch)->Arg(4)->Arg(10)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace gxeplan
