#pragma once
// The entered description of a study. The dialogue writes it and keeps it for the whole
// run: a field changes only when a calculation sets it, so an answer that supplies no
// value leaves the previous one in place.

#include <cstdint>
#include <limits>

namespace gxeplan {

// Counts of cases and controls are signed 32-bit integers, as the calculator keeps them;
// no count, and no sum of cases and controls, may exceed this.
inline constexpr std::int32_t kMaxCount = std::numeric_limits<std::int32_t>::max();

struct StudyInput {
  char ans = 0;                // mode letter: p or P power mode, s or S sample-size mode
  double power0 = 0.0;         // power to be achieved (sample-size mode)
  double k = 0.0;              // number of exposure quantiles, a whole number held as a real
  double probg = 0.0;          // carrier prevalence among controls
  double c = 0.0;              // controls per case
  std::int32_t ncases = 0;     // number of cases
  std::int32_t ncontrols = 0;  // number of controls
  double oretb = 0.0;          // OR_(E|G=0): exposure odds ratio among non-carriers
  double orgtb = 0.0;          // OR_(G|E=0): genotype odds ratio at the lowest exposure
  double orintb = 0.0;         // ROR_(E|G): ratio of odds ratios, the interaction
};

}  // namespace gxeplan
