#pragma once
// The whole calculator as one function: it reads the answers from in, writes the dialogue
// to out and the input diagnostic to err, and returns the exit status (0 after the stop,
// 1 after an input failure or when out could not be written).

#include <iosfwd>

namespace gxeplan {

int run_program(std::istream& in, std::ostream& out, std::ostream& err);

// Writes "gxeplan: cannot write standard output", with the reason when error_number is
// not 0, as one line to err, and returns the exit status of it, 1.
int report_lost_output(std::ostream& err, int error_number);

}  // namespace gxeplan
