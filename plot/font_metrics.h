#pragma once
// The advance widths of DejaVu Sans, the charts' face, read from its own files by
// tools/font_metrics.py into plot/font_metrics_table.cpp, so that a chart is laid out by
// the same measures wherever it is drawn: by Cairo into a PNG or PDF, by a browser or a
// vector editor from the SVG, in R's graphics (whose Helvetica and Arial are narrower,
// so that what fits in DejaVu fits there too). No kerning: Cairo's text, which draws the
// PNG and PDF, applies none.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gxeplan::plot {

// The code points first to last, their advances from offset in the table's arrays.
struct FontBlock {
  char32_t first;
  char32_t last;
  std::uint16_t offset;
};

inline constexpr std::size_t kFontBlocks = 13;
inline constexpr std::size_t kFontCodes = 1953;
// An advance of this in the table: the face has no glyph for the code point.
inline constexpr std::uint16_t kNoGlyph = 0xFFFF;

struct FontTable {
  int units_per_em;
  // hhea's ascender and descender (the latter as a depth), by which Cairo, browsers and
  // PDF readers place and box a line of the face.
  int ascent;
  int descent;
  int bold_ascent;
  int bold_descent;
  std::array<FontBlock, kFontBlocks> blocks;
  std::array<std::uint16_t, kFontCodes> book;
  std::array<std::uint16_t, kFontCodes> bold;
};

extern const FontTable kDejaVuSans;

// The advance of a code point in ems. One the table does not hold is drawn in another
// face that fontconfig or the browser picks: an em for the wide scripts of East Asia
// (Unicode's East Asian Width "W" blocks), else 0.6 em, about an average letter.
double advance_em(char32_t code, bool bold);

// The advance of well-formed UTF-8 text in ems.
double text_em(std::string_view utf8, bool bold);

// The face's ascent and descent in ems: 0.928 and 0.236.
double ascent_em();
double descent_em();

}  // namespace gxeplan::plot
