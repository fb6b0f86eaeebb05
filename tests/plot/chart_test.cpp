#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "plot/chart_file.h"
#include "plot/curves.h"
#include "tests/support/chart_files.h"
#include "tests/support/scratch_dir.h"

namespace gxeplan {
namespace {

using testing_support::check_png;
using testing_support::parse_svg;
using testing_support::pixels_of_colour;
using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::SvgRoot;

// Two power curves against the number of cases, a target line, and sparse points at the
// smallest numbers of cases: every element a power chart has.
Chart small_power_chart() {
  Chart chart;
  chart.title = "Power of the test for interaction";
  chart.subtitle = "k = 4, probg = 0.3, c = 1, OR_(E|G=0) = 1.5, OR_(G|E=0) = 2";
  chart.x_label = "Number of cases";
  chart.y_label = "Power";
  chart.legend_title = "ROR_(E|G)";
  chart.target = 0.8;
  chart.target_label = "Target power 0.8";
  chart.width = 640.0;
  chart.height = 400.0;
  chart.png_scale = 1.5;
  chart.series = {
      {"1.5", {{100, 0.08, true}, {200, 0.15, true}, {400, 0.30, false}, {800, 0.55, false}}},
      {"2", {{100, 0.20, true}, {200, 0.41, false}, {400, 0.70, false}, {800, 0.93, false}}},
  };
  return chart;
}

// The chart into a file of its own, opened, drawn and committed as the planning tool does.
WriteResult write_chart_file(const Chart& chart, const std::string& path) {
  AtomicFile file(path);
  const WriteResult drawn = write_chart(chart, file);
  return drawn.ok ? file.commit() : drawn;
}

// Leaves the process as the planning tool does, for the leak checker of the sanitizer
// builds.
class ChartResources : public ::testing::Environment {
 public:
  void TearDown() override { release_chart_resources(); }
};
const auto* const kChartResources = ::testing::AddGlobalTestEnvironment(new ChartResources);

TEST(WriteChart, PngHasTheChosenSizeAndShowsCurvesAndSparseRegion) {
  ScratchDir dir;
  const std::string path = dir.file("power.png");

  const WriteResult result = write_chart_file(small_power_chart(), path);

  ASSERT_TRUE(result.ok) << result.message;
  cairo_surface_t* image = check_png(path, 960, 600);  // 640 x 400 at a scale of 1.5
  ASSERT_NE(image, nullptr);
  EXPECT_GT(pixels_of_colour(image, 0xffffff), 0);    // the background
  EXPECT_GT(pixels_of_colour(image, 0x0072b2), 100);  // the first curve
  EXPECT_GT(pixels_of_colour(image, 0xd55e00), 100);  // the second
  EXPECT_GT(pixels_of_colour(image, 0xececec), 100);  // the sparse band
  cairo_surface_destroy(image);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"power.png"});
}

TEST(WriteChart, SvgIsWellFormedXmlWithTheChosenSize) {
  ScratchDir dir;
  const std::string path = dir.file("power.svg");

  const WriteResult result = write_chart_file(small_power_chart(), path);

  ASSERT_TRUE(result.ok) << result.message;
  const std::string text = read_file(path);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  SvgRoot svg = parse_svg(text);
  EXPECT_TRUE(svg.parsed);
  EXPECT_EQ(svg.root, "svg");
  EXPECT_EQ(svg.attributes["xmlns"], "http://www.w3.org/2000/svg");
  EXPECT_EQ(svg.attributes["width"], "640px");
  EXPECT_EQ(svg.attributes["height"], "400px");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"power.svg"});
}

// 640 x 400 CSS pixels are 480 x 300 points. Cairo would date the file by the clock (to
// the second, so two writes in a row may well agree anyway): no date, the same bytes.
TEST(WriteChart, PdfIsWellFormedWithItsPageInPointsAndTheSameBytesEachTime) {
  ScratchDir dir;
  const std::string path = dir.file("power.pdf");

  const WriteResult result = write_chart_file(small_power_chart(), path);

  ASSERT_TRUE(result.ok) << result.message;
  testing_support::check_pdf(path, 480, 300);
  EXPECT_EQ(read_file(path).find("/CreationDate"), std::string::npos);
  ASSERT_TRUE(write_chart_file(small_power_chart(), dir.file("again.pdf")).ok);
  EXPECT_EQ(read_file(dir.file("again.pdf")), read_file(path));
}

