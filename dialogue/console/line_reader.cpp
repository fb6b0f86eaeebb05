#include "dialogue/console/line_reader.h"

#include <ios>
#include <istream>
#include <streambuf>
#include <string>

namespace gxeplan {

namespace {

// The end-of-file mark of DOS text files, which some editors still append to an answer file.
constexpr char kCtrlZ = '\x1A';

}  // namespace

LineStatus LineReader::next() {
  if (ended_) return LineStatus::end_of_input;
  // libstdc++'s file buffers report a failed read(2) (a closed descriptor, a folder, an
  // I/O error) by throwing from underflow, whatever the stream's exception mask: the
  // buffer is read directly here, past the stream's own guard.
  try {
    return read_line();
  } catch (const std::ios_base::failure&) {
    ended_ = true;
    return LineStatus::read_error;
  }
}

LineStatus LineReader::read_line() {
  using Traits = std::char_traits<char>;
  std::streambuf* source = in_.rdbuf();
  if (source == nullptr) {
    ended_ = true;
    return LineStatus::end_of_input;
  }

  length_ = 0;
  char last = '\0';
  for (;;) {
    const Traits::int_type c = source->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      // An empty buffer here means the stream ended before this line began.
      if (length_ == 0) {
        ended_ = true;
        return LineStatus::end_of_input;
      }
      break;
    }
    const char ch = Traits::to_char_type(c);
    if (ch == '\n') break;
    if (ch == '\r') {
      if (Traits::eq_int_type(source->sgetc(), Traits::to_int_type('\n'))) source->sbumpc();
      break;
    }
    // An overlong line is refused at once rather than consumed to its end: an input that
    // never ends its line (a device, a runaway pipe) must not keep the program reading.
    if (length_ == kMaxLineLength) return LineStatus::too_long;
    last = ch;
    buffer_[length_++] = ch;
  }

  if (last == kCtrlZ) {
    ended_ = true;
    return LineStatus::end_of_input;
  }
  return LineStatus::ok;
}

}  // namespace gxeplan
