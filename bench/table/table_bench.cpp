// Whole planning tables, options to output, written to a stream that discards them: a
// power grid of 100,000 rows (the aim is under one second), a sample-size grid of the same
// shape (the aim is no more than ten times the power grid), the same solves without the
// output, and a simulated table of 10 rows. Run: build/release/bench/table/gxeplan_table_bench
// (taskset -c 0,1 for the two cores of the simulated table's aim).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "solve/critical_value.h"
#include "solve/grid.h"
#include "solve/solve.h"
#include "solve/value_list.h"
#include "table/run_table.h"

namespace {

class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// 5 × 5 × 4 × 2 × 2 × 10 designs, each with 25 numbers of cases or 25 target powers.
const std::vector<std::string> kDesign = {"--k",    "2:6:1", "--probg", "0.1:0.5:0.1",
                                          "--c",    "1:4:1", "--or-e",  "1.5,2",
                                          "--or-g", "1,2",   "--ror",   "1.2:3:0.2"};
const std::pair<std::string, std::string> kPowerSolve = {"--ncases", "100:2500:100"};
const std::pair<std::string, std::string> kSampleSizeSolve = {"--power", "0.5:0.98:0.02"};

// On one thread unless the options say otherwise, so that the figures are those of one core.
void run_table_args(benchmark::State& state, std::vector<std::string> args, long rows) {
  if (std::find(args.begin(), args.end(), "--threads") == args.end()) {
    args.insert(args.end(), {"--threads", "1"});
  }
  std::vector<const char*> argv = {"gxeplan-table"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  Discard discard;
  std::ostream out(&discard);
  std::ostream err(&discard);
  for (auto _ : state) {
    const int status =
        gxeplan::table::run_table(static_cast<int>(argv.size()), argv.data(), out, err);
    benchmark::DoNotOptimize(status);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void run_whole_table(benchmark::State& state, const std::pair<std::string, std::string>& solve,
                     const std::string& format) {
  std::vector<std::string> args = kDesign;
  args.insert(args.end(), {solve.first, solve.second, "--format", format});
  run_table_args(state, args, 100000);
}

// The check of the asymptotic power that the tool promises to finish in under 10 s on two
// cores: 10 rows of 10,000 simulated studies, at k = 4 and at k = 10 (the fit's cost
// grows with the levels).
void BM_SimulatedTable10Rows(benchmark::State& state) {
  run_table_args(state,
                 {"--k", std::to_string(state.range(0)), "--probg", "0.3", "--c", "1", "--or-e",
                  "1.5", "--or-g", "2", "--ror", "2", "--ncases", "100:1000:100", "--simulate",
                  "10000", "--threads", std::to_string(state.range(1))},
                 10);
}

void BM_PowerTable100k(benchmark::State& state) { run_whole_table(state, kPowerSolve, "text"); }
void BM_SampleSizeTable100k(benchmark::State& state) {
  run_whole_table(state, kSampleSizeSolve, "text");
}
void BM_PowerTable100kJson(benchmark::State& state) { run_whole_table(state, kPowerSolve, "json"); }
void BM_PowerTable100kCsv(benchmark::State& state) { run_whole_table(state, kPowerSolve, "csv"); }

// The solves alone, without the options and the output.
gxeplan::Grid grid_of(gxeplan::Param last, const std::string& values) {
  using gxeplan::Param;
  gxeplan::Grid grid;
  const Param params[] = {Param::k,     Param::probg, Param::c,
                          Param::oretb, Param::orgtb, Param::orintb};
  for (std::size_t n = 0; n < std::size(params); ++n) {
    grid.set(params[n], gxeplan::parse_value_list(kDesign[2 * n + 1]).values);
  }
  grid.set(last, gxeplan::parse_value_list(values).values);
  return grid;
}

void solve_grid(benchmark::State& state, const gxeplan::Grid& grid, gxeplan::Solve solve) {
  gxeplan::SolveSettings settings;
  settings.solve = solve;
  long evaluations = 0;
  for (auto _ : state) {
    evaluations = 0;
    for (std::size_t i = 0; i < grid.rows(); ++i) {
      const gxeplan::RowResult r = gxeplan::solve_row(grid.row(i), settings);
      evaluations += r.evaluations;
      benchmark::DoNotOptimize(r.power);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(grid.rows()));
  state.counters["evaluations_per_row"] =
      static_cast<double>(evaluations) / static_cast<double>(grid.rows());
}

void BM_PowerSolves100k(benchmark::State& state) {
  solve_grid(state, grid_of(gxeplan::Param::ncases, kPowerSolve.second), gxeplan::Solve::power);
}
void BM_SampleSizeSolves100k(benchmark::State& state) {
  solve_grid(state, grid_of(gxeplan::Param::power0, kSampleSizeSolve.second),
             gxeplan::Solve::sample_size);
}

// The detectable ROR: the 400 designs of the table above without their ROR, at 10 numbers
// of cases each, for a power of 0.8.
void BM_DetectableRorSolves4k(benchmark::State& state) {
  using gxeplan::Param;
  gxeplan::Grid grid;
  const Param params[] = {Param::k, Param::probg, Param::c, Param::oretb, Param::orgtb};
  for (std::size_t n = 0; n < std::size(params); ++n) {
    grid.set(params[n], gxeplan::parse_value_list(kDesign[2 * n + 1]).values);
  }
  grid.set(Param::ncases, gxeplan::parse_value_list("250:2500:250").values);
  grid.set(Param::power0, gxeplan::parse_value_list("0.8").values);
  solve_grid(state, grid, gxeplan::Solve::detectable_ror);
}

}  // namespace

BENCHMARK(BM_PowerTable100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PowerTable100kCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PowerTable100kJson)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleSizeTable100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PowerSolves100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleSizeSolves100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectableRorSolves4k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulatedTable10Rows)
    ->ArgsProduct({{4, 10}, {1, 2}})
    ->ArgNames({"k", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
