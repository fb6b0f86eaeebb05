#pragma once
// Two rows whose designs differ in the last bit of their interaction, solved in turn. A
// thread keeps the design it built last for its next row of the same design, so solving
// one row again and again would time the kept design and not the solve; the two cost the
// same to build.

#include <cmath>

#include "solve/design_row.h"

namespace gxeplan {

class TwoDesigns {
 public:
  explicit TwoDesigns(const DesignRow& row) : rows_{row, row} {
    rows_[1].orintb = std::nextafter(row.orintb, HUGE_VAL);
    rows_[1].beta_ge = std::nextafter(row.beta_ge, HUGE_VAL);
  }

  const DesignRow& next() {
    turn_ = !turn_;
    return rows_[turn_ ? 1 : 0];
  }

 private:
  DesignRow rows_[2];
  bool turn_ = false;
};

}  // namespace gxeplan
