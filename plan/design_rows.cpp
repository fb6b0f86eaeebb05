#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/design_rows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "plan/columns.h"
#include "solve/value_list.h"

namespace gxeplan {
namespace {

std::size_t at(Param p) { return static_cast<std::size_t>(p); }

// Value i of a list holding one value for all designs or one for each.
template <typename T>
T value_at(std::span<const T> list, std::size_t i) {
  return list.size() == 1 ? list[0] : list[i];
}

// The enumeration's value of a name of p, or kNoName. A name holding a comma would be a
// list to read_plan: it is left to read_designs to refuse.
int name_code(Param p, const std::string& name) {
  if (name.find(',') != std::string::npos) return kNoName;
  const int code = code_of(p, name);
  return code < 0 ? kNoName : code;
}

// A number read_plan takes as it is: finite, and read back from its shortest text as
// itself (a subnormal one goes through read_plan, which decides), keeping p's rule.
bool keeps_rule(Param p, double v) {
  return (std::isnormal(v) || v == 0.0) && value_rule(p, v).empty();
}

bool has_name_that_is_none(const DesignStructure& structure) {
  return std::find(structure.begin(), structure.end(), kNoName) != structure.end();
}

}  // namespace

DesignStructure structure_of(const Designs& designs, std::size_t i) {
  const DesignValues& values = *designs.values;
  DesignStructure structure;
  structure.fill(kNotGiven);
  for (const ParamSpec& p : parameters()) {
    const std::size_t n = index_of(p.id);
    if (!values.given[n]) continue;
    if (p.kind == ValueKind::names) {
      structure[n] = designs.codes[n][value_at(values.name_index[n], i)];
    } else {
      structure[n] = p.structure != nullptr ? p.structure(value_at(values.numbers[n], i)) : 0;
    }
  }
  return structure;
}

namespace {

// The options of a table of design i alone, as the planning tool's command line gives
// them; design 0 of no designs takes the stand-ins read_designs describes.
PlanOptions options_of(const DesignValues& values, std::size_t i) {
  PlanOptions options;
  for (Param p : kParamOrder) {
    if (!values.given[at(p)]) continue;
    if (is_named(p)) {
      const std::vector<std::string>& names = values.names[at(p)];
      if (values.count > 0) {
        options.set(p, names[value_at(values.name_index[at(p)], i)]);
      } else {
        options.set(p, names.empty() ? std::string(name_of(p, 0.0)) : names.front());
      }
    } else if (values.count > 0) {
      options.set(p, shortest(value_at(values.numbers[at(p)], i)));
    } else {
      double stand_in = 1.0;
      for (double v : {1.0, 0.5, 2.0}) {
        if (value_rule(p, v).empty()) {
          stand_in = v;
          break;
        }
      }
      options.set(p, shortest(stand_in));
    }
  }
  options.two_sided = values.two_sided;
  options.simulate = values.simulate;
  options.seed = values.seed;
  options.simulate_size = values.simulate_size;
  options.solve = values.solve;
  options.allow_inflated = values.allow_inflated;
  return options;
}

// Reads design i through read_plan, and keeps its plan for its combination.
std::string read_design(const DesignValues& values, std::size_t i, Designs& designs) {
  const PlanOptions options = options_of(values, i);
  Plan plan;
  PlanReading reading = read_plan(options, plan);
  if (reading.status == PlanReading::Status::refused) return std::move(reading.message);
  const bool applies = reading.read();
  if (applies) designs.some_applies = true;
  if (!applies && designs.first_inapplicable.empty()) {
    designs.first_inapplicable = std::move(reading.message);
  }
  if (plan.grid.rows() != 1) {
    // Only a name holding a comma gives a design more than one row.
    for (Param p : kParamOrder) {
      if (values.given[at(p)] && is_named(p) &&
          options.text[at(p)].find(',') != std::string::npos) {
        return "--" + std::string(option_name(p)) + " takes one value for each design";
      }
    }
  }
  designs.solve = plan.settings.solve;
  designs.simulated = plan.simulated();
  if (designs.column_names.empty()) designs.column_names = result_column_names(plan);
  if (values.count > 0) {
    const DesignStructure structure = structure_of(designs, i);
    if (!has_name_that_is_none(structure)) {
      designs.plans.try_emplace(structure, std::move(plan));
      designs.applies.try_emplace(structure, applies);
    }
  }
  return "";
}

PlanReading all_or_none(const Designs& designs) {
  if (designs.some_applies) return {};
  return {PlanReading::Status::inapplicable, designs.first_inapplicable};
}

}  // namespace

PlanReading read_designs(const DesignValues& values, Designs& designs) {
  designs = Designs{};
  designs.values = &values;
  for (Param p : kParamOrder) {
    if (!values.given[at(p)] || !is_named(p)) continue;
    for (const std::string& name : values.names[at(p)]) {
      designs.codes[at(p)].push_back(name_code(p, name));
    }
  }
  if (values.count == 0) {
    std::string error = read_design(values, 0, designs);
    return error.empty() ? all_or_none(designs) : PlanReading::refused(std::move(error));
  }

  // The numbers given once are held to their rules once; those given per design keep the
  // last value held, since broadcast arrays repeat their values.
  std::array<bool, kParamCount> once_kept{};
  std::array<double, kParamCount> last_kept{};
  std::array<bool, kParamCount> has_last{};
  std::vector<Param> per_design;
  for (Param p : kParamOrder) {
    if (!values.given[at(p)] || is_named(p)) continue;
    const std::span<const double> list = values.numbers[at(p)];
    if (list.size() == 1) {
      once_kept[at(p)] = keeps_rule(p, list[0]);
    } else {
      per_design.push_back(p);
    }
  }
  const auto numbers_kept = [&](std::size_t i) {
    for (Param p : kParamOrder) {
      if (values.given[at(p)] && !is_named(p) && values.numbers[at(p)].size() == 1 &&
          !once_kept[at(p)]) {
        return false;
      }
    }
    for (Param p : per_design) {
      const double v = values.numbers[at(p)][i];
      // Compared as bits, so that a NaN or -0 is never taken for a value already kept.
      if (has_last[at(p)] && std::memcmp(&v, &last_kept[at(p)], sizeof v) == 0) continue;
      if (!keeps_rule(p, v)) return false;
      last_kept[at(p)] = v;
      has_last[at(p)] = true;
    }
    return true;
  };
  for (std::size_t i = 0; i < values.count; ++i) {
    const DesignStructure structure = structure_of(designs, i);
    if (!has_name_that_is_none(structure) && designs.plans.count(structure) != 0 &&
        numbers_kept(i)) {
      if (designs.applies.at(structure)) designs.some_applies = true;
      continue;
    }
    if (std::string error = read_design(values, i, designs); !error.empty()) {
      return PlanReading::refused(std::move(error));
    }
  }
  return all_or_none(designs);
}

PlanResults solve_designs(const Designs& designs, std::size_t first, std::size_t count,
                          StopCheck stop) {
  const DesignValues& values = *designs.values;
  // Each design is the one row of its structure's plan, its numbers set in the grid.
  std::map<DesignStructure, Plan> plans = designs.plans;
  std::vector<Param> per_design;
  for (Param p : kParamOrder) {
    if (values.given[at(p)] && !is_named(p) && values.numbers[at(p)].size() != 1) {
      per_design.push_back(p);
    }
  }
  std::vector<const Column*> columns;
  if (!plans.empty()) columns = plan_columns(plans.begin()->second);
  return solve_rows(
      columns, count,
      [&](std::size_t n) {
        const std::size_t i = first + n;
        Plan& plan = plans.at(structure_of(designs, i));
        for (Param p : per_design) plan.grid.set(p, {values.numbers[at(p)][i]});
        return solve_plan_row(plan, 0, stop);
      },
      stop);
}

}  // namespace gxeplan
