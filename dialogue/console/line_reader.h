#pragma once
// Reads input lines with bounded memory. A line ends at LF, at CR, or at a CR LF pair
// (one line end, so answer files from any system read the same); a last line without a
// line end is read as if it had one.

#include <cstddef>
#include <iosfwd>
#include <string_view>

namespace gxeplan {

// Longest line held, line end excluded; a longer line is refused as unreadable.
inline constexpr std::size_t kMaxLineLength = 4096;

enum class LineStatus {
  ok,
  end_of_input,  // end of the stream, or a line whose last character is Ctrl-Z
  too_long,
  read_error,  // the stream could not be read (a closed descriptor, a folder)
};

class LineReader {
 public:
  explicit LineReader(std::istream& in) : in_(in) {}

  // Reads the next line; on ok, line() holds it until the next call.
  LineStatus next();
  std::string_view line() const { return {buffer_, length_}; }

 private:
  LineStatus read_line();

  std::istream& in_;
  char buffer_[kMaxLineLength];
  std::size_t length_ = 0;
  bool ended_ = false;
};

}  // namespace gxeplan
