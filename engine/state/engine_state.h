#pragma once
// The engine's working values. Each operation writes its own struct and later operations
// read it; all of them live for the whole run, owned by the caller, and are passed by
// reference, so that every operation can be run and tested alone.

#include "engine/state/tables.h"

namespace gxeplan {

// The two-sided 5 percent critical value of the standard normal distribution.
inline constexpr double kZalpha = 1.959963984540055;

// Written by build_cell_model once per calculation; does not depend on the sample size.
struct CellModel {
  double k = 0.0;  // number of exposure levels, copied from the study
  double betae = 0.0;
  double betag = 0.0;
  double betaint = 0.0;
  double betaint0 = 0.0;
  double fcase = 0.0;
  LevelTable<kMaxLevels> pe{};
  LevelTable<2> pg{};
  DesignMatrix xcov{};
  CellTable wcase1{};
  double swcase1 = 0.0;
  double a1 = 0.0;
  CellTable wcase0{};
  double swcase0 = 0.0;
  double a0 = 0.0;
};

// Written by expected_counts for one total sample size.
struct ExpectedCounts {
  CellTable case1{};
  CellTable ctl1{};
  CellTable tot1{};
  CellTable case0{};
  CellTable ctl0{};
  CellTable tot0{};
  double alpha1 = 0.0;
  double alpha0 = 0.0;
};

// Written by one evaluation of the power.
struct PowerValues {
  InfoMatrix info1{};
  InfoMatrix info0{};
  double det0 = 0.0;
  double det1 = 0.0;
  double varint0 = 0.0;
  double varint1 = 0.0;
  double zpow = 0.0;
  double power = 0.0;
};

// Everything the engine keeps for one run.
struct EngineState {
  double zalpha = kZalpha;
  double ntot = 0.0;       // total sample size of the next evaluation
  double powerprev = 0.0;  // power of the previous evaluated point of the search
  double ntotprev = 0.0;   // total of the previous evaluated point
  double ntotnew = 0.0;    // total computed by the last search step
  double slope = 0.0;      // slope of the last secant step
  CellModel model{};
  ExpectedCounts counts{};
  PowerValues values{};
  bool sparse = false;
};

}  // namespace gxeplan
