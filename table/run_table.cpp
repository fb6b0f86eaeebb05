#include "table/run_table.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/atomic_file.h"
#include "batch/interrupt.h"
#include "batch/output_stream.h"
#include "batch/parallel_rows.h"
#include "batch/progress.h"
#include "engine/state/study_input.h"
#include "gxeplan/version.h"
#include "plot/chart.h"
#include "sim/row_seed.h"
#include "solve/critical_value.h"
#include "solve/grid.h"
#include "solve/simulate_row.h"
#include "solve/solve.h"
#include "solve/value_list.h"
#include "table/format.h"
#include "table/help.h"
#include "table/table_chart.h"

namespace gxeplan::table {
namespace {

constexpr std::string_view kProgram = "gxeplan-table";

// The options as given on the command line, before their values are read.
struct Options {
  std::array<std::string, kParamCount> text{};
  std::array<bool, kParamCount> given{};
  std::string alpha;
  bool alpha_given = false;
  bool two_sided = false;
  std::string format = "text";
  std::string output;
  std::string plot;
  std::string simulate;
  std::string seed;
  std::string threads;
};

// Rows solved, simulated and written together: the pool of threads shares out the rows
// of one block, and the table is written in the order of the rows between blocks, so
// that no table is held whole.
constexpr std::size_t kBlockRows = 16384;
// Fixed, so that a table run again without --seed gives the same figures.
constexpr std::uint64_t kDefaultSeed = 1;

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

// The message for a failed write of the table: the output file's own, or standard output
// with the reason when the stream kept it.
std::string write_failure(std::ostream& out, const AtomicFile* output) {
  if (output != nullptr) {
    return output->error().empty() ? "cannot write '" + output->path() + "'" : output->error();
  }
  std::string message = "cannot write standard output";
  if (const auto* descriptor = dynamic_cast<const DescriptorOutput*>(out.rdbuf())) {
    if (descriptor->error() != 0) message += std::string(": ") + std::strerror(descriptor->error());
  }
  return message;
}

// The folder of path resolved, followed by the file name: a name for a file that may not
// exist yet. Empty when the folder cannot be resolved.
std::string resolved_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  char* resolved = realpath(folder.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string name = resolved;
  std::free(resolved);
  return name + "/" + path.substr(slash == std::string::npos ? 0 : slash + 1);
}

// Whether two paths lead to one file, however they are written: through ./, a symbolic
// link or a second hard link. Written to both, the later rename would replace the other.
bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat first {};
  struct stat second {};
  const bool first_exists = stat(a.c_str(), &first) == 0;
  const bool second_exists = stat(b.c_str(), &second) == 0;
  if (first_exists && second_exists) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  }
  if (first_exists || second_exists) return false;
  const std::string resolved = resolved_name(a);
  return !resolved.empty() && resolved == resolved_name(b);
}

}  // namespace

