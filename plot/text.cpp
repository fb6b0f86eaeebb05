/*
 * Splits a chart's strings into plain and subscript pieces, measures them and breaks them into
 * lines. The markup is parsed in one place, as offsets into the string: measuring and plain text
 * use the pieces with the delimiters removed, while wrapping uses the offsets so that its lines
 * still carry their markup and can be parsed again. The repair of UTF-8 stands apart, and no other
 * function here calls it. No state is kept between calls.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/text.h"

#include <algorithm>

#include "plot/font_metrics.h"

namespace gxeplan::plot {
namespace {

constexpr const char* kOpening = "_{";
constexpr std::size_t kOpeningLength = 2;
constexpr const char* kEllipsis = " \u2026";

// A run of text as it lies in the string: a subscript's span takes in its "_{" and "}".
struct Span {
  std::size_t begin, end;
  bool subscript;
};

// The spans cover the text in order without gap or overlap: "ROR_{E|G} = 2" gives plain 0-3,
// subscript 3-9 and plain 9-13. An empty text gives none.
std::vector<Span> markup_spans(const std::string& text) {
  std::vector<Span> spans;
  std::size_t plain = 0;  // where the current plain run began
  std::size_t from = 0;   // where to look for the next opening
  while (true) {
    const std::size_t open = text.find(kOpening, from);
    if (open == std::string::npos) break;
    const std::size_t close = text.find('}', open + kOpeningLength);
    if (close == std::string::npos) break;  // unclosed: the rest is plain
    from = close + 1;
    // Only from has moved on, not plain, so the braces join the plain run around them: "a_{}b" is
    // one span, 0-5.
    if (close == open + kOpeningLength) continue;  // "_{}" stays plain
    // A subscript at the start, or right after another, has no plain text before it; the test
    // keeps empty runs out.
    if (open > plain) spans.push_back({plain, open, false});
    spans.push_back({open, close + 1, true});
    plain = close + 1;
  }
  if (text.size() > plain) spans.push_back({plain, text.size(), false});
  return spans;
}

bool has_subscript(const std::string& text) {
  for (const Span& span : markup_spans(text)) {
    if (span.subscript) return true;
  }
  return false;
}

}  // namespace

std::vector<TextRun> markup_runs(const std::string& text) {
  std::vector<TextRun> runs;
  for (const Span& span : markup_spans(text)) {
    if (span.subscript) {
      runs.push_back(
          {text.substr(span.begin + kOpeningLength, span.end - 1 - span.begin - kOpeningLength),
           true});
    } else {
      runs.push_back({text.substr(span.begin, span.end - span.begin), false});
    }
  }
  return runs;
}

std::string plain_text(const std::string& text) {
  std::string plain;
  for (const TextRun& run : markup_runs(text)) plain += run.text;
  return plain;
}

std::string valid_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // These bounds hold for the second byte alone, and four leads narrow them; later bytes take
    // the full 80 to BF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    // Counts the bytes from i that fit so far; length 0 marks a byte that cannot begin a sequence.
    std::size_t good = length == 0 ? 0 : 1;
    while (good > 0 && good < length && i + good < text.size()) {
      const unsigned char next = byte(i + good);
      const bool in_range = good == 1 ? next >= low && next <= high : next >= 0x80 && next <= 0xBF;
      if (!in_range) break;
      ++good;
    }
    if (length > 0 && good == length) {
      out.append(text, i, length);
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      // One U+FFFD replaces the whole fitting prefix, and the byte that broke it is read again as
      // a lead: E2 82 41 becomes U+FFFD and "A". Advancing by at least 1 keeps the loop finite.
      i += good > 0 ? good : 1;
    }
  }
  return out;
}

double subscript_size(double size, const Subscript& sub) {
  // The outer min matters for small text: with scale 0.7 and least_size 9, size 12 gives 9 (8.4
  // raised), but size 8 gives 8.
  return std::min(size, std::max(size * sub.scale, sub.least_size));
}

double text_width(const std::string& text, const TextFont& font, const Subscript& sub) {
  double width = 0.0;
  for (const TextRun& run : markup_runs(text)) {
    const double size = run.subscript ? subscript_size(font.size, sub) : font.size;
    width += text_em(run.text, font.bold) * size;
  }
  return width;
}

TextExtent text_extent(const std::string& text, const TextFont& font, const Subscript& sub) {
  TextExtent extent{ascent_em() * font.size, descent_em() * font.size};
  if (has_subscript(text)) {
    // The drop is a fraction of the full size, while the descent shrinks with the subscript.
    const double drop = sub.drop * font.size + descent_em() * subscript_size(font.size, sub);
    extent.below = std::max(extent.below, drop);
  }
  return extent;
}

std::vector<std::string> wrap(const std::string& text, double max_width, const TextFont& font,
                              std::size_t most_lines, const Subscript& sub) {
  // The words lie between the blanks of the plain runs; a lone "=" binds the words on
  // either side, so that "alpha = 0.05" stays on one line.
  std::vector<std::string> words;
  std::string word;
  bool bind_next = false;
  // Repeated blanks leave word empty and add nothing. An entry of words may therefore hold blanks
  // itself, and is never split later.
  const auto end_word = [&] {
    if (word.empty()) return;
    if (!words.empty() && (bind_next || word == "=")) {
      words.back() += " " + word;
    } else {
      words.push_back(word);
    }
    bind_next = word == "=";
    word.clear();
  };
  for (const Span& span : markup_spans(text)) {
    for (std::size_t i = span.begin; i < span.end; ++i) {
      // A span's end does not end a word, so "ROR" and its "_{E|G}" stay together.
      if (text[i] == ' ' && !span.subscript) {
        end_word();
      } else {
        word += text[i];
      }
    }
  }
  end_word();

  std::vector<std::vector<std::string>> lines;
  double width = 0.0;
  const double space = text_width(" ", font, sub);
  for (const std::string& w : words) {
    const double word_width = text_width(w, font, sub);
    // width always belongs to the last line, blanks included.
    if (!lines.empty() && !lines.back().empty() && width + space + word_width <= max_width) {
      lines.back().push_back(w);
      width += space + word_width;
    } else {
      lines.push_back({w});
      width = word_width;
    }
  }
  const auto joined = [](const std::vector<std::string>& line) {
    std::string out;
    for (const std::string& w : line) out += (out.empty() ? "" : " ") + w;
    return out;
  };
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(joined(line));
  if (out.size() > most_lines && most_lines > 0) {
    // The last line kept loses words from its end until the ellipsis fits, all but one.
    std::vector<std::string> last = lines[most_lines - 1];
    // With one entry left the line may still exceed max_width.
    while (last.size() > 1 && text_width(joined(last) + kEllipsis, font, sub) > max_width) {
      last.pop_back();
    }
    out.resize(most_lines);
    out.back() = joined(last) + kEllipsis;
  } else if (out.size() > most_lines) {
    // Reached only when most_lines is 0: no line is left to carry an ellipsis.
    out.clear();
  }
  return out;
}

}  // namespace gxeplan::plot
