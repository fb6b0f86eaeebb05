#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <Rcpp.h>

#include <cstddef>
#include <string>

#include "plan/plan.h"
#include "r_options.h"

namespace {

// A value of the result's column of the solve's figure (power, total or ror), integer or
// double.
double figure_at(SEXP figures, R_xlen_t i) {
  if (TYPEOF(figures) == INTSXP) {
    const int v = INTEGER(figures)[i];
    return v == NA_INTEGER ? NA_REAL : static_cast<double>(v);
  }
  return REAL(figures)[i];
}

}  // namespace

// The chart of the plan given by the arguments of a gxe_*() call, as the planning tool's
// --plot draws it: list(error) with its message when the plan cannot be drawn, list(lost)
// when the result's columns are not one value per row of the plan, otherwise the chart's
// texts, axes and curves for plot() to draw with base graphics. target is the target power
// of a power chart, or NULL; flags the call's settings that change how its plan is read
// (two_sided, allow_inflated). The points are the result's own rows, in the plan's order:
// the solve's figure of each (figures), its sparse flag (row_sparse) and whether its
// status is ok (row_ok). The plan is not solved again, which for 100,000 rows took as
// long as the plan itself, with no look at an interrupt.
// [[Rcpp::export(name = ".gxe_chart", rng = false)]]
Rcpp::List gxe_chart(Rcpp::List given, Rcpp::List flags, SEXP target, SEXP figures,
                     Rcpp::LogicalVector row_sparse, Rcpp::LogicalVector row_ok) {
  using namespace gxeplan;
  // The flags that change how the plan is read: two_sided and allow_inflated.
  const Rcpp::List& tails = flags;
  PlanOptions options = r::options_of(given, tails);
  options.chart = true;
  if (!Rf_isNull(target)) {
    Rcpp::List with_target = Rcpp::clone(given);
    with_target["power"] = target;
    options = r::options_of(with_target, tails);
    options.chart = true;
  }
  Plan plan;
  if (const PlanReading reading = read_study(options, plan); !reading.read()) {
    return Rcpp::List::create(Rcpp::Named("error") = reading.message);
  }
  PlanChart planned = chart_of(plan);
  if (!planned.chart) return Rcpp::List::create(Rcpp::Named("error") = planned.error);
  const auto rows = static_cast<R_xlen_t>(plan.grid.rows());
  const bool figures_read = TYPEOF(figures) == REALSXP || TYPEOF(figures) == INTSXP;
  if (!figures_read || Rf_xlength(figures) != rows || row_sparse.size() != rows ||
      row_ok.size() != rows) {
    return Rcpp::List::create(Rcpp::Named("lost") = true);
  }
  TableChart& drawn = *planned.chart;
  for (R_xlen_t i = 0; i < rows; ++i) {
    RowResult result;
    result.status = row_ok[i] == TRUE ? RowStatus::ok : RowStatus::not_computable;
    // The chart takes the figure of its solve from its own field.
    result.power = result.total = result.orintb = figure_at(figures, i);
    result.sparse = row_sparse[i] == TRUE;
    const auto index = static_cast<std::size_t>(i);
    drawn.add(index, plan.grid.row(index), result);
  }
  const Chart& chart = drawn.chart();
  Rcpp::List series(chart.series.size());
  for (std::size_t n = 0; n < chart.series.size(); ++n) {
    const ChartSeries& s = chart.series[n];
    Rcpp::NumericVector x(s.points.size()), y(s.points.size());
    Rcpp::LogicalVector sparse(s.points.size());
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      x[i] = s.points[i].x;
      y[i] = s.points[i].y;
      sparse[i] = s.points[i].sparse;
    }
    series[n] = Rcpp::List::create(Rcpp::Named("name") = s.name, Rcpp::Named("x") = x,
                                   Rcpp::Named("y") = y, Rcpp::Named("sparse") = sparse);
  }
  const auto optional = [](const std::optional<double>& v) -> SEXP {
    return v ? Rcpp::wrap(*v) : R_NilValue;
  };
  return Rcpp::List::create(
      Rcpp::Named("title") = chart.title, Rcpp::Named("subtitle") = chart.subtitle,
      Rcpp::Named("x_label") = chart.x_label, Rcpp::Named("y_label") = chart.y_label,
      Rcpp::Named("y_range") =
          chart.y_auto ? R_NilValue : Rcpp::wrap(Rcpp::NumericVector{chart.y_min, chart.y_max}),
      Rcpp::Named("log_y") = chart.y_scale == ChartScale::log,
      Rcpp::Named("log_x") = chart.x_scale == ChartScale::log,
      Rcpp::Named("reference") = optional(chart.reference),
      Rcpp::Named("legend_title") = chart.legend_title, Rcpp::Named("series") = series,
      Rcpp::Named("target") = optional(chart.target),
      Rcpp::Named("target_label") = chart.target_label,
      Rcpp::Named("sparse_label") = chart.sparse_label);
}
