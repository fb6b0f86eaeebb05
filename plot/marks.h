#pragma once
// The marks of a chart other than text: colours, markers and the dashed target line.

#include <cairo.h>

#include <cstddef>

#include "plot/chart_style.h"

namespace gxeplan::plot {

void set_colour(cairo_t* cr, Colour c);

// A marker of one of five shapes, chosen by shape: filled, or hollow for a sparse point.
void draw_marker(cairo_t* cr, const ChartStyle& style, std::size_t shape, Colour colour, double x,
                 double y, bool hollow);

// An estimate with its interval: a cross (×) at (x, y) on a vertical bar from y_lo to y_hi
// with caps at its ends, all in colour; pixels, y growing downwards.
void draw_estimate(cairo_t* cr, const ChartStyle& style, Colour colour, double x, double y,
                   double y_lo, double y_hi);

// The target's dashed line, across from x0 to x1 at y.
void dashed_line(cairo_t* cr, const ChartStyle& style, double x0, double y, double x1);

}  // namespace gxeplan::plot
