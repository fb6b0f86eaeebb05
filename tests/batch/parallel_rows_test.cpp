/*
 * Checks that for_each_row hands out each row once, that results do not vary with the thread
 * count, and that a throwing row or a SIGINT ends the run early. Each simulated row writes to a
 * slot of its own, so the threads need no lock. The tests that record which rows ran use one
 * thread, where the order is fixed. The interrupt state outlives a run, so the tests that raise
 * SIGINT clear it before and after.
 */
#include "batch/parallel_rows.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <random>
#include <stdexcept>
#include <vector>

#include "batch/interrupt.h"

namespace gxeplan {
namespace {

// What a simulated row does: draws from its own stream and keeps the result in its slot.
std::vector<std::uint64_t> simulate_rows(std::size_t rows, unsigned threads,
                                         std::vector<int>& runs) {
  std::vector<std::uint64_t> results(rows);
  std::vector<std::atomic<int>> counts(rows);
  const RowsOutcome outcome = for_each_row(rows, threads, [&](std::size_t row) {
    // The seed depends on the row index alone, so a row's sum is the same whichever thread runs it
    // and whenever.
    std::mt19937_64 rng(20240601 + row);
    std::uint64_t sum = 0;
    for (int i = 0; i < 1000; ++i) sum += rng() >> 8;
    results[row] = sum;
    // Atomic, so that a row wrongly handed to two threads is still counted as 2.
    counts[row].fetch_add(1);
  });
  EXPECT_EQ(outcome, RowsOutcome::completed);
  runs.assign(rows, 0);
  for (std::size_t i = 0; i < rows; ++i) runs[i] = counts[i].load();
  return results;
}

TEST(ForEachRow, EveryRowRunsOnceAndResultsDoNotDependOnThreads) {
  std::vector<int> runs_one, runs_four, runs_all;
  const std::vector<std::uint64_t> one = simulate_rows(37, 1, runs_one);
  const std::vector<std::uint64_t> four = simulate_rows(37, 4, runs_four);
  const std::vector<std::uint64_t> all = simulate_rows(37, 0, runs_all);

  EXPECT_EQ(one, four);
  EXPECT_EQ(one, all);
  EXPECT_EQ(runs_one, std::vector<int>(37, 1));
  EXPECT_EQ(runs_four, std::vector<int>(37, 1));
  EXPECT_EQ(runs_all, std::vector<int>(37, 1));
}

TEST(ForEachRow, MoreThreadsThanRowsAndNoRowsAreFine) {
  std::vector<int> runs;
  simulate_rows(3, 64, runs);
  EXPECT_EQ(runs, std::vector<int>(3, 1));
  EXPECT_EQ(for_each_row(0, 4, [](std::size_t) { FAIL(); }), RowsOutcome::completed);
}

TEST(ForEachRow, ExceptionOfARowReachesTheCallerAndStopsTheRest) {
  const auto throw_at_row_3 = [](std::vector<std::size_t>* ran) {
    return [ran](std::size_t row) {
      // Only the run on one thread passes a vector: push_back from four threads would be a data
      // race.
      if (ran != nullptr) ran->push_back(row);
      if (row == 3) throw std::runtime_error("row 3");
    };
  };
  std::vector<std::size_t> ran;
  EXPECT_THROW(for_each_row(1000, 1, throw_at_row_3(&ran)), std::runtime_error);
  EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_THROW(for_each_row(1000, 4, throw_at_row_3(nullptr)), std::runtime_error);
}

// As a shell starts the program: a test runner started in the background ignores SIGINT,
// and the handler would rightly leave it so.
void install_over_the_default() {
  signal(SIGINT, SIG_DFL);
  install_interrupt_handler();
}

TEST(ForEachRow, CtrlCStopsHandingOutRows) {
  install_over_the_default();
  clear_interrupt();
  std::vector<std::size_t> ran;
  const RowsOutcome outcome = for_each_row(10, 1, [&](std::size_t row) {
    ran.push_back(row);
    // raise() returns after the handler has run, so the request stands before row 2 ends and row 3
    // must not start.
    if (row == 2) raise(SIGINT);
  });
  clear_interrupt();

  EXPECT_EQ(outcome, RowsOutcome::interrupted);
  EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(ForEachRow, CtrlCAfterTheLastRowStillCompletes) {
  install_over_the_default();
  clear_interrupt();
  const RowsOutcome outcome = for_each_row(3, 1, [](std::size_t row) {
    // Row 2 is the last of three, so no row is left to hold back and the run counts as completed.
    if (row == 2) raise(SIGINT);
  });
  clear_interrupt();
  EXPECT_EQ(outcome, RowsOutcome::completed);
}

}  // namespace
}  // namespace gxeplan
