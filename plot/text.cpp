#include "plot/text.h"

namespace gxeplan::plot {
namespace {

constexpr const char* kOpening = "_{";
constexpr std::size_t kOpeningLength = 2;

// A run of text as it lies in the string: a subscript's span takes in its "_{" and "}".
struct Span {
  std::size_t begin, end;
  bool subscript;
};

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
    if (close == open + kOpeningLength) continue;  // "_{}" stays plain
    if (open > plain) spans.push_back({plain, open, false});
    spans.push_back({open, close + 1, true});
    plain = close + 1;
  }
  if (text.size() > plain) spans.push_back({plain, text.size(), false});
  return spans;
}

// The current font scaled for a subscript, the font before it kept in font.
void use_subscript_font(cairo_t* cr, const Subscript& sub, cairo_matrix_t& font) {
  cairo_get_font_matrix(cr, &font);
  cairo_matrix_t small = font;
  cairo_matrix_scale(&small, sub.scale, sub.scale);
  cairo_set_font_matrix(cr, &small);
}

double advance(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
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

std::string valid_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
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
      i += good > 0 ? good : 1;
    }
  }
  return out;
}

Fonts::Fonts(const char* family)
    : regular_(
          cairo_toy_font_face_create(family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL)),
      bold_(cairo_toy_font_face_create(family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD)) {}

Fonts::~Fonts() {
  cairo_font_face_destroy(regular_);
  cairo_font_face_destroy(bold_);
}

void Fonts::use(cairo_t* cr, double size, bool bold) const {
  cairo_set_font_face(cr, bold ? bold_ : regular_);
  cairo_set_font_size(cr, size);
}

double text_width(cairo_t* cr, const std::string& text, const Subscript& sub) {
  double width = 0.0;
  for (const TextRun& run : markup_runs(text)) {
    if (!run.subscript) {
      width += advance(cr, run.text);
      continue;
    }
    cairo_matrix_t font;
    use_subscript_font(cr, sub, font);
    width += advance(cr, run.text);
    cairo_set_font_matrix(cr, &font);
  }
  return width;
}

cairo_font_extents_t font_metrics(cairo_t* cr) {
  cairo_font_extents_t extents;
  cairo_font_extents(cr, &extents);
  return extents;
}

void draw_text(cairo_t* cr, const std::string& text, double x, double y, Align align,
               const Subscript& sub) {
  const double width = text_width(cr, text, sub);
  if (align == Align::centre) x -= width / 2.0;
  if (align == Align::right) x -= width;
  cairo_move_to(cr, x, y);
  for (const TextRun& run : markup_runs(text)) {
    if (!run.subscript) {
      cairo_show_text(cr, run.text.c_str());
      continue;
    }
    cairo_matrix_t font;
    use_subscript_font(cr, sub, font);
    // The drop in ems of the text around it, through its font matrix into user space,
    // so that it goes down the glyphs however the context is turned (the y axis' title).
    double dx = 0.0;
    double dy = sub.drop;
    cairo_matrix_transform_distance(&font, &dx, &dy);
    cairo_rel_move_to(cr, dx, dy);
    cairo_show_text(cr, run.text.c_str());
    cairo_rel_move_to(cr, -dx, -dy);
    cairo_set_font_matrix(cr, &font);
  }
}

void draw_text_middle(cairo_t* cr, const std::string& text, double x, double y, Align align,
                      const Subscript& sub) {
  const cairo_font_extents_t metrics = font_metrics(cr);
  draw_text(cr, text, x, y + (metrics.ascent - metrics.descent) / 2.0, align, sub);
}

std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double max_width,
                              std::size_t most_lines, const Subscript& sub) {
  // The words lie between the blanks of the plain runs; a lone "=" binds the words on
  // either side, so that "alpha = 0.05" stays on one line.
  std::vector<std::string> words;
  std::string word;
  bool bind_next = false;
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
      if (text[i] == ' ' && !span.subscript) {
        end_word();
      } else {
        word += text[i];
      }
    }
  }
  end_word();

  std::vector<std::string> lines;
  std::string line;
  for (const std::string& w : words) {
    const std::string longer = line.empty() ? w : line + " " + w;
    if (!line.empty() && text_width(cr, longer, sub) > max_width) {
      lines.push_back(line);
      line = w;
    } else {
      line = longer;
    }
  }
  if (!line.empty()) lines.push_back(line);
  if (lines.size() > most_lines) {
    lines.resize(most_lines);
    lines.back() += " \u2026";
  }
  return lines;
}

}  // namespace gxeplan::plot
