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

#include "batch/shown_text.h"
#include "engine/state/study_input.h"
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

// --power beside --ncases and --ror: the target power of a power chart.
bool power_is_target(const PlanOptions& g) {
  return g.has(Param::ncases) && g.has(Param::orintb) && g.has(Param::power0);
}

// The names of a list of a named parameter ("wald-null,lrt"), each read by of; empty
// error when every one is a name.
template <typename Kind>
std::string read_names(const PlanOptions& g, Param p, bool (*of)(std::string_view, Kind&),
                       std::string_view choices, std::vector<Kind>& kinds) {
  const std::string& text = g.text[static_cast<std::size_t>(p)];
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string name = text.substr(start, comma == std::string::npos ? comma : comma - start);
    Kind kind{};
    if (!of(name, kind)) {
      return option(p) + ": '" + shown(name) + "' is not one of " + std::string(choices);
    }
    kinds.push_back(kind);
    if (comma == std::string::npos) return "";
    start = comma + 1;
  }
}

template <typename Kind>
std::vector<double> codes(const std::vector<Kind>& kinds) {
  std::vector<double> values;
  for (Kind k : kinds) values.push_back(static_cast<double>(k));
  return values;
}

// The genotype models and the exposure kind named on the command line: carrier and
// quantiles when they are not.
struct Kinds {
  std::vector<GenotypeModel> genotypes{GenotypeModel::carrier};
  ExposureKind exposure = ExposureKind::quantiles;
};

std::string read_kinds(const PlanOptions& g, Kinds& kinds) {
  if (g.has(Param::genotype)) {
    kinds.genotypes.clear();
    if (std::string error = read_names(g, Param::genotype, genotype_of,
                                       "carrier, dominant, recessive, additive", kinds.genotypes);
        !error.empty()) {
      return error;
    }
    const bool carrier = std::find(kinds.genotypes.begin(), kinds.genotypes.end(),
                                   GenotypeModel::carrier) != kinds.genotypes.end();
    if (carrier && kinds.genotypes.size() > 1) {
      return "--genotype: carrier takes --probg and cannot be listed with the models of an "
             "allele frequency (dominant, recessive, additive)";
    }
  }
  if (g.has(Param::exposure)) {
    const std::string& name = g.text[static_cast<std::size_t>(Param::exposure)];
    if (name.find(',') != std::string::npos) return "--exposure takes one value";
    if (!exposure_of(name, kinds.exposure)) {
      return "--exposure: '" + shown(name) + "' is not one of quantiles, binary, normal";
    }
  }
  return "";
}

// Which design parameters the genotype models and the exposure kind take: each is
// required where they take it and refused where they do not, in the order of the rows.
std::string check_required(const PlanOptions& g, Plan& plan) {
  Kinds kinds;
  if (std::string error = read_kinds(g, kinds); !error.empty()) return error;
  const bool carrier = kinds.genotypes.front() == GenotypeModel::carrier;
  // The models are names by now, but a list of thousands of them is cut as any value is.
  const std::string genotype =
      "--genotype " + shown(g.text[static_cast<std::size_t>(Param::genotype)]);
  const std::string exposure = "--exposure " + std::string(exposure_name(kinds.exposure));
  struct Rule {
    Param p;
    bool taken;
    std::string refused;  // why it is refused when it is not taken
  };
  const Rule rules[] = {
      {Param::k, kinds.exposure == ExposureKind::quantiles,
       "--k is the number of quantiles of --exposure quantiles; " + exposure +
           (kinds.exposure == ExposureKind::binary ? " takes --exposure-prev" : " takes neither")},
      {Param::exposure_prev, kinds.exposure == ExposureKind::binary,
       "--exposure-prev is the exposure prevalence of --exposure binary; " + exposure +
           (kinds.exposure == ExposureKind::quantiles ? " takes --k" : " takes neither")},
      {Param::probg, carrier,
       "--probg is the carrier prevalence of --genotype carrier; " + genotype + " takes --maf"},
      {Param::maf, !carrier,
       "--maf is the allele frequency of --genotype dominant, recessive or additive; the "
       "carrier genotype takes --probg"},
      {Param::c, true, ""},
      {Param::oretb, true, ""},
      {Param::orgtb, true, ""},
  };
  for (const Rule& rule : rules) {
    if (rule.taken && !g.has(rule.p)) {
      std::string message = option(rule.p) + " is required";
      if (rule.p == Param::maf) message += " for " + genotype;
      if (rule.p == Param::exposure_prev) message += " for " + exposure;
      return message;
    }
    if (!rule.taken && g.has(rule.p)) return rule.refused;
  }
  if (g.has(Param::orge) && kinds.exposure == ExposureKind::quantiles) {
    return "--or-ge needs --exposure binary or normal: equally frequent quantiles leave "
           "the exposure independent of the genotype among controls";
  }
  if (g.has(Param::genotype)) plan.grid.set(Param::genotype, codes(kinds.genotypes));
  if (g.has(Param::exposure)) {
    plan.grid.set(Param::exposure, {static_cast<double>(kinds.exposure)});
  }
  return "";
}

