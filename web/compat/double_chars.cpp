#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "web/compat/double_chars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

// JavaScript's Number.prototype.toString writes the same digits (ECMA-262, Number::toString:
// the fewest that read back, the nearest of those, ties to even), and V8 finds them in a
// fraction of a microsecond where the bisection below takes several: in the page, they
// come from there. Writes the digits, without trailing zeros, to out and returns their
// count; the exponent of the first, in the scientific form, goes to exponent.
// The body is JavaScript, which clang-format would lay out as C++.
// clang-format off
EM_JS(int, gxeplan_javascript_shortest, (double v, char* out, int* exponent), {
  const text = v.toString();
  const e = text.indexOf("e");
  const mantissa = e < 0 ? text : text.slice(0, e);
  const point = mantissa.indexOf(".");
  const whole = point < 0 ? mantissa.length : point;
  let digits = mantissa.replace(".", "");
  let lead = 0;
  while (digits[lead] === "0") lead++;
  digits = digits.slice(lead).replace(/0+$/, "");
  HEAP32[exponent >> 2] = whole - 1 - lead + (e < 0 ? 0 : parseInt(text.slice(e + 1), 10));
  for (let i = 0; i < digits.length; i++) HEAPU8[out + i] = digits.charCodeAt(i);
  return digits.length;
});
// clang-format on

#endif

namespace gxeplan::compat {
namespace {

// 17 significant digits tell every double apart.
constexpr int kMaxDigits = 17;

std::to_chars_result put(char* first, char* last, const std::string& text) {
  if (text.size() > static_cast<std::size_t>(last - first)) {
    return {last, std::errc::value_too_large};
  }
  std::memcpy(first, text.data(), text.size());
  return {first + text.size(), std::errc()};
}

std::string not_finite(double v) {
  if (std::isnan(v)) return std::signbit(v) ? "-nan" : "nan";
  return v < 0 ? "-inf" : "inf";
}

// A positive decimal d1.d2...dn × 10^exponent, its digits without trailing zeros.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// The decimal nearest to v > 0 with n significant digits, as printf rounds it.
Decimal nearest(double v, int n) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*e", n - 1, v);
  Decimal d;
  const char* e = std::strchr(buffer, 'e');
  for (const char* c = buffer; c < e; ++c) {
    if (*c != '.') d.digits += *c;
  }
  d.exponent = std::atoi(e + 1);
  return d;
}

// d raised by one unit in its last digit, at the same number of digits.
Decimal step_up(Decimal d) {
  std::string& s = d.digits;
  std::size_t j = s.size();
  while (j > 0 && s[j - 1] == '9') s[--j] = '0';
  if (j == 0) {
    s.insert(s.begin(), '1');
    s.pop_back();
    ++d.exponent;
  } else {
    ++s[j - 1];
  }
  return d;
}

std::string scientific(const Decimal& d) {
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) text += '.' + d.digits.substr(1);
  text += d.exponent < 0 ? "e-" : "e+";
  const int magnitude = std::abs(d.exponent);
  if (magnitude < 10) text += '0';  // at least two digits, as printf's %e writes them
  char exponent[8];
  text.append(exponent, std::to_chars(exponent, exponent + sizeof exponent, magnitude).ptr);
  return text;
}

// v > 0 in fixed notation with the digits of its shortest decimal d. A whole number is
// written with all its digits, as printf's %.0f writes it (123456789012345683968, not
// ...680000): its shortest decimal is whole only where v itself is, below 2^53 because
// the doubles there are apart by less than 1, above it because every double is whole.
std::string fixed(double v, const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent >= n - 1) {
    char buffer[320];              // the 309 digits of the largest double
    if (v < 9007199254740992.0) {  // 2^53: the whole number is exact in 64 bits
      const auto whole = static_cast<std::int64_t>(v);
      return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, whole).ptr);
    }
    const int size = std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return std::string(buffer, static_cast<std::size_t>(size));
  }
  if (d.exponent >= 0) {
    const std::size_t point = static_cast<std::size_t>(d.exponent) + 1;
    return d.digits.substr(0, point) + '.' + d.digits.substr(point);
  }
  return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
}

