#include "plot/painter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plot/chart_style.h"
#include "plot/marks.h"

namespace gxeplan::plot {
namespace {

Chart with_valid_texts(Chart chart) {
  for (std::string* text : {&chart.title, &chart.subtitle, &chart.x_label, &chart.y_label,
                            &chart.legend_title, &chart.target_label, &chart.sparse_label}) {
    *text = valid_utf8(*text);
  }
  for (ChartSeries& series : chart.series) series.name = valid_utf8(series.name);
  return chart;
}

}  // namespace

ChartPainter::ChartPainter(const Chart& chart, cairo_t* cr)
    : chart_(with_valid_texts(chart)), cr_(cr), fonts_(kFontFace), curves_(make_curves(chart_)) {}

void ChartPainter::paint() {
  cairo_set_source_rgb(cr_, 1.0, 1.0, 1.0);
  cairo_paint(cr_);
  layout();
  paint_sparse_bands();
  paint_grid();
  if (shows_target()) {
    dashed_line(cr_, x_.pixel_lo, y_.to_pixel(*chart_.target), x_.pixel_hi);
  }
  paint_curves();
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

bool ChartPainter::with_markers(const Curve& curve) const {
  if (curve.points.size() < 2) return true;
  const double along = x_.to_pixel(curve.points.back().x) - x_.to_pixel(curve.points.front().x);
  if (along <= 0.0) return true;  // all at one x: the markers are all there is to see
  return along / static_cast<double>(curve.points.size() - 1) >= kSmallestMarkerSpacing;
}

void ChartPainter::layout() {
  const double width = chart_.width;
  const double height = chart_.height;

  // Title and subtitle across the whole width.
  fonts_.use(cr_, kTitleSize, true);
  title_ = wrap(cr_, chart_.title, width - 2.0 * kMargin, kMostTitleLines);
  fonts_.use(cr_, kSubtitleSize);
  subtitle_ = wrap(cr_, chart_.subtitle, width - 2.0 * kMargin, kMostSubtitleLines);
  double top = kMargin;
  top += static_cast<double>(title_.size()) * kTitleSize * kLineSpacing;
  top += static_cast<double>(subtitle_.size()) * kSubtitleSize * kLineSpacing;
  if (!title_.empty() || !subtitle_.empty()) top += 10.0;

  fonts_.use(cr_, kTickLabelSize);
  const double tick_label_height = kTickLabelSize * kLineSpacing;
  double bottom = height - kMargin;
  if (!chart_.x_label.empty()) bottom -= kAxisLabelSize * kLineSpacing + 4.0;
  bottom -= tick_label_height + kTickLength + 4.0;

  plot_top_ = top + kTickLabelSize / 2.0;  // room for half the top tick label
  plot_bottom_ = bottom;

  // The y axis first: its labels' width sets the left margin, and so the x axis' length.
  const double plot_height = plot_bottom_ - plot_top_;
  const Domain y_data = widen(y_domain(chart_, curves_, plot_height));
  y_ = make_axis(y_data, kAxisPadding);
  y_.pixel_lo = plot_bottom_;
  y_.pixel_hi = plot_top_;
  y_.ticks = choose_ticks(y_data, plot_height, 42.0, [&](const std::vector<Tick>& ticks) {
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      if (std::fabs(y_.to_pixel(ticks[i].value) - y_.to_pixel(ticks[i - 1].value)) <
          tick_label_height + 2.0) {
        return false;
      }
    }
    return true;
  });
  double widest_label = 0.0;
  for (const Tick& tick : y_.ticks)
    widest_label = std::max(widest_label, text_width(cr_, tick.label));

  // The legend takes a column on the right, outside the plot, so that it never hides
  // a curve.
  legend_.clear();
  fonts_.use(cr_, kLegendSize);
  const double widest_text = width * 0.21;
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    // A lone unnamed curve needs no legend.
    if (curves_[i].name.empty()) continue;
    legend_.push_back({LegendEntry::curve, i, wrap(cr_, curves_[i].name, widest_text)});
  }
  if (shows_target()) {
    legend_.push_back({LegendEntry::target, 0, wrap(cr_, chart_.target_label, widest_text)});
  }
  if (any_sparse()) {
    legend_.push_back({LegendEntry::sparse, 0, wrap(cr_, chart_.sparse_label, widest_text)});
  }
  double legend_width = 0.0;
  for (const LegendEntry& entry : legend_) {
    for (const std::string& line : entry.lines) {
      legend_width = std::max(legend_width, kLegendSample + kLegendGap + text_width(cr_, line));
    }
  }
  fonts_.use(cr_, kLegendSize, true);
  legend_title_ = wrap(cr_, chart_.legend_title, kLegendSample + kLegendGap + widest_text);
  for (const std::string& line : legend_title_) {
    legend_width = std::max(legend_width, text_width(cr_, line));
  }
  legend_left_ = width - kMargin - legend_width;

