#include "plot/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plot/marks.h"

namespace gxeplan::plot {
namespace {

Chart with_valid_texts(Chart chart) {
  for (std::string* text :
       {&chart.title, &chart.subtitle, &chart.x_label, &chart.y_label, &chart.legend_title,
        &chart.target_label, &chart.sparse_label, &chart.estimate_label}) {
    *text = valid_utf8(*text);
  }
  for (ChartSeries& series : chart.series) series.name = valid_utf8(series.name);
  return chart;
}

}  // namespace

ChartPainter::ChartPainter(const Chart& chart, cairo_t* cr, const ChartStyle& style)
    : chart_(with_valid_texts(chart)),
      cr_(cr),
      style_(style),
      fonts_(style.font_family),
      curves_(make_curves(chart_)) {}

void ChartPainter::paint() {
  set_colour(cr_, style_.background);
  cairo_paint(cr_);
  layout();
  paint_sparse_bands();
  paint_grid();
  if (chart_.reference && y_.shows(*chart_.reference)) {
    set_colour(cr_, style_.reference_line);
    cairo_set_line_width(cr_, style_.reference_width);
    const double y = y_.to_pixel(*chart_.reference);
    cairo_move_to(cr_, x_.pixel_lo, y);
    cairo_line_to(cr_, x_.pixel_hi, y);
    cairo_stroke(cr_);
  }
  if (shows_target()) {
    dashed_line(cr_, style_, x_.pixel_lo, y_.to_pixel(*chart_.target), x_.pixel_hi);
  }
  paint_curves();
  paint_estimates();
  paint_frame_and_ticks();
  paint_titles();
  paint_legend();
}

bool ChartPainter::shows_target() const { return chart_.target && y_.shows(*chart_.target); }

// A sparse point on any curve, or on a curve drawn with markers, where it shows hollow.
bool ChartPainter::any_sparse(bool marked_curves_only) const {
  for (const Curve& curve : curves_) {
    if (marked_curves_only && !with_markers(curve)) continue;
    for (const ChartPoint& p : curve.points) {
      if (p.sparse) return true;
    }
  }
  return false;
}

bool ChartPainter::any_estimate() const {
  for (const Curve& curve : curves_) {
    if (!curve.estimates.empty()) return true;
  }
  return false;
}

bool ChartPainter::with_markers(const Curve& curve) const {
  if (curve.points.size() < 2) return true;
  const double along = x_.to_pixel(curve.points.back().x) - x_.to_pixel(curve.points.front().x);
  if (along <= 0.0) return true;  // all at one x: the markers are all there is to see
  return along / static_cast<double>(curve.points.size() - 1) >= style_.smallest_marker_spacing;
}

double ChartPainter::tick_label_height() const {
  return style_.tick_label_size * style_.line_spacing;
}

void ChartPainter::layout() {
  layout_plot_top_and_bottom(layout_titles());
  const double widest_y_label = layout_y_axis();
  const double legend_width = layout_legend();
  layout_plot_sides(widest_y_label, legend_width);
  layout_x_axis();
}

// Title and subtitle wrapped across the whole width; returns where they end.
double ChartPainter::layout_titles() {
  const ChartStyle& s = style_;
  fonts_.use(cr_, s.title_size, true);
  title_ =
      wrap(cr_, chart_.title, chart_.width - 2.0 * s.margin, s.most_title_lines, style_.subscript);
  fonts_.use(cr_, s.subtitle_size);
  subtitle_ = wrap(cr_, chart_.subtitle, chart_.width - 2.0 * s.margin, s.most_subtitle_lines,
                   style_.subscript);
  double top = s.margin;
  top += static_cast<double>(title_.size()) * s.title_size * s.line_spacing;
  top += static_cast<double>(subtitle_.size()) * s.subtitle_size * s.line_spacing;
  if (!title_.empty() || !subtitle_.empty()) top += s.title_gap;
  return top;
}

// Below the titles, above the x axis' tick labels and its title.
void ChartPainter::layout_plot_top_and_bottom(double below_titles) {
  const ChartStyle& s = style_;
  double bottom = chart_.height - s.margin;
  if (!chart_.x_label.empty()) bottom -= s.axis_label_size * s.line_spacing + s.x_axis_title_gap;
  bottom -= tick_label_height() + s.tick_length + s.x_tick_label_room;
  plot_top_ = below_titles + s.tick_label_size / 2.0;  // room for half the top tick label
  plot_bottom_ = bottom;
}

// The y axis before the x axis: its labels' width sets the left side of the plot, and so
// the x axis' length. Returns the width of the widest y tick label.
double ChartPainter::layout_y_axis() {
  const ChartStyle& s = style_;
  fonts_.use(cr_, s.tick_label_size);
  const double plot_height = plot_bottom_ - plot_top_;
  const bool log = chart_.y_scale == ChartScale::log;
  const Domain data = y_domain(chart_, curves_, plot_height, s.y_range_tick_spacing);
  const Domain y_data = log ? widen_log(data) : widen(data);
  y_ = log ? make_log_axis(y_data, s.axis_padding) : make_axis(y_data, s.axis_padding);
  y_.pixel_lo = plot_bottom_;
  y_.pixel_hi = plot_top_;
  const double least_room = tick_label_height() + s.y_tick_label_gap;
  const TicksFit fits = [&](const std::vector<Tick>& ticks) {
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      if (std::fabs(y_.to_pixel(ticks[i].value) - y_.to_pixel(ticks[i - 1].value)) < least_room) {
        return false;
      }
    }
    return true;
  };
  y_.ticks = log ? choose_log_ticks(y_data, plot_height, s.y_tick_spacing, fits)
                 : choose_ticks(y_data, plot_height, s.y_tick_spacing, fits);
  double widest_label = 0.0;
  for (const Tick& tick : y_.ticks) {
    widest_label = std::max(widest_label, text_width(cr_, tick.label, style_.subscript));
  }
  return widest_label;
}

