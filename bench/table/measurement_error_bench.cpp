// One row's power solve with measurement error against the same row without: the Wald
// test, fixed alternative, of each kind of error (a misclassified binary exposure, a
// proxy SNP, a coding other than the cases' own, a normal exposure's classical error, and
// quantiles cut from an error-prone measure) against the design measured without it. A
// design with error maps its true cells onto the measured ones and fits the model with the
// interaction to them under both models (two Newton fits of the cells) on top of the
// evaluation; quantiles add the bivariate normal's (k + 1)² orthants. Measured on the
// development machine (each solve building its design, bench/table/two_designs.h): 5.1 to
// 5.9 times the error-free solve for a binary exposure (7.7 to 8.9 µs against 1.5), 4.9
// for a normal exposure (61 against 12 µs: its two fits over about 100 nodes), 12 for four
// quantiles (17 against 1.4 µs, the orthants). Run:
// build/bench/bench/table/gxeplan_measurement_error_bench (cmake --preset bench).

#include <benchmark/benchmark.h>

#include <string>

#include "bench/table/two_designs.h"
#include "solve/solve.h"

namespace {

using gxeplan::DesignRow;
using gxeplan::ExposureKind;
using gxeplan::GenotypeModel;

// Without error (0), or with the error of kind 1 to 5.
DesignRow bench_row(ExposureKind exposure, int error) {
  DesignRow row;
  row.genotype = GenotypeModel::additive;
  row.maf = 0.2;
  row.exposure = exposure;
  row.exposure_prev = 0.3;
  row.k = 4;
  row.c = 2;
  row.oretb = 1.5;
  row.orgtb = 1.2;
  row.orintb = 1.5;
  row.ncases = 2000;
  row.test = gxeplan::TestKind::wald;
  row.tail = gxeplan::Tail::both;
  row.approximation = gxeplan::Approximation::fixed;
  switch (error) {
    case 1:
      row.sensitivity = 0.8;
      row.specificity = 0.9;
      break;
    case 2:
      row.genotype_r2 = 0.8;
      break;
    case 3:
      row.true_genotype = gxeplan::TrueGenotype::recessive;
      break;
    case 4:
    case 5:
      row.reliability = 0.7;
      break;
    default:
      break;
  }
  return row;
}

void BM_PowerSolve(benchmark::State& state) {
  static const ExposureKind exposures[] = {ExposureKind::binary, ExposureKind::binary,
                                           ExposureKind::binary, ExposureKind::binary,
                                           ExposureKind::normal, ExposureKind::quantiles};
  static const char* const kinds[] = {"without error",   "sensitivity 0.8, specificity 0.9",
                                      "proxy r2 0.8",    "true model recessive",
                                      "reliability 0.7", "reliability 0.7"};
  static const char* const names[] = {"binary ", "binary ", "binary ",
                                      "binary ", "normal ", "quantiles "};
  const auto kind = static_cast<int>(state.range(0));
  const bool with_error = state.range(1) != 0;
  gxeplan::TwoDesigns rows(bench_row(exposures[kind], with_error ? (kind == 0 ? 0 : kind) : 0));
  for (auto _ : state) benchmark::DoNotOptimize(gxeplan::solve_power(rows.next()).power);
  state.SetLabel(std::string(names[kind]) + (with_error ? kinds[kind] : "without error"));
}

// Kind (1 misclassified binary, 2 proxy, 3 true coding, 4 normal, 5 quantiles), and
// without (0) or with (1) its error.
void arguments(benchmark::internal::Benchmark* b) {
  for (int kind : {1, 2, 3, 4, 5}) {
    for (int with_error : {0, 1}) b->Args({kind, with_error});
  }
}

BENCHMARK(BM_PowerSolve)->Apply(arguments);

}  // namespace
