// Writing a chart to a file: the format from the file's ending, the SVG as text or a
// Cairo surface for a PNG or PDF, and the bytes through the AtomicFile.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plot/chart_file.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cctype>
#include <cmath>
#include <memory>

#include "engine/shown_text.h"
#include "plot/chart_size.h"
#include "plot/layout.h"
#include "plot/painter.h"
#include "plot/svg_writer.h"

namespace gxeplan {
namespace {

// Cairo's image surfaces end at 32767 pixels a side.
constexpr double kLargestPngSide = 32767.0;
// A PDF measures its page in points, 1/72 inch; the chart's CSS pixels are 1/96 inch.
constexpr double kPointsPerPixel = 72.0 / 96.0;

cairo_status_t write_to_file(void* closure, const unsigned char* data, unsigned int length) {
  return static_cast<AtomicFile*>(closure)->write(data, length) ? CAIRO_STATUS_SUCCESS
                                                                : CAIRO_STATUS_WRITE_ERROR;
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

WriteResult failure(const std::string& path, const std::string& reason) {
  return {false, "cannot write '" + shown(path, kShownNameLength) + "': " + reason};
}

constexpr const char* kUnknownFormat =
    "a chart is written as SVG, PNG or PDF: the file name must end in .svg, .png or .pdf";

// A Cairo failure that came from the file carries the file's own reason.
WriteResult cairo_failure(const AtomicFile& file, cairo_status_t status) {
  if (!file.ok()) return {false, file.error()};
  return failure(file.path(), cairo_status_to_string(status));
}

}  // namespace

ChartFormat chart_format(const std::string& path) {
  const std::string lower = lower_case(path);
  const auto ends_with = [&](const std::string& ending) {
    return lower.size() > ending.size() &&
           lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
  };
  if (ends_with(".svg")) return ChartFormat::svg;
  if (ends_with(".png")) return ChartFormat::png;
  if (ends_with(".pdf")) return ChartFormat::pdf;
  return ChartFormat::unknown;
}

WriteResult write_chart(const Chart& chart, AtomicFile& file) {
  const ChartFormat format = chart_format(file.path());
  if (format == ChartFormat::unknown) {
    return failure(file.path(), kUnknownFormat);
  }
  const bool size_ok = chart_side_in_range(chart.width) && chart_side_in_range(chart.height);
  const double scale = chart.png_scale;
  const bool scale_ok = std::isfinite(scale) && scale > 0.0 && chart.width * scale >= 1.0 &&
                        chart.height * scale >= 1.0 && chart.width * scale <= kLargestPngSide &&
                        chart.height * scale <= kLargestPngSide;
  if (!size_ok || (format == ChartFormat::png && !scale_ok)) {
    return failure(file.path(), "the chart's size is out of range");
  }
  if (!file.ok()) return {false, file.error()};

  const plot::Layout layout = plot::lay_out(chart);
  if (format == ChartFormat::svg) {
    const std::string svg = plot::chart_svg(chart, layout);
    if (!file.write(svg.data(), svg.size()) || !file.ok()) return {false, file.error()};
    return {true, {}};
  }
  Surface surface;
  if (format == ChartFormat::pdf) {
    surface.reset(cairo_pdf_surface_create_for_stream(
        write_to_file, &file, chart.width * kPointsPerPixel, chart.height * kPointsPerPixel));
    // Cairo dates the file by the clock; an empty date leaves the date out, so that the
    // same chart gives the same bytes and a changed one shows in a comparison.
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE, "");
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, layout.title.c_str());
  } else {
    surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24,
                                             static_cast<int>(std::lround(chart.width * scale)),
                                             static_cast<int>(std::lround(chart.height * scale))));
  }
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return cairo_failure(file, cairo_surface_status(surface.get()));
  }
  {
    Context cr(cairo_create(surface.get()));
    if (format == ChartFormat::png) cairo_scale(cr.get(), scale, scale);
    if (format == ChartFormat::pdf) cairo_scale(cr.get(), kPointsPerPixel, kPointsPerPixel);
    plot::paint_chart(layout, cr.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
      return cairo_failure(file, cairo_status(cr.get()));
  }
  if (format != ChartFormat::png) {
    cairo_surface_finish(surface.get());
  } else {
    const cairo_status_t status =
        cairo_surface_write_to_png_stream(surface.get(), write_to_file, &file);
    if (status != CAIRO_STATUS_SUCCESS) return cairo_failure(file, status);
  }
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return cairo_failure(file, cairo_surface_status(surface.get()));
  }
  if (!file.ok()) return {false, file.error()};
  return {true, {}};
}

void release_chart_resources() {
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace gxeplan
