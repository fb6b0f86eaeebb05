/*
 * Draws a chart of curves with Cairo and streams it to a file as SVG or PNG. write_chart checks
 * the format and the sizes, makes the surface and hands a context to ChartPainter, which first
 * lays the page out and then paints it from back to front. Layout has to come first: the axes,
 * wrapped texts and plot edges it stores are what the painting methods read. Texts are measured in
 * whatever font the context holds at that moment, so a font is chosen before its text is wrapped,
 * measured or drawn. Cairo keeps its errors in the context and the surface, and they are read
 * after the drawing.
 */
#include "plot/chart.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

namespace gxeplan {
namespace {

// Channels run from 0 to 1, as cairo_set_source_rgb takes them.
struct Colour {
  double r, g, b;
};

// Splits 0xRRGGBB into its bytes and divides each by 255: 0x0072B2 gives 0, 114 / 255 = 0.447 and
// 178 / 255 = 0.698.
constexpr Colour rgb(unsigned hex) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// Okabe and Ito's palette for colour-blind readers ("Color Universal Design", 2008),
// without its yellow, which is too pale on white; the markers' shapes differ as well,
// for copies printed in grey.
constexpr Colour kCurveColours[] = {rgb(0x0072B2), rgb(0xD55E00), rgb(0x009E73), rgb(0xCC79A7),
                                    rgb(0xE69F00), rgb(0x56B4E9), rgb(0x000000)};
// Curve i takes colour i % 7 and marker shape i % 5. Curves 0 and 7 share a colour but not a shape
// (0 and 2), and the pair first repeats at curve 35.
constexpr std::size_t kColourCount = sizeof kCurveColours / sizeof kCurveColours[0];

constexpr Colour kText = rgb(0x222222);
constexpr Colour kSubtleText = rgb(0x444444);
constexpr Colour kFrame = rgb(0x555555);
constexpr Colour kGrid = rgb(0xDDDDDD);
constexpr Colour kSparseBand = rgb(0xECECEC);
constexpr Colour kTargetLine = rgb(0x444444);

constexpr const char* kFontFace = "DejaVu Sans";
constexpr double kTitleSize = 17.0;
constexpr double kSubtitleSize = 12.5;
constexpr double kAxisLabelSize = 13.5;
constexpr double kTickLabelSize = 12.0;
constexpr double kLegendSize = 12.5;
// A line's height as a multiple of its font size. layout() reserves room with it and the painting
// methods step by it, so both must use the same factor.
constexpr double kLineSpacing = 1.3;
// Beyond these the title and subtitle would take the room of the plot itself.
constexpr std::size_t kMostTitleLines = 2;
constexpr std::size_t kMostSubtitleLines = 4;

constexpr double kMargin = 18.0;
constexpr double kTickLength = 5.0;
constexpr double kCurveWidth = 2.0;
constexpr double kMarkerRadius = 3.6;
// Markers closer than this along x would merge into a thick line; the curve alone reads
// better then.
constexpr double kSmallestMarkerSpacing = 9.0;
// Share of the axis span left free at each end, so that markers on the edge of the
// data do not sit on the frame.
constexpr double kAxisPadding = 0.03;
// Values beyond this are left out: far beyond any count of subjects or any power, and
// small enough that spans and paddings of the axes stay finite.
constexpr double kLargestValue = 1e15;

// A chart smaller than this has no room for its plot, and one larger is of no use on a
// page; Cairo's image surfaces end at 32767 pixels a side.
constexpr double kSmallestSide = 200.0;
constexpr double kLargestSide = 8000.0;
// Applies to the side after png_scale: a chart 8000 wide may be scaled by 4 (32000 pixels) but not
// by 5.
constexpr double kLargestPngSide = 32767.0;

// ---------------------------------------------------------------------------------------
// Text

enum class Align { left, centre, right };

// Cairo refuses a whole drawing over one malformed UTF-8 sequence; each such sequence
// is shown as U+FFFD instead (well-formed sequences as in RFC 3629, table 3-7 of The
// Unicode Standard: no overlong forms, no surrogates, nothing beyond U+10FFFF).
std::string valid_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  // i stands at the start of a sequence on each pass and moves on by at least one byte, so the
  // loop ends on any input.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // The range allowed for the second byte. Only four lead bytes narrow it, two against overlong
    // forms, one against surrogates and one against values beyond U+10FFFF; later bytes take the
    // full 0x80 to 0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    // Counts the bytes that fit so far, the lead included; 0 means the lead byte itself cannot
    // start a sequence. The loop stops at the first byte that does not fit or at the end of the
    // text, so a sequence cut short is never read past its end.
    std::size_t good = length == 0 ? 0 : 1;
    while (good > 0 && good < length && i + good < text.size()) {
      const unsigned char next = byte(i + good);
      const bool in_range = good == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
      if (!in_range) break;
      ++good;
    }
    if (length > 0 && good == length) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // Skips only the bytes that fitted, so the byte that broke the sequence is read again as a
      // possible lead: E2 82 41 becomes one U+FFFD followed by "A".
      i += good > 0 ? good : 1;
    }
  }
  return out;
}

