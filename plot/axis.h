#pragma once
// The arithmetic of a chart's axes: round tick steps, the ticks and their labels, and the
// span an axis shows. Numbers only, no drawing: the painter says how many pixels an axis
// has and whether a set of labels fits.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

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

  double to_pixel(double v) const {
    return pixel_lo + (v - lo) / (hi - lo) * (pixel_hi - pixel_lo);
  }
  bool shows(double v) const { return std::isfinite(v) && v >= lo && v <= hi; }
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

}  // namespace gxeplan::plot
