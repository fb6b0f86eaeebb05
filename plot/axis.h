#pragma once
// The arithmetic of a chart's axes, linear or logarithmic: round tick steps, the ticks and
// their labels, and the span an axis shows. Numbers only, no drawing: the painter says how many
// pixels an axis has and whether a set of labels fits.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/portable_math.h"

namespace gxeplan::plot {

struct Tick {
  double value;
  std::string label;
};

struct Domain {
  double lo, hi;
};

struct Axis {
  double lo = 0.0;  // the span shown, padding included
  double hi = 1.0;
  double pixel_lo = 0.0;  // where lo and hi fall on the page
  double pixel_hi = 1.0;
  std::vector<Tick> ticks;
  bool log = false;  // logarithmic: equal ratios take equal lengths; lo is above 0

  double to_pixel(double v) const {
    const double share =
        log ? (log10_portable(v) - log10_portable(lo)) / (log10_portable(hi) - log10_portable(lo))
            : (v - lo) / (hi - lo);
    return pixel_lo + share * (pixel_hi - pixel_lo);
  }
  bool shows(double v) const { return std::isfinite(v) && v >= lo && v <= hi && (!log || v > 0.0); }
};

// value with the given number of decimals, its digits grouped by thousands with commas,
// as a reader of "12,500 cases" expects.
std::string format_number(double value, int decimals);

// A round step for count intervals over span: span / count as a fraction of the power of
// ten below it, rounded by Heckbert's thresholds (below 1.5 to 1, below 3 to 2, below 7
// to 5, else to 10), times that power.
double nice_step(double span, double count);

// The decimals a label needs to show the multiples of a nice step (1, 2 or 5 times a power
// of ten) exactly: none for a step of 1 or more, one for 0.1 to 0.5, and so on.
int decimals_for_step(double step);

// The multiples of step in [lo, hi], labelled with decimals_for_step(step) decimals; none
// for a step that is not positive, a range that is not finite, or more than a thousand
// intervals.
std::vector<Tick> linear_ticks(double lo, double hi, double step);

// domain, or for a single value a span around it, so that the axis has a length to divide.
Domain widen(Domain domain);

// An axis over domain padded by padding times its span at each end, its pixels not yet set.
Axis make_axis(Domain domain, double padding);

// Whether a set of tick labels has room on its axis.
using TicksFit = std::function<bool(const std::vector<Tick>&)>;

// Ticks for domain on an axis of the given length in pixels, about one per spacing pixels:
// the densest set of round steps that fits, else the sparsest set there is.
std::vector<Tick> choose_ticks(Domain domain, double pixels, double spacing, const TicksFit& fits);

// A set of ticks for a logarithmic axis: each of the mantissas, given in tenths (15 for
// 1.5), times every power of ten whose exponent is a multiple of every_decades.
struct LogTickSet {
  std::vector<int> tenths;
  int every_decades = 1;
};

// The sets a logarithmic axis chooses from, densest first: the most rounded of Renard's
// preferred numbers R10 (ISO 3: 1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8), so that no stretch of
// a decade is left without a label where the labels fit; 1, 1.5, 2, 3 and 5 (the odds
// ratios of a forest plot: 1, 1.5, 2, 3, 5, 10, 15, ...); 1, 2 and 5 (R's logarithmic
// axes at their densest, par("yaxp") code 3); the powers of ten; then every 2nd, 5th,
// 10th, ... power of ten for spans of many decades.
const std::vector<LogTickSet>& log_tick_sets();

// The ticks of set in [lo, hi], 0 < lo, each value the double nearest its decimal (1.5,
// 0.15, 2000) and labelled with the decimals it needs ("0.15", "1", "1.5", "2,000"); none
// for a range that is not finite and above 0, or that would give more than a thousand.
// With powers, a value below 0.001 or from a million up is its mantissa and power of ten
// ("1e-7", "2.5e-5", "1e6"), as values spread over many decades (a screening level, a
// number of SNPs) are read.
std::vector<Tick> log_ticks(double lo, double hi, const LogTickSet& set, bool powers = false);

// domain, 0 < lo, or for a single value a span around it of a quarter of itself either
// way in ratio (a lone 1 spans 0.8 to 1.25).
Domain widen_log(Domain domain);

// A logarithmic axis over domain, 0 < lo, padded by padding times its span in decades at
// each end, its pixels not yet set.
Axis make_log_axis(Domain domain, double padding);

// Ticks for domain, 0 < lo, on a logarithmic axis of the given length in pixels, about
// one per spacing pixels: the densest of log_tick_sets() that fits. A span too narrow for
// three of its ticks (1 to 1.4 has only 1 and 1.2), over which a logarithmic axis is all
// but linear, takes choose_ticks' round steps instead when they give more.
std::vector<Tick> choose_log_ticks(Domain domain, double pixels, double spacing,
                                   const TicksFit& fits, bool powers = false);

}  // namespace gxeplan::plot
