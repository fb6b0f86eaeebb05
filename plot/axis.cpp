#include "plot/axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gxeplan::plot {

std::string format_number(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string digits = text;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  const std::size_t point = std::min(digits.find('.'), digits.size());
  for (std::size_t i = point; i > 3; i -= 3) digits.insert(i - 3, ",");
  return negative ? "-" + digits : digits;
}

// Heckbert, "Nice numbers for graph labels", Graphics Gems, 1990, with his rounding
// thresholds.
double nice_step(double span, double count) {
  const double raw = span / count;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  const double fraction = raw / magnitude;
  const double nice = fraction < 1.5 ? 1.0 : fraction < 3.0 ? 2.0 : fraction < 7.0 ? 5.0 : 10.0;
  return nice * magnitude;
}

int decimals_for_step(double step) {
  return std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

std::vector<Tick> linear_ticks(double lo, double hi, double step) {
  std::vector<Tick> ticks;
  // Multiples of the step, so that no sum of steps drifts off the round values.
  const double first = std::ceil(lo / step - 1e-9);
  const double last = std::floor(hi / step + 1e-9);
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

Domain widen(Domain domain) {
  if (domain.hi > domain.lo) return domain;
  const double by = std::max(std::fabs(domain.lo) * 0.1, 0.5);
  return {domain.lo - by, domain.hi + by};
}

Axis make_axis(Domain domain, double padding) {
  Axis axis;
  const double pad = (domain.hi - domain.lo) * padding;
  axis.lo = domain.lo - pad;
  axis.hi = domain.hi + pad;
  return axis;
}

// Candidate tick sets, densest first; fits() says whether a set's labels have room.
std::vector<Tick> choose_ticks(Domain domain, double pixels, double spacing, const TicksFit& fits) {
  std::vector<std::vector<Tick>> candidates;
  const double span = domain.hi - domain.lo;
  for (double count = std::max(pixels / spacing, 2.0); count >= 1.0; count /= 1.6) {
    candidates.push_back(linear_ticks(domain.lo, domain.hi, nice_step(span, count)));
  }
  // Heckbert's rounding may give up to half as many ticks again as asked for.
  const double most = 1.5 * std::max(pixels / spacing, 2.0) + 1.0;
  for (const std::vector<Tick>& ticks : candidates) {
    if (ticks.size() >= 2 && static_cast<double>(ticks.size()) <= most && fits(ticks)) {
      return ticks;
    }
  }
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    if (!it->empty()) return *it;
  }
  return {};
}

}  // namespace gxeplan::plot
