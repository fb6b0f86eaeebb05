#pragma once
// Forced into every source of the planner page's WebAssembly build (-include, set in
// web/CMakeLists.txt, never #included): the floating-point forms of std::to_chars and
// std::from_chars that the shared sources use, which Emscripten 3.1.6's libc++ 13 lacks.
// The native build uses its standard library's own.

#include <charconv>

#include "web/compat/double_chars.h"

namespace std {

inline to_chars_result to_chars(char* first, char* last, double v) {
  return gxeplan::compat::to_chars_shortest(first, last, v);
}

inline to_chars_result to_chars(char* first, char* last, double v, chars_format format,
                                int precision) {
  return gxeplan::compat::to_chars_precision(first, last, v, format, precision);
}

inline from_chars_result from_chars(const char* first, const char* last, double& v,
                                    chars_format format = chars_format::general) {
  return gxeplan::compat::from_chars_double(first, last, v, format);
}

}  // namespace std
