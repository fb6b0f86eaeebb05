#pragma once
// A chart's legend: its entries wrapped into lines, the room they take, how much of the
// curves a box over the plot would hide, and its texts and keys placed at last. The
// layout (plot/layout.h) chooses where it stands from these: inside the plot, in the
// corner whose box hides no point and crosses no curve and lies farthest from the data,
// or else in a column right of the plot, which hides nothing.

#include <cstddef>
#include <string>
#include <vector>

#include "plot/axis.h"
#include "plot/chart.h"
#include "plot/chart_style.h"
#include "plot/curves.h"
#include "plot/layout.h"

namespace gxeplan::plot {

struct LegendEntry {
  LegendKey::Kind kind = LegendKey::curve;
  std::size_t curve_index = 0;
  std::vector<std::string> lines;
};

// The legend's content, without its place: the title's lines, the entries', and the
// room they take in columns of entries.
struct LegendBlock {
  std::vector<std::string> title;
  std::vector<LegendEntry> entries;
  double line_height = 0.0;

  bool empty() const { return title.empty() && entries.empty(); }
};

// The entries of the curves that have names, then of the estimates, the target and the
// sparse cells when the chart shows them, each wrapped at widest_text.
LegendBlock legend_block(const Chart& chart, const std::vector<Curve>& curves, bool shows_target,
                         const ChartStyle& style, double widest_text);

// Its entries' room, title included: in columns, each at most most_height tall (an entry
// taller than that gets a column of its own), or in rows across at most most_width, the
// entries of a row side by side.
struct LegendSize {
  double width = 0.0;
  double height = 0.0;
  bool across = false;                           // in rows rather than columns
  std::vector<std::vector<std::size_t>> groups;  // the entries of each column or row
};
LegendSize legend_columns(const LegendBlock& block, const ChartStyle& style, double most_height);
LegendSize legend_rows(const LegendBlock& block, const ChartStyle& style, double most_width);

// The curves as the axes place them on the page, for cover() to look at once per corner:
// each point shown, whether a gap lies before it, and each estimate's interval as a bar.
struct DrawnCurve {
  struct Point {
    double x, y;
    bool after_gap;
  };
  struct Bar {
    double x, lo, hi;
  };
  std::vector<Point> points;
  std::vector<Bar> bars;
};
std::vector<DrawnCurve> drawn_curves(const std::vector<Curve>& curves, const Axis& x, const Axis& y,
                                     const ChartStyle& style);

// How much of the curves a box over the plot would hide: the points (and estimates)
// within style.legend_clearance of it, the segments between points that cross it, and how
// far it stands from the nearest point or segment.
struct Cover {
  std::size_t points = 0;
  std::size_t crossings = 0;
  double clearance = 0.0;
};
Cover cover(const Rect& box, const std::vector<DrawnCurve>& curves, const ChartStyle& style);

// The legend's texts and keys, its content's top left corner at (left, top), into layout.
void place_legend(const LegendBlock& block, const LegendSize& size, double left, double top,
                  const std::vector<bool>& markers, bool any_marked_sparse, const ChartStyle& style,
                  Layout& layout);

}  // namespace gxeplan::plot
