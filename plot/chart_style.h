#pragma once
// The look of a chart in one place: its colours, its fonts, and every length that places
// the titles, the axes, the legend and the marks. Lengths are in CSS pixels (1/96 inch),
// the chart's own unit, for the chart of 800 x 520 pixels (600 x 390 points); the layout
// sizes them all for other charts (sized(), plot/layout.h), and a PNG scales them by its
// png_scale.

#include <array>
#include <cstddef>

namespace gxeplan::plot {

struct Colour {
  double r, g, b;
};

constexpr Colour rgb(unsigned hex) {
  return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// A subscript in a chart's text (the markup "ROR_{E|G}"): its size, and how far its
// baseline sits below the text's, both as shares of the size of the text around it; and
// the least size it takes, in CSS pixels, however small the text around it.
struct Subscript {
  double scale;
  double drop;
  double least_size;
};

struct ChartStyle {
  // Colours. Okabe and Ito's palette for colour-blind readers ("Color Universal Design",
  // 2008), without its yellow, which is too pale on white; the markers' shapes differ as
  // well, for copies printed in grey. The curves take them in turn.
  std::array<Colour, 7> curve_colours = {rgb(0x0072B2), rgb(0xD55E00), rgb(0x009E73), rgb(0xCC79A7),
                                         rgb(0xE69F00), rgb(0x56B4E9), rgb(0x000000)};
  Colour background = rgb(0xFFFFFF);  // also the inside of a hollow marker
  Colour text = rgb(0x222222);
  Colour subtle_text = rgb(0x444444);  // the subtitle, a step behind the title
  Colour frame = rgb(0x555555);        // the plot's frame, its ticks and the sparse marker
  Colour grid = rgb(0xDDDDDD);         // faint, as it lies under the curves
  Colour sparse_band = rgb(0xECECEC);  // fainter still, under the grid
  Colour target_line = rgb(0x444444);
  Colour reference_line = rgb(0x555555);  // as dark as the frame: a value to read off

  // Fonts. Where DejaVu Sans is missing, fontconfig puts the nearest sans-serif face in
  // its place; an SVG names the faces of DejaVu's widths after it (Bitstream Vera, which
  // DejaVu grew from, and Verdana, of about its proportions), so that the layout's lines
  // fit in a browser or a vector editor without DejaVu.
  const char* font_family = "DejaVu Sans";
  const char* svg_font_family = "'DejaVu Sans', 'Bitstream Vera Sans', Verdana, sans-serif";
  double title_size = 17.0;
  double subtitle_size = 12.5;
  double axis_label_size = 13.5;
  double tick_label_size = 12.0;
  double legend_size = 12.5;
  // A line's height as a multiple of its font's size, for every kind of text.
  double line_spacing = 1.35;
  // Subscripts at 70 % of the size, a fifth of an em low, as typesetters set them, but
  // never below 8 pixels (6 points, the least journals take for a subscript): their
  // deepest ink (DejaVu's descent is 0.236 em) ends at most 0.2 + 0.82 x 0.236 = 0.39 em
  // below the baseline (0.82 the share 8 pixels are of the smallest subtitle, 9.7
  // pixels), above the top of the next line, 1.35 - 0.928 = 0.42 em below: no box of a
  // line reaches into the next one's.
  Subscript subscript = {0.7, 0.2, 8.0};
  // Beyond these the title and subtitle would take the room of the plot itself.
  std::size_t most_title_lines = 2;
  std::size_t most_subtitle_lines = 4;
  // In effect no limit, the legend being as tall as the chart; it only stops a runaway
  // text from making lines without end.
  std::size_t most_legend_lines = 100;

  // The page: blank along every edge, outside even the titles and the axes' titles, so
  // that nothing touches the edge of the image.
  double margin = 18.0;
  // Between the subtitle and the top of the plot (which itself sits half a tick label
  // lower, for the top tick's label).
  double title_gap = 10.0;

  // The plot and its axes.
  double frame_width = 1.0;  // the frame, its ticks and the grid: one pixel, hairlines
  double tick_length = 5.0;
  // Share of the axis span left free at each end, so that markers on the edge of the
  // data do not sit on the frame.
  double axis_padding = 0.03;
  // Ticks are asked for at about one per this many pixels along each axis, fewer where
  // their labels do not fit: x labels such as "12,500" are wide, y labels one line high.
  double x_tick_spacing = 70.0;
  double y_tick_spacing = 42.0;
  // An automatic y axis (totals) ends on multiples of the step for one tick per this many
  // pixels, a little sparser than y_tick_spacing, so that the ends fall on round values
  // and its ticks are then chosen inside them.
  double y_range_tick_spacing = 45.0;
  // The least blank between two x tick labels, and between two y tick labels beyond
  // their line's height: tick sets that leave less are too dense to read.
  double x_tick_label_gap = 12.0;
  double y_tick_label_gap = 2.0;
  // From an x tick's end down to the top of its label, and from a y tick's end left to
  // the end of its label, as they are drawn.
  double x_tick_label_offset = 3.0;
  double y_tick_label_offset = 4.0;
  // What the layout keeps for those two offsets: a pixel more than drawn on either axis.
  double x_tick_label_room = 4.0;
  double y_tick_label_room = 5.0;
  // Between an axis' title and its tick labels (the y title is turned on its side).
  double x_axis_title_gap = 4.0;
  double y_axis_title_gap = 6.0;
  // Kept free right of the plot: the last x tick label, centred on its tick at the end
  // of the axis, hangs half its width past the plot.
  double x_label_overhang = 12.0;

  // Curves and markers.
  double curve_width = 2.0;
  double marker_radius = 3.6;
  // Markers closer than this along x would merge into a thick line; the curve alone reads
  // better then.
  double smallest_marker_spacing = 9.0;
  double hollow_marker_width = 1.5;  // the ring of a sparse point's marker
  // The target line: dashes and gaps long enough to tell it from a curve at a glance.
  double target_width = 1.5;
  std::array<double, 2> target_dashes = {7.0, 4.0};
  // The reference line (at a ratio of 1, say): solid, thinner than a curve.
  double reference_width = 1.25;
  // The narrowest band over a sparse point, for points that share one x with a neighbour.
  double narrowest_sparse_band = 1.0;
  // An estimate beside a point (a simulated power): its cross and its interval's bar and
  // caps, thinner than a curve, set off to the right of the point by more than a marker's
  // radius plus the cross's half width, so that the two never touch.
  double estimate_offset = 8.0;
  double estimate_cross = 3.0;  // half the width of the cross
  double estimate_cap = 2.5;    // half the width of the caps at the interval's ends
  double estimate_width = 1.25;

  // The legend: inside the plot, in a corner where it hides no point and crosses no
  // curve, or else in a column right of the plot (plot/legend.h). Its text wraps at this
  // share of the chart's width, so that the plot keeps most of it.
  double legend_text_share = 0.21;
  double legend_sample = 30.0;       // the line drawn before an entry's text
  double legend_sample_gap = 8.0;    // between that line and the text
  double legend_gap = 24.0;          // between the plot and the legend
  double legend_title_gap = 4.0;     // below the legend's title
  double legend_entry_gap = 3.0;     // below each entry
  double legend_notes_gap = 8.0;     // above the notes on the target and sparse cells
  double sparse_sample_inset = 1.0;  // the sparse band's sample, inset top and bottom
  // Inside the plot, the legend stands on a white box with a hairline frame, this far in
  // from the plot's frame, its entries this far in from its own.
  double legend_inset = 8.0;
  double legend_padding = 6.0;
  Colour legend_frame = rgb(0xBBBBBB);
  // Inside the plot it may take at most these shares of the plot's width and height;
  // a larger one would leave too little of the plot to read.
  double legend_most_width = 0.5;
  double legend_most_height = 0.6;
  // A point closer to the legend's box than this is taken as hidden by it: a marker's
  // radius and a little room.
  double legend_clearance = 6.0;
};

// The one look every chart has.
inline constexpr ChartStyle kChartStyle{};

}  // namespace gxeplan::plot
