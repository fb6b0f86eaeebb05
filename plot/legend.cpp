/*
 * Works out a chart's legend: what it says, the room it takes, how it lies against the curves, and
 * where its texts and keys go. legend_block() wraps the words into entries; legend_columns() or
 * legend_rows() then splits the entries into groups of indexes into the block and gives their
 * width and height. drawn_curves() turns the curves into pixels once, so that cover() can measure
 * one box after another against them. place_legend() takes a block with the size made from it and
 * appends to the layout. Sizing and placing add up the same gaps separately, so a change to one
 * must be made in the other.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/legend.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "plot/font_metrics.h"

namespace gxeplan::plot {
namespace {

bool any_estimate(const std::vector<Curve>& curves) {
  for (const Curve& curve : curves) {
    if (!curve.estimates.empty()) return true;
  }
  return false;
}

bool any_sparse(const std::vector<Curve>& curves) {
  for (const Curve& curve : curves) {
    for (const ChartPoint& p : curve.points) {
      if (p.sparse) return true;
    }
  }
  return false;
}

// The room of an entry: its lines, and above a note on the target or the sparse cells
// that follows the curves' entries, the gap that sets the notes apart.
double entry_height(const LegendBlock& block, std::size_t e, const ChartStyle& style) {
  const LegendEntry& entry = block.entries[e];
  double height = static_cast<double>(entry.lines.size()) * block.line_height;
  // The test looks at the entry before in the block, not in the column, so a note that opens a new
  // column still carries the gap. place_legend() repeats this test, and the two must agree or the
  // entries outgrow the measured height.
  if (e > 0 && entry.kind != LegendKey::curve && block.entries[e - 1].kind == LegendKey::curve) {
    height += style.legend_notes_gap;
  }
  return height;
}

// Includes the gap under the title, and is 0 without one, so that callers can add it
// unconditionally.
double title_height(const LegendBlock& block, const ChartStyle& style) {
  if (block.title.empty()) return 0.0;
  return static_cast<double>(block.title.size()) * block.line_height + style.legend_title_gap;
}

// The entries of each column, in order: a column takes entries while they fit in
// most_height.
std::vector<std::vector<std::size_t>> columns_of(const LegendBlock& block, const ChartStyle& style,
                                                 double most_height) {
  // With entries 10 high, gaps of 5 and a most_height of 40, three fit (10, 25, 40) and the fourth
  // would reach 55, so it opens a second column.
  std::vector<std::vector<std::size_t>> columns;
  double used = 0.0;
  for (std::size_t e = 0; e < block.entries.size(); ++e) {
    const double height = entry_height(block, e, style);
    const double gap = columns.empty() || columns.back().empty() ? 0.0 : style.legend_entry_gap;
    // An entry taller than most_height still gets a column, since a column that is empty accepts
    // whatever comes. No column is therefore left empty, even when most_height is 0.
    if (columns.empty() || (used + gap + height > most_height && !columns.back().empty())) {
      columns.emplace_back();
      used = 0.0;
    }
    // Asks again whether the column is empty, as one may just have been opened: gap was worked out
    // for the column before it.
    used += (columns.back().empty() ? 0.0 : style.legend_entry_gap) + height;
    columns.back().push_back(e);
  }
  return columns;
}

// The widest line of the whole block, so that all columns share one width and their samples line
// up at an even step.
double entries_width(const LegendBlock& block, const ChartStyle& style) {
  const TextFont font{style.legend_size, false};
  double width = 0.0;
  for (const LegendEntry& entry : block.entries) {
    for (const std::string& line : entry.lines) {
      width = std::max(width, style.legend_sample + style.legend_sample_gap +
                                  text_width(line, font, style.subscript));
    }
  }
  return width;
}

double title_width(const LegendBlock& block, const ChartStyle& style) {
  double width = 0.0;
  for (const std::string& line : block.title) {
    width = std::max(width, text_width(line, {style.legend_size, true}, style.subscript));
  }
  return width;
}

// Between entries side by side in a row: two sample gaps, less than between columns.
double row_gap(const ChartStyle& style) { return 2.0 * style.legend_sample_gap; }

// An entry side by side with others: its sample and its widest line.
double entry_width(const LegendBlock& block, std::size_t e, const ChartStyle& style) {
  const TextFont font{style.legend_size, false};
  double width = 0.0;
  for (const std::string& line : block.entries[e].lines) {
    width = std::max(width, text_width(line, font, style.subscript));
  }
  return style.legend_sample + style.legend_sample_gap + width;
}

// The square of the distance from (px, py) to the rectangle; 0 inside it.
double distance_squared(const Rect& r, double px, double py) {
  // At most one of the two outer terms is positive, the one for the side the point lies beyond;
  // between the sides the 0 wins.
  const double dx = std::max({r.left - px, 0.0, px - r.right});
  const double dy = std::max({r.top - py, 0.0, py - r.bottom});
  return dx * dx + dy * dy;
}

// Whether the segment from (x0, y0) to (x1, y1) meets the rectangle: Liang and Barsky's
// clipping ("A new concept and method for line clipping", ACM TOG 3, 1984).
bool crosses(const Rect& r, double x0, double y0, double x1, double y1) {
  double t0 = 0.0;
  double t1 = 1.0;
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  // One entry for each side: left, right, top, bottom. A negative p means that the segment enters
  // through that side, a positive one that it leaves. For a box from 0 to 10 both ways and a
  // segment from (-5, 5) to (5, 5), the left side gives t0 = -5 / -10 = 0.5 and the right 15 / 10,
  // so t1 stays 1 and they meet.
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x0 - r.left, r.right - x0, y0 - r.top, r.bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      // Parallel to this side: wholly outside it there is no meeting, else the side sets no limit,
      // and dividing by p would fail. Running along an edge counts as meeting.
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

// The square of the distance between a segment and a rectangle it does not cross: the
// least of its ends' distances and the rectangle's corners' distances to it.
double segment_distance_squared(const Rect& r, double x0, double y0, double x1, double y1) {
  double best = std::min(distance_squared(r, x0, y0), distance_squared(r, x1, y1));
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double length = dx * dx + dy * dy;
  // A segment of no length is a point, already measured by its ends; going on would divide by
  // zero.
  if (length == 0.0) return best;
  for (const auto& [cx, cy] : {std::pair{r.left, r.top}, std::pair{r.right, r.top},
                               std::pair{r.left, r.bottom}, std::pair{r.right, r.bottom}}) {
    // Where along the segment the corner's foot falls, held to its ends. From (0, 0) to (10, 0),
    // the corner (4, 3) gives t = 40 / 100 = 0.4, the foot (4, 0) and a square of 9.
    const double t = std::clamp(((cx - x0) * dx + (cy - y0) * dy) / length, 0.0, 1.0);
    const double ex = x0 + t * dx - cx;
    const double ey = y0 + t * dy - cy;
    best = std::min(best, ex * ex + ey * ey);
  }
  return best;
}

}  // namespace

LegendBlock legend_block(const Chart& chart, const std::vector<Curve>& curves, bool shows_target,
                         const ChartStyle& style, double widest_text) {
  LegendBlock block;
  const TextFont font{style.legend_size, false};
  const auto lines = [&](const std::string& text) {
    return wrap(text, widest_text, font, style.most_legend_lines, style.subscript);
  };
  for (std::size_t i = 0; i < curves.size(); ++i) {
    // A lone unnamed curve needs no legend.
    if (curves[i].name.empty()) continue;
    // Keeps the curve's index among all curves, not among the named ones, because place_legend()
    // looks up its marker by it.
    block.entries.push_back({LegendKey::curve, i, lines(curves[i].name)});
  }
  // The notes must follow all the curves' entries: the gap before them is found by a note standing
  // right after a curve, and so occurs at most once.
  if (any_estimate(curves)) {
    block.entries.push_back({LegendKey::estimate, 0, lines(chart.estimate_label)});
  }
  if (shows_target) block.entries.push_back({LegendKey::target, 0, lines(chart.target_label)});
  if (any_sparse(curves))
    block.entries.push_back({LegendKey::sparse, 0, lines(chart.sparse_label)});
  const double sample = style.legend_sample + style.legend_sample_gap;
  // The title starts at the sample's left edge, not at the entries' text, so it may be wider by
  // the sample and its gap.
  block.title = wrap(chart.legend_title, sample + widest_text, {style.legend_size, true},
                     style.most_legend_lines, style.subscript);
  block.line_height = style.legend_size * style.line_spacing;
  return block;
}

LegendSize legend_columns(const LegendBlock& block, const ChartStyle& style, double most_height) {
  LegendSize size;
  if (block.empty()) return size;
  const double title = title_height(block, style);
  // The title stands above all the columns and takes its height from each. If it leaves nothing,
  // the limit is 0 and every entry gets its own column.
  size.groups = columns_of(block, style, std::max(most_height - title, 0.0));
  const double column_width = entries_width(block, style);
  double tallest = 0.0;
  for (const std::vector<std::size_t>& column : size.groups) {
    double height = 0.0;
    for (std::size_t n = 0; n < column.size(); ++n) {
      height += (n > 0 ? style.legend_entry_gap : 0.0) + entry_height(block, column[n], style);
    }
    tallest = std::max(tallest, height);
  }
  const double columns = static_cast<double>(size.groups.size());
  size.width = columns * column_width + std::max(columns - 1.0, 0.0) * style.legend_gap;
  size.width = std::max(size.width, title_width(block, style));
  // Without entries the title's lines count alone, without the gap that would part them from
  // entries.
  size.height = block.entries.empty() ? static_cast<double>(block.title.size()) * block.line_height
                                      : title + tallest;
  return size;
}

LegendSize legend_rows(const LegendBlock& block, const ChartStyle& style, double most_width) {
  LegendSize size;
  size.across = true;
  if (block.empty()) return size;
  // A title of one line leads the first row; a longer one stands above the rows.
  const bool inline_title = block.title.size() == 1;
  double height = inline_title ? 0.0 : title_height(block, style);
  double used = inline_title ? title_width(block, style) : 0.0;
  double row_height = inline_title ? block.line_height : 0.0;
  // The first row exists before any entry does, to hold the title. If the first entry doesn't fit
  // beside it, this group stays empty, and place_legend() still gives it a line's height.
  if (inline_title) size.groups.emplace_back();
  for (std::size_t e = 0; e < block.entries.size(); ++e) {
    const double width = entry_width(block, e, style);
    const double gap = row_gap(style);
    // An entry wider than most_width is taken on an empty row, so the width returned can exceed
    // most_width. For most_width 200, a title of 40, gaps of 16 and entries of 100, the first
    // entry reaches 156; the second would reach 272 and starts a new row.
    if (size.groups.empty() || (used > 0.0 && used + gap + width > most_width)) {
      if (!size.groups.empty()) height += row_height + style.legend_entry_gap;
      size.groups.emplace_back();
      used = 0.0;
      row_height = 0.0;
    }
    used += (used > 0.0 ? gap : 0.0) + width;
    size.width = std::max(size.width, used);
    row_height = std::max(row_height,
                          static_cast<double>(block.entries[e].lines.size()) * block.line_height);
    size.groups.back().push_back(e);
  }
  // The last row's height, which the loop adds only when another row opens.
  height += row_height;
  size.width = std::max(size.width, title_width(block, style));
  size.height = height;
  return size;
}

std::vector<DrawnCurve> drawn_curves(const std::vector<Curve>& curves, const Axis& x, const Axis& y,
                                     const ChartStyle& style) {
  std::vector<DrawnCurve> drawn(curves.size());
  // std::clamp() needs its bounds in order, and the axis may run either way.
  const double y_lo = std::min(y.lo, y.hi);
  const double y_hi = std::max(y.lo, y.hi);
  for (std::size_t c = 0; c < curves.size(); ++c) {
    const Curve& curve = curves[c];
    bool gap = false;
    for (std::size_t j = 0; j < curve.points.size(); ++j) {
      const ChartPoint& p = curve.points[j];
      // A gap lasts until a point is drawn: if the second of three points is off the axes, the
      // third is marked after_gap, and no segment joins it to the first. A curve's first drawn
      // point is always marked, which cover() relies on to look one point back.
      gap = gap || j == 0 || curve.breaks[j];
      if (!x.shows(p.x) || !y.shows(p.y)) {
        gap = true;
        continue;
      }
      drawn[c].points.push_back({x.to_pixel(p.x), y.to_pixel(p.y), gap});
      gap = false;
    }
    for (const ChartEstimate& e : curve.estimates) {
      // An estimate off the x axis is dropped, but an interval that runs past the y axis is cut at
      // its ends.
      if (!x.shows(e.x)) continue;
      drawn[c].bars.push_back({x.to_pixel(e.x) + style.estimate_offset,
                               y.to_pixel(std::clamp(e.lo, y_lo, y_hi)),
                               y.to_pixel(std::clamp(e.hi, y_lo, y_hi))});
    }
  }
  return drawn;
}

// Counts the points and bars within the clearance of the box and the segments that cross the box
// itself. The nearest distance is kept squared until the end; with nothing drawn it stays
// infinite.
Cover cover(const Rect& box, const std::vector<DrawnCurve>& curves, const ChartStyle& style) {
  Cover c;
  const double clear = style.legend_clearance;
  const Rect wide{box.left - clear, box.top - clear, box.right + clear, box.bottom + clear};
  double nearest = std::numeric_limits<double>::infinity();
  for (const DrawnCurve& curve : curves) {
    for (std::size_t j = 0; j < curve.points.size(); ++j) {
      const DrawnCurve::Point& p = curve.points[j];
      const double px = std::max({box.left - p.x, 0.0, p.x - box.right});
      const double py = std::max({box.top - p.y, 0.0, p.y - box.bottom});
      nearest = std::min(nearest, px * px + py * py);
      if (px <= clear && py <= clear) ++c.points;
      // No segment leads to this point, and for the first one there is no point before it to read.
      if (p.after_gap) continue;
      const DrawnCurve::Point& q = curve.points[j - 1];
      // A segment's box lies no nearer the legend's box than the segment does: most
      // segments lie farther off than the nearest found, and need no closer look.
      const double dx =
          std::max({box.left - std::max(p.x, q.x), 0.0, std::min(p.x, q.x) - box.right});
      const double dy =
          std::max({box.top - std::max(p.y, q.y), 0.0, std::min(p.y, q.y) - box.bottom});
      const bool near = dx * dx + dy * dy < nearest;
      // Once a crossing has set nearest to 0, nothing is nearer, yet a segment whose own box
      // touches the legend's must still be tested, or later crossings would go uncounted.
      if (!near && (dx > 0.0 || dy > 0.0)) continue;
      if (crosses(box, q.x, q.y, p.x, p.y)) {
        ++c.crossings;
        nearest = 0.0;
      } else if (near) {
        nearest = std::min(nearest, segment_distance_squared(box, q.x, q.y, p.x, p.y));
      }
    }
    for (const DrawnCurve::Bar& b : curve.bars) {
      if (crosses(wide, b.x, b.lo, b.x, b.hi)) ++c.points;
      nearest = std::min(nearest, segment_distance_squared(box, b.x, b.lo, b.x, b.hi));
    }
  }
  c.clearance = std::sqrt(nearest);
  return c;
}

// left and top are where the title or first entry starts. Only the layout's texts and the legend's
// keys are added to; its box, place and frame are left alone. markers needs an element for every
// curve index in the block.
void place_legend(const LegendBlock& block, const LegendSize& size, double left, double top,
                  const std::vector<bool>& markers, bool any_marked_sparse, const ChartStyle& style,
                  Layout& layout) {
  const double line = block.line_height;
  // A line's text is centred on its middle by the face's ascent and descent, so that a
  // line with subscripts sits where the same line without them would.
  const double to_baseline = (ascent_em() - descent_em()) * style.legend_size / 2.0;
  double y = top;
  const bool inline_title = size.across && block.title.size() == 1;
  for (const std::string& text : block.title) {
    layout.texts.push_back(place_text(TextRole::legend_title, text, left,
                                      y + line / 2.0 + to_baseline, Align::left,
                                      {style.legend_size, true}, style.text, style.subscript));
    // A title within the first row leaves y alone, so that the row's entries share its line.
    if (!inline_title) y += line;
  }
  if (!block.title.empty() && !inline_title) y += style.legend_title_gap;
  const double column_top = y;
  const auto add_entry = [&](std::size_t e, double x, double entry_top) {
    const LegendEntry& entry = block.entries[e];
    LegendKey key;
    key.kind = entry.kind;
    key.curve_index = entry.curve_index;
    key.left = x;
    key.right = x + style.legend_sample;
    key.middle = entry_top + line / 2.0;
    key.top = entry_top;
    key.bottom = entry_top + line;
    // An estimate's and the target's keys carry no marker flag; their kind alone tells what to
    // draw.
    key.marker = entry.kind == LegendKey::curve    ? markers[entry.curve_index]
                 : entry.kind == LegendKey::sparse ? any_marked_sparse
                                                   : false;
    layout.legend.keys.push_back(key);
    double y_line = entry_top;
    for (const std::string& text : entry.lines) {
      layout.texts.push_back(place_text(TextRole::legend_entry, text,
                                        x + style.legend_sample + style.legend_sample_gap,
                                        y_line + line / 2.0 + to_baseline, Align::left,
                                        {style.legend_size, false}, style.text, style.subscript));
      y_line += line;
    }
  };
  if (size.across) {
    for (std::size_t r = 0; r < size.groups.size(); ++r) {
      double x = left;
      double row_height = 0.0;
      if (r == 0 && inline_title) {
        // Starts the entries after the title by the same width and gap that legend_rows() counted.
        x += title_width(block, style) + row_gap(style);
        row_height = line;
      }
      for (const std::size_t e : size.groups[r]) {
        add_entry(e, x, y);
        x += entry_width(block, e, style) + row_gap(style);
        row_height =
            std::max(row_height, static_cast<double>(block.entries[e].lines.size()) * line);
      }
      y += row_height + style.legend_entry_gap;
    }
    return;
  }
  const double column_width = entries_width(block, style);
  for (std::size_t c = 0; c < size.groups.size(); ++c) {
    const double x = left + static_cast<double>(c) * (column_width + style.legend_gap);
    // Each column starts again under the title, level with the first.
    y = column_top;
    for (std::size_t n = 0; n < size.groups[c].size(); ++n) {
      const std::size_t e = size.groups[c][n];
      if (n > 0) y += style.legend_entry_gap;
      if (e > 0 && block.entries[e].kind != LegendKey::curve &&
          block.entries[e - 1].kind == LegendKey::curve) {
        y += style.legend_notes_gap;
      }
      add_entry(e, x, y);
      y += static_cast<double>(block.entries[e].lines.size()) * line;
    }
  }
}

}  // namespace gxeplan::plot
