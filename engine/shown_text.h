#pragma once
// Text from the command line as a message shows it: on one line, whatever it holds, and
// of a bounded length, however long it is. A value holding a newline would otherwise
// give a message of two lines, and a value of 5000 digits a message of 5 KB.

#include <cstddef>
#include <string>
#include <string_view>

namespace gxeplan {

// About a line's worth of a value (a number, a list, a format's name), and the length
// of any but an absurd file name: a name is what the user must recognise in the message.
inline constexpr std::size_t kShownValueLength = 40;
inline constexpr std::size_t kShownNameLength = 200;

// text with every control character escaped (\n, \t, \r, and \xNN for the others, C1
// controls and bytes that are not UTF-8 included) and a backslash doubled, so that the
// result reads back unambiguously; valid UTF-8 is kept. Longer than limit characters (an
// escape counts its characters, a UTF-8 character one), it is cut at limit and "..." is
// added.
std::string shown(std::string_view text, std::size_t limit = kShownValueLength);

// text with its control characters escaped as by shown(), and nothing else changed: for
// a message that holds shown() text already.
std::string without_controls(std::string_view text);

}  // namespace gxeplan
