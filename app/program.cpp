#include "app/program.h"

#include <ostream>

#include "dialogue/calculation.h"
#include "dialogue/console/console.h"
#include "engine/state/engine_state.h"
#include "engine/state/study_input.h"

namespace gxeplan {

int run_program(std::istream& in, std::ostream& out, std::ostream& err) {
  Console con(in, out, err);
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
    out.flush();
    err.flush();
    return end.status;
  }
}

}  // namespace gxeplan
