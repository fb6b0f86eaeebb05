#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/layout.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "plot/font_metrics.h"
#include "plot/legend.h"

namespace gxeplan::plot {
namespace {

// The chart the style's sizes are made for: 800 x 520 CSS pixels, 600 x 390 points.
constexpr double kStyleWidth = 800.0;
constexpr double kStyleHeight = 520.0;
constexpr double kPointsPerPixel = 72.0 / 96.0;
// The blank around the chart and below its titles shrinks with a small chart down to this
// share of its own: journal columns are narrow.
constexpr double kLeastMarginScale = 0.5;

// The square root of the chart's area over the style's: text grows and shrinks more
// slowly than the chart.
double area_scale(const Chart& chart) {
  const double scale = std::sqrt(chart.width * chart.height / (kStyleWidth * kStyleHeight));
  return std::isfinite(scale) && scale > 0.0 ? scale : 1.0;
}

// A legend beside the plot must leave it this share of the chart's width, and one under
// it this share of its height; otherwise it goes elsewhere (Builder::place_legend...).
constexpr double kLeastBesideShare = 0.4;
constexpr double kLeastBelowShare = 0.3;
// The title and subtitle take at most the first of these shares of the chart's height,
// past it their lines are cut; a chart whose plot is still cramped is laid out again with
// the next, the titles giving way to the plot, at the last altogether.
constexpr double kTitlesShares[] = {0.35, 0.2, 0.1, 0.0};
// The share of the chart's width and height below which a plot is cramped.
constexpr double kLeastPlotShare = 0.25;
// Axis titles past this many lines are cut: they would take the plot's room.
constexpr std::size_t kMostAxisTitleLines = 3;

Chart with_valid_texts(Chart chart) {
  for (std::string* text :
       {&chart.title, &chart.subtitle, &chart.x_label, &chart.y_label, &chart.legend_title,
        &chart.target_label, &chart.sparse_label, &chart.estimate_label}) {
    *text = valid_utf8(*text);
  }
  for (ChartSeries& series : chart.series) series.name = valid_utf8(series.name);
  return chart;
}

// The corners a legend may take inside the plot, in the order they are preferred when
// they hide nothing and stand as far from the data: top right, where readers look for a
// legend, then top left, bottom right and bottom left.
constexpr LegendPlace kCorners[] = {LegendPlace::top_right, LegendPlace::top_left,
                                    LegendPlace::bottom_right, LegendPlace::bottom_left};

class Builder {
 public:
  Builder(const Chart& chart, const ChartStyle& base, double titles_share)
      : chart_(with_valid_texts(chart)), base_(base), titles_share_(titles_share) {}

  // Whether the legend found a place that hides nothing or fits, and the plot kept
  // kLeastPlotShare of the chart's width and height.
  bool roomy() const { return roomy_; }

  Layout build() {
    Layout& l = layout_;
    l.width = chart_.width;
    l.height = chart_.height;
    l.text_scale = text_scale_of(chart_, base_);
    l.style = sized_for(chart_, base_);
    l.title = plain_text(chart_.title);
    l.curves = make_curves(chart_);
    lay_out_titles();
    lay_out_plot_and_y_axis(0.0);
    shows_target_ = chart_.target && l.y.shows(*chart_.target);
    legend_ =
        legend_block(chart_, l.curves, shows_target_, s(), chart_.width * s().legend_text_share);
    place_legend_and_x_axis();
    lay_out_marks(shows_target_);
    place_texts();
    roomy_ = roomy_ && l.plot.width() >= kLeastPlotShare * l.width &&
             l.plot.height() >= kLeastPlotShare * l.height;
    return std::move(layout_);
  }

 private:
  const ChartStyle& s() const { return layout_.style; }

  double tick_label_height() const { return s().tick_label_size * s().line_spacing; }
  double axis_line() const { return s().axis_label_size * s().line_spacing; }
  TextFont tick_font() const { return {s().tick_label_size, false}; }
  TextFont axis_font() const { return {s().axis_label_size, false}; }
  double across() const { return chart_.width - 2.0 * s().margin; }

