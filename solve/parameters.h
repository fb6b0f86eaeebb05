#pragma once
// The parameters of a plan, defined once: one row of kParameters (parameters.cpp) per
// parameter holds its option, its keyword in R and Python and its column, where it lives in
// a design row, its rule and the words of that rule, the designs that take it, its words on
// a chart, in the help, the manual and the faces' documentation. The grid, the design rows,
// the streams of the simulation, the columns, the charts, the command line, the help, the
// manual's option list and the R, Python and web faces all read it, so that a parameter
// added to the planner is one row here and the engine input it feeds.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/design/design_input.h"
#include "engine/test_power.h"
#include "solve/design_row.h"

namespace gxeplan {

// The parameters in the order of the rows: the first varies slowest, the last fastest.
// The genotype model, the exposure kind, the test and the tail are held as the values of
// their enumerations.
enum class Param {
  genotype,
  exposure,
  k,
  exposure_prev,
  probg,
  maf,
  orge,
  c,
  oretb,
  orgtb,
  orintb,
  ncases,
  power0,
  alpha,
  test,
  tail,
  approximation,
  true_genotype,
  genotype_r2,
  exposure_reliability,
  exposure_sensitivity,
  exposure_specificity,
  exposure_sensitivity_cases,
  exposure_specificity_cases,
  // A quantitative trait's outcome and its linear model, appended so that the parameters
  // above keep their places.
  outcome,
  nsubjects,
  beta_g,
  beta_e,
  beta_ge,
  sd_residual,
  prevalence,
  ge_independence,
  alpha_screen,
  screen,
  snps,
  count_,  // not a parameter: the number of them
};
inline constexpr std::size_t kParamCount = static_cast<std::size_t>(Param::count_);

// Every parameter, in the order of the enumeration: the order of the grid, the first
// varying slowest.
inline constexpr std::array<Param, kParamCount> kParamOrder = [] {
  std::array<Param, kParamCount> order{};
  for (std::size_t n = 0; n < kParamCount; ++n) order[n] = static_cast<Param>(n);
  return order;
}();

inline constexpr std::size_t index_of(Param p) { return static_cast<std::size_t>(p); }

// What the values of a parameter are.
enum class ValueKind {
  real,   // a real number
  whole,  // a whole number (held as a real in the grid)
  names,  // names, held as the values of an enumeration
};

// The names chosen for the named parameters of a design (the genotype models and the
// exposure kind), by their enumerations' values: what decides which other parameters the
// design takes. A parameter not given holds its default's name.
using NameChoice = std::array<std::vector<int>, kParamCount>;

// How a design takes a parameter.
enum class Need {
  required,  // must be given where the design takes it, refused elsewhere
  optional,  // may be given where the design takes it, refused elsewhere; else its fallback
  solve,     // one of the pair that chooses the solve, by its role (--ncases, --power, --ror)
};

// The role a parameter of the solve plays, whatever the outcome: the two given choose the
// solve, the third is found (solve/solve.h, kSolves).
enum class SolveRole {
  none,
  size,    // the sample's size: --ncases (binary), --nsubjects (quantitative)
  effect,  // the interaction: --ror, --beta-ge
  power,   // the target power: --power
};

// How the message of a refused parameter is put.
enum class Refusal {
  family,  // "--k is the number of quantiles of --exposure quantiles; --exposure binary
           // takes --exposure-prev": a parameter of one kind of genotype or exposure
  needs,   // "--or-ge needs --exposure binary or normal: <why>"
};

// The groups of the page's form, the help and the documentation, in their order.
// The quantitative outcome's parameters (the outcome itself, the subjects, the linear
// model's effects) are a group of their own, after the others.
enum class ParamGroup { genotype, exposure, effects, sample, test, simulation, trait };

// The words of a parameter on a chart: "symbol = value" among the fixed parameters of the
// subtitle, the legend's title when it tells the curves apart, the axis label with its
// unit. "_{...}" sets a subscript (plot/text.h).
struct ChartWords {
  std::string_view symbol = {};
  std::string_view legend = {};
  std::string_view axis = {};
  // Values spread over decades (a number of SNPs, a screening level) take a logarithmic
  // x axis.
  bool log_axis = false;
};

struct ParamSpec {
  Param id = {};
  std::string_view option = {};   // without its dashes: "exposure-prev"
  std::string_view keyword = {};  // the R and Python argument and the column: "exposure_prev"
  ValueKind kind = ValueKind::real;
  // A named parameter's names, by the value of its enumeration.
  std::vector<std::string_view> names = {};
  bool single = false;  // takes one value, not a list (the exposure kind)
  // Held in a design row as an integer (the number of cases; the names, as their
  // enumerations), not as a real.
  bool integer_held = false;

