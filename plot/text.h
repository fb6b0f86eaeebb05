#pragma once
// Text on a chart, without drawing it: repair of malformed UTF-8, the markup of
// subscripts, and lines of text measured and wrapped by the face's own widths
// (plot/font_metrics.h), so that every face breaks and places them alike.

#include <cstddef>
#include <string>
#include <vector>

#include "plot/chart_style.h"

namespace gxeplan::plot {

enum class Align { left, centre, right };

// Cairo refuses a whole drawing over one malformed UTF-8 sequence, and an XML reader a
// whole SVG: each such sequence is shown as U+FFFD instead (well-formed sequences as in
// RFC 3629, table 3-7 of The Unicode Standard: no overlong forms, no surrogates, nothing
// beyond U+10FFFF).
std::string valid_utf8(const std::string& text);

// A chart's texts carry one piece of markup of their own: "_{...}" sets what the braces
// hold as a subscript, so that "ROR_{E|G}" is ROR with E|G below it. The first "}" after
// "_{" closes it, and what lies between is set as it is written. An opening that no "}"
// closes, or that closes on nothing ("_{}"), is not markup and is drawn as written, as is
// every other "_", "{" and "}".
struct TextRun {
  std::string text;
  bool subscript = false;
};

// The runs of text, in order: plain text and subscripts, none of them empty.
std::vector<TextRun> markup_runs(const std::string& text);

// The characters without their markup: a PDF's title in a reader's window, an SVG's
// <title>.
std::string plain_text(const std::string& text);

// A font as a chart sets its text: a size in CSS pixels, bold or not.
struct TextFont {
  double size = 12.0;
  bool bold = false;
};

// The size of a subscript in text of the given size: sub.scale of it, but never below
// sub.least_size, nor above the text's own size.
double subscript_size(double size, const Subscript& sub);

// How far text advances, its subscripts set as sub says.
double text_width(const std::string& text, const TextFont& font, const Subscript& sub);

// How far the ink of a line of text may reach above and below its baseline: the face's
// ascent, and its descent or a subscript's, whichever is lower.
struct TextExtent {
  double above = 0.0;
  double below = 0.0;
};
TextExtent text_extent(const std::string& text, const TextFont& font, const Subscript& sub);

// Greedy word wrap at blanks outside subscripts, so that every line keeps its markup
// whole, and not at the blanks around a lone "=", so that "ROR_{E|G} = 2" stays whole
// too; a word longer than the line stays whole on its own line. Past most_lines the
// text is cut, the last line ending in an ellipsis.
std::vector<std::string> wrap(const std::string& text, double max_width, const TextFont& font,
                              std::size_t most_lines, const Subscript& sub);

}  // namespace gxeplan::plot
