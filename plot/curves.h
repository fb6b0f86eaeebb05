#pragma once
// A chart's data as drawn: each series sorted by x with the points that cannot be drawn
// left out, and the spans the axes must show.

#include <optional>
#include <string>
#include <vector>

#include "plot/axis.h"
#include "plot/chart.h"

namespace gxeplan::plot {

struct Curve {
  std::string name;
  std::vector<ChartPoint> points;  // drawable on both axes, sorted by x
  std::vector<bool> breaks;        // a left-out point lies before this one
  // Those drawable on both axes, their intervals' ends as well; in the series' order.
  std::vector<ChartEstimate> estimates;
};

// Whether v is finite and small enough to be drawn.
bool on_scale(double v);

// The curves of chart's series; on a logarithmic axis, points at or below 0 break them.
std::vector<Curve> make_curves(const Chart& chart);

// The span of the curves' x or y values, their estimates' intervals included; none for
// curves without points or estimates.
std::optional<Domain> data_domain(const std::vector<Curve>& curves, bool along_x);

// The fixed span of chart's y axis, or the span of its data, target and reference line
// rounded out to the step of about one tick per tick_spacing of the pixels the axis has;
// on a logarithmic axis the span of those above 0, not rounded (1 to 10 without any).
Domain y_domain(const Chart& chart, const std::vector<Curve>& curves, double pixels,
                double tick_spacing);

}  // namespace gxeplan::plot
