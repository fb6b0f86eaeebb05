/*
 * Workers share one atomic counter and take the next row index from it until the rows run out, an
 * interrupt is seen or a row throws. The calling thread works beside the pool, joins it, and only
 * then asks for the outcome, so the stored exception is read without the lock.
 */
#include "batch/parallel_rows.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/interrupt.h"

namespace gxeplan {
namespace {

class RowDealer {
 public:
  RowDealer(std::size_t rows, const std::function<void(std::size_t)>& run_row)
      : rows_(rows), run_row_(run_row) {}

  void work() {
    // Both checks come before the claim, so a claimed row is always started and finish() can judge
    // completion from the counter alone.
    while (!stopped_.load() && !interrupted()) {
      const std::size_t row = next_.fetch_add(1);
      if (row >= rows_) return;
      try {
        run_row_(row);
      } catch (...) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!error_) error_ = std::current_exception();
        stopped_.store(true);
      }
    }
  }

  RowsOutcome finish() const {
    if (error_) std::rethrow_exception(error_);
    // An interrupt after the last claim still counts as completed: with 10 rows, next_ at 10 or
    // more means all were handed out. Zero rows complete at once.
    return next_.load() >= rows_ ? RowsOutcome::completed : RowsOutcome::interrupted;
  }

 private:
  const std::size_t rows_;
  const std::function<void(std::size_t)>& run_row_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stopped_{false};
  std::mutex mutex_;
  std::exception_ptr error_;
};

}  // namespace

RowsOutcome for_each_row(std::size_t rows, unsigned threads,
                         const std::function<void(std::size_t row)>& run_row) {
  if (threads == 0) threads = std::thread::hardware_concurrency();
  std::size_t workers = threads == 0 ? 1 : threads;
  if (workers > kMaxRowThreads) workers = kMaxRowThreads;
  if (workers > rows) workers = rows;

  RowDealer dealer(rows, run_row);
  std::vector<std::thread> pool;
  // The calling thread is one of the workers.
  for (std::size_t i = 1; i < workers; ++i) {
    try {
      pool.emplace_back([&dealer] { dealer.work(); });
    } catch (const std::system_error&) {
      break;  // the machine gives no more threads: go on with those already running
    }
  }
  dealer.work();
  for (std::thread& thread : pool) thread.join();
  return dealer.finish();
}

}  // namespace gxeplan
