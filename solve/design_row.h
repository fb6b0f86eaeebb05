#pragma once
// One row of a planning table: the engine's design (engine/design/design_input.h) and what
// the row's solve and test add to it. A row is a design, so that a parameter of the design
// lives in one struct, the engine's, and reaches the engine with no copy field by field.

#include <cstdint>

#include "engine/design/design_input.h"
#include "engine/test_power.h"
#include "solve/critical_value.h"

namespace gxeplan {

// ncases or power0 at 0 (and orintb at 0) when the solve does not take them, and the values
// a design does not use at 0. A quantitative outcome's subjects take the place of the cases.
struct DesignRow : DesignInput {
  std::int32_t ncases = 0;
  std::int32_t nsubjects = 0;
  double power0 = 0.0;
  double alpha = kDefaultAlpha;  // the two-sided level that sets the critical value
  TestKind test = TestKind::wald_null;
  Tail tail = Tail::upper;
  Approximation approximation = Approximation::local;
  // A genome-wide scan: the SNPs tested, the screening of its first step and that step's
  // level (solve/scan_power.h); one SNP and no screening are a study of one SNP.
  double snps = 1.0;
  Screen screen = Screen::none;
  double alpha_screen = 0.0;
};

// The row's design, for the engine.
inline const DesignInput& design_of(const DesignRow& row) { return row; }

}  // namespace gxeplan
