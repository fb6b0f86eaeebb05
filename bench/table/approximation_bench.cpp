// One row's solves under each approximation: the power, the sample size and the
// detectable ROR of the Wald, likelihood-ratio, score, case-only and joint tests, for an
// additive genotype by a binary exposure (six cells) and by a normal one (about 150
// cells). The fixed approximation forms its statistic's spread once per design built (the
// sample-size search builds once, the detectable-ROR search once per ROR), so it may cost
// a few times the local one's build, not more. Run:
// build/bench/bench/table/gxeplan_approximation_bench (cmake --preset bench).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/table/two_designs.h"
#include "solve/solve.h"

namespace {

using gxeplan::Approximation;
using gxeplan::DesignRow;
using gxeplan::TestKind;

DesignRow bench_row(gxeplan::ExposureKind exposure, TestKind test, Approximation approximation) {
  DesignRow row;
  row.genotype = gxeplan::GenotypeModel::additive;
  row.maf = 0.2;
  row.exposure = exposure;
  row.exposure_prev = 0.3;
  row.c = 2;
  row.oretb = 1.5;
  row.orgtb = 1.2;
  row.orintb = 1.5;
  row.ncases = 2000;
  row.power0 = 0.8;
  row.tail = gxeplan::Tail::both;
  row.test = test;
  row.approximation = approximation;
  return row;
}

DesignRow row_of(const benchmark::State& state) {
  return bench_row(static_cast<gxeplan::ExposureKind>(state.range(0)),
                   static_cast<TestKind>(state.range(1)),
                   static_cast<Approximation>(state.range(2)));
}

void label(benchmark::State& state) {
  static const char* const tests[] = {"wald-null", "wald", "lrt", "case-only", "score", "joint"};
  state.SetLabel(std::string(state.range(0) == 1 ? "binary " : "normal ") + tests[state.range(1)] +
                 (state.range(2) == 0 ? " fixed" : " local"));
}

void BM_PowerSolve(benchmark::State& state) {
  gxeplan::TwoDesigns rows(row_of(state));
  for (auto _ : state) benchmark::DoNotOptimize(gxeplan::solve_power(rows.next()).power);
  label(state);
}

void BM_SampleSizeSolve(benchmark::State& state) {
  gxeplan::TwoDesigns rows(row_of(state));
  for (auto _ : state) benchmark::DoNotOptimize(gxeplan::solve_sample_size(rows.next()).ncases);
  label(state);
}

void BM_DetectableRorSolve(benchmark::State& state) {
  gxeplan::TwoDesigns rows(row_of(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(gxeplan::solve_detectable_ror(rows.next()).orintb);
  }
  label(state);
}

// Exposure (1 binary, 2 normal), test (1 wald, 2 lrt, 3 case-only, 4 score, 5 joint),
// approximation (0 fixed, 1 local).
void arguments(benchmark::internal::Benchmark* b) {
  for (int exposure : {1, 2}) {
    for (int test : {1, 2, 3, 4, 5}) {
      for (int approximation : {1, 0}) b->Args({exposure, test, approximation});
    }
  }
}

BENCHMARK(BM_PowerSolve)->Apply(arguments);
BENCHMARK(BM_SampleSizeSolve)->Apply(arguments);
BENCHMARK(BM_DetectableRorSolve)->Apply(arguments);

}  // namespace