// strtod reads "DIGITSeEXPONENT" as well as the scientific form; built without printf.
bool reads_back(const Decimal& d, double v) {
  char text[48];
  std::memcpy(text, d.digits.data(), d.digits.size());
  char* end = text + d.digits.size();
  *end++ = 'e';
  end =
      std::to_chars(end, text + sizeof text - 1, d.exponent - static_cast<int>(d.digits.size()) + 1)
          .ptr;
  *end = '\0';
  return std::strtod(text, nullptr) == v;
}

void trim_zeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

// Whether some n-digit decimal reads back as v > 0, and which: the nearest, or the next
// one up. The doubles that read back as v form an interval around v, even about it except
// at a power of two, where the part below v is half as wide; so when the nearest n-digit
// decimal lies outside (below v at a power of two), only the next one up can lie inside.
bool decimal_of(double v, int n, Decimal& found) {
  Decimal d = nearest(v, n);
  if (reads_back(d, v)) {
    found = std::move(d);
    return true;
  }
  int exponent = 0;
  if (std::frexp(v, &exponent) != 0.5) return false;  // not a power of two
  d = step_up(std::move(d));
  if (!reads_back(d, v)) return false;
  found = std::move(d);
  return true;
}

// The shortest decimal that reads back as v > 0, and the nearest to v of that length. If
// n digits can, n + 1 can (the n-digit one with a 0 added is inside the interval, and so
// is the (n + 1)-digit decimal nearest to v on its side), so past the few digits of the
// values a plan is given, tried one by one, the fewest are found by bisection: a handful
// of printf and strtod calls for a value worked out to 17 digits, rather than 34.
Decimal shortest_decimal_by_printf(double v) {
  constexpr int kTriedInTurn = 3;
  Decimal found;
  for (int n = 1; n <= kTriedInTurn; ++n) {
    if (decimal_of(v, n, found)) {
      trim_zeros(found);
      return found;
    }
  }
  // A value worked out needs 15 to 17 digits, mostly: those first.
  int low = kTriedInTurn + 1, high = kMaxDigits;  // fails below low, holds at high
  Decimal at_high = nearest(v, kMaxDigits);
  for (int n : {16, 15}) {
    if (!decimal_of(v, n, found)) {
      low = n + 1;
      break;
    }
    high = n;
    at_high = found;
  }
  while (low < high) {
    const int n = (low + high) / 2;
    if (decimal_of(v, n, found)) {
      high = n;
      at_high = found;
    } else {
      low = n + 1;
    }
  }
  trim_zeros(at_high);
  return at_high;
}