  // Title and subtitle wrapped across the whole width, and the x axis' title; the plot
  // starts below the first two.
  // Their lines, the subtitle's then the title's, are cut (ending in an ellipsis) while
  // they take more than kMostTitlesShare of the height, down to one of each: a small chart
  // keeps room for its plot.
  void lay_out_titles() {
    if (titles_share_ <= 0.0) return;  // given way to the plot altogether
    const TextFont title_font{s().title_size, true};
    const TextFont subtitle_font{s().subtitle_size, false};
    std::size_t title_lines = s().most_title_lines;
    std::size_t subtitle_lines = s().most_subtitle_lines;
    while (true) {
      title_ = wrap(chart_.title, across(), title_font, title_lines, s().subscript);
      subtitle_ = wrap(chart_.subtitle, across(), subtitle_font, subtitle_lines, s().subscript);
      const double titles =
          static_cast<double>(title_.size()) * s().title_size * s().line_spacing +
          static_cast<double>(subtitle_.size()) * s().subtitle_size * s().line_spacing;
      if (titles <= titles_share_ * chart_.height) break;
      if (subtitle_.size() > 1) {
        subtitle_lines = subtitle_.size() - 1;
      } else if (title_.size() > 1) {
        title_lines = title_.size() - 1;
      } else {
        break;
      }
    }
    below_titles_ = s().margin;
    below_titles_ += static_cast<double>(title_.size()) * s().title_size * s().line_spacing;
    below_titles_ += static_cast<double>(subtitle_.size()) * s().subtitle_size * s().line_spacing;
    if (!title_.empty() || !subtitle_.empty()) below_titles_ += s().title_gap;
    x_title_ = wrap(chart_.x_label, across(), axis_font(), kMostAxisTitleLines, s().subscript);
  }

  // The plot's top below the titles and its bottom above the x axis' labels and title
  // (and a legend of below pixels under them); then the y axis, before the x axis: its
  // title, wrapped to the plot's height, and its labels' width set the left side of the
  // plot, and so the x axis' length.
  void lay_out_plot_and_y_axis(double below) {
    Layout& l = layout_;
    below_legend_ = below;
    double bottom = chart_.height - s().margin - below;
    if (!x_title_.empty()) {
      bottom -= static_cast<double>(x_title_.size()) * axis_line() + s().x_axis_title_gap;
    }
    bottom -= tick_label_height() + s().tick_length + s().x_tick_label_room;
    l.plot.top = below_titles_ + s().tick_label_size / 2.0;  // half the top tick label
    l.plot.bottom = std::max(bottom, l.plot.top + 1.0);
    const double plot_height = l.plot.height();
    y_title_ = wrap(chart_.y_label, plot_height, axis_font(), kMostAxisTitleLines, s().subscript);

    const bool log = chart_.y_scale == ChartScale::log;
    const Domain data = y_domain(chart_, l.curves, plot_height, s().y_range_tick_spacing);
    const Domain y_data = log ? widen_log(data) : widen(data);
    l.y = log ? make_log_axis(y_data, s().axis_padding) : make_axis(y_data, s().axis_padding);
    l.y.pixel_lo = l.plot.bottom;
    l.y.pixel_hi = l.plot.top;
    const double least_room = tick_label_height() + s().y_tick_label_gap;
    const TicksFit fits = [&](const std::vector<Tick>& ticks) {
      for (std::size_t i = 1; i < ticks.size(); ++i) {
        if (std::fabs(l.y.to_pixel(ticks[i].value) - l.y.to_pixel(ticks[i - 1].value)) <
            least_room) {
          return false;
        }
      }
      return true;
    };
    l.y.ticks = log ? choose_log_ticks(y_data, plot_height, s().y_tick_spacing, fits)
                    : choose_ticks(y_data, plot_height, s().y_tick_spacing, fits);
    l.y.ticks = thinned(l.y.ticks, fits);
    double widest = 0.0;
    for (const Tick& tick : l.y.ticks) widest = std::max(widest, label_width(tick.label));
    double left = s().margin;
    if (!y_title_.empty()) {
      left += static_cast<double>(y_title_.size()) * axis_line() + s().y_axis_title_gap;
    }
    l.plot.left = left + widest + s().tick_length + s().y_tick_label_room;
  }