  double left = kMargin;
  if (!chart_.y_label.empty()) left += kAxisLabelSize * kLineSpacing + 6.0;
  left += widest_label + kTickLength + 5.0;
  plot_left_ = left;
  plot_right_ =
      width - kMargin - (legend_.empty() && legend_title_.empty() ? 0.0 : legend_width + 24.0);
  // The last x tick label may hang half its width past the plot.
  plot_right_ -= 12.0;

  fonts_.use(cr_, kTickLabelSize);
  const double plot_width = plot_right_ - plot_left_;
  const Domain x_data = widen(data_domain(curves_, true).value_or(Domain{0.0, 1.0}));
  x_ = make_axis(x_data, kAxisPadding);
  x_.pixel_lo = plot_left_;
  x_.pixel_hi = plot_right_;
  x_.ticks = choose_ticks(x_data, plot_width, 70.0, [&](const std::vector<Tick>& ticks) {
    for (std::size_t i = 1; i < ticks.size(); ++i) {
      const double room = x_.to_pixel(ticks[i].value) - x_.to_pixel(ticks[i - 1].value);
      const double needed =
          (text_width(cr_, ticks[i].label) + text_width(cr_, ticks[i - 1].label)) / 2.0 + 12.0;
      if (room < needed) return false;
    }
    return true;
  });
}

void ChartPainter::clip_to_plot() {
  cairo_save(cr_);
  cairo_rectangle(cr_, plot_left_, plot_top_, plot_right_ - plot_left_, plot_bottom_ - plot_top_);
  cairo_clip(cr_);
}

// Over each sparse point, the stretch of x half-way to its neighbours on its curve.
void ChartPainter::paint_sparse_bands() {
  clip_to_plot();
  set_colour(cr_, kSparseBand);
  for (const Curve& curve : curves_) {
    const std::vector<ChartPoint>& points = curve.points;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (!points[i].sparse) continue;
      const double here = x_.to_pixel(points[i].x);
      const double from = i == 0 ? plot_left_ : (x_.to_pixel(points[i - 1].x) + here) / 2.0;
      const double to =
          i + 1 == points.size() ? plot_right_ : (here + x_.to_pixel(points[i + 1].x)) / 2.0;
      cairo_rectangle(cr_, from, plot_top_, std::max(to - from, 1.0), plot_bottom_ - plot_top_);
    }
  }
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void ChartPainter::paint_grid() {
  set_colour(cr_, kGrid);
  cairo_set_line_width(cr_, 1.0);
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

void ChartPainter::paint_curves() {
  clip_to_plot();
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  for (std::size_t i = 0; i < curves_.size(); ++i) {
    const Curve& curve = curves_[i];
    set_colour(cr_, kCurveColours[i % kColourCount]);
    cairo_set_line_width(cr_, kCurveWidth);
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
      draw_marker(cr_, i, kCurveColours[i % kColourCount], x_.to_pixel(p.x), y_.to_pixel(p.y),
                  p.sparse);
    }
  }
}

void ChartPainter::paint_frame_and_ticks() {
  set_colour(cr_, kFrame);
  cairo_set_line_width(cr_, 1.0);
  cairo_rectangle(cr_, plot_left_, plot_top_, plot_right_ - plot_left_, plot_bottom_ - plot_top_);
  for (const Tick& tick : x_.ticks) {
    const double x = x_.to_pixel(tick.value);
    cairo_move_to(cr_, x, plot_bottom_);
    cairo_line_to(cr_, x, plot_bottom_ + kTickLength);
  }
  for (const Tick& tick : y_.ticks) {
    const double y = y_.to_pixel(tick.value);
    cairo_move_to(cr_, plot_left_, y);
    cairo_line_to(cr_, plot_left_ - kTickLength, y);
  }
  cairo_stroke(cr_);

  fonts_.use(cr_, kTickLabelSize);
  set_colour(cr_, kText);
  const double ascent = font_metrics(cr_).ascent;
  for (const Tick& tick : x_.ticks) {
    draw_text(cr_, tick.label, x_.to_pixel(tick.value), plot_bottom_ + kTickLength + 3.0 + ascent,
              Align::centre);
  }
  for (const Tick& tick : y_.ticks) {
    draw_text_middle(cr_, tick.label, plot_left_ - kTickLength - 4.0, y_.to_pixel(tick.value),
                     Align::right);
  }
}

