#pragma once

namespace gxeplan {

// Lower tail P(Z <= z), upper tail P(Z > z) and density of the standard normal
// distribution at z. Written for every z; never fails.
void cumnorm(double z, double& lower, double& upper, double& density);

}  // namespace gxeplan
