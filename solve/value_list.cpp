#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/value_list.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/shown_text.h"

namespace gxeplan {
namespace {

// A double holds any decimal of 15 significant digits faithfully, so rounding a range value
// to 15 digits removes the error of FROM + i·STEP without ever moving a value the user
// could have meant.
constexpr int kRangeDigits = 15;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string quoted(std::string_view s) { return "'" + shown(s) + "'"; }

// A finite number in decimal notation, with an optional sign; from_chars alone would also
// take "inf" and "nan", and refuses a leading plus.
bool read_number(std::string_view item, double& value, std::string& error) {
  std::string_view s = trim(item);
  if (s.empty()) {
    error = "an empty value";
    return false;
  }
  std::string_view digits = s;
  if (digits.front() == '+' || digits.front() == '-') digits.remove_prefix(1);
  const bool starts_like_a_number =
      !digits.empty() &&
      (std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.');
  // The minus stays in front of the digits, where from_chars takes it.
  const char* first = s.front() == '+' ? s.data() + 1 : s.data();
  const char* last = s.data() + s.size();
  double v = 0.0;
  const std::from_chars_result r = starts_like_a_number
                                       ? std::from_chars(first, last, v)
                                       : std::from_chars_result{first, std::errc::invalid_argument};
  if (r.ec == std::errc::result_out_of_range) {
    error = quoted(s) + " is out of range";
    return false;
  }
  if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) {
    error = quoted(s) + " is not a number";
    return false;
  }
  value = v;
  return true;
}

double round_to_range_digits(double v) {
  char buffer[32];
  const std::to_chars_result w = std::to_chars(buffer, buffer + sizeof buffer, v,
                                               std::chars_format::scientific, kRangeDigits - 1);
  double rounded = v;
  std::from_chars(buffer, w.ptr, rounded);
  return rounded;
}

// The values read so far, or only their number.
struct Values {
  std::vector<double>* list = nullptr;  // null: counted only
  std::size_t count = 0;
};

bool read_range(std::string_view item, Values& values, std::string& error) {
  const std::size_t first_colon = item.find(':');
  const std::size_t second_colon = item.find(':', first_colon + 1);
  if (second_colon == std::string_view::npos ||
      item.find(':', second_colon + 1) != std::string_view::npos) {
    error = quoted(trim(item)) + " is not a range FROM:TO:STEP";
    return false;
  }
  double from = 0.0;
  double to = 0.0;
  double step = 0.0;
  if (!read_number(item.substr(0, first_colon), from, error) ||
      !read_number(item.substr(first_colon + 1, second_colon - first_colon - 1), to, error) ||
      !read_number(item.substr(second_colon + 1), step, error)) {
    return false;
  }
  const std::string range = quoted(trim(item));
  if (!(step > 0.0)) {
    error = "range " + range + " needs a STEP greater than 0";
    return false;
  }
  if (to < from) {
    error = "range " + range + " runs backwards (TO is below FROM)";
    return false;
  }
  // Tested as a real before any conversion: a huge quotient must not reach the integer.
  const double last_index = std::floor((to - from) / step + kRangeSlack);
  if (!(last_index + 1.0 + static_cast<double>(values.count) <= static_cast<double>(kMaxRows))) {
    error = "range " + range + " gives more than " + std::to_string(kMaxRows) + " values";
    return false;
  }
  const auto count = static_cast<std::size_t>(last_index) + 1;
  values.count += count;
  if (values.list == nullptr) return true;
  for (std::size_t i = 0; i < count; ++i) {
    values.list->push_back(round_to_range_digits(from + static_cast<double>(i) * step));
  }
  return true;
}

// The items of a comma list, in order; false with the error of the first that is not read.
bool read_list(std::string_view text, Values& values, std::string& error) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    if (item.find(':') != std::string_view::npos) {
      if (!read_range(item, values, error)) return false;
    } else {
      double v = 0.0;
      if (!read_number(item, v, error)) return false;
      if (values.count >= kMaxRows) {
        error = "more than " + std::to_string(kMaxRows) + " values";
        return false;
      }
      ++values.count;
      if (values.list != nullptr) values.list->push_back(v);
    }
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

}  // namespace

ValueList parse_value_list(std::string_view text) {
  ValueList list;
  Values values{&list.values};
  if (!read_list(text, values, list.error)) list.values.clear();
  return list;
}

ValueCount count_value_list(std::string_view text) {
  ValueCount counted;
  Values values;
  if (read_list(text, values, counted.error)) counted.count = values.count;
  return counted;
}

std::string shortest(double v) {
  char buffer[32];
  const std::to_chars_result w = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, w.ptr);
}

}  // namespace gxeplan