  // For a named parameter that others depend on: how a message names the design of its
  // name code, given as text ("--genotype additive", "the carrier genotype"); and why a
  // list of its names is refused, or empty when it is not.
  std::string (*design_phrase)(const std::string& text, int code) = nullptr;
  std::string (*list_refusal)(const std::vector<int>& codes) = nullptr;

  // The value of a row that is not given the parameter.
  double fallback = 0.0;
  // The fallback stands for another parameter's value (the cases' error of a binary
  // exposure, the controls' when not given) and is no value of the rule.
  bool fallback_outside_rule = false;
  // Whether v is a valid value, written so that a value that does not compare is refused;
  // nullptr for names.
  bool (*valid)(double v) = nullptr;
  // The rule's words, as messages show them in parentheses: "0 < probg < 1", or the
  // subject and its condition: "k" and "a whole number from 2 to 100" for "k a whole
  // number from 2 to 100".
  std::string rule = {};
  std::string_view rule_subject = {};
  // For the parameter whose rule depends on the value refused (the level alpha): the
  // words for v; nullptr otherwise.
  std::string (*rule_for)(double v) = nullptr;

  // Where the parameter lives in a design row.
  double (*get)(const DesignRow& row) = nullptr;
  void (*set)(DesignRow& row, double v) = nullptr;

  // Which designs take it: nullptr for every design; otherwise it depends on the names
  // chosen for the named parameter family (the genotype models or the exposure kind).
  bool (*takes)(const NameChoice& names) = nullptr;
  Param family = Param::genotype;
  // For a parameter of a case-control study alone, beside its family's rule (what the
  // analyst measures and codes, a scan's screening: the linear model of a quantitative
  // outcome has none of it), why: its refusal with a quantitative outcome. Empty otherwise.
  std::string_view binary_outcome_reason = {};
  Need need = Need::required;
  // For a parameter of the solve: its role, and the value of its role without interaction
  // (an effect's: ROR 1, beta_ge 0), at which the size is simulated.
  SolveRole role = SolveRole::none;
  double null_value = 0.0;
  // The words of the solve that finds a parameter of this role ("the detectable ROR"), for
  // the message of a plan whose pair is not given.
  std::string_view found_as = {};
  Refusal refusal = Refusal::family;
  // "the number of quantiles": what the parameter is, for a family refusal; the reason for
  // a needs refusal.
  std::string_view what = {};
  // For a number that changes how a plan is read beyond its own rule (an association
  // among controls of 1 or not, which the case-only test asks), the class of v; nullptr
  // when only the rule counts.
  int (*structure)(double v) = nullptr;
  // Checked once the other parameters' requirements are (as the association among
  // controls, whose refusal names what the others need).
  bool checked_late = false;
  // Allowed wherever its family's option is given, whatever its names, though required
  // only where takes says: a screening's level beside --screen none, whose rows ignore it,
  // as a table of none and marginal has it in every row.
  bool allowed_with_family = false;

  // Whether the stream seed of a row takes the parameter by its place in the enumeration
  // (the parameters of the first planner, every one of them in every seed) or by its
  // option's name and only when the row's value is not the fallback, so that a
  // parameter added later leaves the draws of designs without it as they were.
  bool seeded_in_place = true;
  // Whether the row's stream takes the parameter at all: not a parameter that changes how
  // the power is computed but no study drawn (the approximation), so that a power row
  // draws the same studies under each of its values.
  bool seeded = true;

  // Where its column stands among the columns (plan/columns.cpp); none when 0.
  int column_rank = 0;
  // A parameter of the test (a scan's) whose column is written only where it is given, a
  // single value too, not in every row as the test's and the tail's are.
  bool column_when_given = false;
  // A parameter of the design whose column is written in every row of a design that takes
  // it, given or not (the odds ratios of a binary outcome, the effects and the residual
  // standard deviation of a quantitative one), rather than only where it is given.
  bool column_when_taken = false;