int run_table(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
              const Terminal& terminal) {
  const Usage usage(err);
  Options options;
  CLI::App app{std::string(kProgram)};
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", std::string(kProgram) + " " + std::string(kVersion));
  std::array<CLI::Option*, kParamCount> registered{};
  for (std::size_t n = 0; n < kParamCount; ++n) {
    registered[n] = app.add_option(option(kParamOrder[n]), options.text[n]);
  }
  CLI::Option* alpha = app.add_option("--alpha", options.alpha);
  app.add_flag("--two-sided", options.two_sided);
  app.add_option("--format", options.format);
  CLI::Option* output_option = app.add_option("-o,--output", options.output);
  CLI::Option* plot_option = app.add_option("--plot", options.plot);
  CLI::Option* simulate_option = app.add_option("--simulate", options.simulate);
  CLI::Option* seed_option = app.add_option("--seed", options.seed);
  CLI::Option* threads_option = app.add_option("--threads", options.threads);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << help_text() << std::flush;
    if (!out) {
      err << kProgram << ": " << write_failure(out, nullptr) << '\n' << std::flush;
      return kWriteStatus;
    }
    return 0;
  } catch (const CLI::CallForVersion& v) {
    out << v.what() << '\n' << std::flush;
    if (!out) {
      err << kProgram << ": " << write_failure(out, nullptr) << '\n' << std::flush;
      return kWriteStatus;
    }
    return 0;
  } catch (const CLI::ParseError& e) {
    return usage(std::string(e.what()) + " (see gxeplan-table --help)");
  }
  for (std::size_t n = 0; n < kParamCount; ++n) options.given[n] = registered[n]->count() > 0;
  options.alpha_given = alpha->count() > 0;
  const bool plotting = plot_option->count() > 0;
  const bool to_file = output_option->count() > 0;
  const bool simulating = simulate_option->count() > 0;

  for (std::size_t n = 0; n <= static_cast<std::size_t>(Param::orgtb); ++n) {
    if (!options.given[n]) return usage(option(kParamOrder[n]) + " is required");
  }
  const bool has_ror = options.given[static_cast<std::size_t>(Param::orintb)];
  const bool has_ncases = options.given[static_cast<std::size_t>(Param::ncases)];
  const bool has_power = options.given[static_cast<std::size_t>(Param::power0)];
  SolveSettings settings;
  // A power chart's target power: --power beside --ncases and --ror.
  bool power_is_target = false;
  if (has_ncases && has_ror && !has_power) {
    settings.solve = Solve::power;
  } else if (has_power && has_ror && !has_ncases) {
    settings.solve = Solve::sample_size;
  } else if (has_ncases && has_power && !has_ror) {
    settings.solve = Solve::detectable_ror;
  } else if (has_ncases && has_power && has_ror && plotting) {
    settings.solve = Solve::power;
    power_is_target = true;
  } else {
    return usage(
        "give two of --ncases, --power and --ror: --ncases and --ror for the power, --power "
        "and --ror for the sample size, --ncases and --power for the detectable ROR");
  }

  Grid grid;
  std::optional<double> target;
  for (std::size_t n = 0; n < kParamCount; ++n) {
    if (!options.given[n]) continue;
    const Param p = kParamOrder[n];
    ValueList list = parse_value_list(options.text[n]);
    if (!list.error.empty()) return usage(option(p) + ": " + list.error);
    for (double v : list.values) {
      const std::string rule = value_rule(p, v);
      if (!rule.empty()) {
        return usage(option(p) + ": " + shortest(v) + " is not a valid value " + rule);
      }
    }
    if (p == Param::power0 && power_is_target) {
      if (list.values.size() != 1) {
        return usage(
            "--power with --ncases and --ror is the chart's target power and takes "
            "one value");
      }
      target = list.values[0];
      continue;
    }
    grid.set(p, std::move(list.values));
  }

  double level = kDefaultAlpha;
  if (options.alpha_given) {
    const ValueList a = parse_value_list(options.alpha);
    if (!a.error.empty()) return usage("--alpha: " + a.error);
    if (a.values.size() != 1) return usage("--alpha takes one value");
    const double v = a.values[0];
    if (!critical_value(v, settings.zalpha)) {
      // Inside (0, 1) the quantile fails only where alpha/2 underflows to 0.
      const bool inside = v > 0.0 && v < 1.0;
      return usage("--alpha: " + shortest(v) + " is not a valid value " +
                   (inside ? "(alpha too small for a finite critical value)" : "(0 < alpha < 1)"));
    }
    level = v;
  }
  settings.sides = options.two_sided ? Sides::two : Sides::one;
  Format format = Format::text;
  if (!parse_format(options.format, format)) {
    return usage("--format: '" + options.format + "' is not one of text, csv, tsv, json");
  }

  std::int32_t studies = 0;
  if (simulating) {
    double n = 0.0;
    const std::string error =
        whole_number("--simulate", options.simulate, 1.0, static_cast<double>(kMaxCount), n);
    if (!error.empty()) return usage(error);
    studies = static_cast<std::int32_t>(n);
    if (options.two_sided) {
      return usage(
          "--simulate counts the upper rejection region only and cannot be used "
          "with --two-sided");
    }
  }
  std::uint64_t seed = kDefaultSeed;
  if (seed_option->count() > 0) {
    if (!simulating) return usage("--seed is the seed of --simulate and needs it");
    if (!parse_seed(options.seed, seed)) {
      return usage("--seed: '" + options.seed +
                   "' is not a whole number from 0 to 18446744073709551615");
    }
  }
  unsigned threads = 0;
  if (threads_option->count() > 0) {
    double n = 0.0;
    const std::string error =
        whole_number("--threads", options.threads, 0.0, static_cast<double>(kMaxRowThreads), n);
    if (!error.empty()) return usage(error);
    threads = static_cast<unsigned>(n);
  }

  const std::size_t rows = grid.rows();
  if (rows > kMaxRows) {
    return usage("the grid has more than " + std::to_string(kMaxRows) + " rows; give fewer values");
  }

  if (to_file && options.output.empty()) return usage("--output: the file name is empty");
  std::optional<TableChart> chart;
  if (plotting) {
    if (chart_format(options.plot) == ChartFormat::unknown) {
      return usage("--plot: '" + options.plot + "' does not end in .svg or .png");
    }
    if (to_file && same_file(options.plot, options.output)) {
      return usage("--plot and --output name the same file '" + options.plot + "'");
    }
    const ChartPlan plan = plan_chart(grid, settings.solve);
    if (!plan.error.empty()) return usage(plan.error);
    chart.emplace(grid, settings.solve, plan.layout,
                  ChartTest{test_description(options.two_sided, level), target});
  }

  // The files are opened before any row is solved, so that a folder that does not exist
  // is reported at once rather than after a long run.
  std::unique_ptr<AtomicFile> plot_file;
  if (plotting) {
    plot_file = std::make_unique<AtomicFile>(options.plot);
    if (!plot_file->ok()) {
      err << kProgram << ": " << plot_file->error() << '\n' << std::flush;
      return kWriteStatus;
    }
  }
  std::unique_ptr<AtomicFile> output_file;
  std::unique_ptr<AtomicFileOutput> output_buffer;
  std::unique_ptr<std::ostream> output_stream;
  if (to_file) {
    output_file = std::make_unique<AtomicFile>(options.output);
    if (!output_file->ok()) {
      err << kProgram << ": " << output_file->error() << '\n' << std::flush;
      return kWriteStatus;
    }
    output_buffer = std::make_unique<AtomicFileOutput>(*output_file);
    output_stream = std::make_unique<std::ostream>(output_buffer.get());
  }
  std::ostream& table_out = to_file ? *output_stream : out;
  const bool shares_terminal = !to_file && terminal.out_is_terminal;

  Progress progress(rows, terminal.progress);
  auto fail = [&](const std::string& message) {
    progress.finish();
    err << kProgram << ": " << message << '\n' << std::flush;
    return kWriteStatus;
  };

  TableWriter writer(format, grid, settings.solve, table_out, simulating);
  writer.begin();
  const std::size_t block = rows < kBlockRows ? rows : kBlockRows;
  std::vector<RowResult> results(block);
  std::vector<RowSimulation> simulations(simulating ? block : 0);
  for (std::size_t first = 0; first < rows; first += block) {
    const std::size_t count = rows - first < block ? rows - first : block;
    const RowsOutcome outcome = for_each_row(count, threads, [&](std::size_t n) {
      const DesignRow row = grid.row(first + n);
      results[n] = solve_row(row, settings);
      if (simulating) {
        simulations[n] = simulate_row(row, results[n], settings.solve, studies, settings.zalpha,
                                      row_seed(seed, first + n), interrupted);
      }
      progress.advance();
    });
    if (outcome == RowsOutcome::interrupted || interrupted()) {
      progress.finish();
      return kInterruptedStatus;
    }
    if (shares_terminal) progress.pause();
    for (std::size_t n = 0; n < count; ++n) {
      const DesignRow row = grid.row(first + n);
      writer.write(row, results[n], simulating ? simulations[n] : RowSimulation{});
      if (chart) chart->add(first + n, row, results[n]);
    }
    if (shares_terminal) {
      table_out.flush();
      progress.resume();
    }
    if (!table_out) return fail(write_failure(table_out, output_file.get()));
  }
  writer.end();
  progress.finish();
  if (!table_out) return fail(write_failure(table_out, output_file.get()));

  if (chart) {
    const WriteResult drawn = write_chart(chart->chart(), *plot_file);
    if (!drawn.ok) return fail(drawn.message);
  }
  // Ctrl-C during the last rows' writing or the drawing still leaves no file.
  if (interrupted()) return kInterruptedStatus;
  // Both files are made ready before either replaces its file: a small chart meets a full
  // disk only here, and the table must not be left in place when it does. The files
  // still unpublished are discarded when they go out of scope.
  for (AtomicFile* file : {output_file.get(), plot_file.get()}) {
    if (file == nullptr) continue;
    const WriteResult prepared = file->prepare();
    if (!prepared.ok) return fail(prepared.message);
  }
  for (AtomicFile* file : {output_file.get(), plot_file.get()}) {
    if (file == nullptr) continue;
    const WriteResult published = file->publish();
    if (!published.ok) return fail(published.message);
  }
  return 0;
}

}  // namespace gxeplan::table
