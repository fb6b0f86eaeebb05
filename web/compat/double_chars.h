#pragma once
// Conversions between doubles and text with the results of C++17's <charconv>, for a
// standard library that lacks its floating-point forms: Emscripten 3.1.6 (Debian 12) ships
// libc++ 13, which has to_chars and from_chars for integers only. The planner page's build
// puts them into std through web/compat/libcxx_gaps.h, so that the shared sources compile
// unchanged and write every number as the native programs do.
//
// Built on the C library's printf and strtod, which musl (Emscripten's C library) and glibc
// both carry out exactly: printf writes the correctly rounded decimal of the double at any
// precision, strtod returns the double nearest to a decimal, ties to even.

#include <charconv>

namespace gxeplan::compat {

// std::to_chars(first, last, v): the fewest significant digits that read back as v, the
// digits nearest to v among those; written in fixed or scientific notation, whichever is
// shorter, fixed on a tie ("0.1", "1e-07", "1e+20", "123456789012345680000"); "inf",
// "-inf", "nan", "-nan" for the values that are not finite.
std::to_chars_result to_chars_shortest(char* first, char* last, double v);

// std::to_chars(first, last, v, format, precision): as printf's %.*e, %.*f and %.*g for
// scientific, fixed and general; hex is not supported (errc::not_supported).
std::to_chars_result to_chars_precision(char* first, char* last, double v, std::chars_format format,
                                        int precision);

// std::from_chars(first, last, v, format): a decimal with an optional minus sign and
// exponent (the exponent required by scientific, not read by fixed), "inf", "infinity",
// "nan" or "nan(...)" in any case. No leading blank or plus sign, no hexadecimal.
// result_out_of_range, v unchanged, when the nearest double is infinite or a value other
// than zero rounds to zero; a subnormal result is kept, as libstdc++ keeps it.
std::from_chars_result from_chars_double(const char* first, const char* last, double& v,
                                         std::chars_format format);

}  // namespace gxeplan::compat
