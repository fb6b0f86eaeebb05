// The markup of a chart's texts: its runs, and subscripts measured, drawn and wrapped at
// the size and depth the chart's style gives them. The expected widths are Cairo's own
// measurements of the runs at the two sizes, made here without the markup code.

#include "plot/text.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plot/chart_file.h"

namespace gxeplan::plot {
namespace {

// Leaves the process as the planning tool does, for the leak checker of the sanitizer
// builds.
class ChartResources : public ::testing::Environment {
 public:
  void TearDown() override { release_chart_resources(); }
};
const auto* const kChartResources = ::testing::AddGlobalTestEnvironment(new ChartResources);

TEST(MarkupRuns, SplitPlainTextAndSubscriptsAndLeaveWhatIsNotMarkupAsWritten) {
  using Runs = std::vector<std::pair<std::string, bool>>;
  const struct {
    const char* text;
    Runs runs;
  } cases[] = {
      {"", {}},
      {"Number of cases", {{"Number of cases", false}}},
      {"ROR_{E|G}", {{"ROR", false}, {"E|G", true}}},
      {"OR_{E|G=0} = 1.5", {{"OR", false}, {"E|G=0", true}, {" = 1.5", false}}},
      {"_{GE}", {{"GE", true}}},
      {"x_{1}_{2}", {{"x", false}, {"1", true}, {"2", true}}},
      {"a_{b c} d", {{"a", false}, {"b c", true}, {" d", false}}},
      // The first brace closes; an opening inside a subscript is part of it.
      {"a_{b_{c}d}", {{"a", false}, {"b_{c", true}, {"d}", false}}},
      // Not markup: unclosed, closed on nothing, a lone underscore or brace.
      {"ROR_{E|G", {{"ROR_{E|G", false}}},
      {"a_{}b", {{"a_{}b", false}}},
      {"a_{}b_{c}", {{"a_{}b", false}, {"c", true}}},
      {"snake_case {x}", {{"snake_case {x}", false}}},
      {"a_{b}_{", {{"a", false}, {"b", true}, {"_{", false}}},
  };
  for (const auto& c : cases) {
    Runs runs;
    for (const TextRun& run : markup_runs(c.text)) runs.emplace_back(run.text, run.subscript);
    EXPECT_EQ(runs, c.runs) << c.text;
  }
}

// Text at 40 pixels, black on white, on an image large enough for a line of it.
class TextOnImage : public ::testing::Test {
 protected:
  static constexpr double kSize = 40.0;
  static constexpr double kBaseline = 100.0;
  static constexpr double kLeft = 20.0;

  TextOnImage()
      : image_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 160)),
        cr_(cairo_create(image_)),
        fonts_(kChartStyle.font_family) {
    cairo_set_source_rgb(cr_, 1, 1, 1);
    cairo_paint(cr_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    fonts_.use(cr_, kSize);
  }
  ~TextOnImage() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(image_);
  }

  // Cairo's advance of plain text at the given size, the font left at kSize.
  double plain_width(const std::string& text, double size) {
    cairo_set_font_size(cr_, size);
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    cairo_set_font_size(cr_, kSize);
    return extents.x_advance;
  }

  // The rows and columns that hold ink (any pixel not white), from column `from` on.
  struct Ink {
    int top = -1, bottom = -1, left = -1, right = -1;
  };
  Ink ink(int from = 0) {
    cairo_surface_flush(image_);
    Ink found;
    const unsigned char* data = cairo_image_surface_get_data(image_);
    const int stride = cairo_image_surface_get_stride(image_);
    for (int y = 0; y < cairo_image_surface_get_height(image_); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      for (int x = from; x < cairo_image_surface_get_width(image_); ++x) {
        if ((row[x] & 0xffffff) == 0xffffff) continue;
        if (found.top < 0) found.top = y;
        found.bottom = y;
        if (found.left < 0 || x < found.left) found.left = x;
        if (x > found.right) found.right = x;
      }
    }
    return found;
  }

  cairo_surface_t* image_;
  cairo_t* cr_;
  Fonts fonts_;
  const Subscript& sub_ = kChartStyle.subscript;
};

