#pragma once
// Free-form reading of one value from an input line: the value delimiters, quoted strings,
// null answers, repeat prefixes, and the conversion of a value to a real or an integer.
// Pure functions over text, so that every rule can be tested without a stream.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogue/console/input_errors.h"

namespace gxeplan {

enum class ItemKind {
  none,    // the line holds only blanks and tabs: the reader passes over it
  null,    // comma, slash or n* with no value: the variable keeps its value
  quoted,  // a quoted string; text holds it with doubled apostrophes undone
  plain,   // any other value; text holds its characters
  error,   // a repeat prefix that breaks its rules; error says which
};

struct FreeFormItem {
  ItemKind kind = ItemKind::none;
  std::string text;
  InputError error = InputError::invalid_real;
};

// The first value of the line, with any repeat prefix checked and removed.
FreeFormItem scan_value(std::string_view line);

// A real or integer from the characters of a plain value, or the reason it is not one.
struct RealResult {
  double value = 0.0;
  std::optional<InputError> error;
};
struct IntegerResult {
  std::int32_t value = 0;
  std::optional<InputError> error;
};
RealResult parse_real(std::string_view text);
IntegerResult parse_integer(std::string_view text);

}  // namespace gxeplan
