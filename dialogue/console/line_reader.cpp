#include "dialogue/console/line_reader.h"

#include <istream>
#include <streambuf>
#include <string>

namespace gxeplan {

namespace {

// The end-of-file mark of DOS text files, which some editors still append to an answer file.
constexpr char kCtrlZ = '\x1A';

}  // namespace

LineStatus LineReader::next() {
  using Traits = std::char_traits<char>;
  if (ended_) return LineStatus::end_of_input;
  std::streambuf* source = in_.rdbuf();
  if (source == nullptr) {
    ended_ = true;
    return LineStatus::end_of_input;
  }

  length_ = 0;
  bool too_long = false;
  char last = '\0';
  for (;;) {
    const Traits::int_type c = source->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
      // Every character that is no line end is either stored or makes the line too long, so
      // an empty buffer here means the stream ended before this line began.
      if (length_ == 0 && !too_long) {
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
    last = ch;
    if (length_ < kMaxLineLength) {
      buffer_[length_++] = ch;
    } else {
      // The rest of an overlong line is still consumed, so that memory stays bounded and the
      // stream stays at a line start.
      too_long = true;
    }
  }

  if (last == kCtrlZ) {
    ended_ = true;
    return LineStatus::end_of_input;
  }
  return too_long ? LineStatus::too_long : LineStatus::ok;
}

}  // namespace gxeplan
