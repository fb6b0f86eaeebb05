// The planner page's binding to the shared plan: the page's fields (text in the planning
// tool's syntax, keyed by its option names) in, and the planning tool's messages, columns,
// cells and chart out. Nothing is decided here: every rule, column and figure comes from
// plan/ and the floors under it, so that the page shows what gxeplan-table writes.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plan/json_rows.h"
#include "plan/plan.h"
#include "plan/simulation_notes.h"
#include "plot/layout.h"
#include "plot/svg_writer.h"

namespace gxeplan::web {
namespace {

using emscripten::val;

// Told the studies of each chunk of a row's simulation as it ends, for the page's progress
// bar. Nothing asks the simulation to stop: Cancel ends the Worker that runs the plan, as
// the page cannot reach a Worker busy in a row.
void studies_done(std::int32_t studies) {
  const val report = val::module_property("onStudies");
  if (!report.isUndefined()) report(studies);
}

// The detectable interaction of a quantitative outcome is its beta_ge.
std::string solve_key(Solve solve, const Grid& grid) {
  switch (solve) {
    case Solve::power:
      return "power";
    case Solve::sample_size:
      return "sample-size";
    case Solve::detectable_ror:
      break;
  }
  const bool quantitative =
      grid.has(Param::outcome) &&
      grid.values(Param::outcome).front() == static_cast<double>(Outcome::quantitative);
  return quantitative ? "detectable-beta-ge" : "detectable-ror";
}

// One letter per cell for the page's JSON: absent, integer, real, text, boolean.
char kind_letter(Cell::Kind kind) {
  switch (kind) {
    case Cell::Kind::absent:
      return '-';
    case Cell::Kind::integer:
      return 'i';
    case Cell::Kind::real:
      return 'r';
    case Cell::Kind::text:
      return 't';
    case Cell::Kind::boolean:
      return 'b';
  }
  return '-';
}

// The page's chart at a phone's width, a tablet's and a desktop's, in CSS pixels; the
// last is --plot's own size, so that on a desktop the page shows --plot's SVG itself.
constexpr std::pair<double, double> kViews[] = {{360.0, 420.0}, {560.0, 440.0}, {800.0, 520.0}};

val texts(const std::vector<std::string>& list) {
  val array = val::array();
  for (const std::string& s : list) array.call<void>("push", s);
  return array;
}

// The columns a narrow screen shows of each row: the parameters that vary, the answer of
// the solve and the status; the others go to the row's details.
bool key_column(const Column& column, const TableShape& shape, Solve solve) {
  const std::string_view name = column.name;
  if (name == "status" || name == "sim_power") return true;
  switch (solve) {
    case Solve::power:
      if (name == "power") return true;
      break;
    case Solve::sample_size:
      if (name == "ncases" || name == "total") return true;
      break;
    case Solve::detectable_ror:
      if (name == "ror") return true;
      break;
  }
  // The column of a parameter as given: its keyword, or "target" for the power asked for
  // (the "power" column is always a result).
  Param p{};
  if (name == "target") return shape.varies[index_of(Param::power0)];
  if (name == "power" || !param_of_keyword(name, p)) return false;
  return shape.varies[index_of(p)];
}

}  // namespace

// A plan read from the page's fields, solved a range of rows at a time, so that the Worker
// can report progress between ranges. The results of the rows solved are kept, and their
// cells written as text only when asked: the rows in view, or a download. Written for every
// row as it was solved, the text of a grid of 100,000 rows took ten times as long as its
// solving (four texts of every cell: the table's, its data-value, CSV and JSON).
class PagePlan {
 public:
  // given: {option name: text}, an option absent when its field is empty; "two-sided"
  // present for the flag.
  explicit PagePlan(const val& given) {
    PlanOptions options;
    const auto text = [&](const std::string& name) -> std::optional<std::string> {
      if (!given.hasOwnProperty(name.c_str())) return std::nullopt;
      return given[name].as<std::string>();
    };
    for (Param p : kParamOrder) {
      if (auto v = text(std::string(option_name(p)))) options.set(p, *v);
    }
    for (const SettingSpec& s : settings()) {
      const std::string name(s.option);
      if (s.flag) {
        if (given.hasOwnProperty(name.c_str())) options.set(s.id, std::string());
      } else if (auto v = text(name)) {
        options.set(s.id, *v);
      }
    }
    // The page always draws its chart: --power beside --ncases and --ror is its target.
    options.chart = true;
    error_ = read_plan(options, plan_).message;
    if (!error_.empty()) return;
    columns_ = plan_columns(plan_);
    json_keys_ = json_keys(columns_);
    notes_ = direction_notes(plan_.grid);
    PlanChart chart = chart_of(plan_);
    chart_error_ = chart.error;
    chart_ = std::move(chart.chart);
  }

