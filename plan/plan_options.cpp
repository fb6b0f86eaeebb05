#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/plan_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/shown_text.h"
#include "engine/state/study_input.h"
#include "solve/critical_value.h"
#include "solve/tests.h"
#include "solve/value_list.h"

namespace gxeplan {
namespace {

std::string option(Param p) { return "--" + std::string(option_name(p)); }

// The whole range of a 64-bit seed, which a double cannot hold: decimal digits only.
bool parse_seed(const std::string& text, std::uint64_t& seed) {
  if (text.empty() || text.size() > 20) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), seed);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Whether a parameter of the role is given: --ncases or --nsubjects for the size, whichever
// the design takes (the other is refused by name).
bool role_given(const PlanOptions& g, SolveRole role) {
  for (const ParamSpec& p : parameters()) {
    if (p.role == role && g.has(p.id)) return true;
  }
  return false;
}

// --power beside the size and the effect: the target power of a power chart.
bool power_is_target(const PlanOptions& g) {
  return role_given(g, SolveRole::size) && role_given(g, SolveRole::effect) && g.has(Param::power0);
}

// The names of a list of a named parameter ("wald-null,lrt"), each by its enumeration's
// value; empty error when every one is a name. A name in a message is shown as any value
// of the command line is (engine/shown_text.h), on one line and cut to length.
std::string read_names(const PlanOptions& g, Param p, std::vector<int>& codes) {
  const std::string& text = g.text[index_of(p)];
  if (parameter(p).single && text.find(',') != std::string::npos)
    return option(p) + " takes one value";
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string name = text.substr(start, comma == std::string::npos ? comma : comma - start);
    const int code = code_of(p, name);
    if (code < 0) return option(p) + ": '" + shown(name) + "' is not one of " + names_listed(p);
    codes.push_back(code);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parameter(p).list_refusal != nullptr) return parameter(p).list_refusal(codes);
  return "";
}

std::vector<double> codes(const std::vector<int>& kinds) {
  std::vector<double> values;
  for (int k : kinds) values.push_back(static_cast<double>(k));
  return values;
}

// The named parameters that other parameters depend on (the genotype models and the
// exposure kind): the names given, or the fallback's name.
std::string read_design_names(const PlanOptions& g, NameChoice& names) {
  for (const ParamSpec& p : parameters()) {
    if (p.design_phrase == nullptr) continue;
    std::vector<int>& chosen = names[index_of(p.id)];
    if (!g.has(p.id)) {
      chosen.push_back(static_cast<int>(p.fallback));
    } else if (std::string error = read_names(g, p.id, chosen); !error.empty()) {
      return error;
    }
  }
  return "";
}

// The names of p's family that take p, as a message lists them: "dominant, recessive or
// additive".
std::string taking_names(const ParamSpec& p, const NameChoice& names) {
  const ParamSpec& family = parameter(p.family);
  std::vector<std::string_view> taking;
  for (std::size_t code = 0; code < family.names.size(); ++code) {
    NameChoice one = names;
    one[index_of(p.family)] = {static_cast<int>(code)};
    if (p.takes(one)) taking.push_back(family.names[code]);
  }
  std::string listed;
  for (std::size_t n = 0; n < taking.size(); ++n) {
    if (n > 0) listed += n + 1 == taking.size() ? " or " : ", ";
    listed += taking[n];
  }
  return listed;
}

// How a message names the design chosen in p's family: "--genotype additive".
std::string design_phrase(const PlanOptions& g, const ParamSpec& p, const NameChoice& names) {
  const ParamSpec& family = parameter(p.family);
  return family.design_phrase(g.text[index_of(p.family)], names[index_of(p.family)].front());
}

