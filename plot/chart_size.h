#pragma once
// The size of a chart as a user gives it (--plot-size): width x height with a unit, read
// into the chart's CSS pixels and the pixels per CSS pixel of its PNG.

#include <string>
#include <string_view>

namespace gxeplan {

// A PNG has this many pixels per inch, as print asks for; a size given in px is the PNG's
// pixels, its inches at this many to the inch (as R's ggsave() takes px).
inline constexpr double kPngPixelsPerInch = 300.0;
// Each side of a chart from 2 to 20 inches: smaller leaves no room for a plot beside its
// text at 7 points, larger is a poster, whose PNG (6,000 pixels a side) is already
// 144 MB to draw.
inline constexpr double kSmallestChartInches = 2.0;
inline constexpr double kLargestChartInches = 20.0;

// Whether a side of css_pixels CSS pixels is in that range, give or take a hundredth of an
// inch, which takes in a side written to the nearest unit (51 mm for 2 inches).
bool chart_side_in_range(double css_pixels);

struct ChartSize {
  double width = 800.0;  // CSS pixels, 1/96 inch
  double height = 520.0;
  double png_scale = kPngPixelsPerInch / 96.0;
};

struct ChartSizeReading {
  std::string message;  // empty when read
  ChartSize size;
};

// "3.5inx2.6in", "89mmx65mm", "9cmx6.5cm", "252ptx187pt" or "1200x800px": a width and a
// height, each with its unit or the first taking the second's ("3.5x2.6in"), the units in
// any case and the x as x, X or U+00D7. The message names the option as given in option.
ChartSizeReading read_chart_size(std::string_view option, std::string_view text);

}  // namespace gxeplan
