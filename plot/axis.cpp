#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace gxeplan::plot {
namespace {

// Slack for a quotient by the step that should be whole, a power of ten's logarithm, or a
// tick at zero, when a division or a logarithm leaves it off in its last bits (0.3 / 0.1
// is 2.9999999999999996): far above those rounding errors, far below a real fraction.
constexpr double kSlack = 1e-9;
// More ticks than any axis has room for: a step that would give more is refused rather
// than spending time and memory on labels nobody could read.
constexpr double kMostTicks = 1000.0;
// A lone value is widened by a tenth of itself either way, and by at least half a unit
// (a lone count of 500 spans 450 to 550, a lone 0 spans -0.5 to 0.5).
constexpr double kWidenShare = 0.1;
constexpr double kLeastWidening = 0.5;
// However short the axis, at least two ticks are asked for first, so that the densest
// candidate has a span between labels.
constexpr double kLeastCount = 2.0;
// Each candidate asks for 1.6 times fewer ticks than the one before. Each nice step takes
// a range of raw steps at least twice as wide as its start (0.7 to 1.5 for 1, 1.5 to 3
// for 2, 3 to 7 for 5), so a ratio below 2 skips none of them.
constexpr double kCountRatio = 1.6;
// Heckbert's rounding takes any fraction below 1.5 down to 1, so a step may be as small as
// the raw step over 1.5, giving up to 1.5 times the ticks asked for.
constexpr double kMostOverAsked = 1.5;
// A logarithmic axis with fewer ticks than this tries linear steps: two ticks leave the
// reader no ratio to check the scale by.
constexpr std::size_t kLeastLogTicks = 3;
// A lone value on a logarithmic axis spans this ratio either way.
constexpr double kLogWidening = 1.25;
// The powers of ten that log_ticks writes out in decimals when asked for powers: 0.001 to
// 999,999.
constexpr int kLeastPlainPower = -3;
constexpr int kMostPlainPower = 6;

// The most ticks a set may have and still be read: one tick more than the intervals.
double most_ticks(double pixels, double spacing) {
  return kMostOverAsked * std::max(pixels / spacing, kLeastCount) + 1.0;
}

}  // namespace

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

// Heckbert, "Nice numbers for graph labels", Graphics Gems, 1990: his rounding of a raw
// step, thresholds 1.5, 3 and 7 as he gives them.
double nice_step(double span, double count) {
  const double raw = span / count;
  const double magnitude = std::pow(10.0, std::floor(log10_portable(raw)));
  const double fraction = raw / magnitude;
  const double nice = fraction < 1.5 ? 1.0 : fraction < 3.0 ? 2.0 : fraction < 7.0 ? 5.0 : 10.0;
  return nice * magnitude;
}

int decimals_for_step(double step) {
  return std::max(0, static_cast<int>(std::ceil(-log10_portable(step) - kSlack)));
}

std::vector<Tick> linear_ticks(double lo, double hi, double step) {
  std::vector<Tick> ticks;
  // Multiples of the step, so that no sum of steps drifts off the round values.
  const double first = std::ceil(lo / step - kSlack);
  const double last = std::floor(hi / step + kSlack);
  if (!(step > 0.0) || !std::isfinite(first) || !std::isfinite(last) || last - first > kMostTicks) {
    return ticks;
  }
  const int decimals = decimals_for_step(step);
  for (double i = first; i <= last; i += 1.0) {
    double value = i * step;
    if (std::fabs(value) < step * kSlack) value = 0.0;  // no "-0.0"
    ticks.push_back({value, format_number(value, decimals)});
  }
  return ticks;
}

Domain widen(Domain domain) {
  if (domain.hi > domain.lo) return domain;
  const double by = std::max(std::fabs(domain.lo) * kWidenShare, kLeastWidening);
  return {domain.lo - by, domain.hi + by};
}

Axis make_axis(Domain domain, double padding) {
  Axis axis;
  const double pad = (domain.hi - domain.lo) * padding;
  axis.lo = domain.lo - pad;
  axis.hi = domain.hi + pad;
  return axis;
}

