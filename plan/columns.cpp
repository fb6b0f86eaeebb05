#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/columns.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/state/study_input.h"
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

bool always(const TableShape&) { return true; }
template <Param p>
bool given(const TableShape& shape) {
  return shape.given[static_cast<std::size_t>(p)];
}
// The test's columns: every row of CSV, TSV and JSON; the text table's when they vary.
template <Param p>
bool test_column(const TableShape& shape) {
  return !shape.text || shape.varies[static_cast<std::size_t>(p)];
}
bool size_column(const TableShape& shape) {
  return test_column<Param::tail>(shape) || test_column<Param::alpha>(shape);
}
bool targeted(const TableShape& shape) { return shape.solve != Solve::power; }
bool simulated(const TableShape& shape) { return shape.simulated; }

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
std::size_t widest_size(const Grid& grid) {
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

std::size_t widest_status() {
  std::size_t width = 0;
  for (RowStatus s :
       {RowStatus::ok, RowStatus::not_computable, RowStatus::unreachable, RowStatus::too_large}) {
    width = std::max(width, status_name(s).size());
  }
  return width;
}

// The columns of every table, in their order; the simulated ones stand before the status.
// The given values are written back as given; a result the row does not have is absent.
constexpr Column kColumns[] = {
    {"genotype", given<Param::genotype>,
     [](const RowView& v) { return text_cell(genotype_name(v.row.genotype)); },
     [](const Grid& g, Solve) { return widest_name(g, Param::genotype); }, true},
    {"exposure", given<Param::exposure>,
     [](const RowView& v) { return text_cell(exposure_name(v.row.exposure)); },
     [](const Grid& g, Solve) { return widest_name(g, Param::exposure); }, true},
    {"k", given<Param::k>,
     [](const RowView& v) { return integer_cell(static_cast<std::int64_t>(v.row.k)); },
     [](const Grid& g, Solve) { return widest_given(g, Param::k); }},
    {"exposure_prev", given<Param::exposure_prev>,
     [](const RowView& v) { return real_cell(v.row.exposure_prev, TextDigits::shortest); },
     [](const Grid& g, Solve) { return widest_given(g, Param::exposure_prev); }},
    {"probg", given<Param::probg>,
     [](const RowView& v) { return real_cell(v.row.probg, TextDigits::shortest); },
     [](const Grid& g, Solve) { return widest_given(g, Param::probg); }},
    {"maf", given<Param::maf>,
     [](const RowView& v) { return real_cell(v.row.maf, TextDigits::shortest); },
     [](const Grid& g, Solve) { return widest_given(g, Param::maf); }},
    {"or_ge", given<Param::orge>,
     [](const RowView& v) { return real_cell(v.row.orge, TextDigits::shortest); },
     [](const Grid& g, Solve) { return widest_given(g, Param::orge); }},
    {"c", always, [](const RowView& v) { return real_cell(v.row.c, TextDigits::shortest); },
     [](const Grid& g, Solve) { return widest_given(g, Param::c); }},
    {"or_e", always, [](const RowView& v) { return real_cell(v.row.oretb, TextDigits::shortest); },
     [](const Grid& g, Solve) { return widest_given(g, Param::oretb); }},
    {"or_g", always, [](const RowView& v) { return real_cell(v.row.orgtb, TextDigits::shortest); },
     [](const Grid& g, Solve) { return widest_given(g, Param::orgtb); }},
    {"ror", always,
     [](const RowView& v) {
       if (v.solve != Solve::detectable_ror) return real_cell(v.row.orintb, TextDigits::shortest);
       return ok(v) ? real_cell(v.result.orintb, TextDigits::ror) : absent_cell();
     },
     [](const Grid& g, Solve solve) {
       if (solve != Solve::detectable_ror) return widest_given(g, Param::orintb);
       const std::vector<double>& tails = g.values(Param::tail);
       const bool lower =
           std::find(tails.begin(), tails.end(), static_cast<double>(Tail::lower)) != tails.end();
       return lower ? kTextLowRorWidth : kTextRorWidth;
     }},
    {"ncases", always,
     [](const RowView& v) {
       if (v.solve != Solve::sample_size) return integer_cell(v.row.ncases);
       return ok(v) ? integer_cell(v.result.ncases) : absent_cell();
     },
     [](const Grid& g, Solve solve) {
       return std::max(widest_given(g, Param::ncases),
                       solve == Solve::sample_size ? kCountWidth : std::size_t{0});
     }},
    // Given cases have c·ncases controls, rarely whole; a search finds whole numbers.
    {"ncontrols", always,
     [](const RowView& v) {
       if (v.solve != Solve::sample_size) return real_cell(v.result.ncontrols, TextDigits::derived);
       return ok(v) ? integer_cell(static_cast<std::int64_t>(v.result.ncontrols)) : absent_cell();
     },
     [](const Grid& g, Solve solve) {
       if (solve == Solve::sample_size) return kCountWidth;
       return widest_derived(g, [](double c, double ncases) { return c * ncases; });
     }},
    {"total", always,
     [](const RowView& v) {
       if (v.solve != Solve::sample_size) return real_cell(v.result.total, TextDigits::derived);
       return ok(v) ? integer_cell(static_cast<std::int64_t>(v.result.total)) : absent_cell();
     },
     [](const Grid& g, Solve solve) {
       if (solve == Solve::sample_size) return kCountWidth;
       return widest_derived(g, [](double c, double ncases) { return (c + 1.0) * ncases; });
     }},
    // The power asked for, kept on a row that did not reach it.
    {"target", targeted,
     [](const RowView& v) { return real_cell(v.row.power0, TextDigits::shortest); },
     [](const Grid& g, Solve) { return widest_given(g, Param::power0); }},
    {"power", always,
     [](const RowView& v) {
       return ok(v) ? real_cell(v.result.power, TextDigits::calculator) : absent_cell();
     },
     [](const Grid&, Solve) { return kPowerWidth; }},
    {"sparse", always,
     [](const RowView& v) { return ok(v) ? boolean_cell(v.result.sparse) : absent_cell(); },
     [](const Grid&, Solve) { return std::string_view("yes").size(); }},
    {"sim_power", simulated,
     [](const RowView& v) {
       return v.simulation.done ? real_cell(v.simulation.power, TextDigits::calculator)
                                : absent_cell();
     },
     [](const Grid&, Solve) { return kPowerWidth; }},
    // The standard error with the power's five decimals, so that the two line up.
    {"sim_se", simulated,
     [](const RowView& v) {
       return v.simulation.done ? real_cell(v.simulation.power_se, TextDigits::calculator)
                                : absent_cell();
     },
     [](const Grid&, Solve) { return kPowerWidth; }},
    // The studies whose analysis failed, counted in sim_power as not rejecting.
    {"sim_failed", simulated,
     [](const RowView& v) {
       return v.simulation.done ? integer_cell(v.simulation.failed) : absent_cell();
     },
     [](const Grid&, Solve) { return kCountWidth; }},
    {"test", test_column<Param::test>,
     [](const RowView& v) { return text_cell(test_name(v.row.test)); },
     [](const Grid& g, Solve) {
       return std::max(widest_name(g, Param::test), test_name(TestKind::wald_null).size());
     },
     true},
    {"tail", test_column<Param::tail>,
     [](const RowView& v) { return text_cell(tail_name(v.row.tail)); },
     [](const Grid& g, Solve) {
       return std::max(widest_name(g, Param::tail), tail_name(Tail::upper).size());
     },
     true},
    {"alpha", test_column<Param::alpha>,
     [](const RowView& v) { return real_cell(v.row.alpha, TextDigits::shortest); },
     [](const Grid& g, Solve) {
       return std::max(widest_given(g, Param::alpha), shortest(kDefaultAlpha).size());
     }},
    {"size", size_column,
     [](const RowView& v) {
       return real_cell(test_size(v.row.tail, v.row.alpha), TextDigits::shortest);
     },
     [](const Grid& g, Solve) { return widest_size(g); }},
    {"status", always, [](const RowView& v) { return text_cell(status_name(v.result.status)); },
     [](const Grid&, Solve) { return widest_status(); }},
};

}  // namespace

TableShape shape_of(const Grid& grid, Solve solve, bool simulated, bool text) {
  TableShape shape;
  shape.solve = solve;
  shape.simulated = simulated;
  shape.text = text;
  for (Param p : kParamOrder) {
    shape.given[static_cast<std::size_t>(p)] = grid.has(p);
    shape.varies[static_cast<std::size_t>(p)] = grid.values(p).size() > 1;
  }
  return shape;
}

std::vector<const Column*> columns_of(const TableShape& shape) {
  std::vector<const Column*> shown;
  for (const Column& column : kColumns) {
    if (column.shown(shape)) shown.push_back(&column);
  }
  return shown;
}

}  // namespace gxeplan
