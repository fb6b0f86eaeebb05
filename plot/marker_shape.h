#pragma once
// The shapes of a chart's markers, as outlines every writer draws alike (Cairo, SVG, R).

#include <cstddef>
#include <vector>

namespace gxeplan::plot {

struct Offset {
  double dx;
  double dy;  // downwards, as on the page
};

// A circle of the given radius, or a closed polygon through its vertices, about the point.
struct MarkerShape {
  bool circle = false;
  double radius = 0.0;
  std::vector<Offset> vertices;
};

// The number of shapes the curves take in turn, and their names for R's pch: a filled
// circle, square, triangle up, diamond and triangle down (21 to 25, which R fills with
// their bg colour).
inline constexpr std::size_t kMarkerShapes = 5;

// Shape number shape % kMarkerShapes for a marker of radius r: a circle of radius r
// (3.1 r^2), a square (3.2 r^2), a triangle pointing up (2.2 r^2, its centroid 0.13 r off
// the point), a diamond (2.9 r^2) and a triangle pointing down: about the one area, so
// that no curve stands out by its markers, and five outlines, so that curves differ in
// grey as well.
MarkerShape marker_shape(std::size_t shape, double r);

}  // namespace gxeplan::plot