// The two faces of a chart, made once: cairo_select_font_face makes a new toy face at
// every call, and Cairo 1.16 loses a font pattern for some of them.
class Fonts {
 public:
  Fonts()
      : regular_(cairo_toy_font_face_create(kFontFace, CAIRO_FONT_SLANT_NORMAL,
                                            CAIRO_FONT_WEIGHT_NORMAL)),
        bold_(cairo_toy_font_face_create(kFontFace, CAIRO_FONT_SLANT_NORMAL,
                                         CAIRO_FONT_WEIGHT_BOLD)) {}
  ~Fonts() {
    cairo_font_face_destroy(regular_);
    cairo_font_face_destroy(bold_);
  }
  // The destructor drops one reference to each face, so a copy would drop them twice.
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  void use(cairo_t* cr, double size, bool bold = false) const {
    cairo_set_font_face(cr, bold ? bold_ : regular_);
    cairo_set_font_size(cr, size);
  }

 private:
  cairo_font_face_t* regular_;
  cairo_font_face_t* bold_;
};

// The advance rather than the width of the ink: it counts blanks at the ends and is what moves
// Cairo's current point, so alignment and wrapping agree with what cairo_show_text does.
double text_width(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

// Ascent and descent of the current font, from its metrics rather than from a text's
// ink, so that lines of different texts sit on one baseline.
cairo_font_extents_t font_metrics(cairo_t* cr) {
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  return extents;
}

void set_colour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// Draws text with its baseline at y.
void draw_text(cairo_t* cr, const std::string& text, double x, double y, Align align) {
  // x is the anchor, moved left by half the width or the whole of it; with a width of 60 and x at
  // 100, the text starts at 70 when centred and at 40 when right-aligned.
  const double width = text_width(cr, text);
  if (align == Align::centre) x -= width / 2.0;
  if (align == Align::right) x -= width;
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, text.c_str());
}

// Draws text vertically centred on y.
void draw_text_middle(cairo_t* cr, const std::string& text, double x, double y, Align align) {
  const cairo_font_extents_t metrics = font_metrics(cr);
  // Centres the font's box, not the ink: with an ascent of 11 and a descent of 3 the baseline
  // falls 4 below y, and the box runs from y - 7 to y + 7.
  draw_text(cr, text, x, y + (metrics.ascent - metrics.descent) / 2.0, align);
}

// Greedy word wrap at blanks; a word longer than the line stays whole on its own line.
// Past most_lines the text is cut, the last line ending in an ellipsis.
std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double max_width,
                              std::size_t most_lines = 100) {
  // Widths are taken in the context's current font, so the caller sets the font the lines will be
  // drawn in first. Text that is empty or only blanks gives no lines, which the callers read as
  // nothing to draw.
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    // Two blanks in a row give an empty word; skipping it folds them into one.
    if (word.empty()) continue;
    const std::string longer = line.empty() ? word : line + " " + word;
    // The check for an empty line lets a word wider than max_width start a line instead of pushing
    // an empty one before it.
    if (!line.empty() && text_width(cr, longer) > max_width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > most_lines) {
    // The ellipsis is added after the measuring, so the last line may run a little past max_width.
    lines.resize(most_lines);
    lines.back() += " \u2026";
  }
  return lines;
}

// ---------------------------------------------------------------------------------------
// Axes

struct Tick {
  double value;
  std::string label;
};

// Digits grouped by thousands, as a reader of "12,500 cases" expects.
std::string format_number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string digits = text;
  // The sign is set aside while grouping; with it counted as a digit, -500000 would become
  // "-,500,000".
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  // Without a decimal point, find gives npos and the minimum turns that into the end of the
  // digits. Commas then go in from the right, where an insertion leaves the smaller positions
  // still to come unchanged: "12500.5" has its point at 5, takes a comma at 2 and becomes
  // "12,500.5".
  const std::size_t point = std::min(digits.find('.'), digits.size());
  for (std::size_t i = point; i > 3; i -= 3) digits.insert(i - 3, ",");
  return negative ? "-" + digits : digits;
}

