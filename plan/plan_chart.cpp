#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/plan_chart.h"

#include <array>
#include <cmath>
#include <limits>

#include "plan/test_text.h"
#include "solve/value_list.h"

namespace gxeplan {
namespace {

// Plain words for a reader of a paper, from the parameters' table.
const ChartWords& text_of(Param p) { return parameter(p).chart; }

bool varies(const Grid& grid, Param p) { return grid.values(p).size() > 1; }

// The parameters whose values are shares, 0 < v < 1: the prevalences and the allele
// frequency, the target power and the level.
bool is_share(Param p) {
  return p == Param::exposure_prev || p == Param::probg || p == Param::maf || p == Param::power0 ||
         p == Param::alpha;
}

std::string value_text(Param p, double v) {
  return is_named(p) ? std::string(name_of(p, v)) : shortest(v);
}

bool quantitative_grid(const Grid& grid) {
  return grid.has(Param::outcome) &&
         grid.values(Param::outcome).front() == static_cast<double>(Outcome::quantitative);
}

}  // namespace

ChartPlan plan_chart(const Grid& grid, Solve solve) {
  ChartPlan plan;
  std::vector<Param> varying;
  for (Param p : kParamOrder) {
    if (varies(grid, p)) varying.push_back(p);
  }
  if (varying.size() > 2) {
    std::string names;
    for (std::size_t n = 0; n < varying.size(); ++n) {
      if (n > 0) names += n + 1 == varying.size() ? " and " : ", ";
      names += "--" + std::string(option_name(varying[n]));
    }
    plan.error =
        "--plot: a chart shows at most two parameters that vary, one along the x axis "
        "and one as its curves; here " +
        names + " vary";
    return plan;
  }
  // A parameter of names (the genotype models) has no scale for an axis: it can only tell
  // the curves apart.
  std::vector<Param> scaled;
  for (Param p : varying) {
    if (!is_named(p)) scaled.push_back(p);
  }
  const bool cases_given = solve != Solve::sample_size;
  const Param size = quantitative_grid(grid) ? Param::nsubjects : Param::ncases;
  if (cases_given && varies(grid, size)) {
    plan.layout.x = size;
  } else if (!scaled.empty()) {
    plan.layout.x = scaled.back();
  } else {
    plan.layout.x = cases_given ? size : Param::power0;
  }
  for (Param p : varying) {
    if (p != plan.layout.x) plan.layout.curves = p;
  }
  if (plan.layout.curves && grid.values(*plan.layout.curves).size() > kMaxChartCurves) {
    plan.error = "--plot: a chart shows at most " + std::to_string(kMaxChartCurves) +
                 " curves; --" + std::string(option_name(*plan.layout.curves)) + " has " +
                 std::to_string(grid.values(*plan.layout.curves).size()) + " values";
    return plan;
  }
  if (grid.rows() > kMaxChartPoints) {
    plan.error = "--plot: a chart shows at most " + std::to_string(kMaxChartPoints) +
                 " points; the table has " + std::to_string(grid.rows()) + " rows";
  }
  return plan;
}

TableChart::TableChart(const Grid& grid, Solve solve, const ChartLayout& layout,
                       const ChartTest& test)
    : solve_(solve), layout_(layout), quantitative_(quantitative_grid(grid)) {
  switch (solve) {
    case Solve::power:
      chart_.title = "Power of the test for gene-environment interaction";
      chart_.y_label = "Power";
      chart_.y_min = 0.0;
      chart_.y_max = 1.0;
      chart_.estimate_label = "Simulated power, 95 % Monte Carlo interval";
      if (test.target) {
        chart_.target = test.target;
        chart_.target_label = "Target power " + shortest(*test.target);
      }
      break;
    case Solve::sample_size:
      chart_.title = "Sample size for the test for gene-environment interaction";
      chart_.y_label =
          quantitative_ ? "Number of subjects" : "Total sample size (cases and controls)";
      chart_.y_auto = true;
      break;
    case Solve::detectable_ror:
      chart_.title = "Smallest detectable gene-environment interaction";
      chart_.y_auto = true;
      if (quantitative_) {
        // An effect in the trait's units reads on a linear scale, 0 (none) drawn across it:
        // a lower tail's effects lie below it.
        chart_.y_label = "Smallest detectable β_{GE}";
        chart_.reference = 0.0;
        break;
      }
      // A ratio reads on a logarithmic scale, 1 (no interaction) drawn across it.
      chart_.y_label = "Smallest detectable ROR_{E|G}";
      chart_.y_scale = ChartScale::log;
      chart_.reference = 1.0;
      break;
  }
  chart_.x_label = std::string(text_of(layout.x).axis);
  // A share's axis stays in 0 to 1: a lone target power spans it whole.
  if (is_share(layout.x)) chart_.x_bounds = ChartBounds{0.0, 1.0};
  if (text_of(layout.x).log_axis) chart_.x_scale = ChartScale::log;

  std::string fixed;
  for (Param p : kParamOrder) {
    if (!grid.has(p) || p == layout.x || (layout.curves && p == *layout.curves)) continue;
    // A level, test, tail and approximation that do not vary are in the test's description;
    // a scan's (given only where asked for) are not.
    if (parameter(p).group == ParamGroup::test && !parameter(p).column_when_given) continue;
    if (!fixed.empty()) fixed += ", ";
    fixed += std::string(text_of(p).symbol) + " = " + value_text(p, grid.values(p).front());
  }
  if (!test.description.empty()) fixed += (fixed.empty() ? "" : "; ") + test.description;
  chart_.subtitle = fixed;

  if (layout.curves) {
    const std::vector<double>& values = grid.values(*layout.curves);
    chart_.legend_title = std::string(text_of(*layout.curves).legend);
    for (double v : values) chart_.series.push_back({value_text(*layout.curves, v), {}});
    curve_values_ = values.size();
    // Row indices are mixed-radix numbers whose last digit is the last parameter with
    // values: the curves' digit moves once every product of the later counts.
    bool later = false;
    for (Param p : kParamOrder) {
      if (later && grid.has(p)) curve_stride_ *= grid.values(p).size();
      if (p == *layout.curves) later = true;
    }
  } else {
    chart_.series.push_back({"", {}});
  }
}

void TableChart::add(std::size_t index, const DesignRow& row, const RowResult& result,
                     const RowSimulation& simulation) {
  ChartPoint point;
  point.x = value_of(row, layout_.x);
  point.y = std::numeric_limits<double>::quiet_NaN();
  if (result.status == RowStatus::ok) {
    switch (solve_) {
      case Solve::power:
        point.y = result.power;
        break;
      case Solve::sample_size:
        point.y = result.total;
        break;
      case Solve::detectable_ror:
        point.y = quantitative_ ? result.beta_ge : result.orintb;
        break;
    }
    point.sparse = result.sparse;
  }
  const std::size_t curve = layout_.curves ? index / curve_stride_ % curve_values_ : 0;
  chart_.series[curve].points.push_back(point);
  if (solve_ == Solve::power && simulation.done) {
    const PowerInterval interval = monte_carlo_interval(simulation);
    chart_.series[curve].estimates.push_back({point.x, simulation.power, interval.lo, interval.hi});
  }
}

// The drawing puts each curve's points in order of x.
const Chart& TableChart::chart() const { return chart_; }

void TableChart::set_size(double width, double height, double png_scale) {
  chart_.width = width;
  chart_.height = height;
  chart_.png_scale = png_scale;
}

void TableChart::set_titles(const std::optional<std::string>& title,
                            const std::optional<std::string>& subtitle) {
  if (title) chart_.title = *title;
  if (subtitle) chart_.subtitle = *subtitle;
}

PlanChart chart_of(const Plan& plan) {
  PlanChart out;
  const ChartPlan layout = plan_chart(plan.grid, plan.settings.solve);
  out.error = layout.error;
  if (!layout.error.empty()) return out;
  out.chart.emplace(plan.grid, plan.settings.solve, layout.layout,
                    ChartTest{describe_test(constant_test(plan.grid), false), plan.target});
  return out;
}

}  // namespace gxeplan
