// The markup of a chart's texts: its runs, and subscripts measured, drawn and wrapped at
// the size and depth the chart's style gives them. The layout measures text by DejaVu
// Sans' advances from its own tables (plot/font_metrics.h); the expected widths are
// Cairo's measurements of the same texts through FreeType, made here without the markup
// code, the independent route.

#include "plot/text.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "plot/cairo_text.h"
#include "plot/chart_file.h"
#include "plot/font_metrics.h"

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

// Text at 40 pixels, black on white, on an image large enough for a line of it, with
// Cairo's metrics unhinted as the chart's painter sets them.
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
    use_layout_metrics(cr_);
    fonts_.use(cr_, {kSize, false});
  }
  ~TextOnImage() override {
    cairo_destroy(cr_);
    cairo_surface_destroy(image_);
  }

  // Cairo's advance of plain text at the given size, the font left at kSize.
  double plain_width(const std::string& text, double size, bool bold = false) {
    fonts_.use(cr_, {size, bold});
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    fonts_.use(cr_, {kSize, false});
    return extents.x_advance;
  }

  PlacedText at_left(const std::string& text) {
    return place_text(TextRole::title, text, kLeft, kBaseline, Align::left, {kSize, false},
                      Colour{0, 0, 0}, sub_);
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

// Cairo reads its unhinted advances from the font through FreeType: the table's, to a
// thousandth of a pixel a character (FreeType's 16.16 fixed point), for the texts a chart
// holds and the blocks beyond ASCII that its table covers. A character it does not cover
// is measured as the stand-in it says.
TEST_F(TextOnImage, TheLayoutMeasuresTextAsCairoSetsItInDejaVuSans) {
  constexpr double kPerCharacter = 1e-3;
  const char* texts[] = {
      "Power of the test for gene-environment interaction",
      "exposure quantiles = 4, carrier prevalence = 0.3, OR",
      "0.0 0.5 1,000 12,500 Target power 0.8",
      "Expected count < 5 in some cell; size 0.025",
      "\u00e9\u00e8\u00fc\u00df \u03b1\u03b2\u0394 \u00d7 \u2264\u2265 \u2013\u2014 \u2026 \u00b1",
  };
  for (const char* text : texts) {
    for (const bool bold : {false, true}) {
      for (const double size : {9.33, 12.0, 17.0}) {
        const double tolerance = kPerCharacter * static_cast<double>(std::string(text).size());
        EXPECT_NEAR(text_width(text, {size, bold}, sub_), plain_width(text, size, bold), tolerance)
            << text << " at " << size << (bold ? " bold" : "");
      }
    }
  }
  EXPECT_EQ(advance_em(U'\u4e2d', false), 1.0);      // CJK: a wide face's em
  EXPECT_EQ(advance_em(U'\U0001F600', false), 0.6);  // beyond the table: an average letter
  EXPECT_NEAR(ascent_em() + descent_em(), 2384.0 / 2048.0, 0.0);
}

TEST_F(TextOnImage, ASubscriptIsMeasuredAtItsSmallerSizeButNeverBelowItsLeast) {
  const TextFont font{kSize, false};
  const double ror = plain_width("ROR", kSize);
  const double eg = plain_width("E|G", kSize * sub_.scale);
  EXPECT_NEAR(text_width("ROR_{E|G}", font, sub_), ror + eg, 1e-2);
  EXPECT_NEAR(text_width("ROR_{E|G} = 2", font, sub_), ror + eg + plain_width(" = 2", kSize), 1e-2);
  EXPECT_LT(text_width("ROR_{E|G}", font, sub_), plain_width("ROR E|G", kSize));
  // Not markup: measured as the characters written.
  for (const char* literal : {"ROR_{E|G", "a_{}b", "snake_case"}) {
    EXPECT_NEAR(text_width(literal, font, sub_), plain_width(literal, kSize), 1e-2) << literal;
  }
  // 70 % of 10 pixels is below the least 8: the subscript is set at 8.
  EXPECT_EQ(subscript_size(10.0, sub_), sub_.least_size);
  EXPECT_EQ(subscript_size(kSize, sub_), kSize * sub_.scale);
  EXPECT_EQ(subscript_size(6.0, sub_), 6.0);  // never above the text's own size
  // The ink of a line with a subscript reaches its drop and the subscript's descent.
  const TextExtent extent = text_extent("ROR_{E|G}", font, sub_);
  EXPECT_DOUBLE_EQ(extent.below, sub_.drop * kSize + descent_em() * kSize * sub_.scale);
  EXPECT_DOUBLE_EQ(text_extent("ROR", font, sub_).below, descent_em() * kSize);
}

// H sits on the baseline, so the lowest ink of "H_{H}" is the subscript's, a fifth of an
// em (8 pixels) lower; right of the first H only the subscript's smaller H is inked, its
// top 0.73 em x 28 pixels (DejaVu's capital height) above its own baseline.
TEST_F(TextOnImage, ASubscriptIsDrawnSmallerAndLower) {
  draw_text(cr_, fonts_, at_left("H_{H}"), sub_);
  const double drop = sub_.drop * kSize;
  const Ink all = ink();
  EXPECT_NEAR(all.bottom, kBaseline + drop - 1.0, 1.0);
  const Ink small = ink(static_cast<int>(kLeft + plain_width("H", kSize)) + 1);
  EXPECT_NEAR(small.top, kBaseline + drop - 0.73 * kSize * sub_.scale, 1.5);
  EXPECT_NEAR(small.bottom, all.bottom, 0.0);
  // Its box holds its ink.
  const PlacedText placed = at_left("H_{H}");
  EXPECT_LE(placed.box.left, all.left);
  EXPECT_GE(placed.box.right, all.right);
  EXPECT_LE(placed.box.top, all.top);
  EXPECT_GE(placed.box.bottom, all.bottom);
}

TEST_F(TextOnImage, AnUnclosedSubscriptIsDrawnAsWritten) {
  cairo_surface_t* expected = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 600, 160);
  cairo_t* plain = cairo_create(expected);
  cairo_set_source_rgb(plain, 1, 1, 1);
  cairo_paint(plain);
  cairo_set_source_rgb(plain, 0, 0, 0);
  use_layout_metrics(plain);
  fonts_.use(plain, {kSize, false});
  cairo_move_to(plain, kLeft, kBaseline);
  cairo_show_text(plain, "H_{H");
  cairo_surface_flush(expected);

  draw_text(cr_, fonts_, at_left("H_{H"), sub_);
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
TEST(Wrap, KeepsEverySubscriptAndEquationWholeOnItsLine) {
  const Subscript& sub = kChartStyle.subscript;
  const TextFont font{40.0, false};
  const std::string text = "Ratio ROR_{E | G = 0} of odds";
  const double room = text_width("Ratio ROR_{E | G = 0}", font, sub);
  EXPECT_EQ(wrap(text, room, font, 10, sub),
            (std::vector<std::string>{"Ratio ROR_{E | G = 0}", "of odds"}));
  EXPECT_EQ(wrap(text, 1.0, font, 10, sub),
            (std::vector<std::string>{"Ratio", "ROR_{E | G = 0}", "of", "odds"}));
  EXPECT_EQ(wrap("ROR_{E | G", 1.0, font, 10, sub), (std::vector<std::string>{"ROR_{E", "|", "G"}));
  // The blanks around a lone "=" do not break; "==" is a word of its own.
  EXPECT_EQ(wrap("k = 4, alpha = 0.05 and a == b", 1.0, font, 10, sub),
            (std::vector<std::string>{"k = 4,", "alpha = 0.05", "and", "a", "==", "b"}));
  EXPECT_EQ(wrap("= lead and trail =", 1.0, font, 10, sub),
            (std::vector<std::string>{"= lead", "and", "trail ="}));
  // The width of a line is that of its markup: the subscripted line fits where its
  // characters as written would not.
  EXPECT_EQ(wrap("a ROR_{E|G}", text_width("a ROR_{E|G}", font, sub), font, 10, sub),
            (std::vector<std::string>{"a ROR_{E|G}"}));
}

// Past its most lines a text is cut, its last line losing words until its ellipsis fits.
TEST(Wrap, CutsTheLastLineSoThatItsEllipsisFits) {
  const Subscript& sub = kChartStyle.subscript;
  const TextFont font{12.0, false};
  const double room = text_width("one two three", font, sub);
  const std::vector<std::string> lines =
      wrap("one two three four five six seven eight", room, font, 2, sub);
  EXPECT_EQ(lines, (std::vector<std::string>{"one two three", "four five \u2026"}));
  for (const std::string& line : lines) EXPECT_LE(text_width(line, font, sub), room) << line;
}

}  // namespace
}  // namespace gxeplan::plot
