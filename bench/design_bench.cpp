// The evaluation of the power for the designs beyond the calculator's: three genotypes by
// four quantiles, a binary exposure, and a normal exposure, each on a built model (one
// evaluation of a search) and with the model built afresh (one power row). Additive
// coding, maf 0.2, c 1, OR_E 1.5, OR_G 1.3, ROR 1.2 (per SD for the normal exposure).

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/design/design_power.h"

namespace gxeplan {
namespace {

DesignInput bench_design(ExposureKind exposure) {
  DesignInput d;
  d.genotype = GenotypeModel::additive;
  d.maf = 0.2;
  d.exposure = exposure;
  d.k = 4;
  d.exposure_prev = 0.3;
  d.c = 1;
  d.oretb = 1.5;
  d.orgtb = 1.3;
  d.orintb = 1.2;
  return d;
}

struct Workspace {
  DesignModel model;
  DesignCounts counts;
  PowerValues values;
};

void BM_DesignEvaluation(benchmark::State& state) {
  const auto w = std::make_unique<Workspace>();
  build_design_model(bench_design(static_cast<ExposureKind>(state.range(0))), w->model);
  double ntot = 1000.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ntot);
    evaluate_design_power(w->model, kZalpha, ntot, w->counts, w->values);
    benchmark::DoNotOptimize(w->values.power);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::to_string(w->model.cells) + " cells");
}
BENCHMARK(BM_DesignEvaluation)
    ->Arg(static_cast<int>(ExposureKind::quantiles))
    ->Arg(static_cast<int>(ExposureKind::binary))
    ->Arg(static_cast<int>(ExposureKind::normal));

void BM_DesignBuildAndEvaluation(benchmark::State& state) {
  const auto w = std::make_unique<Workspace>();
  const DesignInput design = bench_design(static_cast<ExposureKind>(state.range(0)));
  for (auto _ : state) {
    build_design_model(design, w->model);
    evaluate_design_power(w->model, kZalpha, 1000.0, w->counts, w->values);
    benchmark::DoNotOptimize(w->values.power);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(std::to_string(w->values.power));
}
BENCHMARK(BM_DesignBuildAndEvaluation)
    ->Arg(static_cast<int>(ExposureKind::quantiles))
    ->Arg(static_cast<int>(ExposureKind::binary))
    ->Arg(static_cast<int>(ExposureKind::normal));

}  // namespace
}  // namespace gxeplan
