#pragma once
// The result lines of one calculation.

#include <cstdint>

#include "dialogue/console/console.h"

namespace gxeplan {

// The warning line when sparse, then the power line, and in sample-size mode (ans not p
// or P) an empty line and the cases, controls and total lines.
void print_report(Console& con, char ans, double power, bool sparse, std::int32_t ncases,
                  std::int32_t ncontrols);

}  // namespace gxeplan