#if defined(__EMSCRIPTEN__)
Decimal shortest_decimal(double v) {
  char digits[32];
  int exponent = 0;
  const int count = gxeplan_javascript_shortest(v, digits, &exponent);
  return {std::string(digits, static_cast<std::size_t>(count)), exponent};
}
#else
Decimal shortest_decimal(double v) { return shortest_decimal_by_printf(v); }
#endif

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether [p, last) begins with word, in any case.
bool starts_with(const char* p, const char* last, const char* word) {
  const std::size_t n = std::strlen(word);
  if (static_cast<std::size_t>(last - p) < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = p[i] >= 'A' && p[i] <= 'Z' ? static_cast<char>(p[i] - 'A' + 'a') : p[i];
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

std::to_chars_result to_chars_shortest(char* first, char* last, double v) {
  if (!std::isfinite(v)) return put(first, last, not_finite(v));
  if (v == 0.0) return put(first, last, std::signbit(v) ? "-0" : "0");
  const Decimal d = shortest_decimal(std::fabs(v));
  const std::string f = fixed(std::fabs(v), d);
  const std::string e = scientific(d);
  return put(first, last, (v < 0 ? "-" : "") + (f.size() <= e.size() ? f : e));
}

std::to_chars_result to_chars_precision(char* first, char* last, double v, std::chars_format format,
                                        int precision) {
  const char* printf_format = nullptr;
  switch (format) {
    case std::chars_format::scientific:
      printf_format = "%.*e";
      break;
    case std::chars_format::fixed:
      printf_format = "%.*f";
      break;
    case std::chars_format::general:
      printf_format = "%.*g";
      break;
    default:
      return {first, std::errc::not_supported};
  }
  if (!std::isfinite(v)) return put(first, last, not_finite(v));
  // A double's exact expansion has as many decimals as its lowest bit is a power of two
  // below 1 (2^-k = 5^k/10^k); more are zeros, which printf would still work out one by
  // one. Asked for more (the calculator's rounding asks for 1075), printf writes those and
  // the zeros are added here.
  int decimals = precision;
  if (format == std::chars_format::fixed && v != 0.0) {
    int exponent = 0;
    double mantissa = std::frexp(std::fabs(v), &exponent);  // v = mantissa·2^exponent
    int bits = 0;  // of the mantissa after its point, down to the lowest set one
    while (mantissa != std::floor(mantissa)) {
      mantissa *= 2.0;
      ++bits;
    }
    decimals = std::min(precision, std::max(0, bits - exponent));
  }
  if (decimals < precision) {
    const int size = std::snprintf(nullptr, 0, printf_format, decimals, v);
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), printf_format, decimals, v);
    text.pop_back();
    if (decimals == 0) text += '.';
    text.append(static_cast<std::size_t>(precision - decimals), '0');
    return put(first, last, text);
  }
  const int size = std::snprintf(nullptr, 0, printf_format, precision, v);
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), printf_format, precision, v);
  text.pop_back();
  return put(first, last, text);
}

std::from_chars_result from_chars_double(const char* first, const char* last, double& v,
                                         std::chars_format format) {
  const char* p = first;
  if (p < last && *p == '-') ++p;
  std::string text(first, p);
  if (starts_with(p, last, "inf") || starts_with(p, last, "nan")) {
    const bool nan = starts_with(p, last, "nan");
    p += 3;
    if (!nan && starts_with(p, last, "inity")) p += 5;
    if (nan && p < last && *p == '(') {
      const char* q = p + 1;
      while (q < last &&
             (is_digit(*q) || *q == '_' || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z'))) {
        ++q;
      }
      if (q < last && *q == ')') p = q + 1;
    }
    const double magnitude = nan ? std::nan("") : HUGE_VAL;
    v = text.empty() ? magnitude : -magnitude;
    return {p, std::errc()};
  }
  bool digits = false;
  bool nonzero = false;
  bool point = false;
  for (; p < last && (is_digit(*p) || (*p == '.' && !point)); ++p) {
    if (*p == '.') {
      point = true;
    } else {
      digits = true;
      nonzero = nonzero || *p != '0';
    }
    text += *p;
  }
  if (!digits) return {first, std::errc::invalid_argument};
  if (format != std::chars_format::fixed && p < last && (*p == 'e' || *p == 'E')) {
    const char* q = p + 1;
    if (q < last && (*q == '+' || *q == '-')) ++q;
    if (q < last && is_digit(*q)) {
      while (q < last && is_digit(*q)) ++q;
      text.append(p, q);
      p = q;
    } else if (format == std::chars_format::scientific) {
      return {first, std::errc::invalid_argument};
    }
  } else if (format == std::chars_format::scientific) {
    return {first, std::errc::invalid_argument};
  }
  const double read = std::strtod(text.c_str(), nullptr);
  if (std::isinf(read) || (read == 0.0 && nonzero)) return {p, std::errc::result_out_of_range};
  v = read;
  return {p, std::errc()};
}

}  // namespace gxeplan::compat
