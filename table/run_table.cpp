#include "table/run_table.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "table/critical_value.h"
#include "table/format.h"
#include "table/grid.h"
#include "table/solve.h"
#include "table/value_list.h"

#ifndef GXEPLAN_VERSION
#error "GXEPLAN_VERSION must be defined by the build"
#endif

namespace gxeplan::table {
namespace {

constexpr std::string_view kProgram = "gxeplan-table";

constexpr std::string_view kHelp =
    "Usage: gxeplan-table --k LIST --probg LIST --c LIST --or-e LIST --or-g LIST\n"
    "         (--ncases LIST --ror LIST | --power LIST --ror LIST\n"
    "          | --ncases LIST --power LIST)\n"
    "         [--alpha A] [--two-sided] [--format text|csv|tsv|json]\n"
    "\n"
    "Planning tables for case-control studies of gene-environment interaction: the\n"
    "power and sample size of the gxeplan calculator over a grid of study designs.\n"
    "\n"
    "Study parameters. Each LIST is a number (2), a comma list (1.5,2,3) or an\n"
    "inclusive range FROM:TO:STEP (0.1:0.3:0.1 gives 0.1, 0.2 and 0.3); a comma list\n"
    "may mix numbers and ranges.\n"
    "  --k LIST        number of exposure quantiles, a whole number from 2 to 100\n"
    "  --probg LIST    carrier prevalence among controls, 0 < probg < 1\n"
    "  --c LIST        controls per case, c > 0\n"
    "  --or-e LIST     OR_(E|G=0): odds ratio of exposure, highest against lowest\n"
    "                  quantile, among non-carriers, > 0\n"
    "  --or-g LIST     OR_(G|E=0): odds ratio of the genotype at the lowest exposure, > 0\n"
    "  --ror LIST      ROR_(E|G): ratio of odds ratios, the interaction, > 0\n"
    "  --ncases LIST   number of cases, a whole number from 2 to 2147483647\n"
    "  --power LIST    power to be achieved, 0 < power < 1\n"
    "\n"
    "What is solved, by the options given:\n"
    "  --ncases, --ror    the power of the interaction test\n"
    "  --power, --ror     the numbers of cases and controls (the calculator's search)\n"
    "  --ncases, --power  the detectable interaction: the smallest ROR above 1 whose\n"
    "                     power reaches the target (ROR up to 1e6)\n"
    "\n"
    "The test:\n"
    "  --alpha A       two-sided level, 0 < A < 1 (default 0.05); the critical value is\n"
    "                  the upper A/2 quantile of the standard normal distribution\n"
    "  --two-sided     count both rejection regions; by default only the upper tail\n"
    "                  counts, as in the calculator\n"
    "\n"
    "Output:\n"
    "  --format F      text (an aligned table, the default), csv, tsv, or json (an\n"
    "                  array of objects, one row per line)\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n"
    "Rows: every combination of the values, the first option varying slowest, in the\n"
    "order k, probg, c, or-e, or-g, ror, ncases, power; at most 10000000 rows.\n"
    "Columns: k probg c or_e or_g ror ncases ncontrols total power sparse status.\n"
    "status is ok, not computable, unreachable or too large; sparse is yes when some\n"
    "cell is expected to hold fewer than 5 cases or 5 controls.\n"
    "\n"
    "Exit status: 0 the table was written; 1 it could not be written; 2 the options\n"
    "could not be used (a message on standard error, nothing on standard output).\n";

constexpr std::array<Param, kParamCount> kParams = {Param::k,      Param::probg, Param::c,
                                                    Param::oretb,  Param::orgtb, Param::orintb,
                                                    Param::ncases, Param::power0};

// The options as given on the command line, before their values are read.
struct Options {
  std::array<std::string, kParamCount> text{};
  std::array<bool, kParamCount> given{};
  std::string alpha;
  bool alpha_given = false;
  bool two_sided = false;
  std::string format = "text";
};

class Usage {
 public:
  explicit Usage(std::ostream& err) : err_(err) {}
  int operator()(std::string_view message) const {
    err_ << kProgram << ": " << message << '\n' << std::flush;
    return kUsageStatus;
  }

