#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/number_fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string_view>
#include <system_error>

namespace gxeplan {

namespace {

// Every finite double is a dyadic fraction whose exact decimal expansion ends within 1074
// decimals (the smallest subnormal is 2^-1074), so one decimal more shows the digit that
// decides the rounding at any place.
constexpr int kExactDecimals = 1075;

// DBL_MAX has 309 integer digits; the point and the decimals follow.
constexpr std::size_t kExpansionSize = 309 + 1 + kExactDecimals + 16;

std::string fit(const std::string& text, int w) {
  if (text.size() > static_cast<std::size_t>(w))
    return std::string(static_cast<std::size_t>(w), '*');
  return std::string(static_cast<std::size_t>(w) - text.size(), ' ') + text;
}

}  // namespace

std::string fixed_field(double x, int w, int d) {
  w = std::max(w, 0);
  d = std::max(d, 0);
  // The point and d decimals alone must fit; checked first so that a huge d costs nothing.
  if (!std::isfinite(x) || d >= w) return std::string(static_cast<std::size_t>(w), '*');

  // Rounding half up needs the exact decimal value: printf and to_chars round ties to even
  // (0.015625 to five decimals would give .01562, not .01563). libstdc++ writes the exact
  // expansion when asked for enough decimals.
  char expansion[kExpansionSize];
  const std::to_chars_result written =
      std::to_chars(expansion, expansion + sizeof expansion, std::fabs(x), std::chars_format::fixed,
                    kExactDecimals);
  const std::string_view exact(expansion, static_cast<std::size_t>(written.ptr - expansion));
  const std::size_t point = exact.find('.');
  const std::string_view fraction = exact.substr(point + 1);
  const std::size_t shown = std::min(static_cast<std::size_t>(d), fraction.size());

  std::string digits(exact.substr(0, point));
  digits.append(fraction.substr(0, shown));
  if (shown < fraction.size() && fraction[shown] >= '5') {
    std::size_t j = digits.size();
    while (j > 0 && digits[j - 1] == '9') digits[--j] = '0';
    if (j == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[j - 1];
    }
  }
  digits.append(static_cast<std::size_t>(d) - shown, '0');

  std::string integer = digits.substr(0, digits.size() - static_cast<std::size_t>(d));
  // A magnitude below 1 is written without a digit before the point, unless there are no
  // decimals to write either.
  if (integer == "0" && d > 0) integer.clear();

  std::string text;
  if (x < 0) text.push_back('-');
  text += integer;
  text.push_back('.');
  text.append(digits, digits.size() - static_cast<std::size_t>(d));
  return fit(text, w);
}

std::string int_field(std::int64_t n, int w) {
  w = std::max(w, 0);
  char buffer[24];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, n);
  return fit(std::string(buffer, written.ptr), w);
}

}  // namespace gxeplan
