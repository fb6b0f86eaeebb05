#pragma once
// Draws one chart onto a Cairo context: lays out the titles, the axes and the legend
// around the plot, then paints them.

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "plot/axis.h"
#include "plot/chart.h"
#include "plot/chart_style.h"
#include "plot/curves.h"
#include "plot/text.h"

namespace gxeplan::plot {

class ChartPainter {
 public:
  ChartPainter(const Chart& chart, cairo_t* cr, const ChartStyle& style = kChartStyle);

  // The whole chart, background included, in CSS pixels from the context's origin.
  void paint();

 private:
  struct LegendEntry {
    enum Kind { curve, estimate, target, sparse } kind;
    std::size_t index = 0;
    std::vector<std::string> lines;
  };

  bool shows_target() const;
  bool any_sparse(bool marked_curves_only = false) const;
  bool any_estimate() const;
  bool with_markers(const Curve& curve) const;
  Colour curve_colour(std::size_t curve) const;

  // The layout, in the order its steps depend on one another: the titles set the top of
  // the plot, the x axis' title and labels its bottom; the y axis' labels then set its
  // left side and the legend its right side, which give the x axis its length.
  void layout();
  double layout_titles();
  void layout_plot_top_and_bottom(double below_titles);
  double layout_y_axis();
  double layout_legend();
  void layout_plot_sides(double widest_y_label, double legend_width);
  void layout_x_axis();
  double tick_label_height() const;

  void clip_to_plot();
  void paint_sparse_bands();
  void paint_grid();
  void paint_curves();
  void paint_estimates();
  void paint_frame_and_ticks();
  void paint_titles();
  void paint_legend();

  const Chart chart_;
  cairo_t* cr_;
  const ChartStyle& style_;
  Fonts fonts_;
  std::vector<Curve> curves_;
  std::vector<LegendEntry> legend_;
  std::vector<std::string> legend_title_;
  std::vector<std::string> title_;
  std::vector<std::string> subtitle_;
  Axis x_;
  Axis y_;
  double legend_left_ = 0.0;
  double plot_left_ = 0.0;
  double plot_right_ = 0.0;
  double plot_top_ = 0.0;
  double plot_bottom_ = 0.0;
};

}  // namespace gxeplan::plot