 private:
  std::ostream& err_;
};

std::string option(Param p) { return "--" + std::string(option_name(p)); }

}  // namespace

int run_table(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  const Usage usage(err);
  Options options;
  CLI::App app{std::string(kProgram)};
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", std::string(kProgram) + " " + GXEPLAN_VERSION);
  std::array<CLI::Option*, kParamCount> registered{};
  for (std::size_t n = 0; n < kParamCount; ++n) {
    registered[n] = app.add_option(option(kParams[n]), options.text[n]);
  }
  CLI::Option* alpha = app.add_option("--alpha", options.alpha);
  app.add_flag("--two-sided", options.two_sided);
  app.add_option("--format", options.format);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << kHelp << std::flush;
    return 0;
  } catch (const CLI::CallForVersion& v) {
    out << v.what() << '\n' << std::flush;
    return 0;
  } catch (const CLI::ParseError& e) {
    return usage(std::string(e.what()) + " (see gxeplan-table --help)");
  }
  for (std::size_t n = 0; n < kParamCount; ++n) options.given[n] = registered[n]->count() > 0;
  options.alpha_given = alpha->count() > 0;

  for (std::size_t n = 0; n <= static_cast<std::size_t>(Param::orgtb); ++n) {
    if (!options.given[n]) return usage(option(kParams[n]) + " is required");
  }
  const bool has_ror = options.given[static_cast<std::size_t>(Param::orintb)];
  const bool has_ncases = options.given[static_cast<std::size_t>(Param::ncases)];
  const bool has_power = options.given[static_cast<std::size_t>(Param::power0)];
  SolveSettings settings;
  if (has_ncases && has_ror && !has_power) {
    settings.solve = Solve::power;
  } else if (has_power && has_ror && !has_ncases) {
    settings.solve = Solve::sample_size;
  } else if (has_ncases && has_power && !has_ror) {
    settings.solve = Solve::detectable_ror;
  } else {
    return usage(
        "give two of --ncases, --power and --ror: --ncases and --ror for the power, --power "
        "and --ror for the sample size, --ncases and --power for the detectable ROR");
  }

  Grid grid;
  for (std::size_t n = 0; n < kParamCount; ++n) {
    if (!options.given[n]) continue;
    const Param p = kParams[n];
    ValueList list = parse_value_list(options.text[n]);
    if (!list.error.empty()) return usage(option(p) + ": " + list.error);
    for (double v : list.values) {
      const std::string rule = value_rule(p, v);
      if (!rule.empty()) {
        return usage(option(p) + ": " + shortest(v) + " is not a valid value " + rule);
      }
    }
    grid.set(p, std::move(list.values));
  }

  if (options.alpha_given) {
    const ValueList a = parse_value_list(options.alpha);
    if (!a.error.empty()) return usage("--alpha: " + a.error);
    if (a.values.size() != 1) return usage("--alpha takes one value");
    if (!critical_value(a.values[0], settings.zalpha)) {
      return usage("--alpha: " + shortest(a.values[0]) + " is not a valid value (0 < alpha < 1)");
    }
  }
  settings.sides = options.two_sided ? Sides::two : Sides::one;
  Format format = Format::text;
  if (!parse_format(options.format, format)) {
    return usage("--format: '" + options.format + "' is not one of text, csv, tsv, json");
  }

  const std::size_t rows = grid.rows();
  if (rows > kMaxRows) {
    return usage("the grid has more than " + std::to_string(kMaxRows) + " rows; give fewer values");
  }

  TableWriter writer(format, grid, settings.solve, out);
  writer.begin();
  for (std::size_t index = 0; index < rows; ++index) {
    const DesignRow row = grid.row(index);
    writer.write(row, solve_row(row, settings));
  }
  writer.end();
  if (!out) {
    err << kProgram << ": the table could not be written\n" << std::flush;
    return kWriteStatus;
  }
  return 0;
}

}  // namespace gxeplan::table
