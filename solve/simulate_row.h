#pragma once
// The empirical power of a row of a planning table, from studies simulated at the design
// the row solved and analysed by the row's test, for checking its asymptotic power.

#include <cstdint>
#include <functional>

#include "solve/grid.h"
#include "solve/solve.h"

namespace gxeplan {

// Studies simulated between two looks at the stop check and two reports of progress: a
// few milliseconds of fits at k = 4, a quarter of a second at k = 100.
inline constexpr std::int32_t kStudiesPerChunk = 1000;
// A normal exposure's subjects are drawn and fitted one by one: its chunks hold about
// this many subjects (at least one study), a tenth of a second of fits.
inline constexpr std::int64_t kSubjectsPerChunk = 1'000'000;
// The most subjects (cases and controls) a study of a normal exposure is drawn with. Each
// is a record of the fits, 32 bytes of memory per subject and thread, and a study of a
// million takes a tenth of a second; a larger row is not simulated, and says so
// (RowSimulation::too_many_subjects).
inline constexpr std::int64_t kMaxDrawnSubjects = 1'000'000;

struct RowSimulation {
  // False when the row has no simulated power: its status is not ok, its design has no
  // control, too many controls or too many subjects to draw, the model cannot be drawn
  // from, or the stop check stopped the simulation.
  bool done = false;
  std::int32_t studies = 0;  // the studies simulated, when done
  double power = 0.0;        // share of all the studies whose test rejected
  double power_se = 0.0;     // Monte Carlo standard error sqrt(power·(1 - power)/studies)
  // Studies whose analysis failed (sim/simulate_power.h); they count as no rejection.
  std::int32_t failed = 0;
  // Not simulated: a normal exposure with more than kMaxDrawnSubjects subjects per study.
  bool too_many_subjects = false;
  // Not simulated: a quantitative outcome with more than kMaxDrawnSubjects subjects per
  // study, every one of them drawn and fitted.
  bool too_many_trait_subjects = false;
  // Not simulated: more than kMaxBinomialTrials controls per study, more than the binomial
  // draws take (c·ncases may reach 10^308).
  bool too_many_controls = false;
  // Not simulated: the stop check asked for the end between two chunks of studies.
  bool stopped = false;
};

// The 95 % interval of the power from a simulation that is done: Wilson's score interval
// (E. B. Wilson, "Probable inference, the law of succession, and statistical inference",
// JASA 22, 1927, 209-212) at the upper 2.5 % point of the standard normal distribution,
// the binomial count's own interval, which stays inside [0, 1] and does not shrink to a
// point at a power of 0 or 1 as power ± 1.96·power_se would; away from 0 and 1 the two
// nearly agree.
struct PowerInterval {
  double lo = 0.0;
  double hi = 0.0;
};
PowerInterval monte_carlo_interval(const RowSimulation& simulation);

// The seed of the random stream of a row's simulation: from seed (--seed) and every value
// of the row, the test, tail and level included, and the solve, each by its exact bits
// (sim/stream_seed.h). One design thus gives the same studies in any table, in any
// order, on any number of threads, and two designs draw from unrelated streams.
std::uint64_t design_stream_seed(std::uint64_t seed, const DesignRow& row, Solve solve);

// Simulates studies studies of the row's design, analyses each by the row's test, and
// counts the rejections of the row's tail at its level (sim/analysis.h), drawing from the
// stream of design_stream_seed(seed, row, solve). A power row is simulated at its cases
// and the integer part of c·ncases controls; a sample-size row at the cases and controls
// found; a detectable-ROR row at its cases, those controls and the ROR found. A
// quantitative outcome's row is simulated likewise at its subjects and interaction, given
// or found, each study drawn subject by subject and fitted by least squares
// (sim/linear_study.h), at most kMaxDrawnSubjects of them. The studies
// go in chunks (kStudiesPerChunk, fewer for a normal exposure), and stop (Ctrl-C in the
// planning tool, an interrupt in R, a Cancel button on the page) is asked before each, so
// that a request to stop is seen within one chunk; done, when given, is told the studies
// of each chunk as it ends. The generator runs on from chunk to chunk, so the result is
// the one of a single run of all the studies.
using StopCheck = bool (*)();
using StudiesDone = std::function<void(std::int32_t studies)>;
RowSimulation simulate_row(const DesignRow& row, const RowResult& result, Solve solve,
                           std::int32_t studies, std::uint64_t seed, StopCheck stop = nullptr,
                           const StudiesDone& done = {});

}  // namespace gxeplan