// The legend's entries and title, wrapped, in a column at the right margin. Returns the
// column's width.
double ChartPainter::layout_legend() {
  const ChartStyle& s = style_;
  legend_.clear();
  fonts_.use(cr_, s.legend_size);
  const double widest_text = chart_.width * s.legend_text_share;
  const auto lines = [&](const std::string& text) {
    return wrap(cr_, text, widest_text, s.most_legend_lines, style_.subscript);
  };
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    // A lone unnamed curve needs no legend.
    if (curves_[i].name.empty()) continue;
    legend_.push_back({LegendEntry::curve, i, lines(curves_[i].name)});
  }
  if (any_estimate()) legend_.push_back({LegendEntry::estimate, 0, lines(chart_.estimate_label)});
  if (shows_target()) legend_.push_back({LegendEntry::target, 0, lines(chart_.target_label)});
  if (any_sparse()) legend_.push_back({LegendEntry::sparse, 0, lines(chart_.sparse_label)});
  const double sample = s.legend_sample + s.legend_sample_gap;
  double legend_width = 0.0;
  for (const LegendEntry& entry : legend_) {
    for (const std::string& line : entry.lines) {
      legend_width = std::max(legend_width, sample + text_width(cr_, line, style_.subscript));
    }
  }
  fonts_.use(cr_, s.legend_size, true);
  legend_title_ =
      wrap(cr_, chart_.legend_title, sample + widest_text, s.most_legend_lines, style_.subscript);
  for (const std::string& line : legend_title_) {
    legend_width = std::max(legend_width, text_width(cr_, line, style_.subscript));
  }
  legend_left_ = chart_.width - s.margin - legend_width;
  return legend_width;
}

// Right of the y axis' title and tick labels, left of the legend.
void ChartPainter::layout_plot_sides(double widest_y_label, double legend_width) {
  const ChartStyle& s = style_;
  double left = s.margin;
  if (!chart_.y_label.empty()) left += s.axis_label_size * s.line_spacing + s.y_axis_title_gap;
  left += widest_y_label + s.tick_length + s.y_tick_label_room;
  plot_left_ = left;
  const bool no_legend = legend_.empty() && legend_title_.empty();
  plot_right_ = chart_.width - s.margin - (no_legend ? 0.0 : legend_width + s.legend_gap);
  plot_right_ -= s.x_label_overhang;
}

// The x axis along the plot's width, its labels kept apart by at least x_tick_label_gap.
void ChartPainter::layout_x_axis() {
  const ChartStyle& s = style_;
  fonts_.use(cr_, s.tick_label_size);
  const double plot_width = plot_right_ - plot_left_;
  // Without data the x axis spans 0 to 1, as the y axis of a power does (1 to 10 on a
  // logarithmic one).
  const bool log = chart_.x_scale == ChartScale::log;
  const std::optional<Domain> data = data_domain(curves_, true);
  const Domain x_data =
      log ? widen_log(data.value_or(Domain{1.0, 10.0})) : widen(data.value_or(Domain{0.0, 1.0}));
  x_ = log ? make_log_axis(x_data, s.axis_padding) : make_axis(x_data, s.axis_padding);
  x_.pixel_lo = plot_left_;
  x_.pixel_hi = plot_right_;
  const TicksFit fits = [&](const std::vector<Tick>& ticks) {
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      const double room = x_.to_pixel(ticks[i].value) - x_.to_pixel(ticks[i - 1].value);
      const double needed = (text_width(cr_, ticks[i].label, style_.subscript) +
                             text_width(cr_, ticks[i - 1].label, style_.subscript)) /
                                2.0 +
                            s.x_tick_label_gap;
      if (room < needed) return false;
    }
    return true;
  };
  x_.ticks = log ? choose_log_ticks(x_data, plot_width, s.x_tick_spacing, fits, true)
                 : choose_ticks(x_data, plot_width, s.x_tick_spacing, fits);
}

