#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <numbers>
#include <string>

#include "plan/plan.h"
#include "plot/layout.h"
#include "plot/marker_shape.h"
#include "r_options.h"

namespace {

using gxeplan::plot::Colour;
using gxeplan::plot::Layout;

// A value of the result's column of the solve's figure (power, total or ror), integer or
// double.
double figure_at(SEXP figures, R_xlen_t i) {
  if (TYPEOF(figures) == INTSXP) {
    const int v = INTEGER(figures)[i];
    return v == NA_INTEGER ? NA_REAL : static_cast<double>(v);
  }
  return REAL(figures)[i];
}

const char* role_name(gxeplan::plot::TextRole role) {
  using gxeplan::plot::TextRole;
  switch (role) {
    case TextRole::title:
      return "title";
    case TextRole::subtitle:
      return "subtitle";
    case TextRole::x_title:
      return "x_title";
    case TextRole::y_title:
      return "y_title";
    case TextRole::x_tick:
      return "x_tick";
    case TextRole::y_tick:
      return "y_tick";
    case TextRole::legend_title:
      return "legend_title";
    case TextRole::legend_entry:
      return "legend_entry";
  }
  return "";
}

std::string hex(Colour c) {
  const auto byte = [](double v) { return static_cast<unsigned>(std::lround(v * 255.0)); };
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

// What plot() draws, in the CSS pixels of its figure, y downwards: rectangles, line
// segments, polylines broken by NA, polygons parted by NA, and texts; each kind as a list
// of columns, as R's vectorised rect(), segments(), lines(), polygon() and text() take
// them. clip says whether a piece is drawn inside the plot only.
class Drawing {
 public:
  void rect(double l, double t, double r, double b, const std::string& fill,
            const std::string& border, double width) {
    rects_.l.push_back(l);
    rects_.t.push_back(t);
    rects_.r.push_back(r);
    rects_.b.push_back(b);
    rects_.fill.push_back(fill);
    rects_.border.push_back(border);
    rects_.width.push_back(width);
  }
  void segment(double x0, double y0, double x1, double y1, const std::string& colour, double width,
               const std::string& type = "solid") {
    segments_.x0.push_back(x0);
    segments_.y0.push_back(y0);
    segments_.x1.push_back(x1);
    segments_.y1.push_back(y1);
    segments_.colour.push_back(colour);
    segments_.width.push_back(width);
    segments_.type.push_back(type);
  }
  void polyline(Rcpp::NumericVector x, Rcpp::NumericVector y, const std::string& colour,
                double width) {
    polylines_.push_back(Rcpp::List::create(Rcpp::Named("x") = x, Rcpp::Named("y") = y,
                                            Rcpp::Named("colour") = colour,
                                            Rcpp::Named("width") = width));
  }
  // A marker of the layout's shapes at (x, y): its outline as a polygon (a circle as 24
  // sides, finer than the eye tells at a marker's size).
  void marker(std::size_t shape, double x, double y, double r, const std::string& fill,
              const std::string& border, double width) {
    const gxeplan::plot::MarkerShape m = gxeplan::plot::marker_shape(shape, r);
    if (!polygons_.x.empty()) {
      polygons_.x.push_back(NA_REAL);
      polygons_.y.push_back(NA_REAL);
    }
    if (m.circle) {
      constexpr int kSides = 24;
      for (int i = 0; i < kSides; ++i) {
        const double a = 2.0 * std::numbers::pi * static_cast<double>(i) / kSides;
        polygons_.x.push_back(x + m.radius * std::cos(a));
        polygons_.y.push_back(y + m.radius * std::sin(a));
      }
    } else {
      for (const auto& v : m.vertices) {
        polygons_.x.push_back(x + v.dx);
        polygons_.y.push_back(y + v.dy);
      }
    }
    polygons_.fill.push_back(fill);
    polygons_.border.push_back(border);
    polygons_.width.push_back(width);
  }
  void text(const gxeplan::plot::PlacedText& t) {
    texts_.role.push_back(role_name(t.role));
    texts_.text.push_back(t.text);
    texts_.x.push_back(t.x);
    texts_.y.push_back(t.y);
    texts_.adj.push_back(t.align == gxeplan::plot::Align::left     ? 0.0
                         : t.align == gxeplan::plot::Align::centre ? 0.5
                                                                   : 1.0);
    texts_.size.push_back(t.font.size);
    texts_.bold.push_back(t.font.bold);
    texts_.turned.push_back(t.turned);
    texts_.colour.push_back(hex(t.colour));
    texts_.box.push_back(Rcpp::NumericVector{t.box.left, t.box.top, t.box.right, t.box.bottom});
  }

  Rcpp::List list() const {
    using Rcpp::Named;
    return Rcpp::List::create(
        Named("rects") =
            Rcpp::List::create(Named("l") = rects_.l, Named("t") = rects_.t, Named("r") = rects_.r,
                               Named("b") = rects_.b, Named("fill") = rects_.fill,
                               Named("border") = rects_.border, Named("width") = rects_.width),
        Named("segments") = Rcpp::List::create(
            Named("x0") = segments_.x0, Named("y0") = segments_.y0, Named("x1") = segments_.x1,
            Named("y1") = segments_.y1, Named("colour") = segments_.colour,
            Named("width") = segments_.width, Named("type") = segments_.type),
        Named("polylines") = polylines_,
        Named("polygons") = Rcpp::List::create(
            Named("x") = polygons_.x, Named("y") = polygons_.y, Named("fill") = polygons_.fill,
            Named("border") = polygons_.border, Named("width") = polygons_.width),
        Named("texts") = Rcpp::List::create(
            Named("role") = texts_.role, Named("text") = texts_.text, Named("x") = texts_.x,
            Named("y") = texts_.y, Named("adj") = texts_.adj, Named("size") = texts_.size,
            Named("bold") = texts_.bold, Named("turned") = texts_.turned,
            Named("colour") = texts_.colour, Named("box") = texts_.box));
  }

 private:
  struct {
    std::vector<double> l, t, r, b, width;
    std::vector<std::string> fill, border;
  } rects_;
  struct {
    std::vector<double> x0, y0, x1, y1, width;
    std::vector<std::string> colour, type;
  } segments_;
  Rcpp::List polylines_;
  struct {
    std::vector<double> x, y, width;
    std::vector<std::string> fill, border;
  } polygons_;
  struct {
    std::vector<std::string> role, text, colour;
    std::vector<double> x, y, adj, size;
    std::vector<bool> bold, turned;
    Rcpp::List box;
  } texts_;
};

// The target's dashes as R's line type: the lengths of dash and gap in units of the line's
// width, as hexadecimal digits ("53" for 7.5 and 4.5 at a width of 1.5).
std::string dash_type(const gxeplan::plot::ChartStyle& s) {
  std::string type;
  for (const double length : s.target_dashes) {
    const long units = std::lround(length / s.target_width);
    type += "0123456789ABCDEF"[std::clamp(units, 1L, 15L)];
  }
  return type;
}

// The layout as R draws it, in three layers painted in turn as the other faces paint
// them: under the curves (the sparse bands, the grid, the reference and target lines);
// the curves and their markers, inside the plot only; over them (the frame and its ticks,
// the legend's box and keys); then the texts. plot() draws no simulated power: the R
// face's rows carry none.
Rcpp::List drawing_of(const Layout& l) {
  const auto& s = l.style;
  Drawing under, curves, over;
  for (const auto& band : l.sparse_bands) {
    under.rect(band.left, l.plot.top, band.right, l.plot.bottom, hex(s.sparse_band), "", 0.0);
  }
  for (const auto& tick : l.x.ticks) {
    const double x = l.x.to_pixel(tick.value);
    under.segment(x, l.plot.top, x, l.plot.bottom, hex(s.grid), s.frame_width);
  }
  for (const auto& tick : l.y.ticks) {
    const double y = l.y.to_pixel(tick.value);
    under.segment(l.plot.left, y, l.plot.right, y, hex(s.grid), s.frame_width);
  }
  if (l.reference) {
    under.segment(l.plot.left, *l.reference, l.plot.right, *l.reference, hex(s.reference_line),
                  s.reference_width);
  }
  if (l.target) {
    under.segment(l.plot.left, *l.target, l.plot.right, *l.target, hex(s.target_line),
                  s.target_width, dash_type(s));
  }
  for (std::size_t i = 0; i < l.curves.size(); ++i) {
    const gxeplan::plot::Curve& curve = l.curves[i];
    Rcpp::NumericVector x, y;
    for (std::size_t j = 0; j < curve.points.size(); ++j) {
      if (j > 0 && curve.breaks[j]) {
        x.push_back(NA_REAL);
        y.push_back(NA_REAL);
      }
      x.push_back(l.x.to_pixel(curve.points[j].x));
      y.push_back(l.y.to_pixel(curve.points[j].y));
    }
    curves.polyline(x, y, hex(l.curve_colour(i)), s.curve_width);
  }
  for (std::size_t i = 0; i < l.curves.size(); ++i) {
    if (!l.markers[i]) continue;
    const std::string colour = hex(l.curve_colour(i));
    for (const auto& p : l.curves[i].points) {
      if (!l.x.shows(p.x) || !l.y.shows(p.y)) continue;
      curves.marker(i, l.x.to_pixel(p.x), l.y.to_pixel(p.y), s.marker_radius,
                    p.sparse ? hex(s.background) : colour, p.sparse ? colour : "",
                    p.sparse ? s.hollow_marker_width : 0.0);
    }
  }
  over.rect(l.plot.left, l.plot.top, l.plot.right, l.plot.bottom, "", hex(s.frame), s.frame_width);
  for (const auto& tick : l.x.ticks) {
    const double x = l.x.to_pixel(tick.value);
    over.segment(x, l.plot.bottom, x, l.plot.bottom + s.tick_length, hex(s.frame), s.frame_width);
  }
  for (const auto& tick : l.y.ticks) {
    const double y = l.y.to_pixel(tick.value);
    over.segment(l.plot.left, y, l.plot.left - s.tick_length, y, hex(s.frame), s.frame_width);
  }
  using gxeplan::plot::LegendKey;
  using gxeplan::plot::LegendPlace;
  if (l.legend.framed) {
    const auto& b = l.legend.box;
    over.rect(b.left, b.top, b.right, b.bottom, hex(s.background), hex(s.legend_frame),
              s.frame_width);
  }
  for (const LegendKey& key : l.legend.keys) {
    const double middle = (key.left + key.right) / 2.0;
    switch (key.kind) {
      case LegendKey::curve: {
        const std::string colour = hex(l.curve_colour(key.curve_index));
        over.segment(key.left, key.middle, key.right, key.middle, colour, s.curve_width);
        if (key.marker) {
          over.marker(key.curve_index, middle, key.middle, s.marker_radius, colour, "", 0.0);
        }
        break;
      }
      case LegendKey::target:
        over.segment(key.left, key.middle, key.right, key.middle, hex(s.target_line),
                     s.target_width, dash_type(s));
        break;
      case LegendKey::sparse:
        over.rect(key.left, key.top + s.sparse_sample_inset, key.right,
                  key.bottom - s.sparse_sample_inset, hex(s.sparse_band), "", 0.0);
        if (key.marker) {
          over.marker(0, middle, key.middle, s.marker_radius, hex(s.background), hex(s.frame),
                      s.hollow_marker_width);
        }
        break;
      case LegendKey::estimate:
        break;
    }
  }
  Drawing texts;
  for (const auto& text : l.texts) texts.text(text);
  using Rcpp::Named;
  return Rcpp::List::create(
      Named("width") = l.width, Named("height") = l.height,
      Named("plot") = Rcpp::NumericVector{l.plot.left, l.plot.top, l.plot.right, l.plot.bottom},
      Named("legend") = gxeplan::plot::place_name(l.legend.place), Named("under") = under.list(),
      Named("curves") = curves.list(), Named("over") = over.list(),
      Named("texts") = texts.list()["texts"]);
}

}  // namespace

// The chart of the plan given by the arguments of a gxe_*() call, as the planning tool's
// --plot draws it: list(error) with its message when the plan cannot be drawn, list(lost)
// when the result's columns are not one value per row of the plan, otherwise the chart's
// texts and curves, and, for a figure of width x height inches (both given), its layout
// as plot() draws it (drawing_of above). target is the target power of a power chart, or
// NULL; flags the call's settings that change how its plan is read (two_sided,
// allow_inflated). The points are the result's own rows, in the plan's order: the solve's
// figure of each (figures), its sparse flag (row_sparse) and whether its status is ok
// (row_ok). The plan is not solved again, which for 100,000 rows took as long as the plan
// itself, with no look at an interrupt.
// [[Rcpp::export(name = ".gxe_chart", rng = false)]]
Rcpp::List gxe_chart(Rcpp::List given, Rcpp::List flags, SEXP target, SEXP figures,
                     Rcpp::LogicalVector row_sparse, Rcpp::LogicalVector row_ok,
                     double width = NA_REAL, double height = NA_REAL) {
  using namespace gxeplan;
  // The flags that change how the plan is read: two_sided and allow_inflated.
  const Rcpp::List& tails = flags;
  PlanOptions options = r::options_of(given, tails);
  options.chart = true;
  if (!Rf_isNull(target)) {
    Rcpp::List with_target = Rcpp::clone(given);
    with_target["power"] = target;
    options = r::options_of(with_target, tails);
    options.chart = true;
  }
  Plan plan;
  if (const PlanReading reading = read_study(options, plan); !reading.read()) {
    return Rcpp::List::create(Rcpp::Named("error") = reading.message);
  }
  PlanChart planned = chart_of(plan);
  if (!planned.chart) return Rcpp::List::create(Rcpp::Named("error") = planned.error);
  const auto rows = static_cast<R_xlen_t>(plan.grid.rows());
  const bool figures_read = TYPEOF(figures) == REALSXP || TYPEOF(figures) == INTSXP;
  if (!figures_read || Rf_xlength(figures) != rows || row_sparse.size() != rows ||
      row_ok.size() != rows) {
    return Rcpp::List::create(Rcpp::Named("lost") = true);
  }
  TableChart& drawn = *planned.chart;
  for (R_xlen_t i = 0; i < rows; ++i) {
    RowResult result;
    result.status = row_ok[i] == TRUE ? RowStatus::ok : RowStatus::not_computable;
    // The chart takes the figure of its solve from its own field.
    result.power = result.total = result.orintb = result.beta_ge = figure_at(figures, i);
    result.sparse = row_sparse[i] == TRUE;
    const auto index = static_cast<std::size_t>(i);
    drawn.add(index, plan.grid.row(index), result);
  }
  // In CSS pixels, 1/96 inch, which are R's units of line width too.
  if (std::isfinite(width) && std::isfinite(height)) {
    drawn.set_size(width * 96.0, height * 96.0, 1.0);
  }
  const Chart& chart = drawn.chart();
  Rcpp::List series(chart.series.size());
  for (std::size_t n = 0; n < chart.series.size(); ++n) {
    const ChartSeries& s = chart.series[n];
    Rcpp::NumericVector x(s.points.size()), y(s.points.size());
    Rcpp::LogicalVector sparse(s.points.size());
    for (std::size_t i = 0; i < s.points.size(); ++i) {
      x[i] = s.points[i].x;
      y[i] = s.points[i].y;
      sparse[i] = s.points[i].sparse;
    }
    series[n] = Rcpp::List::create(Rcpp::Named("name") = s.name, Rcpp::Named("x") = x,
                                   Rcpp::Named("y") = y, Rcpp::Named("sparse") = sparse);
  }
  const auto optional = [](const std::optional<double>& v) -> SEXP {
    return v ? Rcpp::wrap(*v) : R_NilValue;
  };
  Rcpp::List out = Rcpp::List::create(
      Rcpp::Named("title") = chart.title, Rcpp::Named("subtitle") = chart.subtitle,
      Rcpp::Named("x_label") = chart.x_label, Rcpp::Named("y_label") = chart.y_label,
      Rcpp::Named("log_y") = chart.y_scale == ChartScale::log,
      Rcpp::Named("log_x") = chart.x_scale == ChartScale::log,
      Rcpp::Named("legend_title") = chart.legend_title, Rcpp::Named("series") = series,
      Rcpp::Named("target") = optional(chart.target),
      Rcpp::Named("reference") = optional(chart.reference));
  if (std::isfinite(width) && std::isfinite(height)) {
    out["drawing"] = drawing_of(plot::lay_out(chart));
  }
  return out;
}