// The step 1, 2 or 5 times a power of ten nearest to span / count (Heckbert, "Nice
// numbers for graph labels", Graphics Gems, 1990, with his rounding thresholds).
double nice_step(double span, double count) {
  // For a span of 0.87 and 8.9 intervals the raw step is 0.098, which is 9.8 times 0.01; that is
  // past 7, so the step is 10 times 0.01, or 0.1. Both arguments must be above 0 for the logarithm
  // to exist.
  const double raw = span / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / magnitude;
  const double nice = fraction < 1.5 ? 1.0 : fraction < 3.0 ? 2.0 : fraction < 7.0 ? 5.0 : 10.0;
  return nice * magnitude;
}

int decimals_for_step(double step) {
  // A step of 0.05 has a negated logarithm of 1.3, rounded up to 2 decimals; 20 gives a negative
  // number, raised to 0. The small subtraction keeps a logarithm that lands a hair above a whole
  // number from costing an extra decimal.
  return std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

std::vector<Tick> linear_ticks(double lo, double hi, double step) {
  std::vector<Tick> ticks;
  // Multiples of the step, so that no sum of steps drifts off the round values.
  const double first = std::ceil(lo / step - 1e-9);
  // The slack takes in an end that rounding puts just short of a multiple: 0.3 / 0.1 is
  // 2.9999999999999996, and without it the tick at 0.3 would be lost.
  const double last = std::floor(hi / step + 1e-9);
  // Written as a negation so that a NaN step is turned away too. The bound on the count keeps a
  // tiny step over a long span from filling memory with ticks.
  if (!(step > 0.0) || !std::isfinite(first) || !std::isfinite(last) || last - first > 1000.0) {
    return ticks;
  }
  const int decimals = decimals_for_step(step);
  for (double i = first; i <= last; i += 1.0) {
    double value = i * step;
    if (std::fabs(value) < step * 1e-9) value = 0.0;  // no "-0.0"
    ticks.push_back({value, format_number(value, decimals)});
  }
  return ticks;
}

// Maps values to page positions. lo must differ from hi, or to_pixel divides by zero; the painter
// makes sure of it by widening its domains first. pixel_lo may be larger than pixel_hi, as it is
// for the y axis.
struct Axis {
  double lo = 0.0;  // the span shown, padding included
  double hi = 1.0;
  double pixel_lo = 0.0;  // where lo and hi fall on the page
  double pixel_hi = 1.0;
  std::vector<Tick> ticks;

  double to_pixel(double v) const {
    return pixel_lo + (v - lo) / (hi - lo) * (pixel_hi - pixel_lo);
  }
  // Tests against the padded span, so a value slightly outside the data's own domain still counts
  // as shown.
  bool shows(double v) const { return std::isfinite(v) && v >= lo && v <= hi; }
};

// A closed interval of data values, before any padding.
struct Domain {
  double lo, hi;
};

// A single value becomes a span around it, so that the axis has a length to divide.
Domain widen(Domain domain) {
  if (domain.hi > domain.lo) return domain;
  // A lone 100 becomes 90 to 110. A lone 0 has no tenth to widen by, so the half unit takes over
  // and gives -0.5 to 0.5.
  const double by = std::max(std::fabs(domain.lo) * 0.1, 0.5);
  return {domain.lo - by, domain.hi + by};
}

// The span of the data (widened) padded at both ends.
Axis make_axis(Domain domain) {
  Axis axis;
  // The padding is a share of the span, not of the pixels: 0 to 1 becomes -0.03 to 1.03. The ticks
  // are chosen over the domain without it, so none falls in the margin.
  const double pad = (domain.hi - domain.lo) * kAxisPadding;
  axis.lo = domain.lo - pad;
  axis.hi = domain.hi + pad;
  return axis;
}

// Candidate tick sets, densest first; fits() says whether a set's labels have room.
template <typename Fits>
std::vector<Tick> choose_ticks(Domain domain, double pixels, double spacing, Fits fits) {
  std::vector<std::vector<Tick>> candidates;
  const double span = domain.hi - domain.lo;
  // At 420 pixels and a spacing of 42 the counts asked for are 10, 6.25, 3.9, 2.4 and 1.5; the
  // next would be below one interval and ends the loop. Neighbouring counts may round to the same
  // step, which only repeats a candidate.
  for (double count = std::max(pixels / spacing, 2.0); count >= 1.0; count /= 1.6) {
    candidates.push_back(linear_ticks(domain.lo, domain.hi, nice_step(span, count)));
  }
  // Heckbert's rounding may give up to half as many ticks again as asked for.
  const double most = 1.5 * std::max(pixels / spacing, 2.0) + 1.0;
  // The first set that passes is the densest one that fits. Fewer than two ticks would give the
  // reader no scale, so such a set is passed over here.
  for (const std::vector<Tick>& ticks : candidates) {
    if (ticks.size() >= 2 && static_cast<double>(ticks.size()) <= most && fits(ticks)) {
      return ticks;
    }
  }
  // Nothing fitted, so the sparsest set with any tick at all is used, even if it holds a single
  // tick or its labels crowd.
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (!it->empty()) return *it;
  }
  return {};
}

