// A quantitative trait's solves against a case-control study's of the same design: an
// additive SNP of allele frequency 0.3 by a binary exposure of 40 % (six cells) or a normal
// one, the two-sided Wald test (the t test for the trait) under each approximation. The
// quantitative power is one evaluation of the t's tail at the sample's critical value, both
// by a Gauss-Hermite rule of 8 nodes from 1000 degrees of freedom (solve/student_t.h), with
// the design's informations from at most nine points; the case-control power forms the
// logistic information of the design's cells (about 150 for a normal exposure). Run:
// build/bench/bench/table/gxeplan_quantitative_bench (cmake --preset bench).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/table/two_designs.h"
#include "solve/solve.h"

namespace {

using gxeplan::Approximation;
using gxeplan::DesignRow;
using gxeplan::ExposureKind;
using gxeplan::Outcome;

// The genome-wide example of the documentation, as a quantitative trait (beta_ge 0.05 SD
// in 157,169 subjects) or as a case-control study of the same genotype and exposure (ROR
// 1.5, 2000 cases and twice as many controls).
DesignRow bench_row(Outcome outcome, ExposureKind exposure, Approximation approximation) {
  DesignRow row;
  row.outcome = outcome;
  row.genotype = gxeplan::GenotypeModel::additive;
  row.maf = 0.3;
  row.exposure = exposure;
  row.exposure_prev = 0.4;
  row.test = gxeplan::TestKind::wald;
  row.tail = gxeplan::Tail::both;
  row.approximation = approximation;
  row.power0 = 0.8;
  if (outcome == Outcome::quantitative) {
    row.beta_ge = 0.05;
    row.nsubjects = 157169;
    row.alpha = 5e-8;
  } else {
    row.c = 2;
    row.oretb = 1.5;
    row.orgtb = 1.2;
    row.orintb = 1.5;
    row.ncases = 2000;
  }
  return row;
}

DesignRow row_of(const benchmark::State& state) {
  return bench_row(static_cast<Outcome>(state.range(0)), static_cast<ExposureKind>(state.range(1)),
                   static_cast<Approximation>(state.range(2)));
}

void label(benchmark::State& state) {
  state.SetLabel(std::string(state.range(0) == 0 ? "binary outcome, " : "quantitative, ") +
                 (state.range(1) == 1 ? "binary exposure" : "normal exposure") +
                 (state.range(2) == 0 ? ", fixed" : ", local"));
}

void BM_PowerSolve(benchmark::State& state) {
  gxeplan::TwoDesigns rows(row_of(state));
  for (auto _ : state) benchmark::DoNotOptimize(gxeplan::solve_row(rows.next(), {}).power);
  label(state);
}

void BM_SampleSizeSolve(benchmark::State& state) {
  gxeplan::TwoDesigns rows(row_of(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(gxeplan::solve_row(rows.next(), {gxeplan::Solve::sample_size}).power);
  }
  label(state);
}

void BM_DetectableSolve(benchmark::State& state) {
  gxeplan::TwoDesigns rows(row_of(state));
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        gxeplan::solve_row(rows.next(), {gxeplan::Solve::detectable_ror}).power);
  }
  label(state);
}

// Outcome (0 binary, 1 quantitative), exposure (1 binary, 2 normal), approximation (0
// fixed, 1 local).
void arguments(benchmark::internal::Benchmark* b) {
  for (int exposure : {1, 2}) {
    for (int approximation : {0, 1}) {
      for (int outcome : {0, 1}) b->Args({outcome, exposure, approximation});
    }
  }
}

BENCHMARK(BM_PowerSolve)->Apply(arguments);
BENCHMARK(BM_SampleSizeSolve)->Apply(arguments);
BENCHMARK(BM_DetectableSolve)->Apply(arguments);

}  // namespace
