#pragma once
// The whole calculator as one function: it reads the answers from in, writes the dialogue
// to out and the input diagnostic to err, and returns the exit status (0 after the stop,
// 1 after an input failure).

#include <iosfwd>

namespace gxeplan {

int run_program(std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace gxeplan
