#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "engine/shown_text.h"

#include <vector>

namespace gxeplan {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void append_hex(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0f];
}

// The length of the UTF-8 sequence that starts at text[at], 0 when none does (RFC 3629:
// no overlong forms, no surrogates, nothing above U+10FFFF).
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t n) { return static_cast<unsigned char>(text[at + n]); };
  const auto continuation = [&](std::size_t n) {
    return at + n < text.size() && (byte(n) & 0xc0) == 0x80;
  };
  const unsigned char lead = byte(0);
  if (lead >= 0xc2 && lead <= 0xdf) return continuation(1) ? 2 : 0;
  if (lead >= 0xe0 && lead <= 0xef) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xe0 && byte(1) < 0xa0) return 0;   // overlong
    if (lead == 0xed && byte(1) >= 0xa0) return 0;  // a surrogate
    return 3;
  }
  if (lead >= 0xf0 && lead <= 0xf4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xf0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xf4 && byte(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// The text in shown units: each one character on the screen, or one escape. With
// controls_only, a backslash and the bytes that are not UTF-8 pass unchanged.
std::vector<std::string> units(std::string_view text, bool controls_only) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::string unit;
    std::size_t used = 1;
    if (c == '\n') {
      unit = "\\n";
    } else if (c == '\t') {
      unit = "\\t";
    } else if (c == '\r') {
      unit = "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      append_hex(unit, c);
    } else if (c == '\\') {
      unit = controls_only ? "\\" : "\\\\";
    } else if (c < 0x80) {
      unit = std::string(1, static_cast<char>(c));
    } else if (const std::size_t length = utf8_length(text, at); length > 0) {
      used = length;
      // U+0080 to U+009F, the C1 controls, which some terminals obey.
      const bool c1 = c == 0xc2 && static_cast<unsigned char>(text[at + 1]) < 0xa0;
      if (c1) {
        append_hex(unit, c);
        append_hex(unit, static_cast<unsigned char>(text[at + 1]));
      } else {
        unit = std::string(text.substr(at, length));
      }
    } else if (controls_only) {
      unit = std::string(1, static_cast<char>(c));
    } else {
      append_hex(unit, c);
    }
    out.push_back(std::move(unit));
    at += used;
  }
  return out;
}

// Characters a unit takes on the screen: an escape its length, a UTF-8 character one.
std::size_t width(const std::string& unit) {
  return unit.size() > 1 && unit.front() != '\\' ? 1 : unit.size();
}

}  // namespace

std::string shown(std::string_view text, std::size_t limit) {
  const std::vector<std::string> all = units(text, false);
  std::size_t total = 0;
  for (const std::string& unit : all) total += width(unit);
  std::string out;
  std::size_t used = 0;
  for (const std::string& unit : all) {
    if (total > limit && used + width(unit) > limit) return out + "...";
    out += unit;
    used += width(unit);
  }
  return out;
}

std::string without_controls(std::string_view text) {
  std::string out;
  for (const std::string& unit : units(text, true)) out += unit;
  return out;
}

}  // namespace gxeplan
