// The rows of a plan as the faces receive them: the planning tool's rows in its order,
// with its columns, and its messages for values it refuses.
#include "plan/results.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plan/plan_options.h"
#include "solve/solve.h"

namespace gxeplan {
namespace {

PlanOptions calculator_design() {
  PlanOptions options;
  options.set(Param::k, "4");
  options.set(Param::probg, "0.3");
  options.set(Param::c, "1");
  options.set(Param::oretb, "1.5");
  options.set(Param::orgtb, "2");
  return options;
}

TEST(PlanTable, RowsInTheGridsOrderWithEachColumnsKind) {
  PlanOptions options = calculator_design();
  options.set(Param::orintb, "1.5,2");
  options.set(Param::ncases, "100:300:100");
  Plan plan;
  ASSERT_EQ(read_plan(options, plan).message, "");
  const PlanResults results = solve_plan(plan);
  ASSERT_EQ(results.rows, 6u);
  EXPECT_FALSE(results.stopped);
  const std::vector<std::string_view> names = result_column_names(plan);
  ASSERT_EQ(results.columns.size(), names.size());
  const auto column = [&](std::string_view name) -> const ResultColumn& {
    for (const ResultColumn& c : results.columns) {
      if (c.name == name) return c;
    }
    ADD_FAILURE() << "no column " << name;
    return results.columns.front();
  };
  EXPECT_EQ(column("ncases").kind, Cell::Kind::integer);
  EXPECT_EQ(column("power").kind, Cell::Kind::real);
  EXPECT_EQ(column("sparse").kind, Cell::Kind::boolean);
  EXPECT_EQ(column("status").kind, Cell::Kind::text);
  for (std::size_t n = 0; n < results.rows; ++n) {
    const DesignRow row = plan.grid.row(n);
    const RowResult expected = solve_row(row, plan.settings);
    EXPECT_EQ(column("ror").values[n], row.orintb);
    EXPECT_EQ(column("ncases").values[n], static_cast<double>(row.ncases));
    EXPECT_EQ(column("power").values[n], expected.power) << "row " << n;
    EXPECT_EQ(column("status").texts[n], "ok");
  }
  // The last parameter varies fastest, as in the planning tool's table.
  EXPECT_EQ(column("ncases").values[1], 200.0);
  EXPECT_EQ(column("ror").values[3], 2.0);
}

TEST(PlanTable, ResultsARowDoesNotHaveAreAbsent) {
  PlanOptions options = calculator_design();
  options.set(Param::orintb, "1.0001");
  options.set(Param::power0, "0.99");
  Plan plan;
  ASSERT_EQ(read_plan(options, plan).message, "");
  const PlanResults results = solve_plan(plan);
  for (const ResultColumn& c : results.columns) {
    if (c.name == "ncases" || c.name == "power") {
      EXPECT_EQ(c.present[0], 0) << c.name;
    }
    if (c.name == "status") {
      EXPECT_NE(c.texts[0], "ok");
    }
  }
}

TEST(PlanTable, RefusedInThePlanningToolsWords) {
  struct Case {
    Param p;
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {Param::probg, "nan", "--probg: 'nan' is not a number"},
      {Param::probg, "1.5", "--probg: 1.5 is not a valid value (0 < probg < 1)"},
      {Param::maf, "0.2", "--maf is the allele frequency"},
  };
  for (const Case& c : cases) {
    PlanOptions options = calculator_design();
    options.set(Param::orintb, "2");
    options.set(Param::ncases, "100");
    options.set(c.p, c.text);
    Plan plan;
    EXPECT_EQ(read_plan(options, plan).message.rfind(c.message, 0), 0u)
        << c.text << ": " << read_plan(options, plan).message;
  }
}

TEST(PlanTable, StopEndsBeforeTheNextRow) {
  PlanOptions options = calculator_design();
  options.set(Param::orintb, "2");
  options.set(Param::ncases, "100:1000:100");
  Plan plan;
  ASSERT_EQ(read_plan(options, plan).message, "");
  const PlanResults results = solve_plan(plan, [] { return true; });
  EXPECT_TRUE(results.stopped);
  EXPECT_EQ(results.rows, 0u);
}

// The most rows a plan may have: their room taken at once was 4 GB over the columns before
// the first row, and stayed taken when the plan was stopped there.
TEST(PlanTable, ColumnsTakeRoomAsTheRowsCome) {
  constexpr std::size_t kFewMegabytes = std::size_t{4} << 20;
  PlanOptions options = calculator_design();
  options.set(Param::orintb, "2");
  options.set(Param::ncases, "2:10000001:1");
  Plan plan;
  ASSERT_EQ(read_plan(options, plan).message, "");
  ASSERT_EQ(plan.grid.rows(), 10'000'000u);
  const PlanResults results = solve_plan(plan, [] { return true; });
  EXPECT_TRUE(results.stopped);
  std::size_t bytes = 0;
  for (const ResultColumn& c : results.columns) {
    bytes += c.values.capacity() * sizeof(double) + c.texts.capacity() * sizeof(std::string_view) +
             c.present.capacity();
  }
  EXPECT_LT(bytes, kFewMegabytes);
}

// R and Python forget an interrupt once it has been seen: a stop that answers true only once,
// inside a row's simulation, still ends the plan there.
TEST(PlanTable, AStopSeenOnceInASimulationEndsThePlan) {
  PlanOptions options = calculator_design();
  options.set(Param::orintb, "2");
  options.set(Param::ncases, "100:1000:100");
  options.simulate = "5000";
  Plan plan;
  ASSERT_EQ(read_plan(options, plan).message, "");
  static int asked;
  asked = 0;
  // False before the first row, true at the first look inside its simulation, then false.
  const PlanResults results = solve_plan(plan, [] { return ++asked == 2; });
  EXPECT_TRUE(results.stopped);
  EXPECT_EQ(results.rows, 0u);
}

}  // namespace
}  // namespace gxeplan