// Read back by poppler, which shares no code with Cairo: one page of the size written, and
// at 144 dpi (twice the points) the curves and the sparse band in their colours.
TEST(WriteChart, PdfIsReadBackByPopplerWithTheCurvesDrawn) {
  if (!testing_support::have_poppler()) {
    GTEST_SKIP() << "pdfinfo and pdftoppm (Debian's poppler-utils, installed by "
                    "tools/install-deps all) are missing: the PDF is not read back";
  }
  ScratchDir dir;
  const std::string path = dir.file("power.pdf");
  ASSERT_TRUE(write_chart_file(small_power_chart(), path).ok);

  const std::string info = testing_support::pdfinfo(path);
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Page size:       480 x 300 pts\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Power of the test for interaction\n"), std::string::npos)
      << info;
  cairo_surface_t* image = testing_support::render_pdf(path, 144, dir.file("power.png"), 960, 600);
  ASSERT_NE(image, nullptr);
  EXPECT_GT(pixels_of_colour(image, 0x0072b2), 100);
  EXPECT_GT(pixels_of_colour(image, 0xd55e00), 100);
  EXPECT_GT(pixels_of_colour(image, 0xececec), 100);
  cairo_surface_destroy(image);
}

TEST(ChartFormat, ComesFromTheEndingInAnyCase) {
  const struct {
    const char* path;
    ChartFormat format;
  } cases[] = {
      {"a.svg", ChartFormat::svg},         {"A.SVG", ChartFormat::svg},
      {"dir.png/a.Svg", ChartFormat::svg}, {"a.png", ChartFormat::png},
      {"a.PnG", ChartFormat::png},         {"a.pdf", ChartFormat::pdf},
      {"A.PDF", ChartFormat::pdf},         {"a.eps", ChartFormat::unknown},
      {".pdf", ChartFormat::unknown},      {"a.svg.txt", ChartFormat::unknown},
      {"svg", ChartFormat::unknown},       {".png", ChartFormat::unknown},
      {"", ChartFormat::unknown},
  };
  for (const auto& c : cases) EXPECT_EQ(chart_format(c.path), c.format) << c.path;
}

TEST(WriteChart, UnknownEndingIsRefusedAndLeavesNoFile) {
  ScratchDir dir;
  const std::string path = dir.file("power.eps");

  const WriteResult result = write_chart_file(small_power_chart(), path);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "cannot write '" + path +
                                "': a chart is written as SVG, PNG or PDF: the file name must "
                                "end in .svg, .png or .pdf");
  EXPECT_TRUE(dir.names().empty());
}

TEST(WriteChart, FolderThatDoesNotExistIsReportedWithTheFileName) {
  ScratchDir dir;
  const std::string path = dir.file("missing/power.svg");

  const WriteResult result = write_chart_file(small_power_chart(), path);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "cannot write '" + path + "': No such file or directory");
  EXPECT_TRUE(dir.names().empty());
}

