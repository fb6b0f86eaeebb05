#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/font_metrics.h"

namespace gxeplan::plot {
namespace {

// The blocks of East Asian Width "W" (Unicode's EastAsianWidth.txt) that a chart's text
// might hold: Hangul Jamo, the CJK radicals to Yi, Hangul syllables, CJK compatibility
// ideographs, vertical and small forms, fullwidth forms, and the supplementary planes'
// ideographs.
constexpr struct {
  char32_t first;
  char32_t last;
} kWide[] = {
    {0x1100, 0x115F}, {0x2E80, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
    {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6}, {0x20000, 0x3FFFD},
};
constexpr double kWideAdvance = 1.0;
constexpr double kOtherAdvance = 0.6;

// The code point at text[at], its length in length; text is well-formed UTF-8.
char32_t decode(std::string_view text, std::size_t at, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    length = 1;
    return lead;
  }
  length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (at + length > text.size()) {
    length = 1;
    return 0xFFFD;
  }
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = code << 6 | (byte(i) & 0x3F);
  return code;
}

}  // namespace

double advance_em(char32_t code, bool bold) {
  const FontTable& font = kDejaVuSans;
  for (const FontBlock& block : font.blocks) {
    if (code < block.first || code > block.last) continue;
    const std::uint16_t units = (bold ? font.bold : font.book)[block.offset + (code - block.first)];
    if (units == kNoGlyph) break;
    return static_cast<double>(units) / font.units_per_em;
  }
  for (const auto& wide : kWide) {
    if (code >= wide.first && code <= wide.last) return kWideAdvance;
  }
  return kOtherAdvance;
}

double text_em(std::string_view utf8, bool bold) {
  double em = 0.0;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t length = 1;
    em += advance_em(decode(utf8, at, length), bold);
    at += length;
  }
  return em;
}

double ascent_em() { return static_cast<double>(kDejaVuSans.ascent) / kDejaVuSans.units_per_em; }
double descent_em() { return static_cast<double>(kDejaVuSans.descent) / kDejaVuSans.units_per_em; }

}  // namespace gxeplan::plot