  // Every second, third, ... tick of a set whose labels do not fit, until they do or one
  // is left: an axis too short for any set of round steps still gets a label that can be
  // read.
  static std::vector<Tick> thinned(const std::vector<Tick>& ticks, const TicksFit& fits) {
    if (ticks.size() < 2 || fits(ticks)) return ticks;
    for (std::size_t every = 2; every < ticks.size(); ++every) {
      std::vector<Tick> some;
      for (std::size_t i = 0; i < ticks.size(); i += every) some.push_back(ticks[i]);
      if (fits(some)) return some;
    }
    return {ticks[ticks.size() / 2]};
  }

  // The span of the x axis: the data's, a lone value widened inside the bounds of what
  // x can take, or with no data 0 to 1 (as the y axis of a power).
  Domain x_domain() const {
    const std::optional<Domain> data = data_domain(layout_.curves, true);
    if (chart_.x_bounds) {
      const Domain bounds{chart_.x_bounds->lo, chart_.x_bounds->hi};
      if (!data || !(data->hi > data->lo)) return bounds;
      return {std::max(data->lo, bounds.lo), std::min(data->hi, bounds.hi)};
    }
    // Values over decades (a screening level, a number of SNPs) on a logarithmic axis: 1
    // to 10 without data.
    if (chart_.x_scale == ChartScale::log) return widen_log(data.value_or(Domain{1.0, 10.0}));
    return widen(data.value_or(Domain{0.0, 1.0}));
  }

  // The x axis from the plot's left to right, its labels kept apart by at least
  // x_tick_label_gap; the right side drawn in so that the last label, centred on its
  // tick, ends inside the margin.
  Axis x_axis(double right) const {
    const Domain x_data = x_domain();
    Axis x;
    right = std::max(right, layout_.plot.left + 1.0);
    for (int pass = 0; pass < 2; ++pass) {
      const bool log = chart_.x_scale == ChartScale::log;
      x = log ? make_log_axis(x_data, s().axis_padding) : make_axis(x_data, s().axis_padding);
      x.pixel_lo = layout_.plot.left;
      x.pixel_hi = right;
      const TicksFit fits = [&](const std::vector<Tick>& ticks) {
        for (std::size_t i = 1; i < ticks.size(); ++i) {
          const double room = x.to_pixel(ticks[i].value) - x.to_pixel(ticks[i - 1].value);
          const double needed =
              (label_width(ticks[i].label) + label_width(ticks[i - 1].label)) / 2.0 +
              s().x_tick_label_gap;
          if (room < needed) return false;
        }
        return true;
      };
      const double width = right - layout_.plot.left;
      x.ticks = thinned(log ? choose_log_ticks(x_data, width, s().x_tick_spacing, fits, true)
                            : choose_ticks(x_data, width, s().x_tick_spacing, fits),
                        fits);
      if (x.ticks.empty()) break;
      const Tick& last = x.ticks.back();
      const double reach = x.to_pixel(last.value) + label_width(last.label) / 2.0;
      const double over = reach - (chart_.width - s().margin);
      if (over <= 0.0 || right - over <= layout_.plot.left + 1.0) break;
      right -= over;
    }
    return x;
  }

  double label_width(const std::string& label) const {
    return text_width(label, tick_font(), s().subscript);
  }

