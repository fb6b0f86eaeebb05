// The columns of a table: every text cell a row can produce fits the width foreseen from
// the grid before any row was solved, so that the text table stays aligned.

#include "plan/columns.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/state/study_input.h"

namespace gxeplan {
namespace {

struct Table {
  Solve solve;
  Grid grid;
  std::vector<RowResult> results;  // each is written for every row of the grid
};

RowResult failed() {
  RowResult r;
  r.status = RowStatus::not_computable;
  return r;
}

Grid design(std::vector<double> c) {
  Grid g;
  g.set(Param::k, {2, 100});
  g.set(Param::probg, {0.3, 0.1 + 0.2});
  g.set(Param::c, std::move(c));
  g.set(Param::oretb, {1.5});
  g.set(Param::orgtb, {2});
  return g;
}

// The widest results of each solve: 15-digit controls of given cases, counts of a search
// at the largest the counts hold, six-digit RORs, a power of one and a simulation of it.
std::vector<Table> tables() {
  std::vector<Table> all;
  {
    Table t{Solve::power, design({0.1 + 0.2, 1e300}), {failed()}};
    t.grid.set(Param::orintb, {2});
    t.grid.set(Param::ncases, {3, kMaxCount});
    for (double c : t.grid.values(Param::c)) {
      for (double n : t.grid.values(Param::ncases)) {
        RowResult r;
        r.ncontrols = c * n;
        r.total = (c + 1.0) * n;
        r.power = 0.9999999;
        t.results.push_back(r);
      }
    }
    all.push_back(t);
  }
  {
    Table t{Solve::sample_size, design({1}), {failed()}};
    t.grid.set(Param::orintb, {2});
    t.grid.set(Param::power0, {0.8});
    RowResult r;
    r.ncases = 1;
    r.ncontrols = kMaxCount - 1;
    r.total = kMaxCount;
    t.results.push_back(r);
    all.push_back(t);
  }
  {
    Table t{Solve::detectable_ror, design({1}), {failed()}};
    t.grid.set(Param::ncases, {500});
    t.grid.set(Param::power0, {0.8});
    for (double ror : {1.0, 1.234567891, 999999.5, 1e6}) {
      RowResult r;
      r.orintb = ror;
      r.ncontrols = 500;
      r.total = 1000;
      t.results.push_back(r);
    }
    all.push_back(t);
  }
  return all;
}

TEST(Columns, EveryTextCellFitsTheWidthForeseenFromTheGrid) {
  RowSimulation simulated;
  simulated.done = true;
  simulated.power = 1.0;
  simulated.power_se = 0.5;
  for (const Table& t : tables()) {
    for (const Column* column : columns_of({t.solve, true})) {
      const std::size_t width = column->text_width(t.grid, t.solve);
      for (std::size_t i = 0; i < t.grid.rows(); ++i) {
        const DesignRow row = t.grid.row(i);
        for (const RowResult& result : t.results) {
          for (const RowSimulation& simulation : {simulated, RowSimulation{}}) {
            std::string text;
            append_text(column->cell({row, result, simulation, t.solve}), text);
            EXPECT_LE(text.size(), width) << column->name << " '" << text << "'";
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace gxeplan