void ChartPainter::paint_titles() {
  set_colour(cr_, kText);
  double y = kMargin;
  fonts_.use(cr_, kTitleSize, true);
  for (const std::string& line : title_) {
    y += kTitleSize * kLineSpacing;
    draw_text(cr_, line, chart_.width / 2.0, y - kTitleSize * (kLineSpacing - 1.0), Align::centre);
  }
  fonts_.use(cr_, kSubtitleSize);
  set_colour(cr_, kSubtleText);
  for (const std::string& line : subtitle_) {
    y += kSubtitleSize * kLineSpacing;
    draw_text(cr_, line, chart_.width / 2.0, y - kSubtitleSize * (kLineSpacing - 1.0),
              Align::centre);
  }

  fonts_.use(cr_, kAxisLabelSize);
  set_colour(cr_, kText);
  if (!chart_.x_label.empty()) {
    draw_text(cr_, chart_.x_label, (plot_left_ + plot_right_) / 2.0,
              chart_.height - kMargin - font_metrics(cr_).descent, Align::centre);
  }
  if (!chart_.y_label.empty()) {
    cairo_save(cr_);
    cairo_translate(cr_, kMargin + font_metrics(cr_).ascent, (plot_top_ + plot_bottom_) / 2.0);
    cairo_rotate(cr_, -std::numbers::pi / 2.0);
    draw_text(cr_, chart_.y_label, 0.0, 0.0, Align::centre);
    cairo_restore(cr_);
  }
}

void ChartPainter::paint_legend() {
  const double left = legend_left_;
  double y = plot_top_;
  set_colour(cr_, kText);
  fonts_.use(cr_, kLegendSize, true);
  const double line_height = kLegendSize * kLineSpacing;
  for (const std::string& line : legend_title_) {
    draw_text_middle(cr_, line, left, y + line_height / 2.0, Align::left);
    y += line_height;
  }
  if (!legend_title_.empty()) y += 4.0;
  fonts_.use(cr_, kLegendSize);
  for (std::size_t e = 0; e < legend_.size(); ++e) {
    const LegendEntry& entry = legend_[e];
    // The notes on the target and the sparse cells stand apart from the curves.
    if (e > 0 && entry.kind != LegendEntry::curve && legend_[e - 1].kind == LegendEntry::curve) {
      y += 8.0;
    }
    const double middle = y + line_height / 2.0;
    switch (entry.kind) {
      case LegendEntry::curve:
        set_colour(cr_, kCurveColours[entry.index % kColourCount]);
        cairo_set_line_width(cr_, kCurveWidth);
        cairo_move_to(cr_, left, middle);
        cairo_line_to(cr_, left + kLegendSample, middle);
        cairo_stroke(cr_);
        if (with_markers(curves_[entry.index])) {
          draw_marker(cr_, entry.index, kCurveColours[entry.index % kColourCount],
                      left + kLegendSample / 2.0, middle, false);
        }
        break;
      case LegendEntry::target:
        dashed_line(cr_, left, middle, left + kLegendSample);
        break;
      case LegendEntry::sparse:
        set_colour(cr_, kSparseBand);
        cairo_rectangle(cr_, left, y + 1.0, kLegendSample, line_height - 2.0);
        cairo_fill(cr_);
        if (any_sparse(/*marked_curves_only=*/true)) {
          draw_marker(cr_, 0, kFrame, left + kLegendSample / 2.0, middle, true);
        }
        break;
    }
    set_colour(cr_, kText);
    fonts_.use(cr_, kLegendSize);
    for (const std::string& line : entry.lines) {
      draw_text_middle(cr_, line, left + kLegendSample + kLegendGap, y + line_height / 2.0,
                       Align::left);
      y += line_height;
    }
    y += 3.0;
  }
}

}  // namespace gxeplan::plot