// Why p is refused by the design chosen: what it is and which design takes it, and what
// the chosen design takes in its place.
std::string refused(const PlanOptions& g, const ParamSpec& p, const NameChoice& names) {
  const std::string of = option(p.family) + " " + taking_names(p, names);
  if (p.refusal == Refusal::needs)
    return option(p.id) + " needs " + of + ": " + std::string(p.what);
  std::vector<std::string> taking;
  for (const ParamSpec& other : parameters()) {
    if (other.takes == nullptr || other.family != p.family || other.refusal != Refusal::family ||
        !other.takes(names)) {
      continue;
    }
    taking.push_back(option(other.id));
  }
  std::string instead;
  for (std::size_t n = 0; n < taking.size(); ++n) {
    if (n > 0) instead += n + 1 == taking.size() ? " and " : ", ";
    instead += taking[n];
  }
  return option(p.id) + " is the " + std::string(p.what) + " of " + of + "; " +
         design_phrase(g, p, names) + " takes " + (instead.empty() ? "neither" : instead);
}

// Which design parameters the genotype models and the exposure kind take: each is
// required where they take it and refused where they do not, in the order of the rows
// (those checked late after the others).
std::string check_required(const PlanOptions& g, Plan& plan) {
  NameChoice names;
  if (std::string error = read_design_names(g, names); !error.empty()) return error;
  for (const bool late : {false, true}) {
    for (const ParamSpec& p : parameters()) {
      if (p.checked_late != late) continue;
      if (!p.binary_outcome_reason.empty() && g.has(p.id) &&
          names[index_of(Param::outcome)].front() != static_cast<int>(Outcome::binary)) {
        return option(p.id) + " needs --outcome binary: " + std::string(p.binary_outcome_reason);
      }
      const bool taken = p.takes == nullptr || p.takes(names);
      const bool allowed = taken || (p.allowed_with_family && g.has(p.family));
      // A parameter of the solve is never required alone: the pair given chooses the solve.
      if (taken && p.need == Need::required && !g.has(p.id)) {
        std::string message = option(p.id) + " is required";
        // The design that takes it is not the default one: say which it is.
        NameChoice fallback = names;
        if (p.takes != nullptr) {
          fallback[index_of(p.family)] = {static_cast<int>(parameter(p.family).fallback)};
          if (!p.takes(fallback)) message += " for " + design_phrase(g, p, names);
        }
        return message;
      }
      if (!allowed && g.has(p.id)) return refused(g, p, names);
    }
  }
  for (const ParamSpec& p : parameters()) {
    if (p.design_phrase != nullptr && g.has(p.id))
      plan.grid.set(p.id, codes(names[index_of(p.id)]));
  }
  return "";
}

// The words of a solve in a face's message: "the power", "the sample size", or the effect's
// (the detectable ROR).
std::string solve_words(Solve solve, const NameChoice& names) {
  switch (solve) {
    case Solve::power:
      return "the power";
    case Solve::sample_size:
      return "the sample size";
    case Solve::detectable_ror:
      break;
  }
  return std::string(parameter(role_parameter(SolveRole::effect, names)).found_as);
}

// By the roles given: the size and the effect give the power, the power and the effect the
// sample size, the size and the power the detectable effect; a face's function asks for
// its own solve, and its message names the pair it needs.
std::string choose_solve(const PlanOptions& g, Plan& plan) {
  NameChoice names;
  if (std::string error = read_design_names(g, names); !error.empty()) return error;
  const bool size = role_given(g, SolveRole::size);
  const bool effect = role_given(g, SolveRole::effect);
  const bool power = role_given(g, SolveRole::power);
  const std::string size_option = option(role_parameter(SolveRole::size, names));
  const std::string effect_option = option(role_parameter(SolveRole::effect, names));
  const std::string power_option = option(Param::power0);
  if (g.solve) {
    const SolveSpec& asked = solve_spec(*g.solve);
    const auto given = [&](SolveRole role) { return role_given(g, role); };
    if (given(asked.first) && given(asked.second)) {
      plan.settings.solve = *g.solve;
      return "";
    }
    const auto option_of = [&](SolveRole role) { return option(role_parameter(role, names)); };
    return solve_words(*g.solve, names) + " needs " + option_of(asked.first) + " and " +
           option_of(asked.second);
  }
  if (size && effect && !power) {
    plan.settings.solve = Solve::power;
  } else if (power && effect && !size) {
    plan.settings.solve = Solve::sample_size;
  } else if (size && power && !effect) {
    plan.settings.solve = Solve::detectable_ror;
  } else if (power_is_target(g) && g.chart) {
    plan.settings.solve = Solve::power;
  } else {
    return "give two of " + size_option + ", " + power_option + " and " + effect_option + ": " +
           size_option + " and " + effect_option + " for the power, " + power_option + " and " +
           effect_option + " for the sample size, " + size_option + " and " + power_option +
           " for " + solve_words(Solve::detectable_ror, names);
  }
  return "";
}

