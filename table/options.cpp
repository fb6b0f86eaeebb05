#include "table/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "batch/parallel_rows.h"
#include "engine/state/study_input.h"
#include "gxeplan/version.h"
#include "plot/chart.h"
#include "solve/value_list.h"
#include "table/help.h"
#include "table/outputs.h"

namespace gxeplan::table {
namespace {

// The options as given on the command line, before their values are read.
struct Given {
  std::array<std::string, kParamCount> text{};
  std::array<bool, kParamCount> given{};
  std::optional<std::string> alpha;
  bool two_sided = false;
  std::string format = "text";
  std::optional<std::string> output;
  std::optional<std::string> plot;
  std::optional<std::string> simulate;
  std::optional<std::string> seed;
  std::optional<std::string> threads;

  bool has(Param p) const { return given[static_cast<std::size_t>(p)]; }
};

std::string option(Param p) { return "--" + std::string(option_name(p)); }

// --power beside --ncases and --ror: the target power of a power chart.
bool power_is_target(const Given& g) {
  return g.has(Param::ncases) && g.has(Param::orintb) && g.has(Param::power0);
}

// A whole number from lo to hi, written as any number that parse_value_list reads (so
// 1e4 as well as 10000); empty error when it is one.
std::string whole_number(std::string_view name, const std::string& text, double lo, double hi,
                         double& value) {
  const std::string rule = "(a whole number from " + shortest(lo) + " to " + shortest(hi) + ")";
  const ValueList list = parse_value_list(text);
  if (!list.error.empty()) return std::string(name) + ": " + list.error;
  if (list.values.size() != 1) return std::string(name) + " takes one value";
  const double v = list.values[0];
  if (!(v >= lo && v <= hi) || v != static_cast<double>(static_cast<std::int64_t>(v))) {
    return std::string(name) + ": " + shortest(v) + " is not a valid value " + rule;
  }
  value = v;
  return "";
}

// The whole range of a 64-bit seed, which a double cannot hold: decimal digits only.
bool parse_seed(const std::string& text, std::uint64_t& seed) {
  if (text.empty() || text.size() > 20) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), seed);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// "one-sided test, alpha = 0.05": the test the chart's figures belong to.
std::string test_description(bool two_sided, double alpha) {
  return std::string(two_sided ? "two-sided" : "one-sided") + " test, alpha = " + shortest(alpha);
}

// Each step reads some options into the plan, in the order of the messages: the first
// step that finds a fault gives the one message of the run. Empty when all is well.
using Step = std::string (*)(const Given& g, TablePlan& plan);

// The genotype models and the exposure kind named on the command line: carrier and
// quantiles when they are not.
struct Kinds {
  std::vector<GenotypeModel> genotypes{GenotypeModel::carrier};
  ExposureKind exposure = ExposureKind::quantiles;
};

std::string read_kinds(const Given& g, Kinds& kinds) {
  if (g.has(Param::genotype)) {
    kinds.genotypes.clear();
    const std::string& text = g.text[static_cast<std::size_t>(Param::genotype)];
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = text.find(',', start);
      const std::string name =
          text.substr(start, comma == std::string::npos ? comma : comma - start);
      GenotypeModel model = GenotypeModel::carrier;
      if (!genotype_of(name, model)) {
        return "--genotype: '" + name + "' is not one of carrier, dominant, recessive, additive";
      }
      kinds.genotypes.push_back(model);
      if (comma == std::string::npos) break;
      start = comma + 1;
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
      return "--exposure: '" + name + "' is not one of quantiles, binary, normal";
    }
  }
  return "";
}

