#pragma once
// Checks of the chart files the tests write: a PNG's signature, size and decodability, the
// root element of an SVG, and the pixels of one colour.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>

namespace gxeplan::testing_support {

// The signature, the IHDR chunk first with the image's size, and a file Cairo itself can
// decode again (chunk lengths, compressed data and CRCs intact). Returns the decoded
// image, to be destroyed by the caller, or null.
cairo_surface_t* check_png(const std::string& path, int width, int height);

struct SvgRoot {
  bool parsed = false;
  std::string root;
  std::map<std::string, std::string> attributes;
};

// The whole text parsed as XML, and the name and attributes of its root element.
SvgRoot parse_svg(const std::string& text);

// Counts the pixels of one colour, to tell that a kind of element was drawn at all.
int pixels_of_colour(cairo_surface_t* image, std::uint32_t rgb);

}  // namespace gxeplan::testing_support
