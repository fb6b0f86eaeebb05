#include "dialogue/report.h"

#include <string>

#include "engine/number_fields.h"

namespace gxeplan {

void print_report(Console& con, char ans, double power, bool sparse, std::int32_t ncases,
                  std::int32_t ncontrols) {
  if (sparse) write_line(con, "Power or sample-size estimate may not be valid !");
  const std::string power_line = "Power     = " + fixed_field(power, 10, 5);
  write_line(con, power_line);
  if (ans == 'p' || ans == 'P') return;
  write_line(con, "");
  write_line(con, "ncases    = " + int_field(ncases, 10));
  write_line(con, "ncontrols = " + int_field(ncontrols, 10));
  // Formed wide: the search never hands over sizes whose sum leaves 32 bits, and a wrapped
  // total must never be printed.
  const std::int64_t total = std::int64_t{ncases} + std::int64_t{ncontrols};
  write_line(con, "Total   = " + int_field(total, 10));
}

}  // namespace gxeplan