// Which design parameters the genotype models and the exposure kind take: each is
// required where they take it and refused where they do not, in the order of the rows.
std::string check_required(const Given& g, TablePlan& plan) {
  Kinds kinds;
  if (std::string error = read_kinds(g, kinds); !error.empty()) return error;
  const bool carrier = kinds.genotypes.front() == GenotypeModel::carrier;
  const std::string genotype = "--genotype " + g.text[static_cast<std::size_t>(Param::genotype)];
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
  std::vector<double> genotypes;
  for (GenotypeModel m : kinds.genotypes) genotypes.push_back(static_cast<double>(m));
  if (g.has(Param::genotype)) plan.grid.set(Param::genotype, std::move(genotypes));
  if (g.has(Param::exposure)) {
    plan.grid.set(Param::exposure, {static_cast<double>(kinds.exposure)});
  }
  return "";
}

std::string choose_solve(const Given& g, TablePlan& plan) {
  const bool ror = g.has(Param::orintb);
  const bool ncases = g.has(Param::ncases);
  const bool power = g.has(Param::power0);
  if (ncases && ror && !power) {
    plan.settings.solve = Solve::power;
  } else if (power && ror && !ncases) {
    plan.settings.solve = Solve::sample_size;
  } else if (ncases && power && !ror) {
    plan.settings.solve = Solve::detectable_ror;
  } else if (power_is_target(g) && g.plot) {
    plan.settings.solve = Solve::power;
  } else {
    return "give two of --ncases, --power and --ror: --ncases and --ror for the power, --power "
           "and --ror for the sample size, --ncases and --power for the detectable ROR";
  }
  return "";
}

std::string read_grid(const Given& g, TablePlan& plan) {
  for (std::size_t n = 0; n < kParamCount; ++n) {
    if (!g.given[n]) continue;
    const Param p = kParamOrder[n];
    if (is_named(p)) continue;  // read by check_required
    ValueList list = parse_value_list(g.text[n]);
    if (!list.error.empty()) return option(p) + ": " + list.error;
    for (double v : list.values) {
      const std::string rule = value_rule(p, v);
      if (!rule.empty()) return option(p) + ": " + shortest(v) + " is not a valid value " + rule;
    }
    if (p == Param::power0 && power_is_target(g)) {
      if (list.values.size() != 1) {
        return "--power with --ncases and --ror is the chart's target power and takes one "
               "value";
      }
      plan.test.target = list.values[0];
      continue;
    }
    plan.grid.set(p, std::move(list.values));
  }
  return "";
}

std::string read_level(const Given& g, TablePlan& plan) {
  plan.settings.sides = g.two_sided ? Sides::two : Sides::one;
  if (!g.alpha) return "";
  const ValueList a = parse_value_list(*g.alpha);
  if (!a.error.empty()) return "--alpha: " + a.error;
  if (a.values.size() != 1) return "--alpha takes one value";
  const double v = a.values[0];
  if (!critical_value(v, plan.settings.zalpha)) {
    // Inside (0, 1) the quantile fails only where alpha/2 underflows to 0.
    const bool inside = v > 0.0 && v < 1.0;
    return "--alpha: " + shortest(v) + " is not a valid value " +
           (inside ? "(alpha too small for a finite critical value)" : "(0 < alpha < 1)");
  }
  plan.level = v;
  return "";
}

std::string read_format(const Given& g, TablePlan& plan) {
  if (parse_format(g.format, plan.format)) return "";
  return "--format: '" + g.format + "' is not one of text, csv, tsv, json";
}

std::string read_simulation(const Given& g, TablePlan& plan) {
  if (g.simulate) {
    double n = 0.0;
    const std::string error =
        whole_number("--simulate", *g.simulate, 1.0, static_cast<double>(kMaxCount), n);
    if (!error.empty()) return error;
    plan.studies = static_cast<std::int32_t>(n);
    if (g.two_sided) {
      return "--simulate counts the upper rejection region only and cannot be used with "
             "--two-sided";
    }
  }
  if (g.seed) {
    if (!g.simulate) return "--seed is the seed of --simulate and needs it";
    if (!parse_seed(*g.seed, plan.seed)) {
      return "--seed: '" + *g.seed + "' is not a whole number from 0 to " +
             std::to_string(std::numeric_limits<std::uint64_t>::max());
    }
  }
  return "";
}