// The rows of the grid from the number of values of each list, none of them built; the
// first list that cannot be read gives its error instead. Saturates at kMaxRows + 1.
std::string count_rows(const PlanOptions& g, std::array<std::size_t, kParamCount>& counts,
                       std::size_t& rows) {
  rows = 1;
  for (std::size_t n = 0; n < kParamCount; ++n) {
    if (!g.given[n]) continue;
    const Param p = kParamOrder[n];
    // Names (the genotype models, the tests, the tails) are counted by their commas.
    const ValueCount counted = is_named(p)
                                   ? ValueCount{static_cast<std::size_t>(std::count(
                                                    g.text[n].begin(), g.text[n].end(), ',')) +
                                                    1,
                                                ""}
                                   : count_value_list(g.text[n]);
    if (!counted.error.empty()) return option(p) + ": " + counted.error;
    counts[n] = counted.count;
    // The target power of a chart is no part of the rows.
    if (p == Param::power0 && power_is_target(g)) continue;
    rows =
        counted.count != 0 && rows > kMaxRows / counted.count ? kMaxRows + 1 : rows * counted.count;
  }
  return "";
}

// A grid too large is refused from its counts, before any list is built: six lists of ten
// million values would take half a gigabyte and seconds only to be refused.
std::string read_grid(const PlanOptions& g, Plan& plan) {
  std::array<std::size_t, kParamCount> counts{};
  std::size_t rows = 0;
  if (std::string error = count_rows(g, counts, rows); !error.empty()) return error;
  if (rows > kMaxRows) {
    return "the grid has more than " + std::to_string(kMaxRows) + " rows; give fewer values";
  }
  for (std::size_t n = 0; n < kParamCount; ++n) {
    if (!g.given[n]) continue;
    const Param p = kParamOrder[n];
    if (is_named(p)) continue;  // read by check_required and read_tests
    if (p == Param::power0 && power_is_target(g) && counts[n] != 1) {
      NameChoice names;
      read_design_names(g, names);
      return "--power with " + option(role_parameter(SolveRole::size, names)) + " and " +
             option(role_parameter(SolveRole::effect, names)) +
             " is the chart's target power and takes one value";
    }
    ValueList list = parse_value_list(g.text[n]);
    if (!list.error.empty()) return option(p) + ": " + list.error;
    for (double v : list.values) {
      const std::string rule = value_rule(p, v);
      if (!rule.empty()) return option(p) + ": " + shortest(v) + " is not a valid value " + rule;
    }
    if (p == Param::power0 && power_is_target(g)) {
      plan.target = list.values[0];
      continue;
    }
    plan.grid.set(p, std::move(list.values));
  }
  return "";
}