// ---------------------------------------------------------------------------------------
// The chart's content

struct Curve {
  std::string name;
  std::vector<ChartPoint> points;  // drawable on both axes, sorted by x
  // Runs parallel to points: breaks[j] belongs to points[j], and make_curves appends to both
  // together.
  std::vector<bool> breaks;        // a left-out point lies before this one
};

// Also false for NaN and for either infinity, since the comparison fails for them; no separate
// test for finite values is needed.
bool on_scale(double v) { return std::fabs(v) <= kLargestValue; }

bool drawable(const ChartPoint& p) { return on_scale(p.x) && on_scale(p.y); }

// Turns each series into one curve, even when none of its points can be drawn, so that a curve's
// index, and with it its colour and shape, is its place in the chart's series.
std::vector<Curve> make_curves(const Chart& chart) {
  std::vector<Curve> curves;
  for (const ChartSeries& series : chart.series) {
    std::vector<ChartPoint> points = series.points;
    // Values of x that are not finite sort after all others and count as equal to each other. A
    // plain a.x < b.x would give no consistent order with NaN among them, which the sort requires.
    // Points with the same x keep their given order.
    std::stable_sort(points.begin(), points.end(), [](const ChartPoint& a, const ChartPoint& b) {
      return std::isfinite(a.x) && (!std::isfinite(b.x) || a.x < b.x);
    });
    Curve curve;
    curve.name = series.name;
    bool gap = false;
    for (const ChartPoint& p : points) {
      // A left-out point marks the next kept one, so the line is not drawn across the hole: with y
      // missing at x = 2, the points 1, 2, 3 become 1 and 3, and breaks holds false, true.
      if (!drawable(p)) {
        gap = true;
        continue;
      }
      curve.points.push_back(p);
      curve.breaks.push_back(gap);
      gap = false;
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

// Empty when no curve has a drawable point; the callers then choose a span of their own.
std::optional<Domain> data_domain(const std::vector<Curve>& curves, bool along_x) {
  std::optional<Domain> domain;
  for (const Curve& curve : curves) {
    for (const ChartPoint& p : curve.points) {
      const double v = along_x ? p.x : p.y;
      if (!domain) domain = Domain{v, v};
      domain->lo = std::min(domain->lo, v);
      domain->hi = std::max(domain->hi, v);
    }
  }
  return domain;
}

// Chooses the span of y before padding. A valid fixed range wins as it stands; otherwise the span
// covers the data and the target, reaches down to 0 when all values are positive, and is rounded
// out to whole steps.
Domain y_domain(const Chart& chart, const std::vector<Curve>& curves, double pixels) {
  const bool fixed =
      !chart.y_auto && on_scale(chart.y_min) && on_scale(chart.y_max) && chart.y_max > chart.y_min;
  if (fixed) return {chart.y_min, chart.y_max};
  std::optional<Domain> data = data_domain(curves, false);
  if (chart.target && on_scale(*chart.target)) {
    // With no data the target alone sets the span, so that its line still appears.
    if (!data) data = Domain{*chart.target, *chart.target};
    data->lo = std::min(data->lo, *chart.target);
    data->hi = std::max(data->hi, *chart.target);
  }
  if (!data) return Domain{0.0, 1.0};
  if (data->lo > 0.0) data->lo = 0.0;
  // No length to take a step from, as when all values are 0; returned as it is, for the caller's
  // widen() to spread.
  if (!(data->hi > data->lo)) return *data;
  // Values from 0.12 to 0.87 over 400 pixels give a span of 0 to 0.87 and a step of 0.1, so the
  // axis ends at 0.9, above the highest value.
  const double step = nice_step(data->hi - data->lo, std::max(pixels / 45.0, 2.0));
  return {std::floor(data->lo / step) * step, std::ceil(data->hi / step) * step};
}

// ---------------------------------------------------------------------------------------
// Drawing

void marker_path(cairo_t* cr, std::size_t shape, double x, double y, double r) {
  // Only adds the path, leaving the caller to fill or stroke it. The factors around r give the
  // corners of each shape; y grows downwards in Cairo, so y - r is above the centre.
  switch (shape % 5) {
    case 0:
      // Starts the circle afresh; otherwise cairo_arc would join it by a line to a current point
      // left on the context.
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

// Filled, or hollow for a sparse point.
void draw_marker(cairo_t* cr, std::size_t shape, Colour colour, double x, double y, bool hollow) {
  marker_path(cr, shape, x, y, kMarkerRadius);
  if (hollow) {
    // The white inside hides the curve's line beneath the marker. The fill keeps the path, which
    // the outline then strokes.
    cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
    cairo_fill_preserve(cr);
    set_colour(cr, colour);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
  } else {
    set_colour(cr, colour);
    cairo_fill(cr);
  }
}

void dashed_line(cairo_t* cr, double x0, double y, double x1) {
  const double dashes[] = {7.0, 4.0};
  set_colour(cr, kTargetLine);
  cairo_set_line_width(cr, 1.5);
  cairo_set_dash(cr, dashes, 2, 0.0);
  cairo_move_to(cr, x0, y);
  cairo_line_to(cr, x1, y);
  cairo_stroke(cr);
  // The dash pattern stays on the context after the stroke, so it is cleared here; otherwise the
  // curves and the frame drawn later would be dashed.
  cairo_set_dash(cr, nullptr, 0, 0.0);
}

// One entry of the legend, with its text already wrapped. The index refers to curves_ and is used
// only for the kind curve.
struct LegendEntry {
  enum Kind { curve, target, sparse } kind;
  std::size_t index = 0;
  std::vector<std::string> lines;
};

constexpr double kLegendSample = 30.0;  // width of the line drawn before an entry's text
constexpr double kLegendGap = 8.0;

// Works on its own copy, so the caller's chart keeps its texts. It has to run before anything is
// measured, since a malformed text would already put the context into an error state there.
Chart with_valid_texts(Chart chart) {
  for (std::string* text : {&chart.title, &chart.subtitle, &chart.x_label, &chart.y_label,
                            &chart.legend_title, &chart.target_label, &chart.sparse_label}) {
    *text = valid_utf8(*text);
  }
  for (ChartSeries& series : chart.series) series.name = valid_utf8(series.name);
  return chart;
}

// Lays out and paints one chart on a context it does not own, working in the chart's own units
// whatever scale the context carries. The constructor cleans the texts and builds the curves;
// paint() does the rest. The helpers that turn values into positions, such as shows_target and
// with_markers, depend on axes that are set in the course of layout(), so they mean nothing before
// it.
class ChartPainter {
 public:
  ChartPainter(const Chart& chart, cairo_t* cr)
      : chart_(with_valid_texts(chart)), cr_(cr), curves_(make_curves(chart_)) {}

  // Each step covers the ones before it: bands under the grid, the grid under the target line,
  // that under the curves, and the frame over all of them.
  void paint() {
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

 private:
  // A target outside a fixed y range gets neither a line nor a legend entry, as both ask here.
  // Needs the span of y_, which layout() sets before its first call.
  bool shows_target() const { return chart_.target && y_.shows(*chart_.target); }

  // A sparse point on any curve, or on a curve drawn with markers, where it shows hollow.
  bool any_sparse(bool marked_curves_only = false) const {
    for (const Curve& curve : curves_) {
      // with_markers reads the x axis, so the restricted form is for use after layout(); layout()
      // itself asks for the plain form, at a time when x_ is not yet set.
      if (marked_curves_only && !with_markers(curve)) continue;
      for (const ChartPoint& p : curve.points) {
        if (p.sparse) return true;
      }
    }
    return false;
  }

  // Works in order of dependence: the titles and the x labels' row fix the plot's height, the
  // height fixes the y ticks, and the widths of their labels and of the legend leave what remains
  // for the x axis. Moving a step ahead of one it depends on would have it read positions not yet
  // set.
  void layout() {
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

    // Stays the current font until the legend's, because widest_label below is measured with it.
    fonts_.use(cr_, kTickLabelSize);
    const double tick_label_height = kTickLabelSize * kLineSpacing;
    // Works upwards from the bottom margin: the x axis' label if there is one, then the tick
    // labels and the tick marks. paint_titles and paint_frame_and_ticks place these texts with the
    // same sizes.
    double bottom = height - kMargin;
    if (!chart_.x_label.empty()) bottom -= kAxisLabelSize * kLineSpacing + 4.0;
    bottom -= tick_label_height + kTickLength + 4.0;

    plot_top_ = top + kTickLabelSize / 2.0;  // room for half the top tick label
    plot_bottom_ = bottom;

    // The y axis first: its labels' width sets the left margin, and so the x axis' length.
    const double plot_height = plot_bottom_ - plot_top_;
    const Domain y_data = widen(y_domain(chart_, curves_, plot_height));
    y_ = make_axis(y_data);
    // Page coordinates grow downwards, so the low end of y takes the larger pixel value. Both ends
    // must be set before choose_ticks, whose test below calls to_pixel.
    y_.pixel_lo = plot_bottom_;
    y_.pixel_hi = plot_top_;
    y_.ticks = choose_ticks(y_data, plot_height, 42.0, [&](const std::vector<Tick>& ticks) {
      // Tick labels on this axis are all equally high, so only the distance matters: 12 * 1.3 + 2
      // = 17.6 pixels from one tick to the next.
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
    // Long names wrap at about a fifth of the chart's width, 168 of 800, so that the legend cannot
    // squeeze the plot away; a single longer word still widens it.
    const double widest_text = width * 0.21;
    for (std::size_t i = 0; i < curves_.size(); ++i) {
      // A lone unnamed curve needs no legend.
      if (curves_[i].name.empty()) continue;
      // Keeps the curve's own index, not the entry's place in the legend, so colours stay right
      // when unnamed curves are skipped.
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
    // The title starts at the legend's left edge with no sample before it, so it may also use the
    // sample's width and the gap.
    legend_title_ = wrap(cr_, chart_.legend_title, kLegendSample + kLegendGap + widest_text);
    for (const std::string& line : legend_title_) {
      legend_width = std::max(legend_width, text_width(cr_, line));
    }
    // Sets the column so that its widest line ends at the right margin.
    legend_left_ = width - kMargin - legend_width;

    double left = kMargin;
    if (!chart_.y_label.empty()) left += kAxisLabelSize * kLineSpacing + 6.0;
    left += widest_label + kTickLength + 5.0;
    plot_left_ = left;
    // Without a legend the plot runs to the margin. With one 150 wide in a chart of 800 it ends at
    // 800 - 18 - 174 = 608, less the 12 kept for the last label, so at 596.
    plot_right_ =
        width - kMargin - (legend_.empty() && legend_title_.empty() ? 0.0 : legend_width + 24.0);
    // The last x tick label may hang half its width past the plot.
    plot_right_ -= 12.0;

    // The legend's font is still current here; the test below has to measure the labels in the
    // font they are drawn in.
    fonts_.use(cr_, kTickLabelSize);
    const double plot_width = plot_right_ - plot_left_;
    // With nothing to draw the axis shows 0 to 1, so an empty chart still gets a frame and ticks.
    const Domain x_data = widen(data_domain(curves_, true).value_or(Domain{0.0, 1.0}));
    x_ = make_axis(x_data);
    x_.pixel_lo = plot_left_;
    x_.pixel_hi = plot_right_;
    x_.ticks = choose_ticks(x_data, plot_width, 70.0, [&](const std::vector<Tick>& ticks) {
      for (std::size_t i = 1; i < ticks.size(); ++i) {
        const double room = x_.to_pixel(ticks[i].value) - x_.to_pixel(ticks[i - 1].value);
        // Labels are centred on their ticks, so each takes half its width towards its neighbour,
        // plus a gap of 12: labels 40 and 50 wide need ticks 57 apart.
        const double needed =
            (text_width(cr_, ticks[i].label) + text_width(cr_, ticks[i - 1].label)) / 2.0 + 12.0;
        if (room < needed) return false;
      }
      return true;
    });
  }

  // Saves the context before it clips, so every caller must end with cairo_restore; that lifts the
  // clip and also undoes the colours and line settings made in between.
  void clip_to_plot() {
    cairo_save(cr_);
    cairo_rectangle(cr_, plot_left_, plot_top_, plot_right_ - plot_left_, plot_bottom_ - plot_top_);
    cairo_clip(cr_);
  }

  // Over each sparse point, the stretch of x half-way to its neighbours on its curve.
  void paint_sparse_bands() {
    clip_to_plot();
    set_colour(cr_, kSparseBand);
    for (const Curve& curve : curves_) {
      const std::vector<ChartPoint>& points = curve.points;
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (!points[i].sparse) continue;
        const double here = x_.to_pixel(points[i].x);
        // The first point's band reaches the plot's left edge and the last one's the right edge.
        // Between them, points at 100, 200 and 300 pixels with the middle one sparse give a band
        // from 150 to 250.
        const double from = i == 0 ? plot_left_ : (x_.to_pixel(points[i - 1].x) + here) / 2.0;
        const double to =
            i + 1 == points.size() ? plot_right_ : (here + x_.to_pixel(points[i + 1].x)) / 2.0;
        // At least one pixel wide, so a point that shares its x with both neighbours still leaves
        // a mark.
        cairo_rectangle(cr_, from, plot_top_, std::max(to - from, 1.0), plot_bottom_ - plot_top_);
      }
    }
    // All bands are filled at once in one opaque colour, so those of different curves that overlap
    // look no darker.
    cairo_fill(cr_);
    cairo_restore(cr_);
  }

  void paint_grid() {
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

  void paint_curves() {
    // Lines are clipped, so that one leading to a point outside a fixed y range runs to the plot's
    // edge instead of stopping at the last point within it.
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
        // A new stretch starts at the first point and after every left-out one; the points of a
        // stretch are joined by straight lines.
        if (j == 0 || curve.breaks[j]) {
          cairo_move_to(cr_, x, y);
        } else {
          cairo_line_to(cr_, x, y);
        }
      }
      cairo_stroke(cr_);
    }
    cairo_restore(cr_);
    // A second pass, after the clip is lifted: markers lie over the lines of all curves and are
    // not cut at the plot's edge. With no clip left, points outside the axes have to be skipped
    // one by one.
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

  // Decides by the mean distance between points along x: 41 points over 400 pixels are 10 apart
  // and get markers, 51 are 8 apart and do not. A curve with fewer than two points always gets
  // them, as it has no line to show.
  bool with_markers(const Curve& curve) const {
    if (curve.points.size() < 2) return true;
    // The first and last points are the ends along x only because make_curves has sorted them.
    const double along = x_.to_pixel(curve.points.back().x) - x_.to_pixel(curve.points.front().x);
    if (along <= 0.0) return true;  // all at one x: the markers are all there is to see
    return along / static_cast<double>(curve.points.size() - 1) >= kSmallestMarkerSpacing;
  }

  void paint_frame_and_ticks() {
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
    // draw_text takes a baseline, so the ascent is added to put the top of the labels 3 pixels
    // below the tick marks.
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

  void paint_titles() {
    set_colour(cr_, kText);
    // Steps down the page just as layout() counted the height of these lines; a change of spacing
    // in one place has to be made in the other.
    double y = kMargin;
    fonts_.use(cr_, kTitleSize, true);
    for (const std::string& line : title_) {
      // y now stands at the bottom of the line. Taking back the extra spacing, 17 * 0.3 = 5.1 of
      // 22.1, puts the baseline 17 below the line's top.
      y += kTitleSize * kLineSpacing;
      draw_text(cr_, line, chart_.width / 2.0, y - kTitleSize * (kLineSpacing - 1.0),
                Align::centre);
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
      // The font's descent is taken off so that letters reaching below the baseline still end at
      // the bottom margin. The label is centred under the plot, not on the page.
      draw_text(cr_, chart_.x_label, (plot_left_ + plot_right_) / 2.0,
                chart_.height - kMargin - font_metrics(cr_).descent, Align::centre);
    }
    if (!chart_.y_label.empty()) {
      cairo_save(cr_);
      // After the quarter turn the text reads upwards and its ascent points left, so the baseline
      // is set one ascent to the right of the margin. Moving the origin first makes the turn
      // happen about the label's own anchor.
      cairo_translate(cr_, kMargin + font_metrics(cr_).ascent, (plot_top_ + plot_bottom_) / 2.0);
      cairo_rotate(cr_, -std::numbers::pi / 2.0);
      draw_text(cr_, chart_.y_label, 0.0, 0.0, Align::centre);
      cairo_restore(cr_);
    }
  }

  // Draws the lines that layout() wrapped, top to bottom from the plot's upper edge, in the column
  // it reserved.
  void paint_legend() {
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
      // The sample sits beside the first line of its text, also when the text has several.
      const double middle = y + line_height / 2.0;
      switch (entry.kind) {
        case LegendEntry::curve:
          set_colour(cr_, kCurveColours[entry.index % kColourCount]);
          cairo_set_line_width(cr_, kCurveWidth);
          cairo_move_to(cr_, left, middle);
          cairo_line_to(cr_, left + kLegendSample, middle);
          cairo_stroke(cr_);
          // The sample shows a marker only when the curve itself has them, and it is always
          // filled, since hollow stands for a single sparse point.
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
          // The hollow marker explains something on the plot only if a curve drawn with markers
          // has a sparse point. It is a grey circle, as the entry speaks for all curves.
          if (any_sparse(/*marked_curves_only=*/true)) {
            draw_marker(cr_, 0, kFrame, left + kLegendSample / 2.0, middle, true);
          }
          break;
      }
      // The sample has changed the source colour, so it is set back before the entry's text.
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

  // Declared before curves_, because members are initialised in the order of declaration and
  // curves_ is built from this copy with its texts already cleaned.
  const Chart chart_;
  // Borrowed: the caller destroys it after painting.
  cairo_t* cr_;
  Fonts fonts_;
  std::vector<Curve> curves_;
  std::vector<LegendEntry> legend_;
  std::vector<std::string> legend_title_;
  std::vector<std::string> title_;
  std::vector<std::string> subtitle_;
  Axis x_;
  Axis y_;
  // From here on, the edges of the legend and the plot in chart units, set by layout() and only
  // read while painting.
  double legend_left_ = 0.0;
  double plot_left_ = 0.0;
  double plot_right_ = 0.0;
  double plot_top_ = 0.0;
  double plot_bottom_ = 0.0;
};

// ---------------------------------------------------------------------------------------
// Surfaces and files

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
  // closure is the AtomicFile handed to Cairo along with this function. The error status makes
  // Cairo report a failed write as its own, and cairo_failure then fetches the file's reason.
  return static_cast<AtomicFile*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                : CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

std::string lower_case(std::string text) {
  // tolower is undefined for negative values other than EOF, and a plain char from a path with
  // accents may be negative, hence the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

WriteResult failure(const std::string& path, const std::string& reason) {
  return {false, "cannot write '" + path + "': " + reason};
}

constexpr const char* kUnknownFormat =
    "a chart is written as SVG or PNG: the file name must end in .svg or .png";

// A Cairo failure that came from the file carries the file's own reason.
WriteResult cairo_failure(const AtomicFile& file, cairo_status_t status) {
  if (!file.ok()) return {false, file.error()};
  return failure(file.path(), cairo_status_to_string(status));
}

}  // namespace

// Goes by the ending alone and ignores case, so "power.SVG" is an SVG. Something must stand before
// the ending: the bare name ".svg" is unknown.
ChartFormat chart_format(const std::string& path) {
  const std::string lower = lower_case(path);
  const auto ends_with = [&](const std::string& ending) {
    return lower.size() > ending.size() &&
           lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
  };
  if (ends_with(".svg")) return ChartFormat::svg;
  if (ends_with(".png")) return ChartFormat::png;
  return ChartFormat::unknown;
}

// Refuses a bad format, size or file before it makes a surface, then paints and passes the bytes
// to file. Success means that neither Cairo nor the file has reported an error; nothing here
// closes the file, which stays the caller's.
WriteResult write_chart(const Chart& chart, AtomicFile& file) {
  const ChartFormat format = chart_format(file.path());
  if (format == ChartFormat::unknown) {
    return failure(file.path(), kUnknownFormat);
  }
  const bool size_ok = std::isfinite(chart.width) && std::isfinite(chart.height) &&
                       chart.width >= kSmallestSide && chart.width <= kLargestSide &&
                       chart.height >= kSmallestSide && chart.height <= kLargestSide;
  const double scale = chart.png_scale;
  // The scaled sides must come to between 1 pixel and the largest an image may have. SVG has no
  // use for the scale, so it is tested for PNG only.
  const bool scale_ok = std::isfinite(scale) && scale > 0.0 && chart.width * scale >= 1.0 &&
                        chart.height * scale >= 1.0 && chart.width * scale <= kLargestPngSide &&
                        chart.height * scale <= kLargestPngSide;
  if (!size_ok || (format == ChartFormat::png && !scale_ok)) {
    return failure(file.path(), "the chart's size is out of range");
  }
  if (!file.ok()) return {false, file.error()};

  Surface surface;
  if (format == ChartFormat::svg) {
    surface.reset(
        cairo_svg_surface_create_for_stream(write_to_file, &file, chart.width, chart.height));
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
  } else {
    // Without an alpha channel; the painter covers the whole page with white first. A chart 800
    // wide at a scale of 2 becomes 1600 pixels, rounded to whole ones.
    surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                             static_cast<int>(std::lround(chart.width * scale)),
                                             static_cast<int>(std::lround(chart.height * scale))));
  }
  // Cairo returns a surface in an error state rather than a null pointer, so the status is what
  // tells whether it was made.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return cairo_failure(file, cairo_surface_status(surface.get()));
  }
  {
    // The context ends with this block, before the surface is finished or written out.
    Context cr(cairo_create(surface.get()));
    // Lets the painter work in the chart's own units while the image gets its larger number of
    // pixels, so the PNG has the proportions of the SVG.
    if (format == ChartFormat::png) cairo_scale(cr.get(), scale, scale);
    ChartPainter(chart, cr.get()).paint();
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
      return cairo_failure(file, cairo_status(cr.get()));
  }
  if (format == ChartFormat::svg) {
    // Makes Cairo write the rest of the SVG now. Left to the surface's destruction, that would
    // happen after the checks below, and a failed write would go unreported.
    cairo_surface_finish(surface.get());
  } else {
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(surface.get(), write_to_file, &file);
    if (status != CAIRO_STATUS_SUCCESS) return cairo_failure(file, status);
  }
  // cairo_surface_finish returns nothing; an error while writing shows only in the surface's
  // status.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return cairo_failure(file, cairo_surface_status(surface.get()));
  }
  if (!file.ok()) return {false, file.error()};
  return {true, {}};
}

void release_chart_resources() {
  // Cairo goes first, because its font caches may still hold fontconfig objects that FcFini
  // expects to be released. No Cairo object may be alive at this call.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace gxeplan