  ChartWords chart = {};
  ParamGroup group = ParamGroup::effects;
  // The order of the help, the manual, the page and the documentation.
  int shown_rank = 0;
  // The order of the R and Python arguments; none when 0 (the solve's own pair comes
  // first in each function).
  int argument_rank = 0;
  // Whether the faces' functions write the fallback as the argument's default (the test
  // and the level, whose columns every row has), rather than leaving the option out.
  bool default_in_faces = false;
  // The page's label, when it is not the axis label.
  std::string_view label = {};
  // The page's hint, the help's lines, the manual's entry (an entry of its list of
  // options, in groff, none when empty) and the faces' documentation; "{rule}" stands for
  // the rule's words and "{condition}" for its condition alone.
  std::string hint = {};
  std::string help = {};
  std::string manual = {};
  std::string doc = {};
  // For a named parameter that others depend on: how the usage synopses (the help's and
  // the manual's, in groff) say which of its names takes which parameters, lines apart
  // where the help breaks them.
  std::string_view usage = {};
  std::string_view manual_usage = {};
};

// An option of every face that is no parameter of the grid: the flag --two-sided, the
// number of simulated studies and the seed, the flag that simulates the size too, and the
// flag that computes a scan whose screening does not keep the family-wise level.
enum class Setting { two_sided, simulate, seed, simulate_size, allow_inflated };

struct SettingSpec {
  Setting id = {};
  std::string_view option = {};   // without its dashes
  std::string_view keyword = {};  // the R and Python argument
  bool flag = false;              // takes no value
  // The setting it is no use without (the seed, without a number of studies); the plan
  // refuses it alone, and the page's form leaves it off until the other is given.
  std::optional<Setting> needs = std::nullopt;
  ParamGroup group = ParamGroup::test;
  int shown_rank = 0;
  int argument_rank = 0;
  std::string_view label = {};
  std::string hint = {};
  std::string help = {};
  std::string doc = {};
};

// Every parameter, in the order of the enumeration.
std::span<const ParamSpec> parameters();
// Every setting, in the order of the enumeration.
std::span<const SettingSpec> settings();
const SettingSpec& setting_spec(Setting s);
const ParamSpec& parameter(Param p);

// "k a whole number from 2 to 100": the rule's subject and condition.
std::string rule_words(const ParamSpec& row);
// text with "{rule}" and "{condition}" replaced by the parameter's rule words; for groff,
// with their hyphens as groff's minus signs, as the manual writes an option's name.
std::string with_rule(const ParamSpec& row, std::string_view text, bool groff = false);

// The faces' documentation of p, its rule's words in place; for the test, each test's.
// Code stands between backquotes: `or_e`.
std::string doc_of(const ParamSpec& p);

// The option that sets the parameter, without its dashes: "exposure-prev".
std::string_view option_name(Param p);
// The parameter of an R or Python keyword (or CSV column); false for one that is none.
bool param_of_keyword(std::string_view keyword, Param& p);

// Whether the parameter's values are names (the genotype model, the exposure kind, the
// test, the tail and the approximation).
bool is_named(Param p);

// The parameter of a role that the design of these names takes: --ncases or --nsubjects for
// the size, by the outcome chosen.
Param role_parameter(SolveRole role, const NameChoice& names);
// Whether the design of these names takes p (ParamSpec::takes).
bool taken(const ParamSpec& p, const NameChoice& names);
// The names of a row's design, one of each family.
NameChoice names_of(const DesignRow& row);

// The names of the genotype models and exposure kinds, as the options take them.
std::string_view genotype_name(GenotypeModel model);
std::string_view exposure_name(ExposureKind kind);
// The model or kind of a name; false for a name that is none.
bool genotype_of(std::string_view name, GenotypeModel& model);
bool exposure_of(std::string_view name, ExposureKind& kind);
// "upper", "lower", "both".
std::string_view tail_name(Tail tail);
bool tail_of(std::string_view name, Tail& tail);
// A named parameter's value as its name.
std::string_view name_of(Param p, double value);
// The value of a named parameter's name, or -1 for a name that is none.
int code_of(Param p, std::string_view name);
// "carrier, dominant, recessive, additive": the names, as a message lists them.
std::string names_listed(Param p);

// Empty when v is a valid value of p; otherwise the rule it breaks, as "(0 < probg < 1)".
// The rules are those of the calculator's entries, with k at most 100 and ncases below 2^31.
std::string value_rule(Param p, double v);

// The row's value of p (ncases as a real, a named parameter as its enumeration's value).
double value_of(const DesignRow& row, Param p);

}  // namespace gxeplan
