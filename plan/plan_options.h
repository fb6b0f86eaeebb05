#pragma once
// The study options of a plan (the design, test and solve parameters, and the simulation)
// read from the text the planning tool's command line gives them, with its messages: the
// planning tool reads its command line here, and the R, Python and web faces give their
// arguments in the same text, so that a value refused by one is refused by all, in the
// same words.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "solve/grid.h"
#include "solve/solve.h"

namespace gxeplan {

// Fixed, so that a plan simulated again without a seed gives the same figures.
inline constexpr std::uint64_t kDefaultSeed = 1;

// The options as given, before their values are read: a parameter's text is a number, a
// comma list of numbers and ranges FROM:TO:STEP (solve/value_list.h), or a comma list of
// names (the genotype models, the exposure kind, the tests, the tails).
struct PlanOptions {
  std::array<std::string, kParamCount> text{};
  std::array<bool, kParamCount> given{};
  bool two_sided = false;  // --two-sided, the same as --tail both
  std::optional<std::string> simulate;
  std::optional<std::string> seed;
  bool simulate_size = false;   // --simulate-size
  bool allow_inflated = false;  // --allow-inflated
  // A chart is asked for: --power beside --ncases and --ror is then its target power
  // rather than a third solve parameter.
  bool chart = false;
  // The solve a face's function asks for (R's gxe_power, Python's power, ...), whose pair
  // must then be the one given; none on the command line, where the pair chooses.
  std::optional<Solve> solve;

  bool has(Param p) const { return given[static_cast<std::size_t>(p)]; }
  void set(Param p, std::string value) {
    text[static_cast<std::size_t>(p)] = std::move(value);
    given[static_cast<std::size_t>(p)] = true;
  }
  // A setting as a face gives it (solve/parameters.h): a flag by its presence, any other
  // by its text.
  void set(Setting s, std::optional<std::string> value);
};

// The grid, the solve and the simulation of a plan, every value checked.
struct Plan {
  Grid grid;
  SolveSettings settings;    // the solve
  std::int32_t studies = 0;  // simulated studies per row; none when 0
  std::uint64_t seed = kDefaultSeed;
  bool simulate_size = false;    // each row's design simulated at ROR 1 as well
  std::optional<double> target;  // the target power of a power chart
  bool simulated() const { return studies > 0; }
};

// How reading a plan's options ended: read, or refused with the one message of the first
// fault found, in the order of the rows' parameters (the planning tool's words, which
// every face shows as they are).
struct PlanReading {
  // read: every value checked and some row takes its test; refused: a fault of the
  // options; inapplicable: the options are sound but no row's design takes its test, the
  // plan being read whole all the same (designs one by one keep such a design as a row
  // whose status says why).
  enum class Status { read, refused, inapplicable };
  Status status = Status::read;
  std::string message;  // empty when read

  bool read() const { return status == Status::read; }
  static PlanReading refused(std::string why) { return {Status::refused, std::move(why)}; }
};

// Each reads its options into the plan. read_study: the design, tests, tails and solve;
// read_simulation: the number of studies and the seed; read_plan both, in that order.
PlanReading read_study(const PlanOptions& options, Plan& plan);
PlanReading read_simulation(const PlanOptions& options, Plan& plan);
PlanReading read_plan(const PlanOptions& options, Plan& plan);

// What a plan of the grid should be told before it runs: a one-sided test pointing away
// from an interaction given has almost no power. At most one note.
std::vector<std::string> direction_notes(const Grid& grid);

// A whole number from lo to hi, written as any number that parse_value_list reads (so
// 1e4 as well as 10000), into value; empty when it is one, otherwise the message, which
// begins with name.
std::string whole_number(std::string_view name, const std::string& text, double lo, double hi,
                         double& value);

}  // namespace gxeplan
