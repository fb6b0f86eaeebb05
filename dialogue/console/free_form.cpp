#include "dialogue/console/free_form.h"

#include <charconv>
#include <cstddef>
#include <system_error>

namespace gxeplan {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }

// Length of a repeat prefix (digits and the '*') at the start of text, or 0 if there is none.
std::size_t repeat_prefix_length(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i == 0 || i == text.size() || text[i] != '*') return 0;
  return i + 1;
}

// A parenthesised pair such as (1,2): a complex value, never a number here.
bool is_pair(std::string_view text) { return !text.empty() && text.front() == '('; }

// An optional sign and the run of digits after it, as offsets into the text.
struct SignedDigits {
  bool negative = false;
  std::size_t begin = 0;
  std::size_t end = 0;
};

SignedDigits signed_digits(std::string_view text) {
  SignedDigits run;
  std::size_t i = 0;
  run.negative = i < text.size() && text[i] == '-';
  if (i < text.size() && is_sign(text[i])) ++i;
  run.begin = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  run.end = i;
  return run;
}

FreeFormItem error_item(InputError error) {
  FreeFormItem item;
  item.kind = ItemKind::error;
  item.error = error;
  return item;
}

// An exponent this large puts the number far outside the double range whatever its mantissa
// (a line holds fewer than kExponentLimit digits), so saturating it here changes no result
// and keeps a long run of exponent digits from overflowing.
constexpr int kExponentLimit = 100000;

// The exact midpoint between two adjacent doubles has at most 767 significant digits. The
// first kKeptDigits digits, with a final 1 standing for any non-zero digits dropped after
// them, therefore round to the same double as the whole digit string.
constexpr std::size_t kKeptDigits = 800;

// Decimal scales (value = 0.d1d2... times 10^scale) beyond which the result is certainly an
// overflow or certainly rounds to zero: DBL_MAX is below 10^309 and the smallest subnormal
// above 10^-324.
constexpr int kOverflowScale = 310;
constexpr int kUnderflowScale = -330;

}  // namespace

FreeFormItem scan_value(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i == line.size()) return {};
  std::string_view rest = line.substr(i);

  if (const std::size_t prefix = repeat_prefix_length(rest); prefix != 0) {
    // A count such as 99999999999 is valid; only its being positive matters here.
    bool positive = false;
    for (std::size_t j = 0; j + 1 < prefix; ++j) positive = positive || rest[j] != '0';
    if (!positive) return error_item(InputError::repeat_not_positive);
    rest.remove_prefix(prefix);
    if (repeat_prefix_length(rest) != 0) return error_item(InputError::repeat_twice);
    if (rest.empty() || ends_value(rest.front())) {
      FreeFormItem item;
      item.kind = ItemKind::null;
      return item;
    }
  } else if (rest.front() == ',' || rest.front() == '/') {
    FreeFormItem item;
    item.kind = ItemKind::null;
    return item;
  }

  FreeFormItem item;
  if (rest.front() == '\'') {
    // A string still open at the end of its line ends there.
    item.kind = ItemKind::quoted;
    std::size_t j = 1;
    while (j < rest.size()) {
      if (rest[j] == '\'') {
        if (j + 1 < rest.size() && rest[j + 1] == '\'') {
          item.text.push_back('\'');
          j += 2;
          continue;
        }
        break;
      }
      item.text.push_back(rest[j]);
      ++j;
    }
    return item;
  }

  std::size_t end = 0;
  while (end < rest.size() && !ends_value(rest[end])) ++end;
  item.kind = ItemKind::plain;
  item.text.assign(rest.substr(0, end));
  return item;
}

