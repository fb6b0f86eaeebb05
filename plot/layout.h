#pragma once
// A chart laid out once for every face: where each text stands and how large, the plot's
// frame, the axes with their ticks, the curves and their markers, the sparse bands, the
// lines of the target and the reference, and the legend with its keys. Cairo's painter
// (PNG, PDF), the SVG writer (--plot's SVG and the page's chart) and R's plot() draw this
// and decide nothing of their own, so that they agree; and every text's box is here, for
// the tests to check that none leaves the page or runs into another.
//
// Lengths are CSS pixels from the chart's top left corner, y growing downwards.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "plot/axis.h"
#include "plot/chart.h"
#include "plot/chart_style.h"
#include "plot/curves.h"
#include "plot/text.h"

namespace gxeplan::plot {

struct Rect {
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;

  double width() const { return right - left; }
  double height() const { return bottom - top; }
  bool overlaps(const Rect& r) const {
    return left < r.right && r.left < right && top < r.bottom && r.top < bottom;
  }
};

enum class TextRole {
  title,
  subtitle,
  x_title,
  y_title,
  x_tick,
  y_tick,
  legend_title,
  legend_entry
};

struct PlacedText {
  TextRole role = TextRole::title;
  std::string text;  // with its markup
  // The anchor: x where align puts it, y the baseline; before a turn, about the anchor.
  double x = 0.0;
  double y = 0.0;
  Align align = Align::left;
  TextFont font;
  // A quarter turn to the left about the anchor, reading upwards: the y axis' title.
  bool turned = false;
  Colour colour{};
  // Where its ink may reach on the page, turned as it is: its advance across, the face's
  // ascent and descent (or a subscript's) up and down.
  Rect box;
};

// Where the legend stands: inside the plot in one of its corners, in columns right of it,
// or in rows under the x axis' title.
enum class LegendPlace { none, top_left, top_right, bottom_left, bottom_right, beside, below };

// "topleft", "beside", ...: R's names for the corners.
const char* place_name(LegendPlace place);

// The sample drawn before an entry's text: a curve's line with its marker, the target's
// dashes, a cross on its interval, or the sparse band's shade with a hollow marker.
struct LegendKey {
  enum Kind { curve, estimate, target, sparse } kind = curve;
  std::size_t curve_index = 0;  // for a curve's key
  bool marker = false;          // a marker at the middle (a curve with markers, a sparse one)
  double left = 0.0;            // the sample spans left to right ...
  double right = 0.0;
  double middle = 0.0;  // ... on this line
  double top = 0.0;     // the first line of its entry, top and bottom, for the shade
  double bottom = 0.0;
};

struct Legend {
  LegendPlace place = LegendPlace::none;
  // Its whole room, padding included; framed, on a white box with a hairline frame (inside
  // the plot).
  Rect box;
  bool framed = false;
  std::vector<LegendKey> keys;
  // Points of the curves (and the estimates) that the legend's box hides.
  std::size_t hidden_points = 0;
};

// A stretch of x shaded over sparse points, the whole height of the plot.
struct SparseBand {
  double left;
  double right;
};

struct Layout {
  double width = 0.0;
  double height = 0.0;
  // The style sized for the chart (sized_for()).
  ChartStyle style;
  double text_scale = 1.0;
  std::string title;  // the chart's title as plain text, for a PDF's and an SVG's title
  Rect plot;
  Axis x;
  Axis y;
  std::vector<Curve> curves;
  std::vector<bool> markers;  // whether each curve is drawn with markers
  std::vector<SparseBand> sparse_bands;
  std::optional<double> target;     // the dashed line's y, when the axis shows it
  std::optional<double> reference;  // the solid line's y, when the axis shows it
  Legend legend;
  std::vector<PlacedText> texts;  // in drawing order

  Colour curve_colour(std::size_t curve) const;
};

// The least size of a chart's texts, and of its title, in points: 7, as journals ask for
// in a figure at its printed size, and a title a step above.
inline constexpr double kLeastTextPoints = 7.0;
inline constexpr double kLeastTitlePoints = 8.5;

// The scale of the chart's lengths (its markers, lines, gaps): its own text_scale when
// set, else the square root of its area over the 800 x 520 pixels the style is made for
// (text grows and shrinks more slowly than the chart), but never so small that a tick
// label falls below kLeastTextPoints.
double text_scale_of(const Chart& chart, const ChartStyle& style = kChartStyle);

// The style with every font size and length times scale, but the least size of a
// subscript, which is a size on the page whatever the chart's.
ChartStyle sized(const ChartStyle& style, double scale);

// The style sized for the chart: with its own text_scale, sized() by it; else its lengths
// by text_scale_of(), and each text and the margin by the square root of its area, the
// texts down to their least sizes above and the margin to half its own.
ChartStyle sized_for(const Chart& chart, const ChartStyle& style = kChartStyle);

// A text at its anchor, its box measured.
PlacedText place_text(TextRole role, const std::string& text, double x, double y, Align align,
                      const TextFont& font, Colour colour, const Subscript& sub,
                      bool turned = false);

// The chart laid out at its size.
Layout lay_out(const Chart& chart, const ChartStyle& style = kChartStyle);

}  // namespace gxeplan::plot