std::string choose_solve(const PlanOptions& g, Plan& plan) {
  const bool ror = g.has(Param::orintb);
  const bool ncases = g.has(Param::ncases);
  const bool power = g.has(Param::power0);
  if (ncases && ror && !power) {
    plan.settings.solve = Solve::power;
  } else if (power && ror && !ncases) {
    plan.settings.solve = Solve::sample_size;
  } else if (ncases && power && !ror) {
    plan.settings.solve = Solve::detectable_ror;
  } else if (power_is_target(g) && g.chart) {
    plan.settings.solve = Solve::power;
  } else {
    return "give two of --ncases, --power and --ror: --ncases and --ror for the power, --power "
           "and --ror for the sample size, --ncases and --power for the detectable ROR";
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
      return "--power with --ncases and --ror is the chart's target power and takes one value";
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

// The tests and tails: lists of names; --two-sided is --tail both. The case-only test
// rests on genotype-exposure independence among controls and a two-level coding.
std::string read_tests(const PlanOptions& g, Plan& plan) {
  std::vector<TestKind> tests;
  if (g.has(Param::test)) {
    if (std::string error =
            read_names(g, Param::test, test_of, "wald-null, wald, lrt, case-only", tests);
        !error.empty()) {
      return error;
    }
    plan.grid.set(Param::test, codes(tests));
  }
  if (g.two_sided && g.has(Param::tail)) {
    return "--two-sided is --tail both: give one of them";
  }
  std::vector<Tail> tails;
  if (g.has(Param::tail)) {
    if (std::string error = read_names(g, Param::tail, tail_of, "upper, lower, both", tails);
        !error.empty()) {
      return error;
    }
  } else if (g.two_sided) {
    tails.push_back(Tail::both);
  }
  if (!tails.empty()) plan.grid.set(Param::tail, codes(tails));
  if (std::find(tests.begin(), tests.end(), TestKind::case_only) != tests.end()) {
    for (double genotype : plan.grid.values(Param::genotype)) {
      if (static_cast<GenotypeModel>(static_cast<int>(genotype)) == GenotypeModel::additive) {
        return "--test case-only needs a two-level genotype coding (carrier, dominant or "
               "recessive), not additive";
      }
    }
    for (double orge : plan.grid.values(Param::orge)) {
      if (orge != 1.0) {
        return "--test case-only rests on genotype-exposure independence among controls and "
               "cannot be used with --or-ge other than 1";
      }
    }
  }
  return "";
}

}  // namespace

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

std::string read_study(const PlanOptions& g, Plan& plan) {
  for (auto step : {check_required, choose_solve, read_grid, read_tests}) {
    std::string error = step(g, plan);
    if (!error.empty()) return error;
  }
  return "";
}

std::string read_simulation(const PlanOptions& g, Plan& plan) {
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

std::string read_plan(const PlanOptions& g, Plan& plan) {
  std::string error = read_study(g, plan);
  return error.empty() ? read_simulation(g, plan) : error;
}

// A one-sided test pointing away from the interaction given has almost no power: said once,
// with the option that fits; the run goes on.
std::vector<std::string> direction_notes(const Grid& grid) {
  std::vector<std::string> notes;
  const std::vector<double> upper_only{static_cast<double>(Tail::upper)};
  const std::vector<double>& tails = grid.has(Param::tail) ? grid.values(Param::tail) : upper_only;
  for (double tail : tails) {
    const Tail t = static_cast<Tail>(static_cast<int>(tail));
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
