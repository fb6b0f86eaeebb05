#pragma once
// A chart's laid-out texts drawn with Cairo: the chart's two faces, and each text set at
// its anchor with its subscripts.

#include <cairo.h>

#include "plot/chart_style.h"
#include "plot/layout.h"

namespace gxeplan::plot {

// The two faces of a chart, made once: cairo_select_font_face makes a new toy face at
// every call, and Cairo 1.16 loses a font pattern for some of them.
class Fonts {
 public:
  explicit Fonts(const char* family);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  void use(cairo_t* cr, const TextFont& font) const;

 private:
  cairo_font_face_t* regular_;
  cairo_font_face_t* bold_;
};

// Unhinted metrics, so that Cairo advances its glyphs by the face's own widths, which
// the layout measured the texts with (plot/font_metrics.h), at every size and on every
// surface.
void use_layout_metrics(cairo_t* cr);

// How far text advances in Cairo's current font, its subscripts set as sub says.
double cairo_text_width(cairo_t* cr, const std::string& text, const Subscript& sub);

// Draws a laid-out text: its face and size, its colour, anchored as it is by Cairo's own
// measure of it (the same as the layout's in DejaVu Sans; in a face put in its place, the
// text still stands where its anchor is), turned when it is.
void draw_text(cairo_t* cr, const Fonts& fonts, const PlacedText& text, const Subscript& sub);

}  // namespace gxeplan::plot
