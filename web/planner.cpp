// The planner page's binding to the shared plan: the page's fields (text in the planning
// tool's syntax, keyed by its option names) in, and the planning tool's messages, columns,
// cells and chart out. Nothing is decided here: every rule, column and figure comes from
// plan/ and the floors under it, so that the page shows what gxeplan-table writes.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plan/json_rows.h"
#include "plan/plan.h"
#include "plan/simulation_notes.h"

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

std::string solve_key(Solve solve) {
  switch (solve) {
    case Solve::power:
      return "power";
    case Solve::sample_size:
      return "sample-size";
    case Solve::detectable_ror:
      return "detectable-ror";
  }
  return "";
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

val number_or_null(const std::optional<double>& v) { return v ? val(*v) : val::null(); }

val texts(const std::vector<std::string>& list) {
  val array = val::array();
  for (const std::string& s : list) array.call<void>("push", s);
  return array;
}

}  // namespace

// A plan read from the page's fields, solved a range of rows at a time, so that the Worker
// can report progress between ranges.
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
  std::string solve() const { return solve_key(plan_.settings.solve); }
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

  // Rows from to to - 1: {csv, text, kinds, json, notes}, a line per row. csv holds the
  // cells as the planning tool's CSV writes them, comma-separated; text as its text table
  // does, tab-separated; kinds one letter per cell; json each row's object as its JSON
  // writes it; notes are notes() once these rows are solved.
  val solve_rows(double from, double to) {
    std::string csv, text, kinds, json;
    for (auto index = static_cast<std::size_t>(from); index < static_cast<std::size_t>(to);
         ++index) {
      const PlanRow solved = solve_plan_row(plan_, index, nullptr, studies_done);
      const RowView view = solved.view();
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
      append_json_object(columns_, json_keys_, view, json);
      json += '\n';
      if (chart_) chart_->add(index, solved.row, solved.result);
      simulation_notes_.add(solved.simulation);
    }
    val part = val::object();
    part.set("csv", csv);
    part.set("text", text);
    part.set("kinds", kinds);
    part.set("json", json);
    part.set("notes", notes());
    return part;
  }

  // The chart of the rows solved so far, or null when the grid cannot be drawn.
  val chart() const {
    if (!chart_) return val::null();
    const Chart& c = chart_->chart();
    val out = val::object();
    out.set("title", c.title);
    out.set("subtitle", c.subtitle);
    out.set("xLabel", c.x_label);
    out.set("yLabel", c.y_label);
    out.set("yAuto", c.y_auto);
    out.set("yMin", c.y_min);
    out.set("yMax", c.y_max);
    out.set("yLog", c.y_scale == ChartScale::log);
    out.set("xLog", c.x_scale == ChartScale::log);
    out.set("reference", number_or_null(c.reference));
    out.set("target", number_or_null(c.target));
    out.set("targetLabel", c.target_label);
    out.set("legendTitle", c.legend_title);
    out.set("sparseLabel", c.sparse_label);
    val series = val::array();
    for (const ChartSeries& s : c.series) {
      val xs = val::array(), ys = val::array(), sparse = val::array();
      for (const ChartPoint& p : s.points) {
        xs.call<void>("push", p.x);
        ys.call<void>("push", p.y);
        sparse.call<void>("push", p.sparse);
      }
      val one = val::object();
      one.set("name", s.name);
      one.set("x", xs);
      one.set("y", ys);
      one.set("sparse", sparse);
      series.call<void>("push", one);
    }
    out.set("series", series);
    return out;
  }

 private:
  Plan plan_;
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
      .function("solve", &PagePlan::solve)
      .function("studies", &PagePlan::studies)
      .function("testLine", &PagePlan::test_line)
      .function("notes", &PagePlan::notes)
      .function("chartError", &PagePlan::chart_error)
      .function("columns", &PagePlan::columns)
      .function("solveRows", &PagePlan::solve_rows)
      .function("chart", &PagePlan::chart);
  emscripten::function("optionNames", &option_names);
  // How the rows' objects stand in the JSON document, as the planning tool writes it.
  emscripten::constant("jsonStart", std::string(kJsonStart));
  emscripten::constant("jsonBetween", std::string(kJsonBetween));
  emscripten::constant("jsonEnd", std::string(kJsonEnd));
  emscripten::constant("jsonEmptyEnd", std::string(kJsonEmptyEnd));
}

}  // namespace gxeplan::web
