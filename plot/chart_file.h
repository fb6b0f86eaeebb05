#pragma once
// A chart (plot/chart.h) laid out (plot/layout.h) and written into an SVG, PNG or PDF
// file, chosen by the file's ending: the SVG by plot/svg_writer.h, its words as text, the
// PNG and PDF drawn with Cairo; through an AtomicFile, so that a failed or interrupted
// write leaves no partial chart.

#include <string>

#include "batch/atomic_file.h"
#include "plot/chart.h"

namespace gxeplan {

enum class ChartFormat { svg, png, pdf, unknown };

// From the ending of path, ".svg", ".png" or ".pdf" in any case; anything else is unknown.
ChartFormat chart_format(const std::string& path);

// Draws chart into file, in the format of file.path(), without committing it: the caller
// opens the file before a long computation to learn early that the folder does not
// exist. Points with a non-finite coordinate are left out and break their curve. On
// failure the message names the file, and the caller discards the file.
WriteResult write_chart(const Chart& chart, AtomicFile& file);

// Frees the fonts and caches that Cairo and fontconfig keep for the whole process. For
// the end of a program that has drawn charts, when no thread draws any more, so that
// leak checkers stay quiet: fontconfig keeps its caches through encoded offsets, which
// they cannot follow. Nothing else may use Cairo or fontconfig afterwards.
void release_chart_resources();

}  // namespace gxeplan