TEST(WriteChart, SizeOutOfRangeIsRefused) {
  ScratchDir dir;
  Chart tiny = small_power_chart();
  tiny.width = 10.0;
  Chart huge_png = small_power_chart();
  huge_png.png_scale = 100.0;
  Chart no_scale = small_power_chart();
  no_scale.png_scale = std::numeric_limits<double>::quiet_NaN();

  for (const Chart& chart : {tiny, huge_png, no_scale}) {
    const WriteResult result = write_chart_file(chart, dir.file("c.png"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message,
              "cannot write '" + dir.file("c.png") + "': the chart's size is out of range");
  }
  EXPECT_TRUE(dir.names().empty());
}

// Estimates beside a curve are drawn in its colour, with the legend's entry for them; an
// automatic y axis takes in their intervals.
TEST(WriteChart, EstimatesBesideTheCurvesAreDrawnInTheirColour) {
  Chart plain = small_power_chart();
  plain.series.resize(1);
  Chart with_estimates = plain;
  for (const ChartPoint& p : plain.series[0].points) {
    with_estimates.series[0].estimates.push_back({p.x, p.y + 0.05, p.y - 0.02, p.y + 0.12});
  }
  ScratchDir dir;
  ASSERT_TRUE(write_chart_file(plain, dir.file("plain.png")).ok);
  ASSERT_TRUE(write_chart_file(with_estimates, dir.file("estimates.png")).ok);
  cairo_surface_t* without = check_png(dir.file("plain.png"), 960, 600);
  cairo_surface_t* with = check_png(dir.file("estimates.png"), 960, 600);
  ASSERT_NE(without, nullptr);
  ASSERT_NE(with, nullptr);
  EXPECT_GT(pixels_of_colour(with, 0x0072b2), pixels_of_colour(without, 0x0072b2) + 100);
  cairo_surface_destroy(without);
  cairo_surface_destroy(with);
  EXPECT_NE(read_file(dir.file("estimates.png")), read_file(dir.file("plain.png")));

  Chart totals;
  totals.y_auto = true;
  totals.series = {{"", {{1, 100, false}, {2, 200, false}}, {{2, 210, 150, 260}}}};
  const std::vector<plot::Curve> curves = plot::make_curves(totals);
  const std::optional<plot::Domain> y = plot::data_domain(curves, false);
  ASSERT_TRUE(y.has_value());
  EXPECT_EQ(y->lo, 100);
  EXPECT_EQ(y->hi, 260);
  // An estimate whose interval does not hold it, or off any scale, is left out.
  totals.series[0].estimates = {{2, 300, 150, 260}, {2, 1e300, 0, 1e300}};
  EXPECT_TRUE(plot::make_curves(totals)[0].estimates.empty());
}

// Data a table can produce at its edges: nothing computable, a single row, rows whose
// power could not be computed, values off the fixed range, values far off any scale.
TEST(WriteChart, AwkwardDataStillGiveAValidChart) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<Chart> charts(12, small_power_chart());
  charts[0].series.clear();
  charts[1].series = {{"only", {{500, 0.5, false}}}};
  charts[2].series = {{"gaps",
                       {{100, nan, false},
                        {200, 0.3, true},
                        {300, inf, false},
                        {400, 0.6, false},
                        {nan, 0.7, false}}}};
  charts[3].series = {{"off range", {{100, -0.5, false}, {200, 1.7, true}}}};
  charts[3].target = 3.0;
  charts[4].series = {{"", {{0, 10, false}, {10, 20000, false}, {1000, 30000, true}}}};
  charts[4].y_auto = true;
  charts[5].series = {{"all equal", {{7, 1234, false}, {7, 1234, false}}}};
  charts[5].y_auto = true;
  charts[6].title = std::string(400, 'W');  // one word longer than any line
  charts[6].legend_title = "a legend title long enough to need to be wrapped over lines";
  charts[7].series = {{"huge", {{-1e300, 1e300, false}, {1e300, -1e300, false}, {1, 0.5, false}}},
                      {"tiny", {{1e-300, 1e-300, true}, {2e-300, 4e-300, false}}}};
  charts[8].subtitle.clear();
  for (int i = 0; i < 200; ++i) charts[8].subtitle += "many words ";
  charts[8].y_min = 1.0;  // a fixed range that is no range: the data's instead
  charts[8].y_max = 1.0;
  // Logarithmic axes: points at or below 0, a lone value on its reference line, a span of
  // hundreds of decades.
  for (std::size_t i = 9; i < 12; ++i) {
    charts[i].y_scale = ChartScale::log;
    charts[i].reference = 1.0;
    charts[i].target.reset();
  }
  charts[9].series = {{"", {{100, 0, false}, {200, -1, false}, {300, 2, true}, {400, nan, false}}}};
  charts[10].series = {{"ones", {{100, 1, false}, {200, 1, false}}}};
  charts[11].series = {{"huge", {{100, 1e-300, false}, {200, 1e15, false}}}};

  ScratchDir dir;
  for (std::size_t i = 0; i < charts.size(); ++i) {
    const std::string png = dir.file("c" + std::to_string(i) + ".png");
    const WriteResult result = write_chart_file(charts[i], png);
    ASSERT_TRUE(result.ok) << i << ": " << result.message;
    cairo_surface_t* image = check_png(png, 960, 600);
    cairo_surface_destroy(image);

    const std::string svg = dir.file("c" + std::to_string(i) + ".svg");
    ASSERT_TRUE(write_chart_file(charts[i], svg).ok) << i;
    EXPECT_TRUE(parse_svg(read_file(svg)).parsed) << i;

    const std::string pdf = dir.file("c" + std::to_string(i) + ".pdf");
    ASSERT_TRUE(write_chart_file(charts[i], pdf).ok) << i;
    testing_support::check_pdf(pdf, 480, 300);
  }
}

// Each malformed sequence becomes U+FFFD, so the chart is drawn all the same.
TEST(WriteChart, MalformedUtf8InTextsStillGivesAChart) {
  ScratchDir dir;
  Chart chart = small_power_chart();
  chart.title = "bad \xff byte, cut \xe2\x89 sequence, overlong \xc0\xaf, surrogate \xed\xa0\x80";
  chart.series[0].name = "\xf4\x90\x80\x80";  // beyond U+10FFFF
  chart.x_label = "trailing \xe2";

  for (const char* name : {"c.svg", "c.png", "c.pdf"}) {
    const WriteResult result = write_chart_file(chart, dir.file(name));
    EXPECT_TRUE(result.ok) << result.message;
  }
  EXPECT_TRUE(parse_svg(read_file(dir.file("c.svg"))).parsed);
}

}  // namespace
}  // namespace gxeplan
