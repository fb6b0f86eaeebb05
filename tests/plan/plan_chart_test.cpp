// The chart of a table: which parameter goes along the x axis and which tells the curves
// apart, the grids refused, and the points, texts and target gathered from the rows.

#include "plan/plan_chart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plot/layout.h"
#include "plot/text.h"

namespace gxeplan {
namespace {

using Values = std::vector<std::pair<Param, std::vector<double>>>;

// k = 4, probg = 0.3, c = 1, OR_(E|G=0) = 1.5, OR_(G|E=0) = 2, with the given values
// replacing or added to these.
Grid grid_of(const Values& values) {
  Grid grid;
  grid.set(Param::k, {4});
  grid.set(Param::probg, {0.3});
  grid.set(Param::c, {1});
  grid.set(Param::oretb, {1.5});
  grid.set(Param::orgtb, {2});
  for (const auto& [p, v] : values) grid.set(p, v);
  return grid;
}

TEST(PlanChart, TheCasesGoAlongXAndASecondVaryingParameterGivesTheCurves) {
  struct Case {
    Values values;
    Solve solve;
    Param x;
    std::optional<Param> curves;
  };
  const Case cases[] = {
      {{{Param::orintb, {1.5, 2}}, {Param::ncases, {100, 200}}},
       Solve::power,
       Param::ncases,
       Param::orintb},
      {{{Param::c, {1, 2}}, {Param::orintb, {2}}, {Param::ncases, {100, 200}}},
       Solve::power,
       Param::ncases,
       Param::c},
      // The cases fixed: the parameter that varies goes along x.
      {{{Param::orintb, {1.5, 2, 3}}, {Param::ncases, {100}}},
       Solve::power,
       Param::orintb,
       std::nullopt},
      {{{Param::orintb, {2}}, {Param::ncases, {100}}}, Solve::power, Param::ncases, std::nullopt},
      // The detectable ROR against the cases even though the target power comes later.
      {{{Param::ncases, {100, 200}}, {Param::power0, {0.8, 0.9}}},
       Solve::detectable_ror,
       Param::ncases,
       Param::power0},
      // A sample-size table: the last parameter that varies, the target power first.
      {{{Param::c, {1, 2}}, {Param::orintb, {2}}, {Param::power0, {0.8, 0.9}}},
       Solve::sample_size,
       Param::power0,
       Param::c},
      {{{Param::c, {1, 2}}, {Param::orintb, {1.5, 2}}, {Param::power0, {0.8}}},
       Solve::sample_size,
       Param::orintb,
       Param::c},
      {{{Param::orintb, {2}}, {Param::power0, {0.8}}},
       Solve::sample_size,
       Param::power0,
       std::nullopt},
      // Genotype models have no scale: they tell the curves apart, even when they are the
      // last parameter that varies.
      {{{Param::genotype, {1, 2, 3}}, {Param::orintb, {1.5, 2}}, {Param::ncases, {100}}},
       Solve::power,
       Param::orintb,
       Param::genotype},
      {{{Param::genotype, {1, 3}}, {Param::orintb, {2}}, {Param::power0, {0.8}}},
       Solve::sample_size,
       Param::power0,
       Param::genotype},
  };
  for (const Case& c : cases) {
    const ChartPlan plan = plan_chart(grid_of(c.values), c.solve);
    EXPECT_EQ(plan.error, "");
    EXPECT_EQ(plan.layout.x, c.x);
    EXPECT_EQ(plan.layout.curves, c.curves);
  }
}

// A scan's chart: power against the screening level on a logarithmic axis, a curve for
// each procedure, the number of SNPs among the fixed parameters.
TEST(PlanChart, AScansPowerGoesAgainstTheScreeningLevelOneCurveForEachProcedure) {
  const Grid grid = grid_of({{Param::orintb, {2}},
                             {Param::ncases, {500}},
                             {Param::snps, {1e6}},
                             {Param::screen, {1, 2, 3, 4}},
                             {Param::alpha_screen, {1e-6, 1e-4, 1e-2}}});
  const ChartPlan plan = plan_chart(grid, Solve::power);
  ASSERT_EQ(plan.error, "");
  EXPECT_EQ(plan.layout.x, Param::alpha_screen);
  EXPECT_EQ(plan.layout.curves, Param::screen);
  const TableChart chart(grid, Solve::power, plan.layout, {"two-sided Wald test", std::nullopt});
  EXPECT_EQ(chart.chart().x_scale, ChartScale::log);
  EXPECT_EQ(chart.chart().x_label, "Screening level alpha_{1}");
  EXPECT_EQ(chart.chart().legend_title, "Screening");
  ASSERT_EQ(chart.chart().series.size(), 4u);
  EXPECT_EQ(chart.chart().series[3].name, "cocktail");
  EXPECT_NE(chart.chart().subtitle.find("cases = 500, M = 1e+06; two-sided Wald test"),
            std::string::npos)
      << chart.chart().subtitle;
}

TEST(PlanChart, RefusesWhatCannotBeDrawnAsCurves) {
  std::vector<double> thirteen;
  for (int i = 0; i < 13; ++i) thirteen.push_back(1.5 + i);
  std::vector<double> many_cases;
  for (int i = 0; i < 10001; ++i) many_cases.push_back(100 + i);
  const std::pair<Values, std::string> cases[] = {
      {{{Param::probg, {0.1, 0.2}},
        {Param::c, {1, 2}},
        {Param::orintb, {2, 3}},
        {Param::ncases, {100}}},
       "--plot: a chart shows at most two parameters that vary, one along the x axis and one "
       "as its curves; here --probg, --c and --ror vary"},
      {{{Param::orintb, thirteen}, {Param::ncases, {100, 200}}},
       "--plot: a chart shows at most 12 curves; --ror has 13 values"},
      {{{Param::orintb, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}, {Param::ncases, many_cases}},
       "--plot: a chart shows at most 100000 points; the table has 100010 rows"},
  };
  for (const auto& [values, message] : cases) {
    EXPECT_EQ(plan_chart(grid_of(values), Solve::power).error, message);
  }
}

RowResult ok_power(double power, bool sparse) {
  RowResult result;
  result.power = power;
  result.sparse = sparse;
  return result;
}

// The curves' parameter (ror) varies slower than x (ncases), whose values are not in
// order: they stay in the order of the rows, which the drawing sorts. A row that is not
// ok leaves a gap.
TEST(TableChart, RowsFallOnTheirCurveInTheirOrderWithGapsForRowsWithoutAResult) {
  const Grid grid = grid_of({{Param::orintb, {1.5, 2}}, {Param::ncases, {400, 100, 200}}});
  const ChartPlan plan = plan_chart(grid, Solve::power);
  TableChart chart(grid, Solve::power, plan.layout, {"one-sided test, alpha = 0.05", 0.8});
  const RowResult results[] = {ok_power(0.4, false), ok_power(0.1, true), ok_power(0.2, false),
                               ok_power(0.7, false), ok_power(0.3, true), ok_power(0.5, false)};
  for (std::size_t i = 0; i < grid.rows(); ++i) {
    RowResult result = results[i];
    if (i == 5) result.status = RowStatus::not_computable;
    chart.add(i, grid.row(i), result);
  }
  const Chart drawn = chart.chart();

  EXPECT_EQ(drawn.title, "Power of the test for gene-environment interaction");
  EXPECT_EQ(drawn.subtitle,
            "exposure quantiles = 4, carrier prevalence = 0.3, controls per case = 1, "
            "OR_{E|G=0} = 1.5, OR_{G|E=0} = 2; one-sided test, alpha = 0.05");
  EXPECT_EQ(drawn.x_label, "Number of cases");
  EXPECT_EQ(drawn.y_label, "Power");
  EXPECT_EQ(drawn.y_scale, ChartScale::linear);
  EXPECT_FALSE(drawn.reference.has_value());
  EXPECT_FALSE(drawn.y_auto);
  EXPECT_EQ(drawn.y_min, 0.0);
  EXPECT_EQ(drawn.y_max, 1.0);
  EXPECT_EQ(drawn.target, 0.8);
  EXPECT_EQ(drawn.target_label, "Target power 0.8");
  EXPECT_EQ(drawn.legend_title, "ROR_{E|G}");
  ASSERT_EQ(drawn.series.size(), 2u);
  EXPECT_EQ(drawn.series[0].name, "1.5");
  EXPECT_EQ(drawn.series[1].name, "2");
  const std::vector<ChartPoint>& first = drawn.series[0].points;
  const std::vector<ChartPoint>& second = drawn.series[1].points;
  ASSERT_EQ(first.size(), 3u);
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(first[1].x, 100);
  EXPECT_EQ(first[1].y, 0.1);
  EXPECT_TRUE(first[1].sparse);
  EXPECT_EQ(first[0].x, 400);
  EXPECT_EQ(first[0].y, 0.4);
  EXPECT_EQ(second[1].y, 0.3);
  EXPECT_EQ(second[2].x, 200);
  EXPECT_TRUE(std::isnan(second[2].y));
  EXPECT_FALSE(second[2].sparse);
  EXPECT_EQ(second[0].y, 0.7);
}

// A simulated power row adds its simulated power with Wilson's interval beside its point;
// a row not simulated adds none, and a sample-size chart, whose y axis is no power, none.
TEST(TableChart, SimulatedPowersStandBesideTheirPointsWithTheirIntervals) {
  const Grid grid = grid_of({{Param::orintb, {2}}, {Param::ncases, {100, 200}}});
  TableChart chart(grid, Solve::power, plan_chart(grid, Solve::power).layout, {});
  RowSimulation simulated;
  simulated.done = true;
  simulated.studies = 400;
  simulated.power = 0.25;
  simulated.power_se = std::sqrt(0.25 * 0.75 / 400);
  chart.add(0, grid.row(0), ok_power(0.3, false), simulated);
  chart.add(1, grid.row(1), ok_power(0.5, false), RowSimulation{});
  const Chart& drawn = chart.chart();
  EXPECT_EQ(drawn.estimate_label, "Simulated power, 95 % Monte Carlo interval");
  ASSERT_EQ(drawn.series.size(), 1u);
  ASSERT_EQ(drawn.series[0].estimates.size(), 1u);
  const ChartEstimate& e = drawn.series[0].estimates[0];
  const PowerInterval interval = monte_carlo_interval(simulated);
  EXPECT_EQ(e.x, 100);
  EXPECT_EQ(e.y, 0.25);
  EXPECT_EQ(e.lo, interval.lo);
  EXPECT_EQ(e.hi, interval.hi);
  EXPECT_LT(e.lo, 0.25);
  EXPECT_GT(e.hi, 0.25);

  const Grid sizes = grid_of({{Param::orintb, {2}}, {Param::power0, {0.8, 0.9}}});
  TableChart sample_size(sizes, Solve::sample_size, plan_chart(sizes, Solve::sample_size).layout,
                         {});
  RowResult found;
  found.total = 1000;
  sample_size.add(0, sizes.row(0), found, simulated);
  EXPECT_TRUE(sample_size.chart().series[0].estimates.empty());
}

// The curves' parameter (the target power) varies faster than x (ncases): its rows
// alternate between the curves.
TEST(TableChart, DetectableRorRowsAlternatingBetweenCurvesFindTheirOwn) {
  const Grid grid = grid_of({{Param::ncases, {100, 200}}, {Param::power0, {0.8, 0.9}}});
  const ChartPlan plan = plan_chart(grid, Solve::detectable_ror);
  TableChart chart(grid, Solve::detectable_ror, plan.layout, {"", std::nullopt});
  const double rors[] = {3.0, 3.5, 2.0, 2.5};
  for (std::size_t i = 0; i < grid.rows(); ++i) {
    RowResult result;
    result.orintb = rors[i];
    chart.add(i, grid.row(i), result);
  }
  const Chart drawn = chart.chart();
  EXPECT_EQ(drawn.subtitle,
            "exposure quantiles = 4, carrier prevalence = 0.3, controls per case = 1, "
            "OR_{E|G=0} = 1.5, OR_{G|E=0} = 2");
  // A ratio on a logarithmic axis, with no interaction marked by a line at 1.
  EXPECT_EQ(drawn.y_label, "Smallest detectable ROR_{E|G}");
  EXPECT_EQ(drawn.y_scale, ChartScale::log);
  EXPECT_EQ(drawn.reference, 1.0);
  EXPECT_EQ(drawn.x_label, "Number of cases");
  EXPECT_TRUE(drawn.y_auto);
  EXPECT_FALSE(drawn.target.has_value());
  EXPECT_EQ(drawn.legend_title, "Target power");
  ASSERT_EQ(drawn.series.size(), 2u);
  ASSERT_EQ(drawn.series[0].points.size(), 2u);
  EXPECT_EQ(drawn.series[0].points[0].y, 3.0);
  EXPECT_EQ(drawn.series[0].points[1].y, 2.0);
  EXPECT_EQ(drawn.series[1].points[0].y, 3.5);
  EXPECT_EQ(drawn.series[1].points[1].y, 2.5);
}

TEST(TableChart, ASampleSizeChartShowsTheTotalAndStatesTheFixedTarget) {
  const Grid grid = grid_of({{Param::orintb, {1.5, 2}}, {Param::power0, {0.8}}});
  const ChartPlan plan = plan_chart(grid, Solve::sample_size);
  TableChart chart(grid, Solve::sample_size, plan.layout, {"two-sided test, alpha = 0.01", {}});
  RowResult result;
  result.total = 2114;
  chart.add(0, grid.row(0), result);
  const Chart drawn = chart.chart();
  EXPECT_EQ(drawn.subtitle,
            "exposure quantiles = 4, carrier prevalence = 0.3, controls per case = 1, "
            "OR_{E|G=0} = 1.5, OR_{G|E=0} = 2, target power = 0.8; two-sided test, alpha = "
            "0.01");
  EXPECT_EQ(drawn.x_label, "Ratio of odds ratios ROR_{E|G}");
  EXPECT_EQ(drawn.y_label, "Total sample size (cases and controls)");
  EXPECT_EQ(drawn.y_scale, ChartScale::linear);
  EXPECT_TRUE(drawn.y_auto);
  ASSERT_EQ(drawn.series.size(), 1u);
  EXPECT_EQ(drawn.series[0].name, "");
  EXPECT_EQ(drawn.series[0].points[0].y, 2114);
}

// A sample-size plan with only the test varying draws its curves' one point each at the
// target power: an axis of a share, 0 to 1, where the half unit either way that a lone
// count gets drew 0.3 to 1.3, powers above 1.
TEST(TableChart, AlongALoneTargetPowerTheAxisIsZeroToOne) {
  const Grid grid =
      grid_of({{Param::orintb, {2}}, {Param::power0, {0.8}}, {Param::test, {0, 1, 2}}});
  const ChartPlan plan = plan_chart(grid, Solve::sample_size);
  ASSERT_EQ(plan.error, "");
  EXPECT_EQ(plan.layout.x, Param::power0);
  EXPECT_EQ(plan.layout.curves, Param::test);
  TableChart chart(grid, Solve::sample_size, plan.layout, {"upper-tail; size 0.025", {}});
  const double totals[] = {2114, 2170, 2162};
  for (std::size_t i = 0; i < grid.rows(); ++i) {
    RowResult result;
    result.total = totals[i];
    chart.add(i, grid.row(i), result);
  }
  const plot::Layout layout = plot::lay_out(chart.chart());
  ASSERT_GE(layout.x.ticks.size(), 2u);
  EXPECT_EQ(layout.x.ticks.front().label, "0.0");
  EXPECT_EQ(layout.x.ticks.back().label, "1.0");
  // The number of cases is no share: a lone count keeps its span.
  const Grid cases = grid_of({{Param::orintb, {2}}, {Param::ncases, {500}}, {Param::test, {0, 1}}});
  const ChartPlan power = plan_chart(cases, Solve::power);
  TableChart power_chart(cases, Solve::power, power.layout, {});
  for (std::size_t i = 0; i < cases.rows(); ++i) {
    RowResult result;
    result.power = 0.5;
    power_chart.add(i, cases.row(i), result);
  }
  EXPECT_FALSE(power_chart.chart().x_bounds.has_value());
  EXPECT_EQ(plot::lay_out(power_chart.chart()).x.ticks.back().label, "550");
}

// A quantitative trait's charts: the subjects along x, the subjects found up the sample
// size's axis, and the detectable beta_ge on a linear axis with 0, no interaction, drawn
// across it (a lower tail's effects lie below it).
TEST(TableChart, AQuantitativeTraitsChartsTakeItsSubjectsAndItsBetaGe) {
  Grid grid;
  grid.set(Param::genotype, {static_cast<double>(GenotypeModel::additive)});
  grid.set(Param::maf, {0.3});
  grid.set(Param::exposure, {static_cast<double>(ExposureKind::binary)});
  grid.set(Param::exposure_prev, {0.4});
  grid.set(Param::outcome, {static_cast<double>(Outcome::quantitative)});
  grid.set(Param::nsubjects, {1000, 2000});
  grid.set(Param::power0, {0.8});
  const ChartPlan plan = plan_chart(grid, Solve::detectable_ror);
  ASSERT_EQ(plan.error, "");
  EXPECT_EQ(plan.layout.x, Param::nsubjects);
  TableChart chart(grid, Solve::detectable_ror, plan.layout, {"", std::nullopt});
  for (std::size_t i = 0; i < grid.rows(); ++i) {
    RowResult result;
    result.beta_ge = -0.2 / static_cast<double>(i + 1);
    chart.add(i, grid.row(i), result);
  }
  const Chart drawn = chart.chart();
  EXPECT_EQ(drawn.x_label, "Number of subjects");
  EXPECT_EQ(drawn.y_label, "Smallest detectable β_{GE}");
  EXPECT_EQ(drawn.y_scale, ChartScale::linear);
  EXPECT_EQ(drawn.reference, 0.0);
  ASSERT_EQ(drawn.series[0].points.size(), 2u);
  EXPECT_EQ(drawn.series[0].points[0].x, 1000);
  EXPECT_EQ(drawn.series[0].points[1].y, -0.1);

  grid.set(Param::nsubjects, {});
  grid.set(Param::beta_ge, {0.05, 0.1});
  const ChartPlan size_plan = plan_chart(grid, Solve::sample_size);
  TableChart size(grid, Solve::sample_size, size_plan.layout, {"", std::nullopt});
  EXPECT_EQ(size.chart().y_label, "Number of subjects");
  EXPECT_EQ(size.chart().x_label, "Interaction effect β_{GE}");
}

// Every text a chart shows for a parameter, along the x axis, as the curves' title and
// among the fixed parameters, and the titles of the three solves: plain words and closed
// subscripts, with no name of the calculator's ("probg", "OR_(E|G)") or markup that
// would be drawn as written.
TEST(TableChart, EveryTextIsInPlainWordsWithWellFormedSubscripts) {
  Grid every;
  for (Param p : kParamOrder) every.set(p, {1});
  std::vector<std::string> texts;
  for (Solve solve : {Solve::power, Solve::sample_size, Solve::detectable_ror}) {
    for (Param p : kParamOrder) {
      const Param other = p == Param::ncases ? Param::k : Param::ncases;
      std::vector<ChartLayout> layouts = {{other, p}};
      if (!is_named(p)) layouts.push_back({p, other});
      for (const ChartLayout& layout : layouts) {
        const Chart drawn = TableChart(every, solve, layout, {"", 0.8}).chart();
        texts.insert(texts.end(), {drawn.title, drawn.subtitle, drawn.x_label, drawn.y_label,
                                   drawn.legend_title, drawn.target_label});
      }
    }
  }
  for (const std::string& text : texts) {
    for (const plot::TextRun& run : plot::markup_runs(text)) {
      if (run.subscript) continue;
      EXPECT_EQ(run.text.find_first_of("_{}"), std::string::npos) << text;
      EXPECT_EQ(run.text.find("probg"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace gxeplan