  std::string error() const { return error_; }
  double rows() const { return static_cast<double>(plan_.grid.rows()); }
  double solved() const { return static_cast<double>(results_.size()); }
  std::string solve() const { return solve_key(plan_.settings.solve, plan_.grid); }
  // The studies each row simulates, for the progress bar (twice under --simulate-size).
  int studies() const { return plan_.studies * (plan_.simulate_size ? 2 : 1); }
  std::string test_line() const { return describe_test(constant_test(plan_.grid), true); }
  // The planning tool's notes: those of the options, then those of the rows solved so far
  // that were not simulated for their size, which it writes when its table ends.
  val notes() const {
    std::vector<std::string> all = notes_;
    for (std::string& note : simulation_notes_.notes()) all.push_back(std::move(note));
    return texts(all);
  }
  std::string chart_error() const { return chart_error_; }

  val columns() const {
    val names = val::array();
    for (const Column* column : columns_) names.call<void>("push", std::string(column->name));
    return names;
  }

  // For each column, whether a narrow screen shows it (key_column).
  val key_columns() const {
    const TableShape shape = shape_of(plan_.grid, plan_.settings.solve, plan_.simulated(), false);
    val keys = val::array();
    for (const Column* column : columns_) {
      keys.call<void>("push", key_column(*column, shape, plan_.settings.solve));
    }
    return keys;
  }

  // Solves the rows from solved() to to - 1 and keeps their results.
  void solve_rows(double to) {
    for (auto index = results_.size(); index < static_cast<std::size_t>(to); ++index) {
      const PlanRow solved = solve_plan_row(plan_, index, nullptr, studies_done);
      results_.push_back(solved.result);
      if (plan_.simulated()) simulations_.push_back(solved.simulation);
      if (plan_.simulate_size) sizes_.push_back(solved.size);
      if (chart_) chart_->add(index, solved.row, solved.result);
      simulation_notes_.add(solved.simulation);
    }
  }

  // Rows from to to - 1 of those solved, a line per row: csv holds the cells as the
  // planning tool's CSV writes them, comma-separated; text as its text table does,
  // tab-separated; kinds one letter per cell.
  val rows_text(double from, double to) const {
    std::string csv, text, kinds;
    for_rows(from, to, [&](const RowView& view) {
      for (std::size_t n = 0; n < columns_.size(); ++n) {
        const Cell cell = columns_[n]->cell(view);
        if (n > 0) {
          csv += ',';
          text += '\t';
        }
        append_separated(cell, csv);
        append_text(cell, text);
        kinds += kind_letter(cell.kind);
      }
      csv += '\n';
      text += '\n';
      kinds += '\n';
    });
    val part = val::object();
    part.set("csv", csv);
    part.set("text", text);
    part.set("kinds", kinds);
    return part;
  }

  // The lines of the planning tool's CSV of rows from to to - 1.
  std::string csv_lines(double from, double to) const {
    std::string csv;
    for_rows(from, to, [&](const RowView& view) {
      for (std::size_t n = 0; n < columns_.size(); ++n) {
        if (n > 0) csv += ',';
        append_separated(columns_[n]->cell(view), csv);
      }
      csv += '\n';
    });
    return csv;
  }

  // The objects of the planning tool's JSON of rows from to to - 1, as it separates them.
  std::string json_objects(double from, double to) const {
    std::string json;
    for_rows(from, to, [&](const RowView& view) {
      if (!json.empty()) json += kJsonBetween;
      append_json_object(columns_, json_keys_, view, json);
    });
    return json;
  }

