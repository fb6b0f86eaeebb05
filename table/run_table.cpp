#include "table/run_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "batch/interrupt.h"
#include "batch/parallel_rows.h"
#include "batch/progress.h"
#include "plan/plan_chart.h"
#include "plan/results.h"
#include "plan/simulation_notes.h"
#include "plot/chart_file.h"
#include "solve/simulate_row.h"
#include "solve/solve.h"
#include "table/format.h"
#include "table/options.h"
#include "table/outputs.h"

namespace gxeplan::table {
namespace {

// Rows solved, simulated and written together: the pool of threads shares out the rows
// of one block, and the table is written in the order of the rows between blocks, so
// that no table is held whole.
constexpr std::size_t kBlockRows = 16384;

void report(std::ostream& err, std::string_view message) {
  err << kProgram << ": " << message << '\n' << std::flush;
}

// --help and --version.
int print(const std::string& text, std::ostream& out, std::ostream& err) {
  out << text << std::flush;
  if (out) return 0;
  report(err, standard_output_failure(out));
  return kWriteStatus;
}

// The rows [first, first + count) of the grid and their results.
struct Block {
  std::size_t first = 0;
  std::size_t count = 0;
  std::vector<RowResult> results;
  std::vector<RowSimulation> simulations;  // empty without --simulate
  std::vector<RowSimulation> sizes;        // empty without --simulate-size
};

// What the bar counts: rows, or with --simulate the studies, which move it within a row
// (twice as many with --simulate-size).
std::size_t progress_per_row(const TablePlan& plan) {
  if (!plan.simulated()) return 1;
  return static_cast<std::size_t>(plan.studies) * (plan.simulate_size ? 2 : 1);
}

// Solves, and simulates, the rows of the block on the pool of threads. A row not
// simulated, or stopped, counts its studies when it ends.
RowsOutcome solve_block(const TablePlan& plan, Block& block, Progress& progress) {
  return for_each_row(block.count, plan.threads, [&](std::size_t n) {
    std::size_t counted = 0;
    const StudiesDone studies_done = [&](std::int32_t studies) {
      counted += static_cast<std::size_t>(studies);
      progress.advance(static_cast<std::size_t>(studies));
    };
    PlanRow solved = solve_plan_row(plan, block.first + n, interrupted, studies_done);
    block.results[n] = solved.result;
    if (plan.simulated()) block.simulations[n] = solved.simulation;
    if (plan.simulate_size) block.sizes[n] = solved.size;
    const std::size_t per_row = progress_per_row(plan);
    if (counted < per_row) progress.advance(per_row - counted);
  });
}

// Writes the rows of the block to the table and adds them to the chart, in their order,
// and their simulations to the notes.
void write_block(const TablePlan& plan, const Block& block, TableWriter& writer,
                 std::optional<TableChart>& chart, SimulationNotes& notes) {
  for (std::size_t n = 0; n < block.count; ++n) {
    const DesignRow row = plan.grid.row(block.first + n);
    const RowSimulation simulation = plan.simulated() ? block.simulations[n] : RowSimulation{};
    const RowSimulation size = plan.simulate_size ? block.sizes[n] : RowSimulation{};
    writer.write(row, block.results[n], simulation, size);
    if (chart) chart->add(block.first + n, row, block.results[n], simulation);
    notes.add(simulation);
  }
}

// One run of a plan whose files are open.
class Run {
 public:
  Run(const TablePlan& plan, RunOutputs& outputs, std::ostream& err, const Terminal& terminal)
      : plan_(plan),
        outputs_(outputs),
        err_(err),
        // The bar makes way while rows go to its own terminal.
        shares_terminal_(!plan.output && terminal.out_is_terminal),
        progress_(plan.grid.rows() * progress_per_row(plan), terminal.progress, terminal.timing,
                  plan.simulated() ? "studies" : "rows") {
    if (plan.chart) chart_ = plan.chart;
  }

  int operator()() {
    if (const int status = write_rows(); status != 0) return status;
    const int status = finish();
    if (status == 0) {
      for (const std::string& note : notes_.notes()) report(err_, note);
    }
    return status;
  }

 private:
  // A write that failed because a signal stopped it (a reader that went away, Ctrl-C at a
  // pipe) is the signal's stop, silent as the others are.
  int fail(std::string_view message) {
    progress_.finish();
    if (interrupted()) return interrupted_status();
    report(err_, message);
    return kWriteStatus;
  }

  // The table, block by block, with the bar advancing as rows are solved.
  int write_rows() {
    std::ostream& table = outputs_.table();
    TableWriter writer(plan_.format, plan_.grid, plan_.settings.solve, table, plan_.simulated(),
                       plan_.simulate_size);
    writer.begin();
    const std::size_t rows = plan_.grid.rows();
    const std::size_t block_rows = std::min(rows, kBlockRows);
    Block block;
    block.results.resize(block_rows);
    block.simulations.resize(plan_.simulated() ? block_rows : 0);
    block.sizes.resize(plan_.simulate_size ? block_rows : 0);
    for (block.first = 0; block.first < rows; block.first += block_rows) {
      block.count = std::min(rows - block.first, block_rows);
      const RowsOutcome outcome = solve_block(plan_, block, progress_);
      if (outcome == RowsOutcome::interrupted || interrupted()) {
        progress_.finish();
        return interrupted_status();
      }
      if (shares_terminal_) progress_.pause();
      write_block(plan_, block, writer, chart_, notes_);
      if (shares_terminal_) {
        table.flush();
        progress_.resume();
      }
      if (!table) return fail(outputs_.table_failure());
    }
    writer.end();
    progress_.finish();
    if (!table) return fail(outputs_.table_failure());
    return 0;
  }

  // The chart drawn, then every file published.
  int finish() {
    if (chart_) {
      const WriteResult drawn = write_chart(chart_->chart(), *outputs_.plot());
      if (!drawn.ok) return fail(drawn.message);
    }
    // A signal during the last rows' writing or the drawing still leaves no file.
    if (interrupted()) return interrupted_status();
    const WriteResult published = outputs_.publish();
    if (!published.ok) return fail(published.message);
    return 0;
  }

  const TablePlan& plan_;
  RunOutputs& outputs_;
  std::ostream& err_;
  const bool shares_terminal_;
  Progress progress_;
  std::optional<TableChart> chart_;
  SimulationNotes notes_;
};

}  // namespace

int run_table(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
              const Terminal& terminal) {
  const CommandLine command = read_command_line(argc, argv);
  switch (command.action) {
    case CommandLine::Action::print:
      return print(command.text, out, err);
    case CommandLine::Action::refuse:
      report(err, command.text);
      return kUsageStatus;
    case CommandLine::Action::usage:
      err << command.text << std::flush;
      return kUsageStatus;
    case CommandLine::Action::run:
      break;
  }
  const TablePlan& plan = command.plan;
  for (const std::string& note : command.notes) report(err, note);
  RunOutputs outputs(plan.output, plan.plot, out);
  if (!outputs.error().empty()) {
    if (interrupted()) return interrupted_status();
    report(err, outputs.error());
    return kWriteStatus;
  }
  return Run(plan, outputs, err, terminal)();
}

}  // namespace gxeplan::table
