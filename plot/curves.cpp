#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/curves.h"

#include <algorithm>
#include <cmath>

namespace gxeplan::plot {
namespace {

// Values beyond this are left out: far beyond any count of subjects or any power, and
// small enough that spans and paddings of the axes stay finite.
constexpr double kLargestValue = 1e15;

bool drawable(const ChartPoint& p, bool log_y, bool log_x) {
  return on_scale(p.x) && on_scale(p.y) && (!log_y || p.y > 0.0) && (!log_x || p.x > 0.0);
}

bool drawable(const ChartEstimate& e, bool log_y, bool log_x) {
  return on_scale(e.x) && on_scale(e.y) && on_scale(e.lo) && on_scale(e.hi) && e.lo <= e.y &&
         e.y <= e.hi && (!log_y || e.lo > 0.0) && (!log_x || e.x > 0.0);
}

void extend(std::optional<Domain>& domain, double v) {
  if (!domain) domain = Domain{v, v};
  domain->lo = std::min(domain->lo, v);
  domain->hi = std::max(domain->hi, v);
}

// The lines the y axis takes in beside the data.
void take_in(std::optional<Domain>& domain, const std::optional<double>& line, bool log_y) {
  if (!line || !on_scale(*line) || (log_y && !(*line > 0.0))) return;
  if (!domain) domain = Domain{*line, *line};
  domain->lo = std::min(domain->lo, *line);
  domain->hi = std::max(domain->hi, *line);
}

}  // namespace

bool on_scale(double v) { return std::fabs(v) <= kLargestValue; }

std::vector<Curve> make_curves(const Chart& chart) {
  const bool log_y = chart.y_scale == ChartScale::log;
  const bool log_x = chart.x_scale == ChartScale::log;
  std::vector<Curve> curves;
  for (const ChartSeries& series : chart.series) {
    std::vector<ChartPoint> points = series.points;
    const auto before = [](const ChartPoint& a, const ChartPoint& b) {
      return std::isfinite(a.x) && (!std::isfinite(b.x) || a.x < b.x);
    };
    // The rows of a grid come in order of x mostly: a look costs less than a sort.
    if (!std::is_sorted(points.begin(), points.end(), before)) {
      std::stable_sort(points.begin(), points.end(), before);
    }
    Curve curve;
    curve.name = series.name;
    bool gap = false;
    for (const ChartPoint& p : points) {
      if (!drawable(p, log_y, log_x)) {
        gap = true;
        continue;
      }
      curve.points.push_back(p);
      curve.breaks.push_back(gap);
      gap = false;
    }
    for (const ChartEstimate& e : series.estimates) {
      if (drawable(e, log_y, log_x)) curve.estimates.push_back(e);
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

std::optional<Domain> data_domain(const std::vector<Curve>& curves, bool along_x) {
  std::optional<Domain> domain;
  for (const Curve& curve : curves) {
    for (const ChartPoint& p : curve.points) extend(domain, along_x ? p.x : p.y);
    for (const ChartEstimate& e : curve.estimates) {
      if (along_x) {
        extend(domain, e.x);
      } else {
        extend(domain, e.lo);
        extend(domain, e.hi);
      }
    }
  }
  return domain;
}

Domain y_domain(const Chart& chart, const std::vector<Curve>& curves, double pixels,
                double tick_spacing) {
  const bool log_y = chart.y_scale == ChartScale::log;
  const bool fixed = !log_y && !chart.y_auto && on_scale(chart.y_min) && on_scale(chart.y_max) &&
                     chart.y_max > chart.y_min;
  if (fixed) return {chart.y_min, chart.y_max};
  std::optional<Domain> data = data_domain(curves, false);
  take_in(data, chart.target, log_y);
  take_in(data, chart.reference, log_y);
  if (log_y) return data.value_or(Domain{1.0, 10.0});
  if (!data) return Domain{0.0, 1.0};
  if (data->lo > 0.0) data->lo = 0.0;
  if (!(data->hi > data->lo)) return *data;
  // At least two intervals, as choose_ticks asks for.
  const double step = nice_step(data->hi - data->lo, std::max(pixels / tick_spacing, 2.0));
  return {std::floor(data->lo / step) * step, std::ceil(data->hi / step) * step};
}

}  // namespace gxeplan::plot