void ChartPainter::clip_to_plot() {
  cairo_save(cr_);
  cairo_rectangle(cr_, plot_left_, plot_top_, plot_right_ - plot_left_, plot_bottom_ - plot_top_);
  cairo_clip(cr_);
}

// Over each sparse point, the stretch of x half-way to its neighbours on its curve.
void ChartPainter::paint_sparse_bands() {
  clip_to_plot();
  set_colour(cr_, style_.sparse_band);
  for (const Curve& curve : curves_) {
    const std::vector<ChartPoint>& points = curve.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (!points[i].sparse) continue;
      const double here = x_.to_pixel(points[i].x);
      const double from = i == 0 ? plot_left_ : (x_.to_pixel(points[i - 1].x) + here) / 2.0;
      const double to =
          i + 1 == points.size() ? plot_right_ : (here + x_.to_pixel(points[i + 1].x)) / 2.0;
      cairo_rectangle(cr_, from, plot_top_, std::max(to - from, style_.narrowest_sparse_band),
                      plot_bottom_ - plot_top_);
    }
  }
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void ChartPainter::paint_grid() {
  set_colour(cr_, style_.grid);
  cairo_set_line_width(cr_, style_.frame_width);
  for (const Tick& tick : x_.ticks) {
    const double x = x_.to_pixel(tick.value);
    cairo_move_to(cr_, x, plot_top_);
    cairo_line_to(cr_, x, plot_bottom_);
  }
  for (const Tick& tick : y_.ticks) {
    const double y = y_.to_pixel(tick.value);
    cairo_move_to(cr_, plot_left_, y);
    cairo_line_to(cr_, plot_right_, y);
  }
  cairo_stroke(cr_);
}

Colour ChartPainter::curve_colour(std::size_t curve) const {
  return style_.curve_colours[curve % style_.curve_colours.size()];
}

void ChartPainter::paint_curves() {
  clip_to_plot();
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    const Curve& curve = curves_[i];
    set_colour(cr_, curve_colour(i));
    cairo_set_line_width(cr_, style_.curve_width);
    for (std::size_t j = 0; j < curve.points.size(); ++j) {
      const double x = x_.to_pixel(curve.points[j].x);
      const double y = y_.to_pixel(curve.points[j].y);
      if (j == 0 || curve.breaks[j]) {
        cairo_move_to(cr_, x, y);
      } else {
        cairo_line_to(cr_, x, y);
      }
    }
    cairo_stroke(cr_);
  }
  cairo_restore(cr_);
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    const Curve& curve = curves_[i];
    if (!with_markers(curve)) continue;
    for (const ChartPoint& p : curve.points) {
      if (!x_.shows(p.x) || !y_.shows(p.y)) continue;
      draw_marker(cr_, style_, i, curve_colour(i), x_.to_pixel(p.x), y_.to_pixel(p.y), p.sparse);
    }
  }
}

// Over the curves and their markers, inside the plot: an interval may reach its edge.
void ChartPainter::paint_estimates() {
  clip_to_plot();
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    for (const ChartEstimate& e : curves_[i].estimates) {
      if (!x_.shows(e.x)) continue;
      draw_estimate(cr_, style_, curve_colour(i), x_.to_pixel(e.x) + style_.estimate_offset,
                    y_.to_pixel(e.y), y_.to_pixel(e.lo), y_.to_pixel(e.hi));
    }
  }
  cairo_restore(cr_);
}

void ChartPainter::paint_frame_and_ticks() {
  const ChartStyle& s = style_;
  set_colour(cr_, s.frame);
  cairo_set_line_width(cr_, s.frame_width);
  cairo_rectangle(cr_, plot_left_, plot_top_, plot_right_ - plot_left_, plot_bottom_ - plot_top_);
  for (const Tick& tick : x_.ticks) {
    const double x = x_.to_pixel(tick.value);
    cairo_move_to(cr_, x, plot_bottom_);
    cairo_line_to(cr_, x, plot_bottom_ + s.tick_length);
  }
  for (const Tick& tick : y_.ticks) {
    const double y = y_.to_pixel(tick.value);
    cairo_move_to(cr_, plot_left_, y);
    cairo_line_to(cr_, plot_left_ - s.tick_length, y);
  }
  cairo_stroke(cr_);

  fonts_.use(cr_, s.tick_label_size);
  set_colour(cr_, s.text);
  const double ascent = font_metrics(cr_).ascent;
  for (const Tick& tick : x_.ticks) {
    draw_text(cr_, tick.label, x_.to_pixel(tick.value),
              plot_bottom_ + s.tick_length + s.x_tick_label_offset + ascent, Align::centre,
              style_.subscript);
  }
  for (const Tick& tick : y_.ticks) {
    draw_text_middle(cr_, tick.label, plot_left_ - s.tick_length - s.y_tick_label_offset,
                     y_.to_pixel(tick.value), Align::right, style_.subscript);
  }
}

