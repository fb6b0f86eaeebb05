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
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "batch/parallel_rows.h"
#include "engine/shown_text.h"
#include "engine/state/study_input.h"
#include "gxeplan/version.h"
#include "plan/test_text.h"
#include "plot/chart_file.h"
#include "plot/chart_size.h"
#include "solve/value_list.h"
#include "table/help.h"
#include "table/outputs.h"

namespace gxeplan::table {
namespace {

// The options besides the study parameters, as given.
struct Given : PlanOptions {
  std::optional<std::string> format;
  std::optional<std::string> output;
  std::optional<std::string> plot;
  std::optional<std::string> plot_size;
  std::optional<std::string> plot_title;
  std::optional<std::string> plot_subtitle;
  std::optional<std::string> threads;
};

std::string option(Param p) { return "--" + std::string(option_name(p)); }

// Each step reads some options into the plan, in the order of the messages: the first
// step that finds a fault gives the one message of the run. Empty when all is well.
using Step = std::string (*)(const Given& g, TablePlan& plan);

// The design, tests and solve, and the target power of a chart.
std::string read_study_options(const Given& g, TablePlan& plan) {
  return read_study(g, plan).message;
}

std::string read_simulation_options(const Given& g, TablePlan& plan) {
  return read_simulation(g, plan).message;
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

std::string read_threads(const Given& g, TablePlan& plan) {
  if (!g.threads) return "";
  double n = 0.0;
  const std::string error =
      whole_number("--threads", *g.threads, 0.0, static_cast<double>(kMaxRowThreads), n);
  if (!error.empty()) return error;
  plan.threads = static_cast<unsigned>(n);
  return "";
}

// The chart's size and titles, which only --plot draws.
std::string read_chart_options(const Given& g, TablePlan& plan) {
  const std::pair<const char*, const std::optional<std::string>*> options[] = {
      {"--plot-size is the size", &g.plot_size},
      {"--plot-title is the title", &g.plot_title},
      {"--plot-subtitle is the subtitle", &g.plot_subtitle},
  };
  for (const auto& [what, given] : options) {
    if (given->has_value() && !g.plot)
      return std::string(what) + " of the chart of --plot and needs it";
  }
  if (!plan.chart) return "";
  if (g.plot_size) {
    const ChartSizeReading size = read_chart_size("--plot-size", *g.plot_size);
    if (!size.message.empty()) return size.message;
    plan.chart->set_size(size.size.width, size.size.height, size.size.png_scale);
  }
  plan.chart->set_titles(g.plot_title, g.plot_subtitle);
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
  PlanChart chart = chart_of(plan);
  if (!chart.error.empty()) return chart.error;
  plan.plot = plot;
  plan.chart = std::move(chart.chart);
  return "";
}

constexpr Step kSteps[] = {read_study_options, read_format, read_simulation_options,
                           read_threads,       read_files,  read_chart_options};

CommandLine answer(CommandLine::Action action, std::string text) {
  CommandLine command;
  command.action = action;
  command.text = std::move(text);
  return command;
}

// The options of this program alone, without their dashes; the parameters and the
// settings of every face come from their tables.
constexpr std::string_view kProgramOptions[] = {"format",    "output",     "plot",
                                                "plot-size", "plot-title", "plot-subtitle",
                                                "threads",   "help",       "version"};

// Whether arg is one of the program's options: -o, -h, or --name with or without =VALUE.
bool is_program_option(std::string_view arg) {
  if (arg == "-o" || arg == "-h") return true;
  if (arg.substr(0, 2) != "--") return false;
  const std::size_t equals = arg.find('=');
  const std::string_view name =
      arg.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
  for (const ParamSpec& p : parameters()) {
    if (name == p.option) return true;
  }
  for (const SettingSpec& s : settings()) {
    if (name == s.option) return true;
  }
  for (const std::string_view other : kProgramOptions) {
    if (name == other) return true;
  }
  return false;
}

// What an option written apart from its value needs, for the message; empty for an
// argument that is no such option.
std::string needed_by(std::string_view arg) {
  if (arg == "-o" || arg == "--output") return "-o/--output needs a file name";
  if (arg == "--plot") return "--plot needs a file name";
  bool takes_value = arg == "--format" || arg == "--threads" || arg == "--plot-size" ||
                     arg == "--plot-title" || arg == "--plot-subtitle";
  for (const ParamSpec& p : parameters()) takes_value = takes_value || arg == option(p.id);
  for (const SettingSpec& s : settings()) {
    takes_value = takes_value || (!s.flag && arg.substr(2) == s.option && arg.substr(0, 2) == "--");
  }
  return takes_value ? std::string(arg) + " needs a value" : "";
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

// An argument of the command line as a message must not repeat it, and what shown()
// shows of it instead.
struct Replaced {
  std::string text;
  std::string shown;
};

// In text, every occurrence of r.text from the left, each replaced by r.shown and the next
// looked for after the replacement.
void replace_all(std::string& text, const Replaced& r) {
  for (std::size_t at = text.find(r.text); at != std::string::npos;
       at = text.find(r.text, at + r.shown.size())) {
    text.replace(at, r.text.size(), r.shown);
  }
}

// The arguments found in a word among a list of them: each by the hash of the word's
// substrings of its length (Karp and Rabin's rolling hash, modulo 2^64), so that a word is
// searched once for every length of argument, not once for every argument; a hash found
// is checked against the arguments' text.
class ArgumentFinder {
 public:
  explicit ArgumentFinder(const std::vector<Replaced>& list) {
    for (std::size_t n = 0; n < list.size(); ++n) {
      const std::string_view text = list[n].text;
      indices_[text].push_back(n);  // in the order of the list
      const std::size_t slot = slot_of(hash_of(text));
      filter_[slot / 64] |= std::uint64_t{1} << (slot % 64);
      lengths_.push_back(text.size());
    }
    std::sort(lengths_.begin(), lengths_.end());
    lengths_.erase(std::unique(lengths_.begin(), lengths_.end()), lengths_.end());
  }

  // The first argument of the list at from or after it that word holds; npos when none.
  std::size_t first_in(std::string_view word, std::size_t from) {
    prefix_.assign(1, 0);
    powers_.assign(1, 1);
    for (const char c : word) {
      prefix_.push_back(prefix_.back() * kBase + static_cast<unsigned char>(c));
      powers_.push_back(powers_.back() * kBase);
    }
    std::size_t first = std::string_view::npos;
    for (const std::size_t length : lengths_) {
      if (length > word.size()) break;
      for (std::size_t at = 0; at + length <= word.size(); ++at) {
        const std::size_t slot = slot_of(prefix_[at + length] - prefix_[at] * powers_[length]);
        if ((filter_[slot / 64] >> (slot % 64) & 1) == 0) continue;
        const auto found = indices_.find(word.substr(at, length));
        if (found == indices_.end()) continue;
        const auto n = std::lower_bound(found->second.begin(), found->second.end(), from);
        if (n != found->second.end()) first = std::min(first, *n);
      }
    }
    return first;
  }

 private:
  static constexpr std::uint64_t kBase = 0x100000001b3;  // FNV-1a's 64-bit prime: odd

  // A bit for each value of a hash's top kFilterBits bits, set for the arguments' hashes:
  // most substrings are no argument, and are passed over on that bit.
  static constexpr int kFilterBits = 20;

  static std::uint64_t hash_of(std::string_view text) {
    std::uint64_t hash = 0;
    for (const char c : text) hash = hash * kBase + static_cast<unsigned char>(c);
    return hash;
  }
  static std::size_t slot_of(std::uint64_t hash) {
    return static_cast<std::size_t>(hash >> (64 - kFilterBits));
  }

  std::unordered_map<std::string_view, std::vector<std::size_t>> indices_;
  std::vector<std::uint64_t> filter_ =
      std::vector<std::uint64_t>((std::size_t{1} << kFilterBits) / 64);
  std::vector<std::size_t> lengths_;
  std::vector<std::uint64_t> prefix_;
  std::vector<std::uint64_t> powers_;
};

// CLI11's messages repeat arguments as they were given ("The following argument was not
// expected: X"). Every argument, and the value of a --name=value, that shown() would show
// otherwise is replaced in the message by what it shows, the longest first, so that one
// inside another is not half replaced; a control character left after that is escaped.
//
// Searched for one by one through the whole message, the 10,000 arguments of
// `gxeplan-table *` in a large folder took half a minute to refuse. Where no argument to
// replace holds a space, each word of the message is replaced alone, with only the
// arguments it holds, in their turn: the message is the same, since neither an argument
// nor what shown() shows of it (its characters, escapes and "...") then holds a space, so
// that no replacement reaches across one.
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
  std::vector<Replaced> replaced;
  bool spaced = false;
  for (std::string& text : given) {
    std::string replacement = shown(text);
    if (text.empty() || replacement == text) continue;
    spaced = spaced || text.find(' ') != std::string::npos;
    replaced.push_back({std::move(text), std::move(replacement)});
  }
  if (spaced) {
    for (const Replaced& r : replaced) replace_all(message, r);
    return without_controls(message);
  }
  ArgumentFinder finder(replaced);
  std::string out;
  for (std::size_t start = 0;;) {
    const std::size_t space = message.find(' ', start);
    std::string word = message.substr(start, space == std::string::npos ? space : space - start);
    for (std::size_t n = finder.first_in(word, 0); n != std::string::npos;
         n = finder.first_in(word, n + 1)) {
      replace_all(word, replaced[n]);
    }
    out += word;
    if (space == std::string::npos) break;
    out += ' ';
    start = space + 1;
  }
  return without_controls(out);
}

// What the command line gives, as text; or the parser's own answer: the help, the
// version, or an option it cannot read.
std::optional<CommandLine> read_given(int argc, const char* const* argv, Given& g) {
  std::string format, output, plot, plot_size, plot_title, plot_subtitle, threads;
  CLI::App app{std::string(kProgram)};
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", std::string(kProgram) + " " + std::string(kVersion));
  std::array<CLI::Option*, kParamCount> registered{};
  for (std::size_t n = 0; n < kParamCount; ++n) {
    registered[n] = app.add_option(option(kParamOrder[n]), g.text[n]);
  }
  // The settings of every face (the flag of both tails, the simulation), from their table.
  std::vector<std::string> setting_text(settings().size());
  std::vector<std::uint8_t> setting_flag(settings().size());
  std::vector<CLI::Option*> setting_option(settings().size());
  for (const SettingSpec& s : settings()) {
    const auto n = static_cast<std::size_t>(s.id);
    const std::string name = "--" + std::string(s.option);
    setting_option[n] =
        s.flag ? app.add_flag(name, setting_flag[n]) : app.add_option(name, setting_text[n]);
  }
  CLI::Option* format_option = app.add_option("--format", format);
  CLI::Option* output_option = app.add_option("-o,--output", output);
  CLI::Option* plot_option = app.add_option("--plot", plot);
  CLI::Option* plot_size_option = app.add_option("--plot-size", plot_size);
  CLI::Option* plot_title_option = app.add_option("--plot-title", plot_title);
  CLI::Option* plot_subtitle_option = app.add_option("--plot-subtitle", plot_subtitle);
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
  g.plot_size = given(plot_size_option, plot_size);
  g.plot_title = given(plot_title_option, plot_title);
  g.plot_subtitle = given(plot_subtitle_option, plot_subtitle);
  g.chart = g.plot.has_value();
  for (const SettingSpec& s : settings()) {
    const auto n = static_cast<std::size_t>(s.id);
    if (setting_option[n]->count() == 0) continue;
    g.set(s.id, s.flag ? std::string() : std::move(setting_text[n]));
  }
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
  command.notes = direction_notes(command.plan.grid);
  return command;
}

}  // namespace gxeplan::table