  // The chart of the rows solved so far, or null when the grid cannot be drawn: {svg,
  // pngWidth, pngHeight, views}. svg is the file gxeplan-table --plot writes for the plan
  // (its default size), the page's download; pngWidth and pngHeight are the pixels of
  // --plot's PNG, which the page draws that SVG into. views are the chart laid out for
  // the page's own widths ({width, height, svg}, narrowest first), its text at the
  // style's sizes in the screen's pixels: the page shows the widest that its figure holds.
  val chart() const {
    if (!chart_) return val::null();
    const Chart& c = chart_->chart();
    val out = val::object();
    const std::string svg = plot::chart_svg(c);
    out.set("svg", svg);
    out.set("pngWidth", std::round(c.width * c.png_scale));
    out.set("pngHeight", std::round(c.height * c.png_scale));
    val views = val::array();
    for (const auto& [width, height] : kViews) {
      Chart view = c;
      view.width = width;
      view.height = height;
      view.text_scale = 1.0;
      val one = val::object();
      one.set("width", width);
      one.set("height", height);
      // At --plot's size the style's sizes are its own: the same file.
      const bool same = width == c.width && height == c.height && plot::text_scale_of(c) == 1.0;
      one.set("svg", same ? svg : plot::chart_svg(view));
      views.call<void>("push", one);
    }
    out.set("views", views);
    return out;
  }

 private:
  // Calls each(view) for the rows solved from from to to - 1, in order.
  template <typename Each>
  void for_rows(double from, double to, Each each) const {
    const std::size_t end = std::min(static_cast<std::size_t>(to), results_.size());
    const RowSimulation none{};
    for (auto index = static_cast<std::size_t>(from); index < end; ++index) {
      const DesignRow row = plan_.grid.row(index);
      each(RowView{row, results_[index], plan_.simulated() ? simulations_[index] : none,
                   plan_.settings.solve, plan_.simulate_size ? &sizes_[index] : nullptr});
    }
  }

  Plan plan_;
  std::vector<RowResult> results_;
  std::vector<RowSimulation> simulations_;  // empty when the plan does not simulate
  std::vector<RowSimulation> sizes_;        // empty when it does not simulate the size
  std::string error_;
  std::vector<const Column*> columns_;
  std::vector<std::string> json_keys_;
  std::vector<std::string> notes_;
  SimulationNotes simulation_notes_;
  std::string chart_error_;
  std::optional<TableChart> chart_;
};

namespace {

// The study options, without their dashes, in the order of the rows.
val option_names() {
  val names = val::array();
  for (Param p : kParamOrder) names.call<void>("push", std::string(option_name(p)));
  return names;
}

}  // namespace

EMSCRIPTEN_BINDINGS(gxeplan_planner) {
  emscripten::class_<PagePlan>("PagePlan")
      .constructor<const val&>()
      .function("error", &PagePlan::error)
      .function("rows", &PagePlan::rows)
      .function("solved", &PagePlan::solved)
      .function("solve", &PagePlan::solve)
      .function("studies", &PagePlan::studies)
      .function("testLine", &PagePlan::test_line)
      .function("notes", &PagePlan::notes)
      .function("chartError", &PagePlan::chart_error)
      .function("columns", &PagePlan::columns)
      .function("keyColumns", &PagePlan::key_columns)
      .function("solveRows", &PagePlan::solve_rows)
      .function("rowsText", &PagePlan::rows_text)
      .function("csvLines", &PagePlan::csv_lines)
      .function("jsonObjects", &PagePlan::json_objects)
      .function("chart", &PagePlan::chart);
  emscripten::function("optionNames", &option_names);
  // How the rows' objects stand in the JSON document, as the planning tool writes it.
  emscripten::constant("jsonStart", std::string(kJsonStart));
  emscripten::constant("jsonBetween", std::string(kJsonBetween));
  emscripten::constant("jsonEnd", std::string(kJsonEnd));
  emscripten::constant("jsonEmptyEnd", std::string(kJsonEmptyEnd));
}

}  // namespace gxeplan::web
