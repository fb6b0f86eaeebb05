#pragma once
// A laid-out chart (plot/layout.h) drawn onto a Cairo context, for its PNG and PDF files.

#include <cairo.h>

#include "plot/layout.h"

namespace gxeplan::plot {

// The whole chart, background included, in CSS pixels from the context's origin.
void paint_chart(const Layout& layout, cairo_t* cr);

}  // namespace gxeplan::plot