// Candidate tick sets, densest first, down to one interval over the whole span; fits()
// says whether a set's labels have room.
std::vector<Tick> choose_ticks(Domain domain, double pixels, double spacing, const TicksFit& fits) {
  std::vector<std::vector<Tick>> candidates;
  const double span = domain.hi - domain.lo;
  const double asked = std::max(pixels / spacing, kLeastCount);
  for (double count = asked; count >= 1.0; count /= kCountRatio) {
    candidates.push_back(linear_ticks(domain.lo, domain.hi, nice_step(span, count)));
  }
  const double most = most_ticks(pixels, spacing);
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

const std::vector<LogTickSet>& log_tick_sets() {
  static const std::vector<LogTickSet> sets = {
      {{10, 12, 15, 20, 25, 30, 40, 50, 60, 80}, 1},
      {{10, 15, 20, 30, 50}, 1},
      {{10, 20, 50}, 1},
      {{10}, 1},
      {{10}, 2},
      {{10}, 5},
      {{10}, 10},
      {{10}, 20},
      {{10}, 50},
      {{10}, 100},
  };
  return sets;
}

std::vector<Tick> log_ticks(double lo, double hi, const LogTickSet& set, bool powers) {
  std::vector<Tick> ticks;
  if (!(lo > 0.0) || !std::isfinite(lo) || !std::isfinite(hi) || !(hi >= lo)) return ticks;
  const int step = std::max(set.every_decades, 1);
  // From the decade below lo's, in case rounding put lo's logarithm a little high, to hi's;
  // doubles span about 10^-324 to 10^308.
  int decade = static_cast<int>(std::floor(log10_portable(lo))) - 1;
  decade -= ((decade % step) + step) % step;
  const int last = static_cast<int>(std::ceil(log10_portable(hi)));
  for (; decade <= last; decade += step) {
    for (const int tenths : set.tenths) {
      // The decimal read by strtod gives the double nearest it, as a literal would.
      const std::string decimal = std::to_string(tenths) + "e" + std::to_string(decade - 1);
      const double value = std::strtod(decimal.c_str(), nullptr);
      if (value < lo * (1.0 - kSlack) || value > hi * (1.0 + kSlack)) continue;
      if (static_cast<double>(ticks.size()) >= kMostTicks) return {};
      const int decimals = std::max(0, (tenths % 10 != 0 ? 1 : 0) - decade);
      // The value is tenths/10 times 10^decade, tenths from 10 to 99.
      if (powers && (decade < kLeastPlainPower || decade >= kMostPlainPower)) {
        const std::string mantissa =
            tenths % 10 != 0 ? format_number(tenths / 10.0, 1) : std::to_string(tenths / 10);
        ticks.push_back({value, mantissa + "e" + std::to_string(decade)});
        continue;
      }
      ticks.push_back({value, format_number(value, decimals)});
    }
  }
  return ticks;
}

Domain widen_log(Domain domain) {
  if (domain.hi > domain.lo) return domain;
  return {domain.lo / kLogWidening, domain.hi * kLogWidening};
}

Axis make_log_axis(Domain domain, double padding) {
  Axis axis;
  axis.log = true;
  const double lo = log10_portable(domain.lo);
  const double hi = log10_portable(domain.hi);
  const double pad = (hi - lo) * padding;
  axis.lo = std::pow(10.0, lo - pad);
  axis.hi = std::pow(10.0, hi + pad);
  return axis;
}

std::vector<Tick> choose_log_ticks(Domain domain, double pixels, double spacing,
                                   const TicksFit& fits, bool powers) {
  const double most = most_ticks(pixels, spacing);
  std::vector<Tick> chosen;
  for (const LogTickSet& set : log_tick_sets()) {
    std::vector<Tick> ticks = log_ticks(domain.lo, domain.hi, set, powers);
    if (!ticks.empty() && (chosen.empty() || ticks.size() >= 2)) chosen = ticks;
    if (ticks.size() >= 2 && static_cast<double>(ticks.size()) <= most && fits(ticks)) break;
  }
  if (chosen.size() < kLeastLogTicks) {
    std::vector<Tick> linear = choose_ticks(domain, pixels, spacing, fits);
    if (linear.size() > chosen.size()) return linear;
  }
  return chosen;
}

}  // namespace gxeplan::plot
