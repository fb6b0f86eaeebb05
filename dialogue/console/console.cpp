#include "dialogue/console/console.h"

#include <cerrno>
#include <charconv>
#include <ostream>

#include "dialogue/console/free_form.h"

namespace gxeplan {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void write_text(std::ostream& stream, std::string_view text) {
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A dialogue whose output is lost must not go on reading answers and end with status 0:
// it stops at the first write or flush that fails. The reason is errno, which the failed
// write(2) under the stream buffer set and nothing after it touches; it is cleared before
// each operation, so that a failure without a reason shows none rather than an old one.
void check_output(Console& con) {
  if (!con.out) throw ProgramEnd{1, true, errno};
}

void write_output(Console& con, std::string_view text) {
  errno = 0;
  write_text(con.out, text);
  check_output(con);
}

void flush_output(Console& con) {
  errno = 0;
  con.out.flush();
  check_output(con);
}

void end_pending_line(Console& con) {
  if (con.line_end_pending) {
    write_output(con, kLineEnd);
    con.line_end_pending = false;
  }
}

// The prompt must stand complete on the screen, or reach the other end of a pipe, before
// the program waits for the answer.
void begin_read(Console& con) {
  end_pending_line(con);
  flush_output(con);
}

std::string_view read_line(Console& con) {
  switch (con.reader.next()) {
    case LineStatus::ok:
      break;
    case LineStatus::end_of_input:
      input_failure(con, InputError::end_of_file);
    case LineStatus::too_long:
      input_failure(con, InputError::line_too_long);
    case LineStatus::read_error:
      input_failure(con, InputError::read_error);
  }
  return con.reader.line();
}

// The first value on the next line that holds one; lines of blanks are passed over.
FreeFormItem read_item(Console& con) {
  begin_read(con);
  for (;;) {
    FreeFormItem item = scan_value(read_line(con));
    if (item.kind == ItemKind::error) input_failure(con, item.error);
    if (item.kind != ItemKind::none) return item;
  }
}

}  // namespace

void write_line(Console& con, std::string_view text) {
  end_pending_line(con);
  write_output(con, text);
  con.line_end_pending = true;
}

void read_first_char(Console& con, char& ch) {
  begin_read(con);
  const std::string_view line = read_line(con);
  ch = line.empty() ? ' ' : line.front();
}

void read_real(Console& con, double& x) {
  const FreeFormItem item = read_item(con);
  if (item.kind == ItemKind::null) return;
  if (item.kind == ItemKind::quoted) input_failure(con, InputError::invalid_number);
  const RealResult result = parse_real(item.text);
  if (result.error) input_failure(con, *result.error);
  x = result.value;
}

void read_integer(Console& con, std::int32_t& n) {
  const FreeFormItem item = read_item(con);
  if (item.kind == ItemKind::null) return;
  if (item.kind == ItemKind::quoted) input_failure(con, InputError::invalid_number);
  const IntegerResult result = parse_integer(item.text);
  if (result.error) input_failure(con, *result.error);
  n = result.value;
}

void read_quoted_char(Console& con, char& ch) {
  const FreeFormItem item = read_item(con);
  if (item.kind == ItemKind::null) return;
  if (item.kind != ItemKind::quoted) input_failure(con, InputError::invalid_string);
  if (!item.text.empty()) ch = item.text.front();
}

void stop_program(Console& con) {
  end_pending_line(con);
  write_output(con, "Stop - Program terminated.");
  write_output(con, kLineEnd);
  flush_output(con);
  throw ProgramEnd{0};
}

void input_failure(Console& con, InputError error) {
  const InputErrorInfo info = input_error_info(error);
  // The code is written with to_chars rather than operator<<, which would follow the
  // stream's locale.
  char code[12];
  const std::to_chars_result written = std::to_chars(code, code + sizeof code, info.code);
  write_text(con.err, kLineEnd);
  write_text(con.err, "run-time error ");
  write_text(con.err, std::string_view(code, static_cast<std::size_t>(written.ptr - code)));
  write_text(con.err, ": READ(CON)");
  write_text(con.err, kLineEnd);
  write_text(con.err, "- ");
  write_text(con.err, info.reason);
  write_text(con.err, kLineEnd);
  con.err.flush();
  throw ProgramEnd{1};
}

}  // namespace gxeplan
