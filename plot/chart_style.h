#pragma once
// The look of a chart: colours, fonts and lengths in CSS pixels.

#include <cstddef>

namespace gxeplan::plot {

struct Colour {
  double r, g, b;
};

constexpr Colour rgb(unsigned hex) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// Okabe and Ito's palette for colour-blind readers ("Color Universal Design", 2008),
// without its yellow, which is too pale on white; the markers' shapes differ as well,
// for copies printed in grey.
constexpr Colour kCurveColours[] = {rgb(0x0072B2), rgb(0xD55E00), rgb(0x009E73), rgb(0xCC79A7),
                                    rgb(0xE69F00), rgb(0x56B4E9), rgb(0x000000)};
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

constexpr double kLegendSample = 30.0;  // width of the line drawn before an entry's text
constexpr double kLegendGap = 8.0;

}  // namespace gxeplan::plot
