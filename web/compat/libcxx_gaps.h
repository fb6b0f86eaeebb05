#pragma once
// Forced into every source of the planner page's WebAssembly build (-include, set in
// web/CMakeLists.txt, never #included): what the shared sources use of C++20 that
// Emscripten 3.1.6's libc++ 13 lacks, the floating-point forms of std::to_chars and
// std::from_chars, and std::bit_cast. The native build uses its standard library's own.

#include <bit>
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

#if !defined(__cpp_lib_bit_cast)
// What libc++ 14 defines it as: the compiler's own, constexpr like the standard's.
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
  static_assert(sizeof(To) == sizeof(From), "std::bit_cast needs types of one size");
  return __builtin_bit_cast(To, from);
}
#endif

}  // namespace std