  // Inside the plot where a corner hides nothing. Else off the plot, where it hides
  // nothing: in columns beside it while they leave it kLeastBesideShare of the width, else
  // in rows under it while they leave it kLeastBelowShare of the height, else whichever of
  // the two leaves it more room; unless that is less than half the room it has with the
  // legend inside, where the corner that hides least takes it, as it does when neither
  // fits on the page.
  void place_legend_and_x_axis() {
    Layout& l = layout_;
    const double inside_right = chart_.width - s().margin - s().x_label_overhang;
    l.x = x_axis(inside_right);
    l.plot.right = l.x.pixel_hi;
    if (legend_.empty()) return;

    const double pad = s().legend_padding;
    const LegendSize inside =
        legend_columns(legend_, s(), l.plot.height() - 2.0 * (s().legend_inset + pad));
    const Corner best = best_corner(inside);
    if (best.fits && best.cover.points == 0 && best.cover.crossings == 0) {
      return take_corner(best, inside);
    }
    const Rect inside_plot = l.plot;
    const Axis inside_x = l.x;
    const double inside_room = inside_plot.width() * inside_plot.height();

    // Beside the plot, the legend may reach down past it to the bottom margin: the x axis'
    // labels and title stay under the plot.
    const LegendSize beside = legend_columns(legend_, s(), chart_.height - s().margin - l.plot.top);
    const double beside_right =
        chart_.width - s().margin - beside.width - s().legend_gap - s().x_label_overhang;
    const bool beside_fits =
        beside_right > l.plot.left && l.plot.top + beside.height <= chart_.height - s().margin;
    const double beside_room = beside_fits ? (beside_right - l.plot.left) * l.plot.height() : 0.0;

    // In rows, the notes on the target and the sparse cells need not wrap as narrow as in
    // a column.
    const LegendBlock wide = legend_block(chart_, l.curves, shows_target_, s(), across() / 2.0);
    const LegendSize rows = legend_rows(wide, s(), across());
    const double below_height = rows.height + s().legend_gap / 2.0;
    const double below_plot = l.plot.height() - below_height;
    const bool below_fits = below_plot > 0.0;
    const double below_room = below_fits ? l.plot.width() * below_plot : 0.0;

    const auto take_beside = [&] {
      l.x = x_axis(beside_right);
      l.plot.right = l.x.pixel_hi;
      l.legend.place = LegendPlace::beside;
      const double left = chart_.width - s().margin - beside.width;
      l.legend.box = {left, l.plot.top, left + beside.width, l.plot.top + beside.height};
      legend_size_ = beside;
    };
    const auto take_below = [&] {
      legend_ = wide;
      lay_out_plot_and_y_axis(below_height);
      l.x = x_axis(inside_right);
      l.plot.right = l.x.pixel_hi;
      l.legend.place = LegendPlace::below;
      const double top = chart_.height - s().margin - rows.height;
      l.legend.box = {s().margin, top, s().margin + rows.width, top + rows.height};
      legend_size_ = rows;
    };
    if (beside_fits && beside_right - l.plot.left >= kLeastBesideShare * chart_.width) {
      return take_beside();
    }
    if (below_fits && below_plot >= kLeastBelowShare * chart_.height) return take_below();
    const double room = std::max(beside_room, below_room);
    if ((best.fits && room < inside_room / 2.0) || room == 0.0) {
      l.plot = inside_plot;
      l.x = inside_x;
      roomy_ = best.fits;
      return take_corner(best, inside);
    }
    if (beside_room >= below_room) return take_beside();
    take_below();
  }

  struct Corner {
    LegendPlace place = LegendPlace::top_right;
    Rect box;
    Cover cover;
    bool fits = false;  // small enough a share of the plot
  };

  Corner best_corner(const LegendSize& size) const {
    const Layout& l = layout_;
    const double pad = s().legend_padding;
    const double width = size.width + 2.0 * pad;
    const double height = size.height + 2.0 * pad;
    Corner best;
    bool first = true;
    const std::vector<DrawnCurve> drawn = drawn_curves(l.curves, l.x, l.y, s());
    for (const LegendPlace corner : kCorners) {
      const Rect box = corner_box(corner, width, height);
      const Cover c = cover(box, drawn, s());
      const bool better =
          first || c.points < best.cover.points ||
          (c.points == best.cover.points &&
           (c.crossings < best.cover.crossings ||
            (c.crossings == best.cover.crossings && c.clearance > best.cover.clearance)));
      if (better) best = {corner, box, c, false};
      first = false;
    }
    best.fits = width <= s().legend_most_width * l.plot.width() &&
                height <= s().legend_most_height * l.plot.height();
    return best;
  }