// The tests, tails and approximations: lists of names; --two-sided is --tail both. A test
// that some row of the grid cannot take is refused with its reason.
std::string read_tests(const PlanOptions& g, Plan& plan) {
  std::vector<int> tests;
  if (g.has(Param::test)) {
    if (std::string error = read_names(g, Param::test, tests); !error.empty()) return error;
    plan.grid.set(Param::test, codes(tests));
  }
  if (g.two_sided && g.has(Param::tail)) {
    return "--two-sided is --tail both: give one of them";
  }
  std::vector<int> tails;
  if (g.has(Param::tail)) {
    if (std::string error = read_names(g, Param::tail, tails); !error.empty()) return error;
  } else if (g.two_sided) {
    tails.push_back(static_cast<int>(Tail::both));
  }
  if (!tails.empty()) plan.grid.set(Param::tail, codes(tails));
  // The other names (the approximation, the true genotype model), each a list; the
  // genotype models and the exposure kind are read by check_required.
  for (const ParamSpec& p : parameters()) {
    if (p.design_phrase != nullptr || !is_named(p.id) || p.id == Param::test ||
        p.id == Param::tail || !g.has(p.id)) {
      continue;
    }
    std::vector<int> chosen;
    if (std::string error = read_names(g, p.id, chosen); !error.empty()) return error;
    plan.grid.set(p.id, codes(chosen));
  }
  return "";
}

}  // namespace

void PlanOptions::set(Setting s, std::optional<std::string> value) {
  switch (s) {
    case Setting::two_sided:
      two_sided = value.has_value();
      return;
    case Setting::simulate:
      simulate = std::move(value);
      return;
    case Setting::seed:
      seed = std::move(value);
      return;
    case Setting::simulate_size:
      simulate_size = value.has_value();
      return;
    case Setting::allow_inflated:
      allow_inflated = value.has_value();
      return;
  }
}

// A whole number from lo to hi, written as any number that parse_value_list reads (so
// 1e4 as well as 10000); empty error when it is one.
std::string whole_number(std::string_view name, const std::string& text, double lo, double hi,
                         double& value) {
  const std::string rule = "(a whole number from " + shortest(lo) + " to " + shortest(hi) + ")";
  // Counted first, so that a range of millions is not built only to be refused.
  const ValueCount counted = count_value_list(text);
  if (!counted.error.empty()) return std::string(name) + ": " + counted.error;
  if (counted.count != 1) return std::string(name) + " takes one value";
  const ValueList list = parse_value_list(text);
  const double v = list.values[0];
  if (!(v >= lo && v <= hi) || v != static_cast<double>(static_cast<std::int64_t>(v))) {
    return std::string(name) + ": " + shortest(v) + " is not a valid value " + rule;
  }
  value = v;
  return "";
}

namespace {

// A scan: the flag that computes screenings which do not keep the level needs a screening,
// and the least level of step 2 without screening, alpha over the SNPs, a critical value.
std::string read_scan(const PlanOptions& g, Plan& plan) {
  plan.settings.allow_inflated = g.allow_inflated;
  if (g.allow_inflated && !g.has(Param::screen)) {
    return "--allow-inflated computes a screening that does not keep the family-wise level "
           "and needs --screen";
  }
  if (!plan.grid.has(Param::snps)) return "";
  const std::vector<double>& alphas = plan.grid.has(Param::alpha)
                                          ? plan.grid.values(Param::alpha)
                                          : std::vector<double>{parameter(Param::alpha).fallback};
  const double least =
      *std::min_element(alphas.begin(), alphas.end()) /
      *std::max_element(plan.grid.values(Param::snps).begin(), plan.grid.values(Param::snps).end());
  double z = 0.0;
  if (!critical_value(least, z)) {
    return "--snps: alpha/snps = " + shortest(least) + " is too small for a finite critical value";
  }
  return "";
}

std::string study_fault(const PlanOptions& g, Plan& plan) {
  for (auto step : {check_required, choose_solve, read_grid, read_tests, read_scan}) {
    std::string error = step(g, plan);
    if (!error.empty()) return error;
  }
  return "";
}

std::string simulation_fault(const PlanOptions& g, Plan& plan) {
  if (g.simulate_size) {
    if (!g.simulate) return "--simulate-size simulates the studies of --simulate and needs it";
    plan.simulate_size = true;
  }
  if (g.simulate) {
    double n = 0.0;
    const std::string error =
        whole_number("--simulate", *g.simulate, 1.0, static_cast<double>(kMaxCount), n);
    if (!error.empty()) return error;
    plan.studies = static_cast<std::int32_t>(n);
  }
  if (g.seed) {
    if (!g.simulate) return "--seed is the seed of --simulate and needs it";
    if (!parse_seed(*g.seed, plan.seed)) {
      return "--seed: '" + shown(*g.seed) + "' is not a whole number from 0 to " +
             std::to_string(std::numeric_limits<std::uint64_t>::max());
    }
  }
  return "";
}

// The message of the plan whose rows none takes its test: the first row's test's; empty
// when some row takes it. A row that does not is solved as one whose status says why
// (solve/solve.h), so that one combination of a grid does not sink the others.
std::string inapplicable_fault(const Plan& plan) {
  const std::size_t rows = plan.grid.rows();
  for (std::size_t index = 0; index < rows; ++index) {
    if (row_applies(plan.grid.row(index), plan.settings)) return "";
  }
  return rows == 0 ? "" : std::string(row_applicability(plan.grid.row(0), plan.settings).refusal);
}

PlanReading reading(std::string fault, const Plan& plan) {
  if (!fault.empty()) return PlanReading::refused(std::move(fault));
  std::string inapplicable = inapplicable_fault(plan);
  if (inapplicable.empty()) return {};
  return {PlanReading::Status::inapplicable, std::move(inapplicable)};
}

}  // namespace

