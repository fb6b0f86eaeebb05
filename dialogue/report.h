#pragma once
// The result lines of one calculation.

#include <cstdint>
#include <string_view>

#include "dialogue/console/console.h"

namespace gxeplan {

// Written instead of the report when the engine cannot trust its variances.
inline constexpr std::string_view kNotComputableMessage =
    "Power cannot be computed for these values !";

// The warning line when sparse, then the power line, and in sample-size mode (ans not p
// or P) an empty line and the cases, controls and total lines.
void print_report(Console& con, char ans, double power, bool sparse, std::int32_t ncases,
                  std::int32_t ncontrols);

}  // namespace gxeplan
