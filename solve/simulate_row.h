#pragma once
// The empirical power of a row of a planning table, from studies simulated at the design
// the row solved, for checking its asymptotic power.

#include <cstdint>

#include "solve/grid.h"
#include "solve/solve.h"

namespace gxeplan {

// Studies simulated between two looks at the stop check: a few milliseconds of fits at
// k = 4, a quarter of a second at k = 100.
inline constexpr std::int32_t kStudiesPerChunk = 1000;

struct RowSimulation {
  // False when the row has no simulated power: its status is not ok, its design has no
  // control, the model cannot be drawn from, or the stop check stopped the simulation.
  bool done = false;
  double power = 0.0;     // share of the studies whose test rejected
  double power_se = 0.0;  // Monte Carlo standard error sqrt(power·(1 - power)/studies)
};

// Simulates studies studies of the row's design with the one-sided test at the row's level, from a
// generator seeded with stream_seed. A power row is simulated at its cases and the integer
// part of c·ncases controls; a sample-size row at the cases and controls found; a
// detectable-ROR row at its cases, those controls and the ROR found. The studies go in
// chunks of kStudiesPerChunk, and stop (Ctrl-C in the planning tool, an interrupt in R, a
// Cancel button on the page) is asked before each, so that a request to stop is seen
// within one chunk; the generator runs on from chunk to chunk, so the result is the one of
// a single run of all the studies.
using StopCheck = bool (*)();
RowSimulation simulate_row(const DesignRow& row, const RowResult& result, Solve solve,
                           std::int32_t studies, std::uint64_t stream_seed,
                           StopCheck stop = nullptr);

}  // namespace gxeplan
