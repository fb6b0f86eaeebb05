#pragma once
// The chart of a planning table as data: power (0 to 1) against the number of cases, one
// curve per value of another parameter, or the total sample size against a parameter;
// its texts, axes, curves and marks, and its size. plot/layout.h lays it out once for
// every face: plot/svg_writer.h writes the layout as SVG (--plot's SVG, and the page's
// chart and download), plot/chart_file.h draws it with Cairo into PNG and PDF, and R's
// plot() draws it in base graphics.

#include <optional>
#include <string>
#include <vector>

namespace gxeplan {

enum class ChartScale { linear, log };

struct ChartPoint {
  double x = 0.0;
  double y = 0.0;
  bool sparse = false;  // the row's sparse-cell check found an expected count below 5
};

// A value found another way beside a curve's point, with its interval: a simulated power
// and its 95 % Monte Carlo interval, say.
struct ChartEstimate {
  double x = 0.0;
  double y = 0.0;
  double lo = 0.0;
  double hi = 0.0;
};

struct ChartSeries {
  std::string name;  // the legend's text for this curve, e.g. "1.5"
  std::vector<ChartPoint> points;
  // Drawn in the curve's colour as a cross on a vertical bar from lo to hi, a little right
  // of the curve's point at the same x, so that neither hides the other.
  std::vector<ChartEstimate> estimates = {};
};

// The values an axis can take: a share (a power, a prevalence) lies in 0 to 1.
struct ChartBounds {
  double lo = 0.0;
  double hi = 1.0;
};

struct Chart {
  std::string title;     // none when empty, and its room goes to the plot
  std::string subtitle;  // the fixed parameters, say; wrapped to the chart's width
  std::string x_label;   // with its unit, e.g. "Number of cases"
  std::string y_label;
  // The x axis stays inside these: a lone target power of 0.8 spans 0 to 1 rather than
  // 0.3 to 1.3, the half unit either way that a lone count gets.
  std::optional<ChartBounds> x_bounds;
  // The y axis spans [y_min, y_max] (0 to 1 for a power), or the data when y_auto; an
  // automatic axis starts at 0 for data that are all positive, as totals are.
  bool y_auto = false;
  double y_min = 0.0;
  double y_max = 1.0;
  // A logarithmic y axis (for a ratio of odds ratios) always spans the data, and leaves
  // out the points at or below 0.
  ChartScale y_scale = ChartScale::linear;
  // A logarithmic x axis (for values spread over decades: a scan's screening level, its
  // number of SNPs) spans the data and leaves out the points at or below 0.
  ChartScale x_scale = ChartScale::linear;
  // A solid horizontal line, at a ratio of 1 (no effect) say; the y axis takes it in.
  std::optional<double> reference;
  std::string legend_title;  // names the parameter that varies between the curves
  std::vector<ChartSeries> series;
  std::optional<double> target;  // a dashed horizontal line, e.g. at the target power
  std::string target_label = "Target";
  // The legend's entry for the shaded region and hollow markers of sparse points,
  // shown only when some point is sparse.
  std::string sparse_label = "Expected count < 5 in some cell";
  // The legend's entry for the estimates, shown only when some series has one.
  std::string estimate_label = "Simulated, 95 % Monte Carlo interval";
  // In CSS pixels (1/96 inch): the SVG's size, the PNG's before png_scale, and the PDF's
  // page in points (1/72 inch) times 3/4: 800 x 520 pixels make 600 x 390 points.
  double width = 800.0;
  double height = 520.0;
  // PNG pixels per CSS pixel: 300 per inch, as print asks (2500 x 1625 pixels for the
  // 600 x 390 points above).
  double png_scale = 300.0 / 96.0;
  // The text and every length of the style (plot/chart_style.h) times this; 0 chooses it
  // from the size (plot/layout.h), so that text keeps a size that can be read whatever
  // the size of the chart. A screen sets 1, the style's own sizes in its pixels.
  double text_scale = 0.0;
};

}  // namespace gxeplan
