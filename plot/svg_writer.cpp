/*
 * Writes a laid-out chart as the text of an SVG document, appended piece by piece in painting
 * order, since later elements cover earlier ones. Shapes are placed by the layout's axes and
 * boxes, while the spoken description is worded from the chart itself. Small helpers turn numbers,
 * colours and texts into valid attribute text, and the larger ones build elements from them.
 * Curves pass through a simplifier that takes points one at a time and appends to the path's data
 * only those it must keep, so it has to be finished after the last point.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plot/marker_shape.h"

namespace gxeplan::plot {
namespace {

// Lengths to a hundredth of a pixel: finer than any screen or printer shows, and the
// curves' simplification below keeps within a twentieth.
constexpr double kSimplification = 0.05;

// Rounds to two decimals, then drops trailing zeros and a bare point: 12.5 is printed as 12.50 and
// becomes 12.5, while 3 goes from 3.00 to 3. A small negative such as -0.004 is printed as -0.00,
// shrinks to -0 and is returned as 0.
std::string number(double v) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2f", v);
  std::string out = text;
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  return out == "-0" ? "0" : out;
}

// Clamping keeps each channel to two hex digits, so that the seven characters and their terminator
// fill the buffer exactly. A channel of 0.5 gives 127.5, which rounds to 128 and is written 80.
std::string hex(Colour c) {
  const auto byte = [](double v) {
    return static_cast<unsigned>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
  return text;
}

// Text for XML character data or an attribute's value.
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // Going byte by byte suits UTF-8, as the bytes of a character beyond ASCII are all 0x80 or more
  // and match no case here.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // The cast to unsigned matters where char is signed: a byte of 0x80 or more would be
      // negative there, count as below 0x20 and turn into a blank.
      default:
        // XML 1.0 takes no control character but tab, line feed and return: a text from
        // the command line may hold one, which is shown as a blank.
        out +=
            static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' ? ' ' : c;
    }
  }
  return out;
}

// The words of a text read aloud: its subscripts after a blank ("ROR E|G").
std::string spoken(const std::string& text) {
  std::string out;
  for (const TextRun& run : markup_runs(text)) out += (run.subscript ? " " : "") + run.text;
  return out;
}

// Coordinates parted by a blank, a form that path data, the viewBox and rotate() all accept.
std::string point(double x, double y) { return number(x) + " " + number(y); }

// A polyline's vertices, those within kSimplification of the line between their
// neighbours left out: Zhao and Saalfeld's sleeve-fitting ("Linear-time sleeve-fitting
// polyline simplification algorithms", AutoCarto 13, 1997). From an anchor, each point
// passed over narrows the fan of directions that keep it within the tolerance: its own
// direction turned either way by the angle whose sine is the tolerance over its distance.
// The next point is kept when its direction leaves the fan, or when it comes back nearer
// the anchor than a point passed over. The fan's edges are unit vectors, compared by
// their cross products, so that no point costs a trigonometric function.
class Simplified {
 public:
  // Appends to d, which must outlive this object. The first add() must be a move, as it sets the
  // anchor and writes the M that path data has to begin with.
  explicit Simplified(std::string& d) : d_(d) {}

  // A point is written only when a later one, a move or finish() shows that it is needed. After a
  // move to (0, 0), the points (10, 0) and (20, 0) are passed over; (30, 5) leaves the fan, so
  // (20, 0) is written and becomes the anchor. finish() then writes (30, 5), which gives M0 0L20
  // 0L30 5.
  void add(double x, double y, bool move) {
    if (move) {
      // Writes the last point of the piece before the gap, which must come ahead of the new M.
      finish();
      d_ += "M" + point(x, y);
      start(x, y);
      return;
    }
    const double dx = x - ax_;
    const double dy = y - ay_;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // Returning here also keeps a point equal to the anchor, at distance 0, from reaching the
    // divisions below. The fan stays as it was.
    if (distance <= kSimplification) {
      take(x, y, distance);  // any line from the anchor passes near enough
      return;
    }
    const Direction u{dx / distance, dy / distance};
    // The nearer the point, the wider its fan: at 0.1 pixels the sine is 0.5, or 30 degrees either
    // way, and at 5 pixels it is 0.01, or about 0.6 degrees.
    const double sine = std::min(1.0, kSimplification / distance);
    const double cosine = std::sqrt(1.0 - sine * sine);
    // u rotated by the angle one way and the other. For u = (1, 0) and a sine of 0.5 the edges are
    // (0.87, -0.5) and (0.87, 0.5), still of length 1.
    const Direction clockwise{u.x * cosine + u.y * sine, u.y * cosine - u.x * sine};
    const Direction counter{u.x * cosine - u.y * sine, u.y * cosine + u.x * sine};
    if (!has_fan_) {
      lo_ = clockwise;
      hi_ = counter;
      has_fan_ = true;
      take(x, y, distance);
      return;
    }
    // The third test catches a curve that doubles back within the fan: once a point 10 pixels out
    // has been passed over, one at 9.9 gives 9.95 < 10, and the far point is kept rather than lost
    // from the drawing. A fan is set only together with a last point, so lx_ and ly_ are valid
    // here.
    if (cross(lo_, u) < 0.0 || cross(u, hi_) < 0.0 || distance + kSimplification < farthest_) {
      // The point before this one is kept, and becomes the anchor.
      d_ += "L" + point(lx_, ly_);
      start(lx_, ly_);
      // Goes one call deep at most: start() has cleared the fan, so this call takes the point in
      // one of the two branches above.
      add(x, y, false);
      return;
    }
    // Each edge may only move inwards. Were it to widen again, a point passed over earlier could
    // end up farther from the line than the tolerance.
    if (cross(lo_, clockwise) > 0.0) lo_ = clockwise;
    if (cross(counter, hi_) > 0.0) hi_ = counter;
    take(x, y, distance);
  }

  // The last point of a piece is thus kept even when it lies on a straight run. Clearing the flag
  // makes a second call harmless, and with nothing waiting, as at the first move, nothing is
  // written.
  void finish() {
    if (has_last_) d_ += "L" + point(lx_, ly_);
    has_last_ = false;
  }

 private:
  struct Direction {
    double x, y;
  };
  // Positive when b lies counter-clockwise of a (on the page, whose y runs down: clockwise
  // as seen), by less than half a turn.
  static double cross(Direction a, Direction b) { return a.x * b.y - a.y * b.x; }

  // Makes (x, y) the anchor, with no point waiting and no fan. The caller must already have
  // written that vertex.
  void start(double x, double y) {
    ax_ = x;
    ay_ = y;
    has_last_ = false;
    has_fan_ = false;
    farthest_ = 0.0;
  }
  void take(double x, double y, double distance) {
    lx_ = x;
    ly_ = y;
    has_last_ = true;
    farthest_ = std::max(farthest_, distance);
  }

  std::string& d_;
  double ax_ = 0.0, ay_ = 0.0;  // the anchor, the last vertex written
  double lx_ = 0.0, ly_ = 0.0;  // the last point passed over
  // True while a point passed over waits to be written.
  bool has_last_ = false;
  // False until a point farther than the tolerance from this anchor is taken.
  bool has_fan_ = false;
  Direction lo_{}, hi_{};  // the fan's edges, lo_ turned clockwise of hi_
  // The greatest distance from the anchor among the points passed over, by which add() notices a
  // curve turning back.
  double farthest_ = 0.0;
};

// Leaves the tag open, so that marker() can add a hollow point's attributes before closing it. A
// filled marker gets no fill of its own and relies on the group that its caller writes around it.
std::string marker_element(std::size_t shape, double x, double y, double r) {
  const MarkerShape m = marker_shape(shape, r);
  if (m.circle) {
    return "<circle cx=\"" + number(x) + "\" cy=\"" + number(y) + "\" r=\"" + number(m.radius) +
           "\"";
  }
  std::string d;
  for (std::size_t i = 0; i < m.vertices.size(); ++i) {
    d += (i == 0 ? "M" : "L") + point(x + m.vertices[i].dx, y + m.vertices[i].dy);
  }
  return "<path d=\"" + d + "Z\"";
}

// A filled marker, or a hollow one (a sparse point's): white inside a ring of its colour.
std::string marker(std::size_t shape, double x, double y, const ChartStyle& s, Colour colour,
                   bool hollow) {
  std::string out = marker_element(shape, x, y, s.marker_radius);
  if (hollow) {
    out += " class=\"sparse\" fill=\"" + hex(s.background) + "\" stroke=\"" + hex(colour) +
           "\" stroke-width=\"" + number(s.hollow_marker_width) + "\"";
  }
  return out + "/>\n";
}

// Path data for the bar, its two caps and the cross, with all heights already in pixels. V and H
// need only the coordinate that changes: at x 50, from lo 80 to hi 40, the bar is M50 80V40.
std::string estimate_path(const ChartStyle& s, double x, double y, double lo, double hi) {
  const double r = s.estimate_cross;
  return "M" + point(x, lo) + "V" + number(hi) + "M" + point(x - s.estimate_cap, lo) + "H" +
         number(x + s.estimate_cap) + "M" + point(x - s.estimate_cap, hi) + "H" +
         number(x + s.estimate_cap) + "M" + point(x - r, y - r) + "L" + point(x + r, y + r) + "M" +
         point(x - r, y + r) + "L" + point(x + r, y - r);
}

// more goes into the tag as it is, so it must be finished attribute text that begins with a blank,
// as dashes() returns.
std::string line(const char* cls, double x0, double y0, double x1, double y1, Colour colour,
                 double width, const std::string& more = {}) {
  return std::string("<line class=\"") + cls + "\" x1=\"" + number(x0) + "\" y1=\"" + number(y0) +
         "\" x2=\"" + number(x1) + "\" y2=\"" + number(y1) + "\" stroke=\"" + hex(colour) +
         "\" stroke-width=\"" + number(width) + "\"" + more + "/>\n";
}

std::string dashes(const ChartStyle& s) {
  return " stroke-dasharray=\"" + number(s.target_dashes[0]) + " " + number(s.target_dashes[1]) +
         "\"";
}

const char* role_class(TextRole role) {
  switch (role) {
    case TextRole::title:
      return "title";
    case TextRole::subtitle:
      return "subtitle";
    case TextRole::x_title:
      return "axis-title x-title";
    case TextRole::y_title:
      return "axis-title y-title";
    case TextRole::x_tick:
      return "tick-label x-tick";
    case TextRole::y_tick:
      return "tick-label y-tick";
    case TextRole::legend_title:
      return "legend-heading";
    case TextRole::legend_entry:
      return "legend-entry";
  }
  // Reached only by a value that is none of the roles above. As the switch has no default, a
  // compiler can warn when a new role lacks its class.
  return "";
}

std::string text_element(const PlacedText& t, const Subscript& sub) {
  const char* anchor = t.align == Align::left     ? "start"
                       : t.align == Align::centre ? "middle"
                                                  : "end";
  std::string out = std::string("<text class=\"") + role_class(t.role) + "\" x=\"" + number(t.x) +
                    "\" y=\"" + number(t.y) + "\"";
  // Turned about the text's own anchor point, so that x and y remain the place the layout chose.
  if (t.turned) out += " transform=\"rotate(-90 " + point(t.x, t.y) + ")\"";
  // SVG starts a text at x unless told otherwise, so left-aligned texts need no attribute.
  if (t.align != Align::left) out += std::string(" text-anchor=\"") + anchor + "\"";
  out += " font-size=\"" + number(t.font.size) + "\"";
  if (t.font.bold) out += " font-weight=\"bold\"";
  out += " fill=\"" + hex(t.colour) + "\">";
  const double drop = sub.drop * t.font.size;
  // A dy shifts all the text that follows it, so the drop is given once for subscripts in a row
  // and taken back by the next ordinary run. At a font size of 20 and a sub.drop of 0.2, the first
  // subscript gets dy 4 and that next run dy -4.
  bool lowered = false;
  for (const TextRun& run : markup_runs(t.text)) {
    if (run.subscript) {
      out += "<tspan class=\"sub\" font-size=\"" + number(subscript_size(t.font.size, sub)) + "\"" +
             (lowered ? "" : " dy=\"" + number(drop) + "\"") + ">" + escaped(run.text) + "</tspan>";
      lowered = true;
    } else if (lowered) {
      out += "<tspan dy=\"" + number(-drop) + "\">" + escaped(run.text) + "</tspan>";
      lowered = false;
    } else {
      out += escaped(run.text);
    }
  }
  return out + "</text>\n";
}

// Gives each curve a group holding its line, its markers and its estimates in that order, so a
// later curve's group lies over the earlier ones.
void write_curves(const Layout& l, std::string& out) {
  const ChartStyle& s = l.style;
  for (std::size_t i = 0; i < l.curves.size(); ++i) {
    const Curve& curve = l.curves[i];
    const std::string colour = hex(l.curve_colour(i));
    out += "<g class=\"series\" data-name=\"" + escaped(curve.name) + "\">\n";
    std::string d;
    Simplified path(d);
    for (std::size_t j = 0; j < curve.points.size(); ++j) {
      path.add(l.x.to_pixel(curve.points[j].x), l.y.to_pixel(curve.points[j].y),
               j == 0 || curve.breaks[j]);
    }
    path.finish();
    // Empty only for a curve without points, since the first point is a move and writes an M at
    // once.
    if (!d.empty()) {
      out +=
          "<path class=\"curve\" data-name=\"" + escaped(curve.name) + "\" d=\"" + d +
          "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" + number(s.curve_width) +
          "\" stroke-linejoin=\"round\" stroke-linecap=\"round\" clip-path=\"url(#plot-area)\"/>\n";
    }
    if (l.markers[i]) {
      std::string markers;
      for (const ChartPoint& p : curve.points) {
        // The markers carry no clip path, unlike the line and the estimates, so points beyond
        // either axis are left out here.
        if (!l.x.shows(p.x) || !l.y.shows(p.y)) continue;
        // The curve's index picks the shape, so curves 0 and 5 share one and differ by their
        // colours.
        markers += marker(i, l.x.to_pixel(p.x), l.y.to_pixel(p.y), s, l.curve_colour(i), p.sparse);
      }
      if (!markers.empty())
        out += "<g class=\"markers\" fill=\"" + colour + "\">\n" + markers + "</g>\n";
    }
    std::string estimates;
    for (const ChartEstimate& e : curve.estimates) {
      // An estimate above or below the plot is still written, and the clip path cuts it to the
      // part inside.
      if (!l.x.shows(e.x)) continue;
      estimates += estimate_path(s, l.x.to_pixel(e.x) + s.estimate_offset, l.y.to_pixel(e.y),
                                 l.y.to_pixel(e.lo), l.y.to_pixel(e.hi));
    }
    if (!estimates.empty()) {
      out += "<path class=\"estimates\" d=\"" + estimates + "\" fill=\"none\" stroke=\"" + colour +
             "\" stroke-width=\"" + number(s.estimate_width) +
             "\" clip-path=\"url(#plot-area)\"/>\n";
    }
    out += "</g>\n";
  }
}

// Writes the box and the keys only. The legend's wording is among the layout's texts, which
// chart_svg writes afterwards and so on top of the box.
void write_legend(const Layout& l, std::string& out) {
  const ChartStyle& s = l.style;
  if (l.legend.place == LegendPlace::none) return;
  out += "<g class=\"legend\">\n";
  if (l.legend.framed) {
    const Rect& b = l.legend.box;
    out += "<rect class=\"legend-box\" x=\"" + number(b.left) + "\" y=\"" + number(b.top) +
           "\" width=\"" + number(b.width()) + "\" height=\"" + number(b.height()) + "\" fill=\"" +
           hex(s.background) + "\" stroke=\"" + hex(s.legend_frame) + "\" stroke-width=\"" +
           number(s.frame_width) + "\"/>\n";
  }
  for (const LegendKey& key : l.legend.keys) {
    const double middle_x = (key.left + key.right) / 2.0;
    switch (key.kind) {
      case LegendKey::curve: {
        const Colour colour = l.curve_colour(key.curve_index);
        out += line("key", key.left, key.middle, key.right, key.middle, colour, s.curve_width,
                    " stroke-linecap=\"round\"");
        if (key.marker) {
          out += "<g fill=\"" + hex(colour) + "\">" +
                 marker(key.curve_index, middle_x, key.middle, s, colour, false) + "</g>\n";
        }
        break;
      }
      case LegendKey::estimate:
        out += "<path class=\"key\" d=\"" +
               estimate_path(s, middle_x, key.middle, key.top + s.frame_width,
                             key.bottom - s.frame_width) +
               "\" fill=\"none\" stroke=\"" + hex(s.frame) + "\" stroke-width=\"" +
               number(s.estimate_width) + "\"/>\n";
        break;
      case LegendKey::target:
        out += line("target-line", key.left, key.middle, key.right, key.middle, s.target_line,
                    s.target_width, dashes(s));
        break;
      case LegendKey::sparse:
        // The inset comes off the top and the bottom, hence twice off the height: a key from 10 to
        // 26 with an inset of 2 gives y 12 and height 12.
        out += "<rect class=\"sparse-sample\" x=\"" + number(key.left) + "\" y=\"" +
               number(key.top + s.sparse_sample_inset) + "\" width=\"" +
               number(key.right - key.left) + "\" height=\"" +
               number(key.bottom - key.top - 2.0 * s.sparse_sample_inset) + "\" fill=\"" +
               hex(s.sparse_band) + "\"/>\n";
        if (key.marker) {
          out += "<g fill=\"" + hex(s.frame) + "\">" +
                 marker(0, middle_x, key.middle, s, s.frame, true) + "</g>\n";
        }
        break;
    }
  }
  out += "</g>\n";
}

}  // namespace

// One sentence for a reader who hears the chart. Labels Power and Sample size, legend title model
// and series A and B give: Power against Sample size, one curve for each model: A, B. A lone
// series is not named.
std::string chart_description(const Chart& chart) {
  std::string out = spoken(chart.y_label) + " against " + spoken(chart.x_label);
  if (chart.series.size() > 1) {
    out += ", one curve for each " + spoken(chart.legend_title) + ":";
    for (std::size_t i = 0; i < chart.series.size(); ++i) {
      out += (i == 0 ? " " : ", ") + spoken(chart.series[i].name);
    }
  }
  return out + ".";
}

std::string chart_svg(const Chart& chart) { return chart_svg(chart, lay_out(chart)); }

// The layout must belong to the given chart, as the description is worded from the one and the
// drawing made from the other.
std::string chart_svg(const Chart& given, const Layout& l) {
  const ChartStyle& s = l.style;
  // A copy, so that the texts can go through valid_utf8 before they are worded into the
  // description, while the caller's chart stays unchanged.
  Chart chart = given;
  for (std::string* text : {&chart.title, &chart.x_label, &chart.y_label, &chart.legend_title}) {
    *text = valid_utf8(*text);
  }
  for (ChartSeries& series : chart.series) series.name = valid_utf8(series.name);
  const std::string description = chart_description(chart);
  // An untitled chart takes its description as title, so that the title element named by
  // aria-labelledby has words in it.
  const std::string title = l.title.empty() ? description : l.title;
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + number(l.width) + "px\" height=\"" +
         number(l.height) + "px\" viewBox=\"0 0 " + point(l.width, l.height) +
         "\" role=\"img\" aria-labelledby=\"chart-title chart-desc\" font-family=\"" +
         escaped(s.svg_font_family) + "\">\n";
  out += "<title id=\"chart-title\">" + escaped(title) + "</title>\n";
  out += "<desc id=\"chart-desc\">" + escaped(description) + "</desc>\n";
  const Rect& p = l.plot;
  // write_curves refers to this id for its lines and estimates, so the two must change together.
  out += "<defs><clipPath id=\"plot-area\"><rect x=\"" + number(p.left) + "\" y=\"" +
         number(p.top) + "\" width=\"" + number(p.width()) + "\" height=\"" + number(p.height()) +
         "\"/></clipPath></defs>\n";
  out += "<rect class=\"background\" width=\"100%\" height=\"100%\" fill=\"" + hex(s.background) +
         "\"/>\n";
  if (!l.sparse_bands.empty()) {
    out += "<g class=\"sparse-bands\" fill=\"" + hex(s.sparse_band) + "\">\n";
    for (const SparseBand& band : l.sparse_bands) {
      out += "<rect x=\"" + number(band.left) + "\" y=\"" + number(p.top) + "\" width=\"" +
             number(band.right - band.left) + "\" height=\"" + number(p.height()) + "\"/>\n";
    }
    out += "</g>\n";
  }
  // All grid lines go into one path, each a move to a tick's place and a run across the whole
  // plot.
  std::string grid;
  for (const Tick& tick : l.x.ticks) {
    grid += "M" + point(l.x.to_pixel(tick.value), p.top) + "V" + number(p.bottom);
  }
  for (const Tick& tick : l.y.ticks) {
    grid += "M" + point(p.left, l.y.to_pixel(tick.value)) + "H" + number(p.right);
  }
  if (!grid.empty()) {
    out += "<path class=\"grid\" d=\"" + grid + "\" fill=\"none\" stroke=\"" + hex(s.grid) +
           "\" stroke-width=\"" + number(s.frame_width) + "\"/>\n";
  }
  if (l.reference) {
    out += line("reference-line", p.left, *l.reference, p.right, *l.reference, s.reference_line,
                s.reference_width);
  }
  if (l.target) {
    out += line("target-line", p.left, *l.target, p.right, *l.target, s.target_line, s.target_width,
                dashes(s));
  }
  // Placed over the bands, grid and level lines but under the frame, which covers the cut ends of
  // clipped curves.
  write_curves(l, out);
  std::string ticks;
  for (const Tick& tick : l.x.ticks) {
    ticks +=
        "M" + point(l.x.to_pixel(tick.value), p.bottom) + "V" + number(p.bottom + s.tick_length);
  }
  for (const Tick& tick : l.y.ticks) {
    ticks += "M" + point(p.left, l.y.to_pixel(tick.value)) + "H" + number(p.left - s.tick_length);
  }
  out += "<g class=\"frame\" fill=\"none\" stroke=\"" + hex(s.frame) + "\" stroke-width=\"" +
         number(s.frame_width) + "\">\n<rect x=\"" + number(p.left) + "\" y=\"" + number(p.top) +
         "\" width=\"" + number(p.width()) + "\" height=\"" + number(p.height()) + "\"/>\n";
  if (!ticks.empty()) out += "<path d=\"" + ticks + "\"/>\n";
  out += "</g>\n";
  write_legend(l, out);
  // Texts come last, so that no shape covers them.
  for (const PlacedText& text : l.texts) out += text_element(text, s.subscript);
  return out + "</svg>\n";
}

}  // namespace gxeplan::plot