PlanReading read_study(const PlanOptions& g, Plan& plan) {
  return reading(study_fault(g, plan), plan);
}

PlanReading read_simulation(const PlanOptions& g, Plan& plan) {
  std::string fault = simulation_fault(g, plan);
  return fault.empty() ? PlanReading{} : PlanReading::refused(std::move(fault));
}

PlanReading read_plan(const PlanOptions& g, Plan& plan) {
  std::string fault = study_fault(g, plan);
  return reading(fault.empty() ? simulation_fault(g, plan) : std::move(fault), plan);
}

// A one-sided test pointing away from the interaction given has almost no power: said once,
// with the option that fits; the run goes on. A grid without --tail has the default tail,
// both, which points either way.
std::vector<std::string> direction_notes(const Grid& grid) {
  std::vector<std::string> notes;
  const std::vector<double> fallback{parameter(Param::tail).fallback};
  const std::vector<double>& tails = grid.has(Param::tail) ? grid.values(Param::tail) : fallback;
  for (double tail : tails) {
    const Tail t = static_cast<Tail>(static_cast<int>(tail));
    for (double beta : grid.values(Param::beta_ge)) {
      if (t == Tail::upper && beta < 0.0) {
        notes.push_back(
            "an upper-tail test has almost no power for a beta-ge below 0 (here " + shortest(beta) +
            "); an interaction that lowers the trait needs --tail lower, or --tail both when "
            "either direction may be found");
        return notes;
      }
      if (t == Tail::lower && beta > 0.0) {
        notes.push_back("a lower-tail test has almost no power for a beta-ge above 0 (here " +
                        shortest(beta) +
                        "); an interaction that raises the trait needs --tail upper, or --tail "
                        "both when either direction may be found");
        return notes;
      }
    }
    for (double ror : grid.values(Param::orintb)) {
      if (t == Tail::upper && ror < 1.0) {
        notes.push_back("an upper-tail test has almost no power for an ROR below 1 (here " +
                        shortest(ror) +
                        "); a protective interaction needs --tail lower, or --tail both when "
                        "either direction may be found");
        return notes;
      }
      if (t == Tail::lower && ror > 1.0) {
        notes.push_back("a lower-tail test has almost no power for an ROR above 1 (here " +
                        shortest(ror) +
                        "); an interaction that raises the risk needs --tail upper, or --tail "
                        "both when either direction may be found");
        return notes;
      }
    }
  }
  return notes;
}

}  // namespace gxeplan
