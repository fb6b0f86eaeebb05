#include "plot/marks.h"

#include <numbers>

namespace gxeplan::plot {
namespace {

// Five shapes in turn, so that curves differ in grey as well, each of about the area of
// the first: a circle of radius r (3.1 r^2), a square (3.2 r^2), a triangle pointing up
// (2.2 r^2, its centroid 0.13 r off the point), a diamond (2.9 r^2) and a triangle
// pointing down.
void marker_path(cairo_t* cr, std::size_t shape, double x, double y, double r) {
  switch (shape % 5) {
    case 0:
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, r, 0.0, 2.0 * std::numbers::pi);
      break;
    case 1:
      cairo_rectangle(cr, x - r * 0.9, y - r * 0.9, r * 1.8, r * 1.8);
      break;
    case 2:
      cairo_move_to(cr, x, y - r * 1.2);
      cairo_line_to(cr, x + r * 1.1, y + r * 0.8);
      cairo_line_to(cr, x - r * 1.1, y + r * 0.8);
      cairo_close_path(cr);
      break;
    case 3:
      cairo_move_to(cr, x, y - r * 1.3);
      cairo_line_to(cr, x + r * 1.1, y);
      cairo_line_to(cr, x, y + r * 1.3);
      cairo_line_to(cr, x - r * 1.1, y);
      cairo_close_path(cr);
      break;
    default:
      cairo_move_to(cr, x, y + r * 1.2);
      cairo_line_to(cr, x + r * 1.1, y - r * 0.8);
      cairo_line_to(cr, x - r * 1.1, y - r * 0.8);
      cairo_close_path(cr);
      break;
  }
}

}  // namespace

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

void draw_marker(cairo_t* cr, const ChartStyle& style, std::size_t shape, Colour colour, double x,
                 double y, bool hollow) {
  marker_path(cr, shape, x, y, style.marker_radius);
  if (hollow) {
    set_colour(cr, style.background);
    cairo_fill_preserve(cr);
    set_colour(cr, colour);
    cairo_set_line_width(cr, style.hollow_marker_width);
    cairo_stroke(cr);
  } else {
    set_colour(cr, colour);
    cairo_fill(cr);
  }
}

void draw_estimate(cairo_t* cr, const ChartStyle& style, Colour colour, double x, double y,
                   double y_lo, double y_hi) {
  set_colour(cr, colour);
  cairo_set_line_width(cr, style.estimate_width);
  cairo_move_to(cr, x, y_lo);
  cairo_line_to(cr, x, y_hi);
  for (double end : {y_lo, y_hi}) {
    cairo_move_to(cr, x - style.estimate_cap, end);
    cairo_line_to(cr, x + style.estimate_cap, end);
  }
  const double r = style.estimate_cross;
  cairo_move_to(cr, x - r, y - r);
  cairo_line_to(cr, x + r, y + r);
  cairo_move_to(cr, x - r, y + r);
  cairo_line_to(cr, x + r, y - r);
  cairo_stroke(cr);
}

void dashed_line(cairo_t* cr, const ChartStyle& style, double x0, double y, double x1) {
  set_colour(cr, style.target_line);
  cairo_set_line_width(cr, style.target_width);
  cairo_set_dash(cr, style.target_dashes.data(), static_cast<int>(style.target_dashes.size()), 0.0);
  cairo_move_to(cr, x0, y);
  cairo_line_to(cr, x1, y);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0.0);
}

}  // namespace gxeplan::plot