  void take_corner(const Corner& corner, const LegendSize& size) {
    layout_.legend.place = corner.place;
    layout_.legend.box = corner.box;
    layout_.legend.framed = true;
    layout_.legend.hidden_points = corner.cover.points;
    legend_size_ = size;
  }

  Rect corner_box(LegendPlace corner, double width, double height) const {
    const Rect& p = layout_.plot;
    const double inset = s().legend_inset;
    const bool left = corner == LegendPlace::top_left || corner == LegendPlace::bottom_left;
    const bool top = corner == LegendPlace::top_left || corner == LegendPlace::top_right;
    const double x = left ? p.left + inset : p.right - inset - width;
    const double y = top ? p.top + inset : p.bottom - inset - height;
    return {x, y, x + width, y + height};
  }

  bool with_markers(const Curve& curve) const {
    if (curve.points.size() < 2) return true;
    const Axis& x = layout_.x;
    const double along = x.to_pixel(curve.points.back().x) - x.to_pixel(curve.points.front().x);
    if (along <= 0.0) return true;  // all at one x: the markers are all there is to see
    return along / static_cast<double>(curve.points.size() - 1) >= s().smallest_marker_spacing;
  }

  void lay_out_marks(bool shows_target) {
    Layout& l = layout_;
    for (const Curve& curve : l.curves) l.markers.push_back(with_markers(curve));
    if (shows_target && l.y.shows(*chart_.target)) l.target = l.y.to_pixel(*chart_.target);
    if (chart_.reference && l.y.shows(*chart_.reference)) {
      l.reference = l.y.to_pixel(*chart_.reference);
    }
    // Over each sparse point, the stretch of x half-way to its neighbours on its curve;
    // the stretches of all curves merged, left to right.
    std::vector<SparseBand> bands;
    for (const Curve& curve : l.curves) {
      const std::vector<ChartPoint>& points = curve.points;
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (!points[i].sparse) continue;
        const double here = l.x.to_pixel(points[i].x);
        const double from = i == 0 ? l.plot.left : (l.x.to_pixel(points[i - 1].x) + here) / 2.0;
        const double to =
            i + 1 == points.size() ? l.plot.right : (here + l.x.to_pixel(points[i + 1].x)) / 2.0;
        const double width = std::max(to - from, s().narrowest_sparse_band);
        bands.push_back({std::max(from, l.plot.left), std::min(from + width, l.plot.right)});
      }
    }
    std::sort(bands.begin(), bands.end(),
              [](const SparseBand& a, const SparseBand& b) { return a.left < b.left; });
    for (const SparseBand& band : bands) {
      if (!l.sparse_bands.empty() && band.left <= l.sparse_bands.back().right) {
        l.sparse_bands.back().right = std::max(l.sparse_bands.back().right, band.right);
      } else if (band.right > band.left) {
        l.sparse_bands.push_back(band);
      }
    }
  }

  bool any_marked_sparse() const {
    for (std::size_t i = 0; i < layout_.curves.size(); ++i) {
      if (!layout_.markers[i]) continue;
      for (const ChartPoint& p : layout_.curves[i].points) {
        if (p.sparse) return true;
      }
    }
    return false;
  }

  void add(TextRole role, const std::string& text, double x, double y, Align align,
           const TextFont& font, Colour colour, bool turned = false) {
    layout_.texts.push_back(
        place_text(role, text, x, y, align, font, colour, s().subscript, turned));
  }

  // A line centred on centre, moved in as little as it takes to lie inside from to to.
  double centred_inside(double centre, double width, double from, double to) const {
    return std::clamp(centre, from + width / 2.0, std::max(from + width / 2.0, to - width / 2.0));
  }

