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
#include "batch/shown_text.h"
#include "engine/state/study_input.h"
#include "gxeplan/version.h"
#include "plot/chart.h"
#include "solve/value_list.h"
#include "table/help.h"
#include "table/outputs.h"
#include "table/test_text.h"

namespace gxeplan::table {
namespace {

// The options as given on the command line, before their values are read.
struct Given {
  std::array<std::string, kParamCount> text{};
  std::array<bool, kParamCount> given{};
  bool two_sided = false;
  std::optional<std::string> format;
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

// The whole range of a 64-bit seed, which a double cannot hold: decimal digits only.
bool parse_seed(const std::string& text, std::uint64_t& seed) {
  if (text.empty() || text.size() > 20) return false;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
  }
  const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), seed);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The names of a list of a named parameter ("wald-null,lrt"), each read by of; empty
// error when every one is a name.
template <typename Kind>
std::string read_names(const Given& g, Param p, bool (*of)(std::string_view, Kind&),
                       std::string_view choices, std::vector<Kind>& kinds) {
  const std::string& text = g.text[static_cast<std::size_t>(p)];
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string name =
        text.substr(start, comma == std::string::npos ? comma : comma - start);
    Kind kind{};
    if (!of(name, kind)) {
      return option(p) + ": '" + name + "' is not one of " + std::string(choices);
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
  if (g.has(Param::genotype)) plan.grid.set(Param::genotype, codes(kinds.genotypes));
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

// The rows of the grid from the number of values of each list, none of them built; the
// first list that cannot be read gives its error instead. Saturates at kMaxRows + 1.
std::string count_rows(const Given& g, std::array<std::size_t, kParamCount>& counts,
                       std::size_t& rows) {
  rows = 1;
  for (std::size_t n = 0; n < kParamCount; ++n) {
    if (!g.given[n]) continue;
    const Param p = kParamOrder[n];
    // Names (the genotype models, the tests, the tails) are counted by their commas.
    const ValueCount counted =
        is_named(p) ? ValueCount{static_cast<std::size_t>(std::count(g.text[n].begin(),
                                                                     g.text[n].end(), ',')) +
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
std::string read_grid(const Given& g, TablePlan& plan) {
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
      plan.test.target = list.values[0];
      continue;
    }
    plan.grid.set(p, std::move(list.values));
  }
  return "";
}

// The tests and tails: lists of names; --two-sided is --tail both. The case-only test
// rests on genotype-exposure independence among controls and a two-level coding.
std::string read_tests(const Given& g, TablePlan& plan) {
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

// Without --format, an output file's ending chooses it: .csv, .tsv, .json, else text.
std::string read_format(const Given& g, TablePlan& plan) {
  if (!g.format) {
    plan.format = g.output ? format_of_file(*g.output) : Format::text;
    return "";
  }
  if (parse_format(*g.format, plan.format)) return "";
  return "--format: '" + shown(*g.format) + "' is not one of text, csv, tsv, json";
}

std::string read_simulation(const Given& g, TablePlan& plan) {
  if (g.simulate) {
    double n = 0.0;
    const std::string error =
        whole_number("--simulate", *g.simulate, 1.0, static_cast<double>(kMaxCount), n);
    if (!error.empty()) return error;
    plan.studies = static_cast<std::int32_t>(n);
    const auto only = [&](Param p, double code) {
      for (double v : plan.grid.values(p)) {
        if (v != code) return false;
      }
      return true;
    };
    if (!only(Param::tail, static_cast<double>(Tail::upper))) {
      return "--simulate counts the upper rejection region only and cannot be used with "
             "--two-sided or --tail lower or both";
    }
    if (!only(Param::test, static_cast<double>(TestKind::wald_null))) {
      return "--simulate simulates the Wald test with the null variance only and cannot be "
             "used with --test wald, lrt or case-only";
    }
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

std::string read_threads(const Given& g, TablePlan& plan) {
  if (!g.threads) return "";
  double n = 0.0;
  const std::string error =
      whole_number("--threads", *g.threads, 0.0, static_cast<double>(kMaxRowThreads), n);
  if (!error.empty()) return error;
  plan.threads = static_cast<unsigned>(n);
  return "";
}

std::string read_files(const Given& g, TablePlan& plan) {
  if (g.output && g.output->empty()) return "--output: the file name is empty";
  plan.output = g.output;
  if (!g.plot) return "";
  const std::string& plot = *g.plot;
  if (chart_format(plot) == ChartFormat::unknown) {
    return "--plot: '" + shown(plot, kShownNameLength) + "' does not end in .svg, .png or .pdf";
  }
  // Both would write to it, the chart through the file and the table through the stream.
  if (!g.output && names_standard_output(plot)) {
    return "--plot names standard output, where the table goes: give the table a file with -o";
  }
  if (g.output && same_file(plot, *g.output)) {
    return "--plot and --output name the same file '" + shown(plot, kShownNameLength) + "'";
  }
  const ChartPlan chart = plan_chart(plan.grid, plan.settings.solve);
  if (!chart.error.empty()) return chart.error;
  plan.plot = plot;
  plan.chart = chart.layout;
  plan.test.description = describe_test(constant_test(plan.grid), false);
  return "";
}

// A one-sided test pointing away from the interaction given has almost no power: said once,
// with the option that fits; the run goes on.
void note_direction(const TablePlan& plan, std::vector<std::string>& notes) {
  const std::vector<double> upper_only{static_cast<double>(Tail::upper)};
  const std::vector<double>& tails =
      plan.grid.has(Param::tail) ? plan.grid.values(Param::tail) : upper_only;
  for (double tail : tails) {
    const Tail t = static_cast<Tail>(static_cast<int>(tail));
    for (double ror : plan.grid.values(Param::orintb)) {
      if (t == Tail::upper && ror < 1.0) {
        notes.push_back("an upper-tail test has almost no power for an ROR below 1 (here " +
                        shortest(ror) +
                        "); a protective interaction needs --tail lower, or --tail both when "
                        "either direction may be found");
        return;
      }
      if (t == Tail::lower && ror > 1.0) {
        notes.push_back("a lower-tail test has almost no power for an ROR above 1 (here " +
                        shortest(ror) +
                        "); an interaction that raises the risk needs --tail upper, or --tail "
                        "both when either direction may be found");
        return;
      }
    }
  }
}

constexpr Step kSteps[] = {check_required, choose_solve,    read_grid,    read_tests,
                           read_format,    read_simulation, read_threads, read_files};

CommandLine answer(CommandLine::Action action, std::string text) {
  CommandLine command;
  command.action = action;
  command.text = std::move(text);
  return command;
}

// The options besides the study parameters, without their dashes.
constexpr std::string_view kOtherOptions[] = {"alpha", "two-sided", "format", "output",
                                              "plot",  "simulate",  "seed",   "threads",
                                              "help",  "version"};

// Whether arg is one of the program's options: -o, -h, or --name with or without =VALUE.
bool is_program_option(std::string_view arg) {
  if (arg == "-o" || arg == "-h") return true;
  if (arg.substr(0, 2) != "--") return false;
  const std::size_t equals = arg.find('=');
  const std::string_view name =
      arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
  for (const Param p : kParamOrder) {
    if (name == option_name(p)) return true;
  }
  for (const std::string_view other : kOtherOptions) {
    if (name == other) return true;
  }
  return false;
}

// What an option written apart from its value needs, for the message; empty for an
// argument that is no such option.
std::string needed_by(std::string_view arg) {
  if (arg == "-o" || arg == "--output") return "-o/--output needs a file name";
  if (arg == "--plot") return "--plot needs a file name";
  const bool takes_value = arg == "--alpha" || arg == "--format" || arg == "--simulate" ||
                           arg == "--seed" || arg == "--threads";
  bool parameter = false;
  for (const Param p : kParamOrder) parameter = parameter || arg == option(p);
  return takes_value || parameter ? std::string(arg) + " needs a value" : "";
}

// CLI11 takes whatever argument follows an option that needs a value as that value: `-o
// --two-sided` wrote the table to a file named "--two-sided" and ran the one-sided test.
// An argument that is itself one of the program's options is refused as a value; written
// `--output=--two-sided`, it names such a file on purpose. Empty when none is.
std::string swallowed_option(int argc, const char* const* argv) {
  for (int n = 1; n + 1 < argc; ++n) {
    const std::string_view arg = argv[n];
    if (arg == "--") break;
    const std::string needs = needed_by(arg);
    if (needs.empty()) continue;
    if (is_program_option(argv[n + 1])) return needs;
    ++n;  // its value
  }
  return "";
}

// CLI11's messages repeat arguments as they were given ("The following argument was not
// expected: X"). Every argument, and the value of a --name=value, that shown() would show
// otherwise is replaced in the message by what it shows, the longest first, so that one
// inside another is not half replaced; a control character left after that is escaped.
std::string parser_message(std::string message, int argc, const char* const* argv) {
  std::vector<std::string> given;
  for (int n = 1; n < argc; ++n) {
    const std::string_view arg = argv[n];
    given.emplace_back(arg);
    const std::size_t equals = arg.find('=');
    if (arg.substr(0, 2) == "--" && equals != std::string_view::npos) {
      given.emplace_back(arg.substr(equals + 1));
    }
  }
  std::sort(given.begin(), given.end(),
            [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  for (const std::string& text : given) {
    const std::string replacement = shown(text);
    if (text.empty() || replacement == text) continue;
    for (std::size_t at = message.find(text); at != std::string::npos;
         at = message.find(text, at + replacement.size())) {
      message.replace(at, text.size(), replacement);
    }
  }
  return without_controls(message);
}

// What the command line gives, as text; or the parser's own answer: the help, the
// version, or an option it cannot read.
std::optional<CommandLine> read_given(int argc, const char* const* argv, Given& g) {
  std::string format, output, plot, simulate, seed, threads;
  CLI::App app{std::string(kProgram)};
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", std::string(kProgram) + " " + std::string(kVersion));
  std::array<CLI::Option*, kParamCount> registered{};
  for (std::size_t n = 0; n < kParamCount; ++n) {
    registered[n] = app.add_option(option(kParamOrder[n]), g.text[n]);
  }
  app.add_flag("--two-sided", g.two_sided);
  CLI::Option* format_option = app.add_option("--format", format);
  CLI::Option* output_option = app.add_option("-o,--output", output);
  CLI::Option* plot_option = app.add_option("--plot", plot);
  CLI::Option* simulate_option = app.add_option("--simulate", simulate);
  CLI::Option* seed_option = app.add_option("--seed", seed);
  CLI::Option* threads_option = app.add_option("--threads", threads);
  if (std::string swallowed = swallowed_option(argc, argv); !swallowed.empty()) {
    return answer(CommandLine::Action::refuse, std::move(swallowed));
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    return answer(CommandLine::Action::print, std::string(help_text()));
  } catch (const CLI::CallForVersion& v) {
    return answer(CommandLine::Action::print, std::string(v.what()) + '\n');
  } catch (const CLI::ParseError& e) {
    return answer(CommandLine::Action::refuse, parser_message(e.what(), argc, argv) + " (see " +
                                                   std::string(kProgram) + " --help)");
  }
  for (std::size_t n = 0; n < kParamCount; ++n) g.given[n] = registered[n]->count() > 0;
  auto given = [](const CLI::Option* o, std::string& text) {
    return o->count() > 0 ? std::optional<std::string>(std::move(text)) : std::nullopt;
  };
  g.format = given(format_option, format);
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
  note_direction(command.plan, command.notes);
  return command;
}

}  // namespace gxeplan::table
