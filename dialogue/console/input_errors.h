#pragma once
// The conditions under which an answer cannot be read. Each has a stable code, shown in
// the diagnostic and listed in docs/calculator.md; the numbers must never be reused or
// changed.

#include <string_view>

namespace gxeplan {

enum class InputError {
  end_of_file,
  invalid_string,
  invalid_number,
  invalid_real,
  real_overflow,
  invalid_integer,
  integer_overflow,
  repeat_not_positive,
  repeat_twice,
  line_too_long,
  read_error,
};

struct InputErrorInfo {
  int code;
  std::string_view reason;
};

constexpr InputErrorInfo input_error_info(InputError e) {
  switch (e) {
    case InputError::end_of_file:
      return {101, "end of file"};
    case InputError::invalid_string:
      return {102, "invalid string"};
    case InputError::invalid_number:
      return {103, "invalid number"};
    case InputError::invalid_real:
      return {104, "invalid real"};
    case InputError::real_overflow:
      return {105, "real overflow"};
    case InputError::invalid_integer:
      return {106, "invalid integer"};
    case InputError::integer_overflow:
      return {107, "integer overflow"};
    case InputError::repeat_not_positive:
      return {108, "repeat count not positive"};
    case InputError::repeat_twice:
      return {109, "more than one repeat prefix"};
    case InputError::line_too_long:
      return {110, "line too long"};
    case InputError::read_error:
      return {111, "read error"};
  }
  return {100, "unknown input error"};
}

}  // namespace gxeplan
