#pragma once
// The console: answers are read line by line from one stream, prompts and results are
// written as CR LF lines to another, and the input diagnostic goes to a third.

#include <cstdint>
#include <iosfwd>
#include <string_view>

#include "dialogue/console/input_errors.h"
#include "dialogue/console/line_reader.h"

namespace gxeplan {

// Thrown by stop_program, input_failure and a write to the output stream that fails,
// and caught by the program function, which returns status as the exit status of the
// program.
struct ProgramEnd {
  int status;
  // The output stream could not be written: the dialogue stopped at the first write or
  // flush that failed, with status 1. error_number is errno after it, 0 when unknown.
  bool output_lost = false;
  int error_number = 0;
};

struct Console {
  Console(std::istream& input, std::ostream& output, std::ostream& errors)
      : reader(input), out(output), err(errors) {}

  LineReader reader;
  std::ostream& out;
  std::ostream& err;
  bool line_end_pending = false;  // the last line written still waits for its CR LF
};

// Writes text as one output line; its CR LF goes out before the next line, before the next
// read, or at the stop.
void write_line(Console& con, std::string_view text);

// The first character of the next input line, a blank for an empty line.
void read_first_char(Console& con, char& ch);

// One free-form value; a null answer leaves the variable unchanged.
void read_real(Console& con, double& x);
void read_integer(Console& con, std::int32_t& n);
void read_quoted_char(Console& con, char& ch);

// Ends the pending line, writes "Stop - Program terminated." and ends with status 0.
[[noreturn]] void stop_program(Console& con);

// Writes the three-line diagnostic to the error stream and ends with status 1.
[[noreturn]] void input_failure(Console& con, InputError error);

}  // namespace gxeplan
