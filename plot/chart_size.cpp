/*
 * Turns a size typed by a user into a chart's width and height in CSS pixels. The text is split at
 * its first separator, and each half is parsed into a number and an optional inches-per-unit
 * factor. Both sides then go through inches, where the range is checked, before becoming CSS
 * pixels. Failures come back as a message beside a default size, so callers must test the message
 * first.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/chart_size.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "engine/shown_text.h"

namespace gxeplan {
namespace {

constexpr double kCssPixelsPerInch = 96.0;

struct Unit {
  std::string_view name;
  double inches;  // one of it, in inches
};
constexpr Unit kUnits[] = {
    {"in", 1.0},
    {"mm", 1.0 / 25.4},
    {"cm", 1.0 / 2.54},
    {"pt", 1.0 / 72.0},
    {"px", 1.0 / kPngPixelsPerInch},
};

struct Side {
  double value = 0.0;
  std::optional<double> inches_per_unit;  // none when no unit follows the number
};

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // of non-ASCII text can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A positive finite decimal number and an optional unit, the whole of text.
std::optional<Side> read_side(std::string_view text) {
  const std::string t = lower(text);
  std::size_t digits = 0;
  // Taking only digits and dots keeps signs, exponents, hex and "inf" away from strtod, which
  // would accept them.
  while (digits < t.size() &&
         (std::isdigit(static_cast<unsigned char>(t[digits])) || t[digits] == '.')) {
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  const std::string number = t.substr(0, digits);
  char* end = nullptr;
  const double value = std::strtod(number.c_str(), &end);
  // The end check rejects "1.2.3", where strtod stops at the second dot, and a lone "."; isfinite
  // rejects a number that overflows.
  if (end != number.c_str() + number.size() || !std::isfinite(value) || !(value > 0.0)) {
    return std::nullopt;
  }
  Side side;
  side.value = value;
  const std::string_view unit = std::string_view(t).substr(digits);
  if (unit.empty()) return side;
  for (const Unit& u : kUnits) {
    if (unit == u.name) {
      side.inches_per_unit = u.inches;
      return side;
    }
  }
  return std::nullopt;
}

}  // namespace

bool chart_side_in_range(double css_pixels) {
  constexpr double kSlack = 1e-2;
  const double inches = css_pixels / kCssPixelsPerInch;
  return std::isfinite(inches) && inches >= kSmallestChartInches - kSlack &&
         inches <= kLargestChartInches + kSlack;
}

ChartSizeReading read_chart_size(std::string_view option, std::string_view text) {
  ChartSizeReading reading;
  const std::string name(option);
  const std::string bad = name + ": '" + shown(std::string(text)) +
                          "' is not a width x height with a unit, such as 3.5inx2.6in, "
                          "89mmx65mm or 1200x800px";
  std::size_t at = std::string_view::npos;
  std::size_t length = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 'x' || text[i] == 'X') {
      at = i;
      break;
    }
    if (text.substr(i, 2) == "\xC3\x97") {  // U+00D7, the multiplication sign
      at = i;
      length = 2;
      break;
    }
  }
  if (at == std::string_view::npos) return {bad, {}};
  std::optional<Side> width = read_side(text.substr(0, at));
  std::optional<Side> height = read_side(text.substr(at + length));
  // Only the width may lack a unit: "3.5x2.6in" passes, "3.5inx2.6" does not.
  if (!width || !height || !height->inches_per_unit) return {bad, {}};
  if (!width->inches_per_unit) width->inches_per_unit = height->inches_per_unit;
  const double width_inches = width->value * *width->inches_per_unit;
  const double height_inches = height->value * *height->inches_per_unit;
  for (const double inches : {width_inches, height_inches}) {
    if (!chart_side_in_range(inches * kCssPixelsPerInch)) {
      return {name + ": '" + shown(std::string(text)) +
                  "' is out of range: each side from 2 to 20 in (51 to 508 mm, 600 to 6000 px)",
              {}};
    }
  }
  // For 1200x800px, 1200 / 300 is 4 inches, or 384 CSS pixels; the scale of 3.125 set below brings
  // the PNG back to 1200 pixels.
  reading.size.width = width_inches * kCssPixelsPerInch;
  reading.size.height = height_inches * kCssPixelsPerInch;
  reading.size.png_scale = kPngPixelsPerInch / kCssPixelsPerInch;
  return reading;
}

}  // namespace gxeplan
