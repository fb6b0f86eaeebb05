#pragma once

#include "engine/state/engine_state.h"

namespace gxeplan {

// From the two information matrices: det0, det1, varint0, varint1, zpow and power, in
// that order, into values (its matrices are not touched). Returns the power.
double interaction_power(const InfoMatrix& info1, const InfoMatrix& info0, double betaint,
                         double zalpha, PowerValues& values);

// True when the variances and the point of the normal tail can be trusted: both
// determinants and both variances finite and positive, and zpow a number.
bool power_computable(const PowerValues& values);

}  // namespace gxeplan
