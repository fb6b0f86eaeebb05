/*
 * Turns a shape number and a radius into an outline about the origin, a circle or a closed
 * polygon, for callers to shift to their point.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/marker_shape.h"

namespace gxeplan::plot {

MarkerShape marker_shape(std::size_t shape, double r) {
  MarkerShape m;
  switch (shape % kMarkerShapes) {
    case 0:
      m.circle = true;
      m.radius = r;
      break;
    case 1:
      m.vertices = {
          {-r * 0.9, -r * 0.9}, {r * 0.9, -r * 0.9}, {r * 0.9, r * 0.9}, {-r * 0.9, r * 0.9}};
      break;
    case 2:
      m.vertices = {{0.0, -r * 1.2}, {r * 1.1, r * 0.8}, {-r * 1.1, r * 0.8}};
      break;
    case 3:
      m.vertices = {{0.0, -r * 1.3}, {r * 1.1, 0.0}, {0.0, r * 1.3}, {-r * 1.1, 0.0}};
      break;
    // Remainder 4 comes here, as 9 % 5 does: case 2 mirrored top to bottom.
    default:
      m.vertices = {{0.0, r * 1.2}, {r * 1.1, -r * 0.8}, {-r * 1.1, -r * 0.8}};
      break;
  }
  return m;
}

}  // namespace gxeplan::plot
