// The layout every face draws: at every size from a journal's column to a poster, no text
// leaves the page or runs into another or under the legend, each is set at its least size
// or more; the legend stands where it hides no point when it can; a share's axis stays in
// 0 to 1.

#include "plot/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plot/chart_size.h"

namespace gxeplan::plot {
namespace {

// Points of power curves rising from the bottom left to the top right, as a power chart's.
ChartSeries rising(const std::string& name, double shift, int points = 15) {
  ChartSeries s{name, {}};
  for (int i = 0; i < points; ++i) {
    const double n = 100.0 * (i + 1);
    s.points.push_back({n, 1.0 - std::exp(-(n + shift) / 600.0), n < 300.0});
  }
  return s;
}

Chart power_chart() {
  Chart c;
  c.title = "Power of the test for gene-environment interaction";
  c.subtitle =
      "exposure quantiles = 4, carrier prevalence = 0.3, controls per case = 1, OR_{E|G=0} = "
      "1.5, OR_{G|E=0} = 2; upper-tail Wald test, null variance; size 0.025";
  c.x_label = "Number of cases";
  c.y_label = "Power";
  c.legend_title = "ROR_{E|G}";
  c.target = 0.8;
  c.target_label = "Target power 0.8";
  c.series = {rising("1.5", -60.0), rising("2", 150.0), rising("2.5", 400.0)};
  return c;
}

Chart sample_size_chart() {
  Chart c;
  c.title = "Sample size for the test for gene-environment interaction";
  c.subtitle = "exposure quantiles = 4, carrier prevalence = 0.3; upper-tail; size 0.025";
  c.x_label = "Ratio of odds ratios ROR_{E|G}";
  c.y_label = "Total sample size (cases and controls)";
  c.y_auto = true;
  c.series = {{"", {{1.5, 12500, true}, {2, 4200, false}, {2.5, 2300, false}, {3, 1500, false}}}};
  return c;
}

Chart detectable_chart() {
  Chart c;
  c.title = "Smallest detectable gene-environment interaction";
  c.x_label = "Number of cases";
  c.y_label = "Smallest detectable ROR_{E|G}";
  c.y_auto = true;
  c.y_scale = ChartScale::log;
  c.reference = 1.0;
  c.legend_title = "Tail";
  c.series = {{"upper", {{200, 3.1, false}, {500, 2.0, false}, {2000, 1.4, false}}},
              {"lower", {{200, 0.3, false}, {500, 0.5, false}, {2000, 0.7, false}}}};
  return c;
}

// Twelve curves, the most a chart takes: a tall legend.
Chart many_curves_chart() {
  Chart c = power_chart();
  c.series.clear();
  for (int i = 0; i < 12; ++i) c.series.push_back(rising(std::to_string(i + 1), 60.0 * i));
  c.estimate_label = "Simulated power, 95 % Monte Carlo interval";
  c.series[0].estimates = {{500, 0.5, 0.45, 0.55}};
  return c;
}

Chart untitled_chart() {
  Chart c = power_chart();
  c.title.clear();
  c.subtitle.clear();
  return c;
}

// The sizes a chart is asked for: a journal's column and its page, the default, a slide,
// and the ends of --plot-size's range.
std::vector<std::pair<std::string, ChartSize>> sizes() {
  std::vector<std::pair<std::string, ChartSize>> out;
  for (const char* text : {"3.5inx2.6in", "89mmx65mm", "7inx5in", "10inx5.6in", "2inx2in",
                           "20inx20in", "20inx2in", "2inx20in", "1200x800px"}) {
    const ChartSizeReading r = read_chart_size("--plot-size", text);
    EXPECT_EQ(r.message, "") << text;
    out.emplace_back(text, r.size);
  }
  out.emplace_back("default", ChartSize{});
  return out;
}

constexpr double kPointsPerPixel = 0.75;
// Every box is computed from the same lengths, so that two that touch may meet to the
// last bits of a sum.
constexpr double kTouch = 1e-9;

bool overlaps(const Rect& a, const Rect& b) {
  return a.left < b.right - kTouch && b.left < a.right - kTouch && a.top < b.bottom - kTouch &&
         b.top < a.bottom - kTouch;
}

TEST(Layout, NoTextLeavesThePageOrRunsIntoAnotherAtAnySize) {
  const std::vector<std::pair<std::string, Chart>> charts = {
      {"power", power_chart()},           {"sample size", sample_size_chart()},
      {"detectable", detectable_chart()}, {"twelve curves", many_curves_chart()},
      {"untitled", untitled_chart()},
  };
  for (const auto& [size_name, size] : sizes()) {
    for (const auto& [chart_name, given] : charts) {
      // Twelve curves' legend alone is about as tall as a chart of two inches.
      if (chart_name == "twelve curves" && size_name == "2inx2in") continue;
      Chart chart = given;
      chart.width = size.width;
      chart.height = size.height;
      const Layout l = lay_out(chart);
      const std::string where = chart_name + " at " + size_name;
      ASSERT_FALSE(l.texts.empty()) << where;
      for (std::size_t i = 0; i < l.texts.size(); ++i) {
        const PlacedText& t = l.texts[i];
        const Rect& b = t.box;
        EXPECT_TRUE(b.left >= -kTouch && b.top >= -kTouch && b.right <= l.width + kTouch &&
                    b.bottom <= l.height + kTouch)
            << where << ": '" << t.text << "' leaves the page";
        const double least = t.role == TextRole::title ? kLeastTitlePoints : kLeastTextPoints;
        EXPECT_GE(t.font.size * kPointsPerPixel, least - kTouch) << where << ": " << t.text;
        for (std::size_t j = i + 1; j < l.texts.size(); ++j) {
          EXPECT_FALSE(overlaps(b, l.texts[j].box))
              << where << ": '" << t.text << "' runs into '" << l.texts[j].text << "'";
        }
        const bool legend_text =
            t.role == TextRole::legend_title || t.role == TextRole::legend_entry;
        if (l.legend.place != LegendPlace::none && !legend_text) {
          EXPECT_FALSE(overlaps(b, l.legend.box))
              << where << ": '" << t.text << "' under the legend";
        }
        if (t.role == TextRole::x_tick || t.role == TextRole::y_tick) {
          EXPECT_FALSE(overlaps(b, l.plot)) << where << ": tick label " << t.text << " in the plot";
        }
      }
      const Rect& legend = l.legend.box;
      EXPECT_TRUE(legend.left >= 0.0 && legend.right <= l.width && legend.top >= 0.0 &&
                  legend.bottom <= l.height)
          << where << ": the legend leaves the page";
      EXPECT_GT(l.plot.width(), 0.25 * l.width) << where;
      EXPECT_GT(l.plot.height(), 0.25 * l.height) << where;
    }
  }
}

// At --plot's own size the style's sizes are its own; at a journal's column the texts
// take their least sizes, 7 points (8.5 for the title), and the lengths with them.
TEST(Layout, TextIsSizedForTheChart) {
  Chart chart = power_chart();
  EXPECT_EQ(text_scale_of(chart), 1.0);
  EXPECT_EQ(lay_out(chart).style.tick_label_size, kChartStyle.tick_label_size);
  const ChartSize column = read_chart_size("--plot-size", "3.5inx2.6in").size;
  chart.width = column.width;
  chart.height = column.height;
  const Layout l = lay_out(chart);
  EXPECT_DOUBLE_EQ(l.style.tick_label_size * kPointsPerPixel, 7.0);
  EXPECT_DOUBLE_EQ(l.style.subtitle_size * kPointsPerPixel, 7.0);
  EXPECT_DOUBLE_EQ(l.style.title_size * kPointsPerPixel, 8.5);
  EXPECT_DOUBLE_EQ(l.style.marker_radius, kChartStyle.marker_radius * 7.0 / 9.0);
  // A screen asks for the style's own sizes at any width.
  chart.text_scale = 1.0;
  EXPECT_EQ(lay_out(chart).style.tick_label_size, kChartStyle.tick_label_size);
}

// The points of every curve as the layout places them on the page.
std::vector<std::pair<double, double>> pixels_of(const Layout& l) {
  std::vector<std::pair<double, double>> out;
  for (const Curve& c : l.curves) {
    for (const ChartPoint& p : c.points) out.emplace_back(l.x.to_pixel(p.x), l.y.to_pixel(p.y));
  }
  return out;
}

// Inside the plot in a corner clear of the data; beside it when every corner holds some.
TEST(Layout, TheLegendStandsWhereItHidesNoPoint) {
  const struct {
    const char* name;
    std::vector<ChartSeries> series;
    LegendPlace place;
  } cases[] = {
      // Rising curves leave the top left and the bottom right; the bottom right lies
      // farther from them here.
      {"rising", {rising("a", 0.0), rising("b", 300.0)}, LegendPlace::bottom_right},
      // Falling lines from the top left: the top right and bottom left are clear.
      {"falling",
       {{"a", {{0, 1.0, false}, {10, 0.0, false}}}, {"b", {{0, 0.9, false}, {10, 0.1, false}}}},
       LegendPlace::top_right},
      // Points in every corner and the middle: no corner is clear.
      {"corners",
       {{"a",
         {{0, 0.0, false}, {0, 1.0, false}, {5, 0.5, false}, {10, 0.0, false}, {10, 1.0, false}}},
        {"b", {{1, 0.02, false}, {9, 0.98, false}}}},
       LegendPlace::beside},
  };
  for (const auto& c : cases) {
    Chart chart = power_chart();
    chart.target.reset();
    chart.series = c.series;
    const Layout l = lay_out(chart);
    EXPECT_EQ(l.legend.place, c.place) << c.name;
    EXPECT_EQ(l.legend.hidden_points, 0u) << c.name;
    for (const auto& [x, y] : pixels_of(l)) {
      const Rect& b = l.legend.box;
      EXPECT_FALSE(x > b.left && x < b.right && y > b.top && y < b.bottom)
          << c.name << ": a point at " << x << ", " << y << " under the legend";
    }
    if (c.place == LegendPlace::beside) {
      EXPECT_GE(l.legend.box.left, l.plot.right) << c.name;
    }
  }
}

// The x axis of a share never goes beyond 0 to 1: a lone target power (a sample-size plan
// with only the test varying) spans 0 to 1 rather than 0.3 to 1.3, as a lone count of 500
// spans 450 to 550.
TEST(Layout, AShareAxisStaysInZeroToOne) {
  Chart chart = sample_size_chart();
  chart.x_label = "Target power";
  chart.series = {{"wald-null", {{0.8, 2114, false}}},
                  {"wald", {{0.8, 2170, false}}},
                  {"lrt", {{0.8, 2162, false}}}};
  chart.x_bounds = ChartBounds{0.0, 1.0};
  Layout l = lay_out(chart);
  ASSERT_FALSE(l.x.ticks.empty());
  EXPECT_EQ(l.x.ticks.front().value, 0.0);
  EXPECT_EQ(l.x.ticks.back().value, 1.0);
  for (const Tick& tick : l.x.ticks) EXPECT_TRUE(tick.value >= 0.0 && tick.value <= 1.0);
  // Several values span the data, inside the bounds.
  chart.series = {{"", {{0.7, 1500, false}, {0.9, 2800, false}}}};
  l = lay_out(chart);
  EXPECT_GE(l.x.ticks.front().value, 0.7);
  EXPECT_LE(l.x.ticks.back().value, 0.9);
  // Without bounds, a lone count keeps its own widening.
  chart.x_bounds.reset();
  chart.series = {{"", {{500, 1500, false}}}};
  l = lay_out(chart);
  EXPECT_EQ(l.x.ticks.front().value, 450.0);
  EXPECT_EQ(l.x.ticks.back().value, 550.0);
}

// The sparse points' stretches of all curves make one band where they meet.
TEST(Layout, SparseStretchesOfAllCurvesMergeIntoBands) {
  Chart chart = power_chart();
  const Layout l = lay_out(chart);
  // Every curve is sparse at 100 and 200 cases: one band from the plot's left edge to
  // half-way between 200 and 300.
  ASSERT_EQ(l.sparse_bands.size(), 1u);
  EXPECT_EQ(l.sparse_bands[0].left, l.plot.left);
  EXPECT_DOUBLE_EQ(l.sparse_bands[0].right, (l.x.to_pixel(200) + l.x.to_pixel(300)) / 2.0);
}

}  // namespace
}  // namespace gxeplan::plot
