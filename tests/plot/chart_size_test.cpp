// --plot-size read into CSS pixels and the PNG's scale, and its refusals word for word.

#include "plot/chart_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace gxeplan {
namespace {

TEST(ReadChartSize, TakesEachUnitAndGivesCssPixelsAndThePngAt300PerInch) {
  const struct {
    const char* text;
    double width, height;  // CSS pixels
  } cases[] = {
      {"3.5inx2.6in", 336.0, 249.6},
      {"89mmx65mm", 89 / 25.4 * 96, 65 / 25.4 * 96},
      {"9cmx6.5cm", 9 / 2.54 * 96, 6.5 / 2.54 * 96},
      {"252ptx187.2pt", 336.0, 249.6},
      {"1200x800px", 384.0, 256.0},  // a PNG of 1200 x 800 pixels, 4 x 2.67 inches
      {"3.5x2.6in", 336.0, 249.6},   // the width takes the height's unit
      {"3.5inx66mm", 336.0, 66 / 25.4 * 96},
      {"10INX5.6In", 960.0, 537.6},  // any case
      {"3.5in\xC3\x97"
       "2.6in",
       336.0, 249.6},               // the multiplication sign
      {"2inx20in", 192.0, 1920.0},  // the ends of the range
      {"51mmx508mm", 51 / 25.4 * 96, 508 / 25.4 * 96},
      {"600x6000px", 192.0, 1920.0},
  };
  for (const auto& c : cases) {
    const ChartSizeReading r = read_chart_size("--plot-size", c.text);
    EXPECT_EQ(r.message, "") << c.text;
    EXPECT_NEAR(r.size.width, c.width, 1e-9) << c.text;
    EXPECT_NEAR(r.size.height, c.height, 1e-9) << c.text;
    EXPECT_EQ(r.size.png_scale, 300.0 / 96.0) << c.text;
  }
  // 1200 x 800 px is the PNG's size, to the pixel.
  const ChartSize px = read_chart_size("--plot-size", "1200x800px").size;
  EXPECT_EQ(std::lround(px.width * px.png_scale), 1200);
  EXPECT_EQ(std::lround(px.height * px.png_scale), 800);
}

TEST(ReadChartSize, RefusesWhatIsNoSizeOrOutOfRange) {
  const std::string shape =
      "' is not a width x height with a unit, such as 3.5inx2.6in, 89mmx65mm or 1200x800px";
  const std::string range =
      "' is out of range: each side from 2 to 20 in (51 to 508 mm, 600 to 6000 px)";
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"3.5x2.6", "--plot-size: '3.5x2.6" + shape},  // no unit
      {"3.5inx2.6", "--plot-size: '3.5inx2.6" + shape},
      {"3.5in", "--plot-size: '3.5in" + shape},
      {"", "--plot-size: '" + shape},
      {"x", "--plot-size: 'x" + shape},
      {"3.5inx2.6ft", "--plot-size: '3.5inx2.6ft" + shape},
      {"-3inx2in", "--plot-size: '-3inx2in" + shape},
      {"0inx2in", "--plot-size: '0inx2in" + shape},
      {"3..5inx2in", "--plot-size: '3..5inx2in" + shape},
      {"3.5in x 2.6in", "--plot-size: '3.5in x 2.6in" + shape},
      {"1e3pxx800px", "--plot-size: '1e3pxx800px" + shape},
      {"1inx1in", "--plot-size: '1inx1in" + range},
      {"21inx5in", "--plot-size: '21inx5in" + range},
      {"300x200px", "--plot-size: '300x200px" + range},
      {"5inx99999999999999999999999in", "--plot-size: '5inx99999999999999999999999in" + range},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_chart_size("--plot-size", c.text).message, c.message) << c.text;
  }
}

}  // namespace
}  // namespace gxeplan