  void place_texts() {
    Layout& l = layout_;
    // Each title line's baseline sits its line spacing's extra above the bottom of its line.
    double y = s().margin;
    for (const std::string& line : title_) {
      y += s().title_size * s().line_spacing;
      add(TextRole::title, line, chart_.width / 2.0, y - s().title_size * (s().line_spacing - 1.0),
          Align::centre, {s().title_size, true}, s().text);
    }
    for (const std::string& line : subtitle_) {
      y += s().subtitle_size * s().line_spacing;
      add(TextRole::subtitle, line, chart_.width / 2.0,
          y - s().subtitle_size * (s().line_spacing - 1.0), Align::centre,
          {s().subtitle_size, false}, s().subtle_text);
    }
    const double ascent = ascent_em() * s().tick_label_size;
    for (const Tick& tick : l.x.ticks) {
      add(TextRole::x_tick, tick.label, l.x.to_pixel(tick.value),
          l.plot.bottom + s().tick_length + s().x_tick_label_offset + ascent, Align::centre,
          tick_font(), s().text);
    }
    // Centred on the tick by the face's ascent and descent.
    const double to_baseline = (ascent_em() - descent_em()) * s().tick_label_size / 2.0;
    for (const Tick& tick : l.y.ticks) {
      add(TextRole::y_tick, tick.label, l.plot.left - s().tick_length - s().y_tick_label_offset,
          l.y.to_pixel(tick.value) + to_baseline, Align::right, tick_font(), s().text);
    }
    // The x axis' title under the plot, its last line's ink ending at the margin (or the
    // legend below); centred on the plot, but kept inside the page, and left of a legend
    // beside the plot.
    const double x_title_right = l.legend.place == LegendPlace::beside
                                     ? l.legend.box.left - s().legend_gap / 2.0
                                     : chart_.width - s().margin;
    double line_bottom = chart_.height - s().margin - below_legend_ -
                         static_cast<double>(x_title_.size()) * axis_line();
    for (const std::string& line : x_title_) {
      line_bottom += axis_line();
      const TextExtent extent = text_extent(line, axis_font(), s().subscript);
      const double width = text_width(line, axis_font(), s().subscript);
      add(TextRole::x_title, line,
          centred_inside((l.plot.left + l.plot.right) / 2.0, width, s().margin, x_title_right),
          line_bottom - extent.below, Align::centre, axis_font(), s().text);
    }
    // The y axis' title turned, reading upwards, its lines from the left margin inwards.
    double line_left = s().margin;
    for (const std::string& line : y_title_) {
      add(TextRole::y_title, line, line_left + ascent_em() * s().axis_label_size,
          (l.plot.top + l.plot.bottom) / 2.0, Align::centre, axis_font(), s().text, true);
      line_left += axis_line();
    }
    if (l.legend.place == LegendPlace::none) return;
    const double pad = l.legend.framed ? s().legend_padding : 0.0;
    place_legend(legend_, legend_size_, l.legend.box.left + pad, l.legend.box.top + pad, l.markers,
                 any_marked_sparse(), s(), l);
  }

  const Chart chart_;
  const ChartStyle& base_;
  const double titles_share_;
  bool roomy_ = true;
  Layout layout_;
  std::vector<std::string> title_;
  std::vector<std::string> subtitle_;
  std::vector<std::string> x_title_;
  std::vector<std::string> y_title_;
  double below_titles_ = 0.0;
  double below_legend_ = 0.0;
  bool shows_target_ = false;
  LegendBlock legend_;
  LegendSize legend_size_;
};

}  // namespace

const char* place_name(LegendPlace place) {
  switch (place) {
    case LegendPlace::none:
      return "none";
    case LegendPlace::top_left:
      return "topleft";
    case LegendPlace::top_right:
      return "topright";
    case LegendPlace::bottom_left:
      return "bottomleft";
    case LegendPlace::bottom_right:
      return "bottomright";
    case LegendPlace::beside:
      return "beside";
    case LegendPlace::below:
      return "below";
  }
  return "";
}

Colour Layout::curve_colour(std::size_t curve) const {
  return style.curve_colours[curve % style.curve_colours.size()];
}

