#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "web/compat/double_chars.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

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
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%c%02d", d.exponent < 0 ? '-' : '+',
                std::abs(d.exponent));
  return text + exponent;
}

// v > 0 in fixed notation with the digits of its shortest decimal d. A whole number is
// written with all its digits, as printf's %.0f writes it (123456789012345683968, not
// ...680000): its shortest decimal is whole only where v itself is, below 2^53 because
// the doubles there are apart by less than 1, above it because every double is whole.
std::string fixed(double v, const Decimal& d) {
  const int n = static_cast<int>(d.digits.size());
  if (d.exponent >= n - 1) {
    char buffer[320];  // the 309 digits of the largest double
    const int size = std::snprintf(buffer, sizeof buffer, "%.0f", v);
    return std::string(buffer, static_cast<std::size_t>(size));
  }
  if (d.exponent >= 0) {
    const std::size_t point = static_cast<std::size_t>(d.exponent) + 1;
    return d.digits.substr(0, point) + '.' + d.digits.substr(point);
  }
  return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
}

bool reads_back(const Decimal& d, double v) {
  return std::strtod(scientific(d).c_str(), nullptr) == v;
}

void trim_zeros(Decimal& d) {
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
}

// The shortest decimal that reads back as v > 0, and the nearest to v of that length. The
// doubles that read back as v form an interval around v, even about it except at a power
// of two, where the part below v is half as wide. So when the nearest n-digit decimal lies
// outside (below v at a power of two), only the next n-digit decimal up can lie inside.
Decimal shortest_decimal(double v) {
  for (int n = 1; n < kMaxDigits; ++n) {
    const Decimal d = nearest(v, n);
    for (const Decimal& candidate : {d, step_up(d)}) {
      if (reads_back(candidate, v)) {
        Decimal found = candidate;
        trim_zeros(found);
        return found;
      }
    }
  }
  Decimal d = nearest(v, kMaxDigits);
  trim_zeros(d);
  return d;
}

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
  const char* spec = nullptr;
  switch (format) {
    case std::chars_format::scientific:
      spec = "%.*e";
      break;
    case std::chars_format::fixed:
      spec = "%.*f";
      break;
    case std::chars_format::general:
      spec = "%.*g";
      break;
    default:
      return {first, std::errc::not_supported};
  }
  if (!std::isfinite(v)) return put(first, last, not_finite(v));
  const int size = std::snprintf(nullptr, 0, spec, precision, v);
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), spec, precision, v);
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
