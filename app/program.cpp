/*
 * Repeats calculations on one console until another_calculation returns false. The try block
 * itself returns no status: run_program relies on stop_program throwing ProgramEnd, and the
 * handler turns that into the exit status.
 */
#include "app/program.h"

#include <cstring>
#include <ostream>

#include "dialogue/calculation.h"
#include "dialogue/console/console.h"
#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"

namespace gxeplan {

int run_program(std::istream& in, std::ostream& out, std::ostream& err) {
  Console con(in, out, err);
  // Declared outside the loop, as is engine, so both carry over into the next calculation.
  StudyInput study;
  char again = 0;
  EngineState engine;
  engine.zalpha = kZalpha;
  try {
    do {
      run_calculation(con, study, engine);
    } while (another_calculation(con, again));
    stop_program(con);
  } catch (const ProgramEnd& end) {
    if (end.output_lost) return report_lost_output(err, end.error_number);
    out.flush();
    err.flush();
    return end.status;
  }
}

int report_lost_output(std::ostream& err, int error_number) {
  err << "gxeplan: cannot write standard output";
  if (error_number != 0) err << ": " << std::strerror(error_number);
  err << '\n' << std::flush;
  return 1;
}

}  // namespace gxeplan
