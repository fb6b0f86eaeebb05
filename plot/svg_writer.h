#pragma once
// A laid-out chart written as SVG by hand, its words as <text> elements (editable in a
// vector editor, found by a search, read by a screen reader), its subscripts as <tspan>s,
// its parts in named groups (class "series", "legend", "grid", ...). No Cairo: the
// planner page builds this too, and offers the same file --plot writes.

#include <string>

#include "plot/chart.h"
#include "plot/layout.h"

namespace gxeplan::plot {

// The whole document, from its XML declaration to its last line's newline. Curves are
// written as paths through their points with the vertices that lie within a twentieth of
// a pixel of the line through their neighbours left out, so that a curve of 100,000
// points is not a file of megabytes that draws the same.
std::string chart_svg(const Chart& chart, const Layout& layout);
std::string chart_svg(const Chart& chart);

// What the chart shows in words, for its <desc> and a screen reader: "Power against
// Number of cases, one curve for each ROR E|G: 1.5, 2, 2.5."
std::string chart_description(const Chart& chart);

}  // namespace gxeplan::plot