double text_scale_of(const Chart& chart, const ChartStyle& style) {
  if (chart.text_scale > 0.0 && std::isfinite(chart.text_scale)) return chart.text_scale;
  const double least = kLeastTextPoints / (style.tick_label_size * kPointsPerPixel);
  return std::max(area_scale(chart), least);
}

ChartStyle sized_for(const Chart& chart, const ChartStyle& style) {
  const double scale = text_scale_of(chart, style);
  ChartStyle s = sized(style, scale);
  if (chart.text_scale > 0.0 && std::isfinite(chart.text_scale)) return s;
  // Each text with the chart's area, down to its least size; the blank around the whole
  // with it too, down to half its own.
  const double area = area_scale(chart);
  const double least_text = kLeastTextPoints / kPointsPerPixel;
  s.title_size = std::max(style.title_size * area, kLeastTitlePoints / kPointsPerPixel);
  for (auto size : {&ChartStyle::subtitle_size, &ChartStyle::axis_label_size,
                    &ChartStyle::tick_label_size, &ChartStyle::legend_size}) {
    s.*size = std::max(style.*size * area, least_text);
  }
  s.margin = style.margin * std::max(area, kLeastMarginScale);
  s.title_gap = style.title_gap * std::max(area, kLeastMarginScale);
  return s;
}

ChartStyle sized(const ChartStyle& style, double scale) {
  ChartStyle s = style;
  for (double* length : {
           &s.title_size,          &s.subtitle_size,       &s.axis_label_size,
           &s.tick_label_size,     &s.legend_size,         &s.margin,
           &s.title_gap,           &s.frame_width,         &s.tick_length,
           &s.x_tick_spacing,      &s.y_tick_spacing,      &s.y_range_tick_spacing,
           &s.x_tick_label_gap,    &s.y_tick_label_gap,    &s.x_tick_label_offset,
           &s.y_tick_label_offset, &s.x_tick_label_room,   &s.y_tick_label_room,
           &s.x_axis_title_gap,    &s.y_axis_title_gap,    &s.x_label_overhang,
           &s.curve_width,         &s.marker_radius,       &s.smallest_marker_spacing,
           &s.hollow_marker_width, &s.target_width,        &s.target_dashes[0],
           &s.target_dashes[1],    &s.reference_width,     &s.narrowest_sparse_band,
           &s.estimate_offset,     &s.estimate_cross,      &s.estimate_cap,
           &s.estimate_width,      &s.legend_sample,       &s.legend_sample_gap,
           &s.legend_gap,          &s.legend_title_gap,    &s.legend_entry_gap,
           &s.legend_notes_gap,    &s.sparse_sample_inset, &s.legend_inset,
           &s.legend_padding,      &s.legend_clearance,
       }) {
    *length *= scale;
  }
  return s;
}

PlacedText place_text(TextRole role, const std::string& text, double x, double y, Align align,
                      const TextFont& font, Colour colour, const Subscript& sub, bool turned) {
  PlacedText t;
  t.role = role;
  t.text = text;
  t.x = x;
  t.y = y;
  t.align = align;
  t.font = font;
  t.turned = turned;
  t.colour = colour;
  const double width = text_width(text, font, sub);
  const double start = align == Align::left ? 0.0 : align == Align::centre ? -width / 2.0 : -width;
  const TextExtent extent = text_extent(text, font, sub);
  if (turned) {
    // Reading upwards: along the text is up the page, its ascent to the left.
    t.box = {x - extent.above, y - start - width, x + extent.below, y - start};
  } else {
    t.box = {x + start, y - extent.above, x + start + width, y + extent.below};
  }
  return t;
}

Layout lay_out(const Chart& chart, const ChartStyle& style) {
  for (const double share : kTitlesShares) {
    Builder builder(chart, style, share);
    Layout layout = builder.build();
    if (builder.roomy() || share == kTitlesShares[std::size(kTitlesShares) - 1]) return layout;
  }
  return {};
}

}  // namespace gxeplan::plot
