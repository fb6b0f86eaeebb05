#pragma once
// Text on a chart: repair of malformed UTF-8, the markup of subscripts, the chart's two
// faces, measuring, wrapping and drawing lines of text with Cairo.

#include <cairo.h>

#include <cstddef>
#include <string>
#include <vector>

#include "plot/chart_style.h"

namespace gxeplan::plot {

enum class Align { left, centre, right };

// Cairo refuses a whole drawing over one malformed UTF-8 sequence; each such sequence
// is shown as U+FFFD instead (well-formed sequences as in RFC 3629, table 3-7 of The
// Unicode Standard: no overlong forms, no surrogates, nothing beyond U+10FFFF).
std::string valid_utf8(const std::string& text);

// Cairo's toy text API sets plain strings, so a chart's texts carry one piece of markup of
// their own: "_{...}" sets what the braces hold as a subscript, so that "ROR_{E|G}" is
// ROR with E|G below it. The first "}" after "_{" closes it, and what lies between is set
// as it is written. An opening that no "}" closes, or that closes on nothing ("_{}"), is
// not markup and is drawn as written, as is every other "_", "{" and "}".
struct TextRun {
  std::string text;
  bool subscript = false;
};

// The runs of text, in order: plain text and subscripts, none of them empty.
std::vector<TextRun> markup_runs(const std::string& text);

// The two faces of a chart, made once: cairo_select_font_face makes a new toy face at
// every call, and Cairo 1.16 loses a font pattern for some of them.
class Fonts {
 public:
  explicit Fonts(const char* family);
  ~Fonts();
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  void use(cairo_t* cr, double size, bool bold = false) const;

 private:
  cairo_font_face_t* regular_;
  cairo_font_face_t* bold_;
};

// How far text advances in the current font, its subscripts set as sub says.
double text_width(cairo_t* cr, const std::string& text, const Subscript& sub);

// Ascent and descent of the current font, from its metrics rather than from a text's
// ink, so that lines of different texts sit on one baseline.
cairo_font_extents_t font_metrics(cairo_t* cr);

// Draws text with its baseline at y, its subscripts set as sub says; the current point
// ends on the baseline, past the text.
void draw_text(cairo_t* cr, const std::string& text, double x, double y, Align align,
               const Subscript& sub);

// Draws text vertically centred on y: the current font's ascent and descent, so that a
// line with subscripts sits where the same line without them would.
void draw_text_middle(cairo_t* cr, const std::string& text, double x, double y, Align align,
                      const Subscript& sub);

// Greedy word wrap at blanks outside subscripts, so that every line keeps its markup
// whole, and not at the blanks around a lone "=", so that "ROR_{E|G} = 2" stays whole
// too; a word longer than the line stays whole on its own line. Past most_lines the
// text is cut, the last line ending in an ellipsis.
std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double max_width,
                              std::size_t most_lines, const Subscript& sub);

}  // namespace gxeplan::plot
