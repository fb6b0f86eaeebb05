// Whole calculations through the program function, as the console would run them.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "app/program.h"

namespace gxeplan {
namespace {

// The streams are built anew in each pass, so every run reads the answers from their start and
// writes into empty output; building them is part of the measured time.
void run_dialogue(benchmark::State& state, const std::string& answers) {
  for (auto _ : state) {
    std::istringstream in(answers);
    std::ostringstream out;
    std::ostringstream err;
    benchmark::DoNotOptimize(run_program(in, out, err));
  }
}

void BM_PowerModeProgram(benchmark::State& state) {
  run_dialogue(state, "p\n4\n0.3\n1\n500\n1.5\n2\n2\n'n'\n");
}
BENCHMARK(BM_PowerModeProgram);

void BM_SampleSizeModeProgram(benchmark::State& state) {
  run_dialogue(state, "s\n0.8\n4\n0.3\n1\n1.5\n2\n2\n'n'\n");
}
// Only the statistics over the five repetitions, such as mean and median, are reported.
BENCHMARK(BM_SampleSizeModeProgram)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace gxeplan
