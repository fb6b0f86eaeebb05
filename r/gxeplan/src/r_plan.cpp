#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <Rcpp.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "plan/plan.h"
#include "r_options.h"

namespace gxeplan::r {
namespace {

// Asking R for an interrupt costs a context switch; once in this interval is enough to
// stop within a blink.
constexpr std::chrono::milliseconds kInterruptInterval{100};

std::chrono::steady_clock::time_point last_check;
// Once seen, an interrupt stays seen: R forgets it when it is handled, and the plan asks
// again after a row whose simulation it stopped.
bool stopped = false;

// A test's Ctrl-C at a known point of one plan: at look number interrupt_at (from 1) at
// the stop check the process sends itself SIGINT, through R's own handler as a terminal's
// would, and R is asked at once rather than at the end of the interval. raise() runs the
// handler before it returns. 0: no such test.
int armed_look = 0;
int interrupt_at = 0;
int looks = 0;

void check_interrupt(void*) { R_CheckUserInterrupt(); }

// R_CheckUserInterrupt jumps out of C++ frames; R_ToplevelExec keeps the jump inside it
// and says whether it happened.
bool interrupted() {
  if (stopped) return true;
  const auto now = std::chrono::steady_clock::now();
  bool due = now - last_check >= kInterruptInterval;
  if (interrupt_at > 0 && ++looks == interrupt_at) {
    std::raise(SIGINT);
    due = true;
  }
  if (!due) return false;
  last_check = now;
  stopped = R_ToplevelExec(check_interrupt, nullptr) == FALSE;
  return stopped;
}

// Counts are below 2^31 (ncases by its rule, the search's counts by kMaxCount), so an
// integer column is an R integer; one that were not would be kept whole as doubles.
bool fits_integer(const ResultColumn& column) {
  for (double v : column.values) {
    if (v > INT_MAX || v < -INT_MAX) return false;
  }
  return true;
}

SEXP integer_column(const ResultColumn& column, std::size_t rows) {
  Rcpp::IntegerVector out(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    out[i] = column.present[i] ? static_cast<int>(column.values[i]) : NA_INTEGER;
  }
  return out;
}

SEXP real_column(const ResultColumn& column, std::size_t rows) {
  Rcpp::NumericVector out(rows);
  for (std::size_t i = 0; i < rows; ++i) out[i] = column.present[i] ? column.values[i] : NA_REAL;
  return out;
}

SEXP logical_column(const ResultColumn& column, std::size_t rows) {
  Rcpp::LogicalVector out(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    out[i] = column.present[i] ? (column.values[i] != 0.0 ? TRUE : FALSE) : NA_LOGICAL;
  }
  return out;
}

// The texts are a few names (a test, a status): each made an R string once.
SEXP text_column(const ResultColumn& column, std::size_t rows) {
  Rcpp::CharacterVector out(rows);
  std::unordered_map<std::string_view, SEXP> made;
  for (std::size_t i = 0; i < rows; ++i) {
    if (!column.present[i]) {
      SET_STRING_ELT(out, static_cast<R_xlen_t>(i), NA_STRING);
      continue;
    }
    const std::string_view text = column.texts[i];
    auto found = made.find(text);
    if (found == made.end()) {
      // Protected by out, where it is stored at once.
      const SEXP s = Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
      found = made.emplace(text, s).first;
    }
    SET_STRING_ELT(out, static_cast<R_xlen_t>(i), found->second);
  }
  return out;
}

// A column with no value in any row has no kind: R's NA, a logical that takes the type
// of whatever it is combined with.
SEXP column_of(const ResultColumn& column, std::size_t rows) {
  switch (column.kind) {
    case Cell::Kind::integer:
      return fits_integer(column) ? integer_column(column, rows) : real_column(column, rows);
    case Cell::Kind::real:
      return real_column(column, rows);
    case Cell::Kind::boolean:
      return logical_column(column, rows);
    case Cell::Kind::text:
      return text_column(column, rows);
    case Cell::Kind::absent:
      break;
  }
  return Rcpp::LogicalVector(rows, NA_LOGICAL);
}

std::string solve_name(Solve solve) {
  switch (solve) {
    case Solve::power:
      return "power";
    case Solve::sample_size:
      return "sample_size";
    case Solve::detectable_ror:
      return "detectable_ror";
  }
  return "";
}

}  // namespace
}  // namespace gxeplan::r

// The rows of the plan given by the arguments of gxe_power(), gxe_sample_size() or
// gxe_detectable_ror(), solve its name ("power", ...): list(error) with the planning tool's
// message when it refuses them (or the pair of the solve is not given), otherwise
// list(columns, rows, notes, solve).
// [[Rcpp::export(name = ".gxe_plan", rng = false)]]
Rcpp::List gxe_plan(Rcpp::List given, Rcpp::List settings, std::string solve) {
  using namespace gxeplan;
  r::interrupt_at = r::armed_look;
  r::armed_look = 0;
  PlanOptions options = r::options_of(given, settings);
  for (const SolveSpec& s : kSolves) {
    if (s.name == solve) options.solve = s.solve;
  }
  Plan plan;
  if (const PlanReading reading = read_plan(options, plan); !reading.read()) {
    return Rcpp::List::create(Rcpp::Named("error") = reading.message);
  }
  r::last_check = std::chrono::steady_clock::now();
  r::stopped = false;
  r::looks = 0;
  const PlanResults results = solve_plan(plan, r::interrupted);
  if (results.stopped) throw Rcpp::internal::InterruptedException();
  Rcpp::List columns(results.columns.size());
  Rcpp::CharacterVector names(results.columns.size());
  for (std::size_t n = 0; n < results.columns.size(); ++n) {
    columns[n] = r::column_of(results.columns[n], results.rows);
    names[n] = std::string(results.columns[n].name);
  }
  columns.names() = names;
  return Rcpp::List::create(Rcpp::Named("columns") = columns,
                            Rcpp::Named("rows") = static_cast<double>(results.rows),
                            Rcpp::Named("notes") = direction_notes(plan.grid),
                            Rcpp::Named("solve") = r::solve_name(plan.settings.solve));
}

// For the package's tests only: the next plan sends itself SIGINT at its look number look
// at the stop check (before the first row, then before each chunk of simulated studies).
// [[Rcpp::export(name = ".gxe_interrupt_at", rng = false)]]
void gxe_interrupt_at(int look) { gxeplan::r::armed_look = look; }
