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
#include "table/arguments.h"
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

// The options registered, as the check of the arguments sees them: every option of the
// program, so that one added is checked and suggested with the others.
std::vector<OptionShape> shapes_of(const CLI::App& app) {
  std::vector<OptionShape> shapes;
  for (const CLI::Option* o : app.get_options()) {
    OptionShape shape;
    shape.long_name = "--" + o->get_lnames().front();
    if (!o->get_snames().empty()) shape.short_name = "-" + o->get_snames().front();
    shape.flag = o->get_expected_max() == 0;  // add_flag expects no value
    for (const ParamSpec& p : parameters()) {
      if (shape.long_name != option(p.id)) continue;
      shape.list = !p.single;
      shape.names.assign(p.names.begin(), p.names.end());
    }
    if (shape.long_name == "--output" || shape.long_name == "--plot") shape.takes = "a file name";
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

// What the command line gives, as text; or what answers it instead: the usage, the help,
// the version, or a fault of its arguments.
std::optional<CommandLine> read_given(int argc, const char* const* argv, Given& g) {
  if (argc <= 1) {
    return answer(CommandLine::Action::usage,
                  usage_text() + std::string(kProgram) + " --help for more\n");
  }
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
  switch (const ArgumentCheck check = check_arguments(argc, argv, shapes_of(app)); check.answer) {
    case ArgumentCheck::Answer::help:
      return answer(CommandLine::Action::print, std::string(help_text()));
    case ArgumentCheck::Answer::version:
      return answer(CommandLine::Action::print,
                    std::string(kProgram) + " " + std::string(kVersion) + '\n');
    case ArgumentCheck::Answer::refuse:
      return answer(CommandLine::Action::refuse, check.message);
    case ArgumentCheck::Answer::go_on:
      break;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // The check above leaves CLI11 nothing to refuse; were it to find something, its words
    // are shown as any argument is.
    return answer(CommandLine::Action::refuse,
                  "the options cannot be read: " + shown(e.what(), kShownNameLength));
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
