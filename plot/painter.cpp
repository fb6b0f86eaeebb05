/*
 * Draws a finished layout onto a Cairo context from back to front: background, sparse bands, grid
 * and level lines, curves with their markers and estimates, frame and ticks, legend keys, then
 * texts. The layout's axes turn chart values into pixels. The steps share the context's state, so
 * each sets its colour and line width before it strokes, and each clip is undone by a restore. A
 * curve's index gives both its colour and its marker's shape, which ties the plot to the legend's
 * keys.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/painter.h"

#include <algorithm>
#include <numbers>

#include "plot/cairo_text.h"
#include "plot/marker_shape.h"

namespace gxeplan::plot {
namespace {

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Saves the context's state before clipping, so the caller must pair it with cairo_restore, which
// brings back caps, joins and line width along with the old clip.
void clip_to(cairo_t* cr, const Rect& r) {
  cairo_save(cr);
  cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
  cairo_clip(cr);
}

void marker_path(cairo_t* cr, std::size_t shape, double x, double y, double r) {
  const MarkerShape m = marker_shape(shape, r);
  if (m.circle) {
    // Without a new sub-path, cairo_arc would draw a straight line to the circle from any current
    // point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, m.radius, 0.0, 2.0 * std::numbers::pi);
    return;
  }
  for (std::size_t i = 0; i < m.vertices.size(); ++i) {
    const double vx = x + m.vertices[i].dx;
    const double vy = y + m.vertices[i].dy;
    if (i == 0) {
      cairo_move_to(cr, vx, vy);
    } else {
      cairo_line_to(cr, vx, vy);
    }
  }
  // Closed, so that a hollow marker's ring gets a proper join at its last corner.
  cairo_close_path(cr);
}

// Filled, or hollow for a sparse point: the background inside a ring of its colour.
void draw_marker(cairo_t* cr, const ChartStyle& style, std::size_t shape, Colour colour, double x,
                 double y, bool hollow) {
  marker_path(cr, shape, x, y, style.marker_radius);
  if (hollow) {
    set_colour(cr, style.background);
    // The path is kept for the ring, whose stroke straddles the outline and so covers the fill's
    // edge.
    cairo_fill_preserve(cr);
    set_colour(cr, colour);
    cairo_set_line_width(cr, style.hollow_marker_width);
    cairo_stroke(cr);
  } else {
    set_colour(cr, colour);
    cairo_fill(cr);
  }
}

// A cross (x) at (x, y) on a vertical bar from y_lo to y_hi with caps at its ends.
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
  // Dashes stay set in the context: without this reset the frame and the ticks, stroked later,
  // would be dashed too.
  cairo_set_dash(cr, nullptr, 0, 0.0);
}

// The caller must have clipped to the plot. The reference and target are already heights in
// pixels, unlike the ticks, which go through the axes.
void paint_lines(const Layout& l, cairo_t* cr) {
  const ChartStyle& s = l.style;
  for (const SparseBand& band : l.sparse_bands) {
    cairo_rectangle(cr, band.left, l.plot.top, band.right - band.left, l.plot.height());
  }
  set_colour(cr, s.sparse_band);
  // The fill also clears the path, so that the bands' outlines are not stroked with the grid. With
  // no bands it paints nothing.
  cairo_fill(cr);
  set_colour(cr, s.grid);
  cairo_set_line_width(cr, s.frame_width);
  for (const Tick& tick : l.x.ticks) {
    const double x = l.x.to_pixel(tick.value);
    cairo_move_to(cr, x, l.plot.top);
    cairo_line_to(cr, x, l.plot.bottom);
  }
  for (const Tick& tick : l.y.ticks) {
    const double y = l.y.to_pixel(tick.value);
    cairo_move_to(cr, l.plot.left, y);
    cairo_line_to(cr, l.plot.right, y);
  }
  cairo_stroke(cr);
  if (l.reference) {
    set_colour(cr, s.reference_line);
    cairo_set_line_width(cr, s.reference_width);
    cairo_move_to(cr, l.plot.left, *l.reference);
    cairo_line_to(cr, l.plot.right, *l.reference);
    cairo_stroke(cr);
  }
  if (l.target) dashed_line(cr, s, l.plot.left, *l.target, l.plot.right);
}

// Three passes over the curves: all lines inside the clip, all markers outside it, then all
// estimates inside it again. So no curve's line hides another's markers, and a marker on the
// plot's edge is drawn whole.
void paint_curves(const Layout& l, cairo_t* cr) {
  const ChartStyle& s = l.style;
  clip_to(cr, l.plot);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (std::size_t i = 0; i < l.curves.size(); ++i) {
    const Curve& curve = l.curves[i];
    set_colour(cr, l.curve_colour(i));
    cairo_set_line_width(cr, s.curve_width);
    for (std::size_t j = 0; j < curve.points.size(); ++j) {
      const double x = l.x.to_pixel(curve.points[j].x);
      const double y = l.y.to_pixel(curve.points[j].y);
      // A break at j means a gap before point j: with five points and a break at 3, points 0 to 2
      // and 3 to 4 are stroked as two pieces.
      if (j == 0 || curve.breaks[j]) {
        cairo_move_to(cr, x, y);
      } else {
        cairo_line_to(cr, x, y);
      }
    }
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  for (std::size_t i = 0; i < l.curves.size(); ++i) {
    if (!l.markers[i]) continue;
    for (const ChartPoint& p : l.curves[i].points) {
      // No clip holds here, so a point beyond either axis has to be skipped. The line above still
      // ran towards it, up to the plot's edge.
      if (!l.x.shows(p.x) || !l.y.shows(p.y)) continue;
      draw_marker(cr, s, i, l.curve_colour(i), l.x.to_pixel(p.x), l.y.to_pixel(p.y), p.sparse);
    }
  }
  // Over the curves and their markers, inside the plot: an interval may reach its edge.
  clip_to(cr, l.plot);
  // Butt ends keep a bar to its interval's length, where round ones would add half the line width
  // at each end.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (std::size_t i = 0; i < l.curves.size(); ++i) {
    for (const ChartEstimate& e : l.curves[i].estimates) {
      // Only x is tested: an interval partly above or below the plot still shows the part that the
      // clip leaves.
      if (!l.x.shows(e.x)) continue;
      draw_estimate(cr, s, l.curve_colour(i), l.x.to_pixel(e.x) + s.estimate_offset,
                    l.y.to_pixel(e.y), l.y.to_pixel(e.lo), l.y.to_pixel(e.hi));
    }
  }
  cairo_restore(cr);
}

// Comes after the curves, so that the frame covers the cut ends of clipped lines. The ticks point
// outwards, down from the bottom edge and left from the left one.
void paint_frame_and_ticks(const Layout& l, cairo_t* cr) {
  const ChartStyle& s = l.style;
  set_colour(cr, s.frame);
  cairo_set_line_width(cr, s.frame_width);
  cairo_rectangle(cr, l.plot.left, l.plot.top, l.plot.width(), l.plot.height());
  for (const Tick& tick : l.x.ticks) {
    const double x = l.x.to_pixel(tick.value);
    cairo_move_to(cr, x, l.plot.bottom);
    cairo_line_to(cr, x, l.plot.bottom + s.tick_length);
  }
  for (const Tick& tick : l.y.ticks) {
    const double y = l.y.to_pixel(tick.value);
    cairo_move_to(cr, l.plot.left, y);
    cairo_line_to(cr, l.plot.left - s.tick_length, y);
  }
  cairo_stroke(cr);
}

void paint_legend_keys(const Layout& l, cairo_t* cr) {
  const ChartStyle& s = l.style;
  if (l.legend.place == LegendPlace::none) return;
  if (l.legend.framed) {
    const Rect& b = l.legend.box;
    cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
    set_colour(cr, s.background);
    // Filling the box hides the grid and curves beneath it, so it must come before the keys.
    cairo_fill_preserve(cr);
    set_colour(cr, s.legend_frame);
    cairo_set_line_width(cr, s.frame_width);
    cairo_stroke(cr);
  }
  for (const LegendKey& key : l.legend.keys) {
    const double middle_x = (key.left + key.right) / 2.0;
    switch (key.kind) {
      case LegendKey::curve:
        set_colour(cr, l.curve_colour(key.curve_index));
        cairo_set_line_width(cr, s.curve_width);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, key.left, key.middle);
        cairo_line_to(cr, key.right, key.middle);
        cairo_stroke(cr);
        if (key.marker) {
          draw_marker(cr, s, key.curve_index, l.curve_colour(key.curve_index), middle_x, key.middle,
                      false);
        }
        break;
      case LegendKey::estimate:
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        // Drawn in the frame's colour, as this key stands for no single curve, and kept a frame
        // width inside the key's top and bottom.
        draw_estimate(cr, s, s.frame, middle_x, key.middle, key.top + s.frame_width,
                      key.bottom - s.frame_width);
        break;
      case LegendKey::target:
        // A curve's key leaves round caps set, which would lengthen each dash into the gaps beside
        // it.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        dashed_line(cr, s, key.left, key.middle, key.right);
        break;
      case LegendKey::sparse:
        set_colour(cr, s.sparse_band);
        cairo_rectangle(cr, key.left, key.top + s.sparse_sample_inset, key.right - key.left,
                        key.bottom - key.top - 2.0 * s.sparse_sample_inset);
        cairo_fill(cr);
        if (key.marker) draw_marker(cr, s, 0, s.frame, middle_x, key.middle, true);
        break;
    }
  }
}

}  // namespace

void paint_chart(const Layout& l, cairo_t* cr) {
  set_colour(cr, l.style.background);
  cairo_paint(cr);
  use_layout_metrics(cr);
  // This clip serves paint_lines alone. paint_curves sets its own, since its markers must go
  // unclipped.
  clip_to(cr, l.plot);
  paint_lines(l, cr);
  cairo_restore(cr);
  paint_curves(l, cr);
  paint_frame_and_ticks(l, cr);
  paint_legend_keys(l, cr);
  const Fonts fonts(l.style.font_family);
  for (const PlacedText& text : l.texts) draw_text(cr, fonts, text, l.style.subscript);
}

}  // namespace gxeplan::plot
