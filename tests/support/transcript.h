/*
 * Supplies the dialogue's expected texts and a way to run the whole program in memory, so that a
 * test can compare its status and both output streams byte for byte. A test joins the constants in
 * the order the dialogue should print them and sets the result against what the run returns.
 */
#pragma once
// Builders for the exact bytes of a dialogue: every line of standard output ends in CR LF.

#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>

#include "app/program.h"

namespace gxeplan::testing {

inline std::string lines(std::initializer_list<std::string_view> texts) {
  std::string out;
  for (std::string_view t : texts) {
    out += t;
    out += "\r\n";
  }
  return out;
}

// Must stay above the prompts, which are built from it as these strings are initialised in order.
inline const std::string kBlanks20(20, ' ');
inline const std::string kModeQuestion = lines(
    {"Do you want power or sample size calculations?", "(type p for power or s for sample size)"});
// Unlike the question above, the prompts from here on carry no CR LF; an expected text must add
// any line end itself.
inline const std::string kPower0 = "Enter the power to be achieved (power0)..........:" + kBlanks20;
inline const std::string kK = "Enter the number of quantiles (k)................:" + kBlanks20;
inline const std::string kProbg = "Enter the gene prevalence in controls (probg)....:" + kBlanks20;
inline const std::string kC = "Enter the control-case ratio (c) ................:" + kBlanks20;
inline const std::string kNcases = "Enter the number of cases (ncases)...............:" + kBlanks20;
inline const std::string kOretb = "Enter OR_(E|G=0).................................:" + kBlanks20;
inline const std::string kOrgtb = "Enter OR_(G|E=0).................................:" + kBlanks20;
inline const std::string kOrintb = "Enter ROR_(E|G)..................................:" + kBlanks20;
inline const std::string kAnother = "Do you wish another calculation (y/n): ";
inline const std::string kStop = "Stop - Program terminated.";

// The diagnostic of an unreadable answer, as written to standard error.
inline std::string diagnostic(int code, std::string_view reason) {
  // Starts with a line end too: 101 and "end of file" give an empty line, "run-time error 101:
  // READ(CON)", then "- end of file".
  return "\r\nrun-time error " + std::to_string(code) + ": READ(CON)\r\n- " + std::string(reason) +
         "\r\n";
}
inline const std::string kEndOfFile = diagnostic(101, "end of file");

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// The whole program over the given bytes of standard input.
inline Outcome run(std::string_view input) {
  // Braces are needed here: with parentheses the line would declare a function.
  std::istringstream in{std::string(input)};
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_program(in, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace gxeplan::testing