std::string read_threads(const Given& g, TablePlan& plan) {
  if (!g.threads) return "";
  double n = 0.0;
  const std::string error =
      whole_number("--threads", *g.threads, 0.0, static_cast<double>(kMaxRowThreads), n);
  if (!error.empty()) return error;
  plan.threads = static_cast<unsigned>(n);
  return "";
}

std::string check_rows(const Given&, TablePlan& plan) {
  if (plan.grid.rows() <= kMaxRows) return "";
  return "the grid has more than " + std::to_string(kMaxRows) + " rows; give fewer values";
}

std::string read_files(const Given& g, TablePlan& plan) {
  if (g.output && g.output->empty()) return "--output: the file name is empty";
  plan.output = g.output;
  if (!g.plot) return "";
  const std::string& plot = *g.plot;
  if (chart_format(plot) == ChartFormat::unknown) {
    return "--plot: '" + plot + "' does not end in .svg, .png or .pdf";
  }
  if (g.output && same_file(plot, *g.output)) {
    return "--plot and --output name the same file '" + plot + "'";
  }
  const ChartPlan chart = plan_chart(plan.grid, plan.settings.solve);
  if (!chart.error.empty()) return chart.error;
  plan.plot = plot;
  plan.chart = chart.layout;
  plan.test.description = test_description(g.two_sided, plan.level);
  return "";
}

constexpr Step kSteps[] = {check_required,  choose_solve, read_grid,  read_level, read_format,
                           read_simulation, read_threads, check_rows, read_files};

CommandLine answer(CommandLine::Action action, std::string text) {
  CommandLine command;
  command.action = action;
  command.text = std::move(text);
  return command;
}

// What the command line gives, as text; or the parser's own answer: the help, the
// version, or an option it cannot read.
std::optional<CommandLine> read_given(int argc, const char* const* argv, Given& g) {
  std::string alpha, output, plot, simulate, seed, threads;
  CLI::App app{std::string(kProgram)};
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", std::string(kProgram) + " " + std::string(kVersion));
  std::array<CLI::Option*, kParamCount> registered{};
  for (std::size_t n = 0; n < kParamCount; ++n) {
    registered[n] = app.add_option(option(kParamOrder[n]), g.text[n]);
  }
  CLI::Option* alpha_option = app.add_option("--alpha", alpha);
  app.add_flag("--two-sided", g.two_sided);
  app.add_option("--format", g.format);
  CLI::Option* output_option = app.add_option("-o,--output", output);
  CLI::Option* plot_option = app.add_option("--plot", plot);
  CLI::Option* simulate_option = app.add_option("--simulate", simulate);
  CLI::Option* seed_option = app.add_option("--seed", seed);
  CLI::Option* threads_option = app.add_option("--threads", threads);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return answer(CommandLine::Action::print, std::string(help_text()));
  } catch (const CLI::CallForVersion& v) {
    return answer(CommandLine::Action::print, std::string(v.what()) + '\n');
  } catch (const CLI::ParseError& e) {
    return answer(CommandLine::Action::refuse,
                  std::string(e.what()) + " (see " + std::string(kProgram) + " --help)");
  }
  for (std::size_t n = 0; n < kParamCount; ++n) g.given[n] = registered[n]->count() > 0;
  auto given = [](const CLI::Option* o, std::string& text) {
    return o->count() > 0 ? std::optional<std::string>(std::move(text)) : std::nullopt;
  };
  g.alpha = given(alpha_option, alpha);
  g.output = given(output_option, output);
  g.plot = given(plot_option, plot);
  g.simulate = given(simulate_option, simulate);
  g.seed = given(seed_option, seed);
  g.threads = given(threads_option, threads);
  return std::nullopt;
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
  Given g;
  if (std::optional<CommandLine> answered = read_given(argc, argv, g)) return *answered;
  CommandLine command;
  command.action = CommandLine::Action::run;
  for (Step step : kSteps) {
    std::string error = step(g, command.plan);
    if (!error.empty()) return answer(CommandLine::Action::refuse, std::move(error));
  }
  return command;
}

}  // namespace gxeplan::table
