// The SVG written from the layout: its words as <text> elements with subscripts as
// <tspan>s, well-formed whatever the texts hold, and curves of many points written with
// fewer vertices that stay within a twentieth of a pixel of every point.

#include "plot/svg_writer.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace gxeplan::plot {
namespace {

// What an XML reader finds in the SVG: each element's name and attributes, and each
// <text>'s characters, its <tspan>s' included.
struct Element {
  std::string name;
  std::map<std::string, std::string> attributes;
};
struct Read {
  bool parsed = false;
  std::vector<Element> elements;
  std::vector<std::string> texts;
  int text_depth = 0;
};

Read read(const std::string& svg) {
  Read r;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &r);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** atts) {
        auto* found = static_cast<Read*>(data);
        Element e{name, {}};
        for (int i = 0; atts[i] != nullptr; i += 2) e.attributes[atts[i]] = atts[i + 1];
        found->elements.push_back(e);
        if (std::string(name) == "text") {
          found->texts.emplace_back();
          ++found->text_depth;
        }
      },
      [](void* data, const XML_Char* name) {
        auto* found = static_cast<Read*>(data);
        if (std::string(name) == "text") --found->text_depth;
      });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* s, int length) {
    auto* found = static_cast<Read*>(data);
    if (found->text_depth > 0) found->texts.back().append(s, static_cast<std::size_t>(length));
  });
  r.parsed = XML_Parse(parser, svg.data(), static_cast<int>(svg.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return r;
}

Chart power_chart() {
  Chart c;
  c.title = "Power of the test for gene-environment interaction";
  c.subtitle = "carrier prevalence = 0.3, OR_{E|G=0} = 1.5; upper-tail Wald test, null variance";
  c.x_label = "Number of cases";
  c.y_label = "Power";
  c.legend_title = "ROR_{E|G}";
  c.target = 0.8;
  c.target_label = "Target power 0.8";
  c.series = {{"1.5", {{100, 0.1, true}, {500, 0.4, false}, {1000, 0.7, false}}},
              {"2", {{100, 0.2, false}, {500, 0.7, false}, {1000, 0.95, false}}}};
  return c;
}

TEST(ChartSvg, CarriesItsWordsAsTextWithSubscriptsAsTspans) {
  const Chart chart = power_chart();
  const std::string svg = chart_svg(chart);
  const Read r = read(svg);
  ASSERT_TRUE(r.parsed);
  EXPECT_EQ(r.elements.front().name, "svg");
  EXPECT_EQ(r.elements.front().attributes.at("width"), "800px");
  std::vector<std::string> expected;
  for (const PlacedText& t : lay_out(chart).texts) expected.push_back(plain_text(t.text));
  EXPECT_EQ(r.texts, expected);
  for (const char* words :
       {"Power of the test for gene-environment interaction", "Number of cases", "Power",
        "Target power 0.8", "1.5", "2", "RORE|G", "0.0", "1.0", "1,000"}) {
    EXPECT_NE(std::find(r.texts.begin(), r.texts.end(), words), r.texts.end()) << words;
  }
  EXPECT_NE(svg.find("ROR<tspan class=\"sub\""), std::string::npos);
  // Cairo's SVG drew each glyph as a path in a <symbol>: none here.
  for (const Element& e : r.elements) {
    EXPECT_NE(e.name, "symbol");
    EXPECT_NE(e.name, "use");
  }
  EXPECT_EQ(r.elements[1].name, "title");
}

// An XML reader refuses a whole document over one stray "<" or control character: the
// chart's texts are escaped, whatever a user's --plot-title holds.
TEST(ChartSvg, IsWellFormedWhateverItsTextsHold) {
  Chart chart = power_chart();
  chart.title = "a < b & c > \"d\" 'e' \x01\x1f tab\there";
  chart.subtitle = "bad \xff byte, cut \xe2\x89 sequence";
  chart.series[0].name = "<g>&amp;";
  const Read r = read(chart_svg(chart));
  ASSERT_TRUE(r.parsed);
  EXPECT_EQ(r.texts.front(), "a < b & c > \"d\" 'e'    tab\there");
}

// The vertices of a path's "M x y L x y ..." in order, a run per M.
std::vector<std::vector<std::pair<double, double>>> runs_of(const std::string& d) {
  std::vector<std::vector<std::pair<double, double>>> runs;
  std::istringstream in(d);
  char command = 0;
  while (in >> command) {
    double x = 0.0;
    double y = 0.0;
    in >> x >> y;
    if (command == 'M') runs.emplace_back();
    runs.back().emplace_back(x, y);
  }
  return runs;
}

double distance_to_segment(std::pair<double, double> p, std::pair<double, double> a,
                           std::pair<double, double> b) {
  const double dx = b.first - a.first;
  const double dy = b.second - a.second;
  const double length = dx * dx + dy * dy;
  const double t =
      length == 0.0
          ? 0.0
          : std::clamp(((p.first - a.first) * dx + (p.second - a.second) * dy) / length, 0.0, 1.0);
  return std::hypot(a.first + t * dx - p.first, a.second + t * dy - p.second);
}

// 100,000 points of a smooth curve, with a gap: a few hundred vertices, and every point
// within the tolerance (and the hundredth of a pixel the numbers are written to) of the
// polyline drawn through its run.
TEST(ChartSvg, WritesACurveOfManyPointsWithFewerVerticesThatStayWithinAPixelsTwentieth) {
  Chart chart = power_chart();
  chart.target.reset();
  ChartSeries dense{"dense", {}};
  constexpr int kPoints = 100'000;
  for (int i = 0; i < kPoints; ++i) {
    const double n = 10.0 + i * 0.02;
    const bool gap = i == kPoints / 2;
    dense.points.push_back({n, gap ? std::nan("") : 1.0 - std::exp(-n / 400.0), false});
  }
  chart.series = {dense};
  const Layout l = lay_out(chart);
  const std::string svg = chart_svg(chart, l);
  EXPECT_LT(svg.size(), 50'000u);
  const Read r = read(svg);
  ASSERT_TRUE(r.parsed);
  std::string d;
  for (const Element& e : r.elements) {
    if (e.name == "path" && e.attributes.count("class") && e.attributes.at("class") == "curve") {
      d = e.attributes.at("d");
    }
  }
  const auto runs = runs_of(d);
  ASSERT_EQ(runs.size(), 2u);  // broken at the gap
  std::size_t vertices = 0;
  for (const auto& run : runs) vertices += run.size();
  EXPECT_LT(vertices, 1000u);
  constexpr double kWithin = 0.05 + 0.01;
  const Curve& curve = l.curves[0];
  std::size_t run = 0;
  std::size_t segment = 0;
  double worst = 0.0;
  for (std::size_t j = 0; j < curve.points.size(); ++j) {
    if (j > 0 && curve.breaks[j]) {
      ++run;
      segment = 0;
    }
    const std::pair<double, double> p{l.x.to_pixel(curve.points[j].x),
                                      l.y.to_pixel(curve.points[j].y)};
    const auto& v = runs[run];
    // The nearest segment at or after the one the last point was nearest to.
    double best = distance_to_segment(p, v[segment], v[std::min(segment + 1, v.size() - 1)]);
    while (segment + 2 < v.size()) {
      const double next = distance_to_segment(p, v[segment + 1], v[segment + 2]);
      if (next > best) break;
      best = next;
      ++segment;
    }
    worst = std::max(worst, best);
  }
  EXPECT_LE(worst, kWithin);
}

TEST(ChartDescription, SaysWhatIsDrawnAgainstWhatAndTheCurves) {
  EXPECT_EQ(chart_description(power_chart()),
            "Power against Number of cases, one curve for each ROR E|G: 1.5, 2.");
}

}  // namespace
}  // namespace gxeplan::plot