void ChartPainter::paint_titles() {
  const ChartStyle& s = style_;
  set_colour(cr_, s.text);
  double y = s.margin;
  // Each line's baseline sits its line spacing's extra above the bottom of its line.
  fonts_.use(cr_, s.title_size, true);
  for (const std::string& line : title_) {
    y += s.title_size * s.line_spacing;
    draw_text(cr_, line, chart_.width / 2.0, y - s.title_size * (s.line_spacing - 1.0),
              Align::centre, style_.subscript);
  }
  fonts_.use(cr_, s.subtitle_size);
  set_colour(cr_, s.subtle_text);
  for (const std::string& line : subtitle_) {
    y += s.subtitle_size * s.line_spacing;
    draw_text(cr_, line, chart_.width / 2.0, y - s.subtitle_size * (s.line_spacing - 1.0),
              Align::centre, style_.subscript);
  }

  fonts_.use(cr_, s.axis_label_size);
  set_colour(cr_, s.text);
  if (!chart_.x_label.empty()) {
    draw_text(cr_, chart_.x_label, (plot_left_ + plot_right_) / 2.0,
              chart_.height - s.margin - font_metrics(cr_).descent, Align::centre,
              style_.subscript);
  }
  if (!chart_.y_label.empty()) {
    cairo_save(cr_);
    cairo_translate(cr_, s.margin + font_metrics(cr_).ascent, (plot_top_ + plot_bottom_) / 2.0);
    cairo_rotate(cr_, -std::numbers::pi / 2.0);
    draw_text(cr_, chart_.y_label, 0.0, 0.0, Align::centre, style_.subscript);
    cairo_restore(cr_);
  }
}

void ChartPainter::paint_legend() {
  const ChartStyle& s = style_;
  const double left = legend_left_;
  const double sample_middle = left + s.legend_sample / 2.0;
  double y = plot_top_;
  set_colour(cr_, s.text);
  fonts_.use(cr_, s.legend_size, true);
  const double line_height = s.legend_size * s.line_spacing;
  for (const std::string& line : legend_title_) {
    draw_text_middle(cr_, line, left, y + line_height / 2.0, Align::left, style_.subscript);
    y += line_height;
  }
  if (!legend_title_.empty()) y += s.legend_title_gap;
  fonts_.use(cr_, s.legend_size);
  for (std::size_t e = 0; e < legend_.size(); ++e) {
    const LegendEntry& entry = legend_[e];
    // The notes on the target and the sparse cells stand apart from the curves.
    if (e > 0 && entry.kind != LegendEntry::curve && legend_[e - 1].kind == LegendEntry::curve) {
      y += s.legend_notes_gap;
    }
    const double middle = y + line_height / 2.0;
    switch (entry.kind) {
      case LegendEntry::curve:
        set_colour(cr_, curve_colour(entry.index));
        cairo_set_line_width(cr_, s.curve_width);
        cairo_move_to(cr_, left, middle);
        cairo_line_to(cr_, left + s.legend_sample, middle);
        cairo_stroke(cr_);
        if (with_markers(curves_[entry.index])) {
          draw_marker(cr_, s, entry.index, curve_colour(entry.index), sample_middle, middle, false);
        }
        break;
      case LegendEntry::estimate:
        draw_estimate(cr_, s, s.frame, sample_middle, middle, middle - line_height / 2.0 + 1.0,
                      middle + line_height / 2.0 - 1.0);
        break;
      case LegendEntry::target:
        dashed_line(cr_, s, left, middle, left + s.legend_sample);
        break;
      case LegendEntry::sparse:
        set_colour(cr_, s.sparse_band);
        cairo_rectangle(cr_, left, y + s.sparse_sample_inset, s.legend_sample,
                        line_height - 2.0 * s.sparse_sample_inset);
        cairo_fill(cr_);
        if (any_sparse(/*marked_curves_only=*/true)) {
          draw_marker(cr_, s, 0, s.frame, sample_middle, middle, true);
        }
        break;
    }
    set_colour(cr_, s.text);
    fonts_.use(cr_, s.legend_size);
    for (const std::string& line : entry.lines) {
      draw_text_middle(cr_, line, left + s.legend_sample + s.legend_sample_gap,
                       y + line_height / 2.0, Align::left, style_.subscript);
      y += line_height;
    }
    y += s.legend_entry_gap;
  }
}

}  // namespace gxeplan::plot