RealResult parse_real(std::string_view text) {
  RealResult result;
  if (is_pair(text)) {
    result.error = InputError::invalid_number;
    return result;
  }

  const SignedDigits whole = signed_digits(text);
  const bool negative = whole.negative;
  const std::size_t int_begin = whole.begin;
  const std::size_t int_end = whole.end;
  std::size_t i = int_end;
  std::size_t frac_begin = i;
  std::size_t frac_end = i;
  if (i < text.size() && text[i] == '.') {
    frac_begin = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    frac_end = i;
  }
  bool valid = int_end > int_begin || frac_end > frac_begin;

  // The exponent: E, e, D or d with an optional sign, or a bare sign straight after the
  // mantissa (1.5+2 is 150).
  int exponent = 0;
  if (valid && i < text.size()) {
    const char marker = text[i];
    const bool lettered = marker == 'E' || marker == 'e' || marker == 'D' || marker == 'd';
    if (lettered || is_sign(marker)) {
      if (lettered) ++i;
      const bool exponent_negative = i < text.size() && text[i] == '-';
      if (i < text.size() && is_sign(text[i])) ++i;
      const std::size_t exp_begin = i;
      while (i < text.size() && is_digit(text[i])) {
        if (exponent < kExponentLimit) exponent = exponent * 10 + (text[i] - '0');
        ++i;
      }
      if (i == exp_begin) valid = false;
      if (exponent_negative) exponent = -exponent;
    } else {
      valid = false;
    }
  }
  if (!valid || i != text.size()) {
    result.error = InputError::invalid_real;
    return result;
  }

  // Normalised form 0.ddd times 10^scale, leading zeros of the mantissa dropped.
  char digits[kKeptDigits + 1];
  std::size_t kept = 0;
  bool dropped_nonzero = false;
  int scale = static_cast<int>(int_end - int_begin) + exponent;
  auto take = [&](char c) {
    if (kept == 0 && c == '0') {
      --scale;
    } else if (kept < kKeptDigits) {
      digits[kept++] = c;
    } else if (c != '0') {
      dropped_nonzero = true;
    }
  };
  for (std::size_t j = int_begin; j < int_end; ++j) take(text[j]);
  for (std::size_t j = frac_begin; j < frac_end; ++j) take(text[j]);
  if (dropped_nonzero) digits[kept++] = '1';

  if (kept == 0 || scale < kUnderflowScale) {
    result.value = negative ? -0.0 : 0.0;
    return result;
  }
  if (scale > kOverflowScale) {
    result.error = InputError::real_overflow;
    return result;
  }

  // std::from_chars rounds correctly and ignores the locale.
  char normal[kKeptDigits + 16];
  char* out = normal;
  if (negative) *out++ = '-';
  *out++ = '0';
  *out++ = '.';
  for (std::size_t j = 0; j < kept; ++j) *out++ = digits[j];
  *out++ = 'e';
  out = std::to_chars(out, normal + sizeof normal, scale).ptr;

  double value = 0.0;
  const std::from_chars_result converted = std::from_chars(normal, out, value);
  if (converted.ec == std::errc::result_out_of_range) {
    // from_chars reports both ends of the range this way: a value of 1 or more can only
    // have overflowed, a smaller one has rounded to zero.
    if (scale > 0) {
      result.error = InputError::real_overflow;
    } else {
      result.value = negative ? -0.0 : 0.0;
    }
    return result;
  }
  result.value = value;
  return result;
}

IntegerResult parse_integer(std::string_view text) {
  IntegerResult result;
  if (is_pair(text)) {
    result.error = InputError::invalid_number;
    return result;
  }

  const SignedDigits digits = signed_digits(text);
  const bool negative = digits.negative;
  const std::size_t begin = digits.begin;
  const std::size_t i = digits.end;
  if (i == begin || i != text.size()) {
    result.error = InputError::invalid_integer;
    return result;
  }

  // Ten significant digits fit in 64 bits; more than ten cannot be below 2^31.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  int significant = 0;
  for (std::size_t j = begin; j < i; ++j) {
    if (significant == 0 && text[j] == '0') continue;
    if (++significant > 10) break;
    magnitude = magnitude * 10 + (text[j] - '0');
  }
  // The magnitude limit is the same for both signs, so -2^31 is refused as well.
  if (significant > 10 || magnitude >= kLimit) {
    result.error = InputError::integer_overflow;
    return result;
  }
  result.value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return result;
}

}  // namespace gxeplan
