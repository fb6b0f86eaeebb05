#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/cairo_text.h"

#include <numbers>

namespace gxeplan::plot {
namespace {

// The current font scaled to the size of a subscript, the font before it kept in font.
void use_subscript_font(cairo_t* cr, const Subscript& sub, cairo_matrix_t& font) {
  cairo_get_font_matrix(cr, &font);
  // The size is the matrix' scale: the context's own transformation is not in it.
  const double size = font.yy;
  const double scale = subscript_size(size, sub) / size;
  cairo_matrix_t small = font;
  cairo_matrix_scale(&small, scale, scale);
  cairo_set_font_matrix(cr, &small);
}

double advance(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

}  // namespace

Fonts::Fonts(const char* family)
    : regular_(
          cairo_toy_font_face_create(family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL)),
      bold_(cairo_toy_font_face_create(family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD)) {}

Fonts::~Fonts() {
  cairo_font_face_destroy(regular_);
  cairo_font_face_destroy(bold_);
}

void Fonts::use(cairo_t* cr, const TextFont& font) const {
  cairo_set_font_face(cr, font.bold ? bold_ : regular_);
  cairo_set_font_size(cr, font.size);
}

void use_layout_metrics(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

double cairo_text_width(cairo_t* cr, const std::string& text, const Subscript& sub) {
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

void draw_text(cairo_t* cr, const Fonts& fonts, const PlacedText& text, const Subscript& sub) {
  cairo_save(cr);
  fonts.use(cr, text.font);
  cairo_set_source_rgb(cr, text.colour.r, text.colour.g, text.colour.b);
  cairo_translate(cr, text.x, text.y);
  if (text.turned) cairo_rotate(cr, -std::numbers::pi / 2.0);
  const double width = cairo_text_width(cr, text.text, sub);
  double x = 0.0;
  if (text.align == Align::centre) x -= width / 2.0;
  if (text.align == Align::right) x -= width;
  cairo_move_to(cr, x, 0.0);
  for (const TextRun& run : markup_runs(text.text)) {
    if (!run.subscript) {
      cairo_show_text(cr, run.text.c_str());
      continue;
    }
    cairo_matrix_t font;
    use_subscript_font(cr, sub, font);
    // The drop in ems of the text around it, down the glyphs however they are turned.
    const double drop = sub.drop * text.font.size;
    cairo_rel_move_to(cr, 0.0, drop);
    cairo_show_text(cr, run.text.c_str());
    cairo_rel_move_to(cr, 0.0, -drop);
    cairo_set_font_matrix(cr, &font);
  }
  cairo_restore(cr);
}

}  // namespace gxeplan::plot
