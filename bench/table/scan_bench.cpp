// A genome-wide scan's grid of 100,000 power rows on one thread: 250 numbers of SNPs (10^4
// to 10^7, evenly in their logarithm) by 80 screening levels (10^-6 to 10^-1) by the five
// procedures (no screening, marginal, correlation, chisq, cocktail), for an additive
// genotype by a binary exposure and the Wald test, solved as every face solves a plan
// (solve_plan). The design's statistics are formed once (the rows share it), each
// procedure's probability of passing given the test once per screening level, and each
// number of SNPs' levels once per screening level: what remains per row is the average
// over the SNPs passing. The sample-size grid of the same procedures shows a search's
// cost. Run: build/bench/bench/table/gxeplan_scan_bench (cmake --preset bench).

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "plan/plan.h"

namespace {

using gxeplan::Param;
using gxeplan::Plan;
using gxeplan::PlanOptions;

// n values from 10^lo to 10^hi, evenly in their logarithm, as a comma list; whole numbers
// when whole is asked.
std::string spread(int n, double lo, double hi, bool whole) {
  std::string list;
  for (int i = 0; i < n; ++i) {
    const double v = std::pow(10.0, lo + (hi - lo) * i / (n - 1));
    list += (i == 0 ? "" : ",") +
            (whole ? std::to_string(static_cast<long long>(std::round(v))) : gxeplan::shortest(v));
  }
  return list;
}

PlanOptions design() {
  PlanOptions options;
  options.set(Param::genotype, "additive");
  options.set(Param::maf, "0.2");
  options.set(Param::exposure, "binary");
  options.set(Param::exposure_prev, "0.3");
  options.set(Param::c, "1");
  options.set(Param::oretb, "1.3");
  options.set(Param::orgtb, "1.2");
  options.set(Param::screen, "none,marginal,correlation,chisq,cocktail");
  return options;
}

// The plan of options solved as every face solves one, and its time per row.
void solve_grid(benchmark::State& state, const PlanOptions& options) {
  Plan plan;
  if (!gxeplan::read_plan(options, plan).read()) state.SkipWithError("plan not read");
  for (auto _ : state) benchmark::DoNotOptimize(gxeplan::solve_plan(plan).rows);
  state.counters["rows"] = static_cast<double>(plan.grid.rows());
  state.counters["per_row"] = benchmark::Counter(
      static_cast<double>(plan.grid.rows()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScanPowerGrid(benchmark::State& state) {
  PlanOptions options = design();
  options.set(Param::orintb, "1.5");
  options.set(Param::ncases, "3000");
  options.set(Param::snps, spread(250, 4.0, 7.0, true));
  options.set(Param::alpha_screen, spread(80, -6.0, -1.0, false));
  solve_grid(state, options);
}
BENCHMARK(BM_ScanPowerGrid)->Unit(benchmark::kMillisecond);

void BM_ScanSampleSizeGrid(benchmark::State& state) {
  PlanOptions options = design();
  options.set(Param::orintb, "1.5");
  options.set(Param::power0, "0.8");
  options.set(Param::snps, spread(10, 4.0, 7.0, true));
  options.set(Param::alpha_screen, spread(10, -6.0, -1.0, false));
  solve_grid(state, options);
}
BENCHMARK(BM_ScanSampleSizeGrid)->Unit(benchmark::kMillisecond);

}  // namespace
