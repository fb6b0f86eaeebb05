// The command line read into the plan of a run: the choices the options make that no
// message shows (the defaults, the target power of a chart, the test it states). The
// messages of options that cannot be used are tested through run_table.

#include "table/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gxeplan::table {
namespace {

CommandLine read(std::vector<std::string> args) {
  args.insert(args.begin(), {"gxeplan-table", "--k", "4", "--probg", "0.3", "--c", "1", "--or-e",
                             "1.5", "--or-g", "2"});
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return read_command_line(static_cast<int>(argv.size()), argv.data());
}

TEST(ReadCommandLine, DefaultsToTheTwoSidedWaldTestAtTheFixedAlternativeAsTextOnStandardOutput) {
  const CommandLine command = read({"--ror", "2", "--ncases", "500"});
  ASSERT_EQ(command.action, CommandLine::Action::run) << command.text;
  const TablePlan& plan = command.plan;
  EXPECT_EQ(plan.settings.solve, Solve::power);
  // The level, the test, the tail and the approximation are the grid's defaults: 0.05,
  // the Wald test, both tails, the fixed alternative: the test an analyst runs.
  EXPECT_FALSE(plan.grid.has(Param::alpha));
  EXPECT_FALSE(plan.grid.has(Param::test));
  EXPECT_FALSE(plan.grid.has(Param::tail));
  EXPECT_EQ(zalpha_of(plan.grid.row(0)), kZalpha);
  EXPECT_EQ(plan.grid.row(0).test, TestKind::wald);
  EXPECT_EQ(plan.grid.row(0).tail, Tail::both);
  EXPECT_EQ(plan.grid.row(0).approximation, Approximation::fixed);
  EXPECT_EQ(plan.format, Format::text);
  EXPECT_FALSE(plan.output);
  EXPECT_FALSE(plan.plot);
  EXPECT_FALSE(plan.chart);
  EXPECT_FALSE(plan.simulated());
  EXPECT_EQ(plan.seed, 1u);
  EXPECT_EQ(plan.threads, 0u);
  EXPECT_EQ(plan.grid.rows(), 1u);
}

// The target power marks the chart only: the grid, and so the table, is the one of
// --ncases and --ror.
TEST(ReadCommandLine, OnePowerBesideCasesAndRorIsTheChartsTargetAndNoPartOfTheGrid) {
  const CommandLine command = read({"--ror", "1.5,2", "--ncases", "100:300:100", "--power", "0.8",
                                    "--plot", "chart.svg", "--two-sided", "--alpha", "0.01"});
  ASSERT_EQ(command.action, CommandLine::Action::run) << command.text;
  const TablePlan& plan = command.plan;
  EXPECT_EQ(plan.settings.solve, Solve::power);
  EXPECT_FALSE(plan.grid.has(Param::power0));
  EXPECT_EQ(plan.grid.rows(), 6u);
  EXPECT_EQ(plan.target, 0.8);
  ASSERT_TRUE(plan.chart);
  const Chart& chart = plan.chart->chart();
  EXPECT_EQ(chart.target, 0.8);
  EXPECT_TRUE(chart.subtitle.ends_with("two-sided Wald test (fixed alternative); size 0.01"))
      << chart.subtitle;
  EXPECT_EQ(chart.x_label, "Number of cases");
  EXPECT_EQ(chart.legend_title, "ROR_{E|G}");
  EXPECT_EQ(plan.plot, "chart.svg");
}

TEST(ReadCommandLine, ReadsTheSimulationTheThreadsTheFormatAndTheOutput) {
  const CommandLine command =
      read({"--power", "0.8", "--ror", "2", "--simulate", "1e3", "--seed", "18446744073709551615",
            "--threads", "3", "--format", "json", "-o", "table.json"});
  ASSERT_EQ(command.action, CommandLine::Action::run) << command.text;
  const TablePlan& plan = command.plan;
  EXPECT_EQ(plan.settings.solve, Solve::sample_size);
  EXPECT_EQ(plan.studies, 1000);
  EXPECT_EQ(plan.seed, 18446744073709551615u);
  EXPECT_EQ(plan.threads, 3u);
  EXPECT_EQ(plan.format, Format::json);
  EXPECT_EQ(plan.output, "table.json");
}

TEST(ReadCommandLine, HelpAndVersionArePrintedAndBadOptionsRefused) {
  const CommandLine help = read({"--help"});
  EXPECT_EQ(help.action, CommandLine::Action::print);
  EXPECT_EQ(help.text.rfind("Usage: gxeplan-table ", 0), 0u);
  const CommandLine version = read({"--version"});
  EXPECT_EQ(version.action, CommandLine::Action::print);
  EXPECT_EQ(version.text.rfind("gxeplan-table ", 0), 0u);
  const CommandLine refused = read({"--ror", "0", "--ncases", "500"});
  EXPECT_EQ(refused.action, CommandLine::Action::refuse);
  EXPECT_EQ(refused.text, "--ror: 0 is not a valid value (ror > 0)");
}

}  // namespace
}  // namespace gxeplan::table
