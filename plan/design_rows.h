#pragma once
// Designs given one by one rather than crossed, as NumPy broadcasts its arrays: design i
// takes value i of each parameter given one value per design, and the one value of each
// parameter given once. Each design is read as the planning tool reads a table of that
// design alone (plan/plan_options.h), with its messages, and solved as that table's row
// (plan/results.h), with its columns (plan/results.h).
//
// A million designs are read without writing a million command lines: reading a design
// goes in two passes, its structure and its values. The structure (structure_of) is what
// decides everything read_plan checks beyond each number's rule: which options are given
// (the same for every design), the names, and the class of each number whose value
// changes how the plan is read (solve/parameters.h, ParamSpec::structure). read_plan
// reads the first design of each structure met, and the numbers of the others are held to
// their parameters' rules (value_rule), so that a design whose numbers all keep their
// rules is refused exactly when the first design of its structure is. A number that does
// not keep its rule, or is not finite, or a name that is none, sends its design through
// read_plan, whose message is then the error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_options.h"
#include "plan/results.h"
#include "solve/grid.h"
#include "solve/simulate_row.h"

namespace gxeplan {

// The values of the designs, which must outlive what is read from them.
struct DesignValues {
  std::size_t count = 0;  // the number of designs
  // A number parameter given: one value for every design, or count values.
  std::array<std::span<const double>, kParamCount> numbers{};
  // A named parameter given (the genotype model, the exposure kind, the test, the tail):
  // its names, and the index in them of the name of every design (one index for all, or
  // count indices), each below names.size().
  std::array<std::vector<std::string>, kParamCount> names{};
  std::array<std::span<const std::uint32_t>, kParamCount> name_index{};
  std::array<bool, kParamCount> given{};
  bool two_sided = false;       // --two-sided
  bool simulate_size = false;   // --simulate-size
  bool allow_inflated = false;  // --allow-inflated
  std::optional<std::string> simulate;
  std::optional<std::string> seed;
  // The solve a face's function asks for (PlanOptions::solve).
  std::optional<Solve> solve;

  void set_numbers(Param p, std::span<const double> values) {
    numbers[static_cast<std::size_t>(p)] = values;
    given[static_cast<std::size_t>(p)] = true;
  }
  void set_names(Param p, std::vector<std::string> list, std::span<const std::uint32_t> index) {
    names[static_cast<std::size_t>(p)] = std::move(list);
    name_index[static_cast<std::size_t>(p)] = index;
    given[static_cast<std::size_t>(p)] = true;
  }
};

// The structure of a design: for each parameter, the value of its name or the class of its
// number, or kNotGiven.
using DesignStructure = std::array<int, kParamCount>;
inline constexpr int kNotGiven = -2;
inline constexpr int kNoName = -1;

// The designs read: for each structure met, the plan of its first design, which the others
// of the structure share but for their numbers.
struct Designs {
  const DesignValues* values = nullptr;
  std::map<DesignStructure, Plan> plans;
  // The enumeration's value of each name given, kNoName for a name that is none.
  std::array<std::vector<int>, kParamCount> codes{};
  Solve solve = Solve::power;
  bool simulated = false;
  std::vector<std::string_view> column_names;
  // Whether the designs of each structure take their test; a design that does not is a
  // row whose status says why, unless no design does, when the first one's message
  // refuses them all, as it refuses a table of that design alone.
  std::map<DesignStructure, bool> applies;
  bool some_applies = false;
  std::string first_inapplicable;
};

// The structure of design i of the designs read; an entry kNoName when one of its names is
// none.
DesignStructure structure_of(const Designs& designs, std::size_t i);

// Reads the designs into designs, or refuses them with the message of the first design
// refused, in the planning tool's words. Without any design the options are still read, each number
// as the first of 1, 0.5 and 2 that its parameter's rule keeps and each name as the first
// given (or the parameter's default), so that the columns, and the faults of the options
// themselves, are those of any design.
PlanReading read_designs(const DesignValues& values, Designs& designs);

// Solves (and simulates) designs first .. first + count - 1 of the designs read, in order,
// on the calling thread, as the planning tool solves a table of each design alone; stop
// is asked before each and between chunks of simulated studies.
PlanResults solve_designs(const Designs& designs, std::size_t first, std::size_t count,
                          StopCheck stop = nullptr);

}  // namespace gxeplan
