#pragma once
// Rows of a table computed on a bounded pool of threads. Each row writes its results
// into its own slot and draws its random numbers from the stream of its own design
// (design_stream_seed in solve/simulate_row.h), so the results are the same for any
// number of threads.

#include <cstddef>
#include <functional>

namespace gxeplan {

// More threads than this gain nothing on a CPU-bound table and only risk the limits of
// the machine.
inline constexpr unsigned kMaxRowThreads = 256;

enum class RowsOutcome {
  completed,    // every row ran
  interrupted,  // Ctrl-C: rows not yet started were not handed out
};

// Runs run_row(row) once for every row in [0, rows), on min(threads, rows, kMaxRowThreads)
// threads, threads = 0 meaning one per hardware thread; with one thread, in the calling
// thread. Stops handing out rows once interrupted() is set, or once a row has thrown;
// the first exception thrown by a row is rethrown after every thread has finished.
RowsOutcome for_each_row(std::size_t rows, unsigned threads,
                         const std::function<void(std::size_t row)>& run_row);

}  // namespace gxeplan
