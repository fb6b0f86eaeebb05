// The expected Fisher information of the logistic model over the 2·k cells.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/information_matrix.h"

#include <cmath>

#include "engine/levels.h"

namespace gxeplan {

// Literal form: all sixteen elements, rows outer and columns inner, each summed over the
// cells with j outer and i inner, every term formed in the order written. evaluate_power
// reproduces these results bit for bit by a faster route; a change here must be made
// there too.
InfoMatrix information_matrix(const CellModel& model, const CellTable& tot, double alpha,
                              double bint) {
  InfoMatrix info{};
  const int levels = level_count(model.k);
  for (int r = 1; r <= 4; ++r) {
    for (int s = 1; s <= 4; ++s) {
      double sum = 0.0;
      for (int j = 1; j <= 2; ++j) {
        for (int i = 1; i <= levels; ++i) {
          const int m = cell_number(j, i, model.k);
          const int g = j - 1;
          const int e = i - 1;
          const double x = static_cast<double>(model.xcov(m, r) * model.xcov(m, s));
          double eta = ((bint * g) * e + model.betag * g) + model.betae * e;
          eta = eta + alpha;
          const double big_e = std::exp(eta);
          const double term = ((x * tot(j, i)) * big_e) / (1.0 + big_e) / (1.0 + big_e);
          sum = term + sum;
        }
      }
      info(r, s) = sum;
    }
  }
  return info;
}

}  // namespace gxeplan
