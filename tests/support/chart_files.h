#pragma once
// Checks of the chart files the tests write: a PNG's signature, size and decodability, the
// root element of an SVG, a PDF's frame and page as poppler reads them, and the pixels of
// one colour.

#include <cairo.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gxeplan::testing_support {

// The signature, the IHDR chunk first with the image's size, and a file Cairo itself can
// decode again (chunk lengths, compressed data and CRCs intact). Returns the decoded
// image, to be destroyed by the caller, or null.
cairo_surface_t* check_png(const std::string& path, int width, int height);

struct SvgRoot {
  bool parsed = false;
  std::string root;
  std::map<std::string, std::string> attributes;
};

// The whole text parsed as XML, and the name and attributes of its root element.
SvgRoot parse_svg(const std::string& text);

// A PDF's frame: the header "%PDF-" and, as its last line, the "%%EOF" trailer; and one
// page whose MediaBox is width x height points, as Cairo writes it.
void check_pdf(const std::string& path, int width, int height);

// Whether poppler-utils (Debian's package: pdfinfo, pdftoppm) can be run, to read a PDF
// back with a reader that shares no code with Cairo.
bool have_poppler();

// pdfinfo's report on the file; empty when it fails.
std::string pdfinfo(const std::string& path);

// The PDF's first page rendered by pdftoppm at dpi into png_path, decoded as check_png
// does with the size expected (points x dpi / 72); to be destroyed by the caller, or null.
cairo_surface_t* render_pdf(const std::string& path, int dpi, const std::string& png_path,
                            int width, int height);

// A word of a PDF as poppler's pdftotext -bbox finds it: its text and its box in points
// from the page's top left corner. Poppler boxes a word by its font's size times the
// face's ascent and descent, so that the height of the box over DejaVu Sans' 1.164 em
// (plot/font_metrics.h) is the size the PDF sets the word at.
struct PdfWord {
  std::string text;
  double left = 0.0;
  double top = 0.0;
  double right = 0.0;
  double bottom = 0.0;
};

// Whether pdftotext (poppler-utils too) can be run.
bool have_pdftotext();

// The words of the PDF's first page; empty when pdftotext fails.
std::vector<PdfWord> pdf_words(const std::string& path);

// Counts the pixels of one colour, to tell that a kind of element was drawn at all.
int pixels_of_colour(cairo_surface_t* image, std::uint32_t rgb);

}  // namespace gxeplan::testing_support
