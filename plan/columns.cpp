#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/columns.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/state/study_input.h"
#include "solve/tests.h"
#include "solve/value_list.h"

namespace gxeplan {
namespace {

constexpr std::size_t decimal_digits(std::int64_t n) {
  std::size_t digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// A power is at most "1.00000".
constexpr std::size_t kPowerWidth = 7;
// The counts of a search, and their sum, are at most kMaxCount.
constexpr std::size_t kCountWidth = decimal_digits(kMaxCount);
// The widest a six-digit ROR up to 1e6 can be, as "1.23457": to_chars writes "123457"
// without a point and 1e6 as "1e+06", both narrower.
constexpr std::size_t kTextRorWidth = 7;
// Below 1, down to 1e-6 for the lower tail, the widest is "1.23457e-05".
constexpr std::size_t kTextLowRorWidth = 11;
// A detectable beta_ge of six significant digits of either sign and any exponent:
// "-1.23457e-100".
constexpr std::size_t kTextBetaWidth = 13;

bool always(const TableShape&, Param) { return true; }
bool given(const TableShape& shape, Param p) { return shape.given[index_of(p)]; }
// The test's columns: every row of CSV, TSV and JSON; the text table's when they vary.
bool test_column(const TableShape& shape, Param p) {
  return !shape.text || shape.varies[index_of(p)];
}
// A scan's parameter, shown wherever it is given (as the design's are), a single value
// too: unlike the test, the tail and the level, the line above the text table's header
// does not name it.
bool given_test_column(const TableShape& shape, Param p) { return given(shape, p); }
bool size_column(const TableShape& shape, Param) {
  return test_column(shape, Param::tail) || test_column(shape, Param::alpha);
}
bool targeted(const TableShape& shape, Param) { return shape.solve != Solve::power; }
bool quantitative(const TableShape& shape) {
  const std::vector<int>& outcome = shape.names[index_of(Param::outcome)];
  return !outcome.empty() && outcome.front() == static_cast<int>(Outcome::quantitative);
}
bool binary_table(const TableShape& shape, Param) { return !quantitative(shape); }
bool quantitative_table(const TableShape& shape, Param) { return quantitative(shape); }
// A design's parameter written in every row of the designs that take it.
bool taken_column(const TableShape& shape, Param p) {
  return given(shape, p) || taken(parameter(p), shape.names);
}
bool simulated(const TableShape& shape, Param) { return shape.simulated; }
bool size_simulated(const TableShape& shape, Param) { return shape.size_simulated; }
bool size_done(const RowView& v) { return v.size != nullptr && v.size->done; }
// A scan's columns: only where a scan is asked for, so that a table of one SNP keeps its
// columns.
bool scanned(const TableShape& shape, Param) {
  return shape.given[index_of(Param::snps)] || shape.given[index_of(Param::screen)];
}
bool screened(const TableShape& shape, Param) { return shape.given[index_of(Param::screen)]; }
bool conditioned(const TableShape& shape, Param) {
  return shape.given[index_of(Param::prevalence)] || shape.given[index_of(Param::ge_independence)];
}

bool ok(const RowView& v) { return v.result.status == RowStatus::ok; }

std::size_t text_size(const Cell& cell) {
  std::string text;
  append_text(cell, text);
  return text.size();
}

// The widest of the values given for p, written back as they are shown.
std::size_t widest_given(const Grid& grid, Param p) {
  std::size_t width = 0;
  for (double v : grid.values(p)) width = std::max(width, shortest(v).size());
  return width;
}

// The widest of the names given for p.
std::size_t widest_name(const Grid& grid, Param p) {
  std::size_t width = 0;
  for (double v : grid.values(p)) width = std::max(width, name_of(p, v).size());
  return width;
}

// The widest size over the grid's tails and levels.
std::size_t widest_size(const Grid& grid, Solve, Param) {
  const std::vector<double> default_tail{static_cast<double>(Tail::upper)};
  const std::vector<double> default_alpha{kDefaultAlpha};
  std::size_t width = 0;
  for (double tail : grid.has(Param::tail) ? grid.values(Param::tail) : default_tail) {
    for (double alpha : grid.has(Param::alpha) ? grid.values(Param::alpha) : default_alpha) {
      const Tail t = static_cast<Tail>(static_cast<int>(tail));
      width = std::max(width, shortest(test_size(t, alpha)).size());
    }
  }
  return width;
}

// The widest text of a real worked out from c and the cases, over the grid.
std::size_t widest_derived(const Grid& grid, double (*derive)(double c, double ncases)) {
  std::size_t width = 0;
  for (double c : grid.values(Param::c)) {
    for (double ncases : grid.values(Param::ncases)) {
      width = std::max(width, text_size(real_cell(derive(c, ncases), TextDigits::derived)));
    }
  }
  return width;
}

// The widest status a row of the grid can have: the statuses' names, and the reasons of
// the grid's tests that some row may not take.
std::size_t widest_status(const Grid& grid, Solve, Param) {
  std::size_t width = 0;
  for (RowStatus s :
       {RowStatus::ok, RowStatus::not_computable, RowStatus::unreachable, RowStatus::too_large}) {
    width = std::max(width, status_name(s).size());
  }
  const std::vector<double> fallback{parameter(Param::test).fallback};
  const bool quantitative =
      grid.has(Param::outcome) &&
      grid.values(Param::outcome).front() == static_cast<double>(Outcome::quantitative);
  for (double test : grid.has(Param::test) ? grid.values(Param::test) : fallback) {
    const TestSpec& t = test_spec(static_cast<TestKind>(static_cast<int>(test)));
    width = std::max(width, t.inapplicable.size());
    if (quantitative) width = std::max(width, t.linear_inapplicable.size());
  }
  const std::vector<double>& genotypes = grid.values(Param::genotype);
  if (std::find(genotypes.begin(), genotypes.end(),
                static_cast<double>(GenotypeModel::codominant)) != genotypes.end()) {
    for (std::string_view status : two_terms_statuses()) width = std::max(width, status.size());
  }
  if (grid.has(Param::screen)) {
    width = std::max(width, kInflatedStatus.size());
    for (std::string_view reason : scan_reasons()) width = std::max(width, reason.size());
  }
  return width;
}

// A parameter's column: the row's value, written back as given.
Cell parameter_cell(const RowView& v, Param p) {
  const ParamSpec& s = parameter(p);
  const double value = s.get(v.row);
  switch (s.kind) {
    case ValueKind::names:
      return text_cell(name_of(p, value));
    case ValueKind::whole:
      return integer_cell(static_cast<std::int64_t>(value));
    case ValueKind::real:
      break;
  }
  return real_cell(value, TextDigits::shortest);
}

// A test's parameter is shown in every row of CSV, TSV and JSON, so the text of its
// fallback is as wide as any of its values may be.
std::size_t parameter_width(const Grid& grid, Solve, Param p) {
  const ParamSpec& s = parameter(p);
  const bool named = s.kind == ValueKind::names;
  std::size_t width = named ? widest_name(grid, p) : widest_given(grid, p);
  if (s.group == ParamGroup::test) {
    width = std::max(width, named ? name_of(p, s.fallback).size() : shortest(s.fallback).size());
  }
  return width;
}

std::size_t power_width(const Grid&, Solve, Param) { return kPowerWidth; }
std::size_t count_width(const Grid&, Solve, Param) { return kCountWidth; }

// The columns of results, by their ranks among the parameters'; the simulated ones stand
// before the status. A result the row does not have is absent.
const Column kResults[] = {
    {.name = "ror",
     .rank = 110,
     .shown_fn = binary_table,
     .cell_fn =
         [](const RowView& v, Param) {
           if (v.solve != Solve::detectable_ror) {
             return real_cell(v.row.orintb, TextDigits::shortest);
           }
           return ok(v) ? real_cell(v.result.orintb, TextDigits::ror) : absent_cell();
         },
     .width_fn =
         [](const Grid& g, Solve solve, Param) {
           if (solve != Solve::detectable_ror) return widest_given(g, Param::orintb);
           const std::vector<double>& tails = g.values(Param::tail);
           const bool lower = std::find(tails.begin(), tails.end(),
                                        static_cast<double>(Tail::lower)) != tails.end();
           return lower ? kTextLowRorWidth : kTextRorWidth;
         }},
    {.name = "beta_ge",
     .rank = 112,
     .shown_fn = quantitative_table,
     .cell_fn =
         [](const RowView& v, Param) {
           if (v.solve != Solve::detectable_ror) {
             return real_cell(v.row.beta_ge, TextDigits::shortest);
           }
           return ok(v) ? real_cell(v.result.beta_ge, TextDigits::ror) : absent_cell();
         },
     .width_fn =
         [](const Grid& g, Solve solve, Param) {
           if (solve != Solve::detectable_ror) return widest_given(g, Param::beta_ge);
           return kTextBetaWidth;
         }},
    {.name = "ncases",
     .rank = 120,
     .shown_fn = binary_table,
     .cell_fn =
         [](const RowView& v, Param) {
           if (v.solve != Solve::sample_size) return integer_cell(v.row.ncases);
           return ok(v) ? integer_cell(v.result.ncases) : absent_cell();
         },
     .width_fn =
         [](const Grid& g, Solve solve, Param) {
           return std::max(widest_given(g, Param::ncases),
                           solve == Solve::sample_size ? kCountWidth : std::size_t{0});
         }},
    {.name = "nsubjects",
     .rank = 122,
     .shown_fn = quantitative_table,
     .cell_fn =
         [](const RowView& v, Param) {
           if (v.solve != Solve::sample_size) return integer_cell(v.row.nsubjects);
           return ok(v) ? integer_cell(v.result.nsubjects) : absent_cell();
         },
     .width_fn =
         [](const Grid& g, Solve solve, Param) {
           return std::max(widest_given(g, Param::nsubjects),
                           solve == Solve::sample_size ? kCountWidth : std::size_t{0});
         }},
    // Given cases have c·ncases controls, rarely whole; a search finds whole numbers.
    {.name = "ncontrols",
     .rank = 130,
     .shown_fn = binary_table,
     .cell_fn =
         [](const RowView& v, Param) {
           // The case-only test uses no control.
           if (v.row.test == TestKind::case_only) return absent_cell();
           if (v.solve != Solve::sample_size) {
             return real_cell(v.result.ncontrols, TextDigits::derived);
           }
           return ok(v) ? integer_cell(static_cast<std::int64_t>(v.result.ncontrols))
                        : absent_cell();
         },
     .width_fn =
         [](const Grid& g, Solve solve, Param) {
           if (solve == Solve::sample_size) return kCountWidth;
           return widest_derived(g, [](double c, double ncases) { return c * ncases; });
         }},
    {.name = "total",
     .rank = 140,
     .shown_fn = binary_table,
     .cell_fn =
         [](const RowView& v, Param) {
           if (v.solve != Solve::sample_size) return real_cell(v.result.total, TextDigits::derived);
           return ok(v) ? integer_cell(static_cast<std::int64_t>(v.result.total)) : absent_cell();
         },
     .width_fn =
         [](const Grid& g, Solve solve, Param) {
           if (solve == Solve::sample_size) return kCountWidth;
           return widest_derived(g, [](double c, double ncases) { return (c + 1.0) * ncases; });
         }},
    // The power asked for, kept on a row that did not reach it.
    {.name = "target",
     .rank = 150,
     .shown_fn = targeted,
     .cell_fn = [](const RowView& v,
                   Param) { return real_cell(v.row.power0, TextDigits::shortest); },
     .width_fn = [](const Grid& g, Solve, Param) { return widest_given(g, Param::power0); }},
    {.name = "power",
     .rank = 160,
     .shown_fn = always,
     .cell_fn =
         [](const RowView& v, Param) {
           return ok(v) ? real_cell(v.result.power, TextDigits::calculator) : absent_cell();
         },
     .width_fn = power_width},
    // A screened scan's: the SNP's probability of passing step 1.
    {.name = "pass",
     .rank = 163,
     .shown_fn = screened,
     .cell_fn =
         [](const RowView& v, Param) {
           return ok(v) ? real_cell(v.result.pass, TextDigits::calculator) : absent_cell();
         },
     .width_fn = power_width},
    // Where the frequencies' reading is given: the bias of the test's estimate of log ROR.
    {.name = "bias",
     .rank = 166,
     .shown_fn = conditioned,
     .cell_fn =
         [](const RowView& v, Param) {
           return ok(v) ? real_cell(v.result.bias, TextDigits::ror) : absent_cell();
         },
     .width_fn = [](const Grid&, Solve, Param) { return kTextLowRorWidth + 1; }},
    {.name = "sparse",
     .rank = 170,
     .shown_fn = always,
     .cell_fn = [](const RowView& v,
                   Param) { return ok(v) ? boolean_cell(v.result.sparse) : absent_cell(); },
     .width_fn = [](const Grid&, Solve, Param) { return std::string_view("yes").size(); }},
    {.name = "sim_power",
     .rank = 180,
     .shown_fn = simulated,
     .cell_fn =
         [](const RowView& v, Param) {
           return v.simulation.done ? real_cell(v.simulation.power, TextDigits::calculator)
                                    : absent_cell();
         },
     .width_fn = power_width},
    // The standard error with the power's five decimals, so that the two line up.
    {.name = "sim_se",
     .rank = 190,
     .shown_fn = simulated,
     .cell_fn =
         [](const RowView& v, Param) {
           return v.simulation.done ? real_cell(v.simulation.power_se, TextDigits::calculator)
                                    : absent_cell();
         },
     .width_fn = power_width},
    // The studies whose analysis failed, counted in sim_power as not rejecting.
    {.name = "sim_failed",
     .rank = 200,
     .shown_fn = simulated,
     .cell_fn =
         [](const RowView& v, Param) {
           return v.simulation.done ? integer_cell(v.simulation.failed) : absent_cell();
         },
     .width_fn = count_width},
    // The same design simulated at ROR 1: the share of its studies that the analysis
    // rejects, the test's own size at the row's cases and controls.
    {.name = "sim_size",
     .rank = 203,
     .shown_fn = size_simulated,
     .cell_fn =
         [](const RowView& v, Param) {
           return size_done(v) ? real_cell(v.size->power, TextDigits::calculator) : absent_cell();
         },
     .width_fn = power_width},
    {.name = "sim_size_se",
     .rank = 206,
     .shown_fn = size_simulated,
     .cell_fn =
         [](const RowView& v, Param) {
           return size_done(v) ? real_cell(v.size->power_se, TextDigits::calculator)
                               : absent_cell();
         },
     .width_fn = power_width},
    // A scan's level for each SNP, alpha over the SNPs (a screening's step 2 takes alpha
    // over the SNPs that pass).
    {.name = "alpha_snp",
     .rank = 234,
     .shown_fn = scanned,
     .cell_fn = [](const RowView& v,
                   Param) { return real_cell(v.row.alpha / v.row.snps, TextDigits::ror); },
     .width_fn =
         [](const Grid& g, Solve, Param) {
           const std::vector<double> one{1.0};
           const std::vector<double> fallback{kDefaultAlpha};
           std::size_t width = 0;
           for (double a : g.has(Param::alpha) ? g.values(Param::alpha) : fallback) {
             for (double m : g.has(Param::snps) ? g.values(Param::snps) : one) {
               width = std::max(width, text_size(real_cell(a / m, TextDigits::ror)));
             }
           }
           return width;
         }},
    {.name = "size",
     .rank = 240,
     .shown_fn = size_column,
     .cell_fn =
         [](const RowView& v, Param) {
           return real_cell(test_size(v.row.tail, v.row.alpha), TextDigits::shortest);
         },
     .width_fn = widest_size},
    {.name = "status",
     .rank = 250,
     .shown_fn = always,
     .cell_fn = [](const RowView& v, Param) { return text_cell(status_text(v.result)); },
     .width_fn = widest_status},
};

// Every column, in the order they are written: the parameters' with a rank, written back
// as given (those every design requires in every table, the other design parameters when
// given, the test's as test_column says), and the results'.
const std::vector<Column>& all_columns() {
  static const std::vector<Column> columns = [] {
    std::vector<Column> made(std::begin(kResults), std::end(kResults));
    for (const ParamSpec& p : parameters()) {
      if (p.column_rank == 0) continue;
      Column column{.name = p.keyword,
                    .rank = p.column_rank,
                    .param = p.id,
                    .shown_fn = given,
                    .cell_fn = parameter_cell,
                    .width_fn = parameter_width,
                    .left_aligned = p.kind == ValueKind::names};
      if (p.group == ParamGroup::test) {
        column.shown_fn = p.column_when_given ? given_test_column : test_column;
      } else if (p.need == Need::required && p.takes == nullptr) {
        column.shown_fn = always;
      } else if (p.column_when_taken) {
        column.shown_fn = taken_column;
      }
      made.push_back(column);
    }
    std::stable_sort(made.begin(), made.end(),
                     [](const Column& a, const Column& b) { return a.rank < b.rank; });
    return made;
  }();
  return columns;
}

}  // namespace

TableShape shape_of(const Grid& grid, Solve solve, bool simulated, bool text, bool size_simulated) {
  TableShape shape;
  shape.solve = solve;
  shape.simulated = simulated;
  shape.size_simulated = size_simulated;
  shape.text = text;
  for (Param p : kParamOrder) {
    shape.given[index_of(p)] = grid.has(p);
    shape.varies[index_of(p)] = grid.values(p).size() > 1;
    if (parameter(p).design_phrase != nullptr) {
      const double first = grid.has(p) ? grid.values(p).front() : parameter(p).fallback;
      shape.names[index_of(p)] = {static_cast<int>(first)};
    }
  }
  return shape;
}

std::vector<const Column*> columns_of(const TableShape& shape) {
  std::vector<const Column*> shown;
  for (const Column& column : all_columns()) {
    if (column.shown(shape)) shown.push_back(&column);
  }
  return shown;
}

}  // namespace gxeplan
