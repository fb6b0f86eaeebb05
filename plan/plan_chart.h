#pragma once
// The chart of a planning table (--plot, and the planner page's chart): the parameter
// along the x axis, the one whose values tell the curves apart, the texts, and the points
// of the rows gathered as they are solved. Here rather than in table/, so that every face
// that draws a plan draws the same chart.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_options.h"
#include "plot/chart.h"
#include "solve/grid.h"
#include "solve/simulate_row.h"
#include "solve/solve.h"

namespace gxeplan {

// More curves than this crowd the legend out of the chart's height, and the colours
// repeat after seven.
inline constexpr std::size_t kMaxChartCurves = 12;
// A chart 1600 pixels wide shows no more; the limit keeps a huge grid from being held
// whole in memory for a picture that could not show it.
inline constexpr std::size_t kMaxChartPoints = 100'000;

struct ChartLayout {
  Param x = Param::ncases;
  std::optional<Param> curves;  // none when at most one parameter varies
};

struct ChartPlan {
  ChartLayout layout;
  std::string error;  // empty when the grid can be drawn as curves
};

// A parameter varies when it has more than one value. The x axis takes the number of
// cases (of subjects, for a quantitative outcome) when it varies and the solve does not
// find it, otherwise the last parameter that varies in the order of the rows (the number
// of cases, or the target power for a single point); a second parameter that varies gives
// the curves. Refused with a
// message: more than two parameters varying, more than kMaxChartCurves curves, more than
// kMaxChartPoints rows.
ChartPlan plan_chart(const Grid& grid, Solve solve);

// What the chart states beside the grid's values.
struct ChartTest {
  // The test, its tail and its size, e.g. "upper-tail Wald test, null variance; size
  // 0.025": the subtitle's end, after the fixed parameters.
  std::string description;
  std::optional<double> target;  // the target power of a power chart
};

class TableChart {
 public:
  TableChart(const Grid& grid, Solve solve, const ChartLayout& layout, const ChartTest& test);

  // The point of row number index of the grid; a row whose status is not ok breaks its
  // curve. A power row simulated adds its simulated power with its 95 % Monte Carlo
  // interval (monte_carlo_interval) beside the point; the other solves have no power axis
  // for it.
  void add(std::size_t index, const DesignRow& row, const RowResult& result,
           const RowSimulation& simulation = {});

  // The chart, each curve's points in the order of the rows.
  const Chart& chart() const;

  // Its size in CSS pixels and its PNG's pixels per CSS pixel (plot/chart_size.h).
  void set_size(double width, double height, double png_scale);
  // A title or subtitle given in place of the chart's own; an empty one leaves the chart
  // without it, its room to the plot.
  void set_titles(const std::optional<std::string>& title,
                  const std::optional<std::string>& subtitle);

 private:
  Chart chart_;
  Solve solve_;
  ChartLayout layout_;
  bool quantitative_ = false;
  // Rows of the grid between two values of the curves' parameter, and its count of values.
  std::size_t curve_stride_ = 1;
  std::size_t curve_values_ = 1;
};

// The chart of a plan as --plot, the page and R's plot() draw it, its layout and words
// chosen, with no point yet (each face adds its rows as they are solved); or why the plan
// cannot be drawn (plan_chart's message).
struct PlanChart {
  std::string error;
  std::optional<TableChart> chart;
};
PlanChart chart_of(const Plan& plan);

}  // namespace gxeplan