TEST_F(TextOnImage, ASubscriptIsMeasuredAtItsSmallerSize) {
  const double ror = plain_width("ROR", kSize);
  const double eg = plain_width("E|G", kSize * sub_.scale);
  EXPECT_EQ(text_width(cr_, "ROR_{E|G}", sub_), ror + eg);
  EXPECT_EQ(text_width(cr_, "ROR_{E|G} = 2", sub_), ror + eg + plain_width(" = 2", kSize));
  EXPECT_LT(text_width(cr_, "ROR_{E|G}", sub_), plain_width("ROR E|G", kSize));
  // Not markup: measured as the characters written.
  for (const char* literal : {"ROR_{E|G", "a_{}b", "snake_case"}) {
    EXPECT_EQ(text_width(cr_, literal, sub_), plain_width(literal, kSize)) << literal;
  }
}

// H sits on the baseline, so the lowest ink of "H_{H}" is the subscript's, a quarter of an
// em (10 pixels) lower; right of the first H only the subscript's smaller H is inked, its
// top 0.73 em x 28 pixels (DejaVu's capital height) above its own baseline.
TEST_F(TextOnImage, ASubscriptIsDrawnSmallerAndLowerAndTheLineEndsOnTheBaseline) {
  draw_text(cr_, "H_{H}", kLeft, kBaseline, Align::left, sub_);
  const double drop = sub_.drop * kSize;
  const Ink all = ink();
  EXPECT_NEAR(all.bottom, kBaseline + drop - 1.0, 1.0);
  const Ink small = ink(static_cast<int>(kLeft + plain_width("H", kSize)) + 1);
  EXPECT_NEAR(small.top, kBaseline + drop - 0.73 * kSize * sub_.scale, 1.5);
  EXPECT_NEAR(small.bottom, all.bottom, 0.0);

  double x = 0.0;
  double y = 0.0;
  cairo_get_current_point(cr_, &x, &y);
  EXPECT_EQ(y, kBaseline);
  EXPECT_DOUBLE_EQ(x, kLeft + text_width(cr_, "H_{H}", sub_));
}

TEST_F(TextOnImage, AnUnclosedSubscriptIsDrawnAsWritten) {
  cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 160);
  cairo_t* plain = cairo_create(expected);
  cairo_set_source_rgb(plain, 1, 1, 1);
  cairo_paint(plain);
  cairo_set_source_rgb(plain, 0, 0, 0);
  fonts_.use(plain, kSize);
  cairo_move_to(plain, kLeft, kBaseline);
  cairo_show_text(plain, "H_{H");
  cairo_surface_flush(expected);

  draw_text(cr_, "H_{H", kLeft, kBaseline, Align::left, sub_);
  cairo_surface_flush(image_);
  const int bytes = cairo_image_surface_get_stride(image_) * cairo_image_surface_get_height(image_);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(cairo_image_surface_get_data(image_)), bytes),
      std::string(reinterpret_cast<const char*>(cairo_image_surface_get_data(expected)), bytes));
  cairo_destroy(plain);
  cairo_surface_destroy(expected);
}

// A line breaks only at blanks outside subscripts, so no line holds half of one; the blanks
// of an opening that is not markup break as any other, those around "=" never.
TEST_F(TextOnImage, WrappingKeepsEverySubscriptAndEquationWholeOnItsLine) {
  const std::string text = "Ratio ROR_{E | G = 0} of odds";
  const double room = text_width(cr_, "Ratio ROR_{E | G = 0}", sub_);
  EXPECT_EQ(wrap(cr_, text, room, 10, sub_),
            (std::vector<std::string>{"Ratio ROR_{E | G = 0}", "of odds"}));
  EXPECT_EQ(wrap(cr_, text, 1.0, 10, sub_),
            (std::vector<std::string>{"Ratio", "ROR_{E | G = 0}", "of", "odds"}));
  EXPECT_EQ(wrap(cr_, "ROR_{E | G", 1.0, 10, sub_), (std::vector<std::string>{"ROR_{E", "|", "G"}));
  // The blanks around a lone "=" do not break; "==" is a word of its own.
  EXPECT_EQ(wrap(cr_, "k = 4, alpha = 0.05 and a == b", 1.0, 10, sub_),
            (std::vector<std::string>{"k = 4,", "alpha = 0.05", "and", "a", "==", "b"}));
  EXPECT_EQ(wrap(cr_, "= lead and trail =", 1.0, 10, sub_),
            (std::vector<std::string>{"= lead", "and", "trail ="}));
  // The width of a line is that of its markup: the subscripted line fits where its
  // characters as written would not.
  EXPECT_EQ(wrap(cr_, "a ROR_{E|G}", text_width(cr_, "a ROR_{E|G}", sub_), 10, sub_),
            (std::vector<std::string>{"a ROR_{E|G}"}));
}

}  // namespace
}  // namespace gxeplan::plot
