#include "tests/support/chart_files.h"

#include <expat.h>
#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace gxeplan::testing_support {
namespace {

std::uint32_t big_endian(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

cairo_surface_t* check_png(const std::string& path, int width, int height) {
  const std::string bytes = read_file(path);
  EXPECT_GE(bytes.size(), 33u);
  if (bytes.size() < 33) return nullptr;
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(bytes.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian(bytes, 16), static_cast<std::uint32_t>(width));
  EXPECT_EQ(big_endian(bytes, 20), static_cast<std::uint32_t>(height));
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  return image;
}

SvgRoot parse_svg(const std::string& text) {
  SvgRoot svg;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &svg);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** atts) {
    auto* found = static_cast<SvgRoot*>(data);
    if (!found->root.empty()) return;
    found->root = name;
    for (int i = 0; atts[i] != nullptr; i += 2) found->attributes[atts[i]] = atts[i + 1];
  });
  svg.parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return svg;
}

int pixels_of_colour(cairo_surface_t* image, std::uint32_t rgb) {
  cairo_surface_flush(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  int count = 0;
  for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < cairo_image_surface_get_width(image); ++x) {
      if ((row[x] & 0xffffff) == rgb) ++count;
    }
  }
  return count;
}

}  // namespace gxeplan::testing_support
