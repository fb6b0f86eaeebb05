// gxeplan._core: the planning tool's plans (plan/) seen from Python. Arguments arrive as
// the text of the planning tool's options or as NumPy arrays of designs; results leave as
// NumPy arrays by column; a plan's message leaves as a ValueError. The broadcasting and
// the keywords are gxeplan/__init__.py's.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "plan/plan.h"

namespace py = pybind11;

namespace gxeplan {
namespace {

// Designs solved between two conversions into the arrays: their cells stay in the cache.
constexpr std::size_t kDesignsPerChunk = 4096;

// Ctrl-C, seen between rows and between chunks of simulated studies; the
// KeyboardInterrupt it sets is raised once the solve has returned. Kept once seen: Python
// runs the handler once, and a later look must still say stop.
bool stop_seen = false;
bool interrupted() {
  if (!stop_seen && PyErr_CheckSignals() != 0) stop_seen = true;
  return stop_seen;
}

// The keyword of a parameter: its option with '_' for '-' ("or-e" -> "or_e").
std::string keyword_of(Param p) {
  std::string name(option_name(p));
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

Param param_of(const std::string& keyword) {
  for (Param p : kParamOrder) {
    if (keyword_of(p) == keyword) return p;
  }
  throw py::key_error("no parameter " + keyword);
}

// One column of results gathered over chunks of rows, then made one NumPy array.
struct Gathered {
  std::string_view name;
  Cell::Kind kind = Cell::Kind::absent;
  std::vector<double> values;
  std::vector<std::uint8_t> present;
  std::vector<std::string_view> texts;  // for a column of texts only
};

// Adds a chunk of rows to the columns; rows is the number of rows of all the chunks.
void gather(const PlanResults& chunk, std::size_t rows, std::vector<Gathered>& columns) {
  if (columns.empty()) {
    for (const ResultColumn& c : chunk.columns) {
      columns.push_back({.name = c.name});
      columns.back().values.reserve(rows);
      columns.back().present.reserve(rows);
    }
  }
  for (std::size_t n = 0; n < chunk.columns.size(); ++n) {
    const ResultColumn& from = chunk.columns[n];
    Gathered& to = columns[n];
    if (to.kind == Cell::Kind::absent) to.kind = from.kind;
    to.values.insert(to.values.end(), from.values.begin(), from.values.end());
    to.present.insert(to.present.end(), from.present.begin(), from.present.end());
    if (to.kind == Cell::Kind::text) {
      to.texts.resize(to.values.size() - from.values.size());
      if (from.kind == Cell::Kind::text) {
        to.texts.insert(to.texts.end(), from.texts.begin(), from.texts.end());
      }
      to.texts.resize(to.values.size());
    }
  }
}

// As pandas.read_csv types the planning tool's CSV: whole numbers as int64, reals as
// float64, yes/no as bool, names as str; a column with rows that have no value holds
// float64 with NaN there (for yes/no 1.0 and 0.0).
py::array to_array(const Gathered& column) {
  const std::size_t rows = column.values.size();
  const bool whole =
      std::all_of(column.present.begin(), column.present.end(), [](std::uint8_t p) { return p; });
  if (column.kind == Cell::Kind::text) {
    std::size_t width = 1;
    for (std::string_view t : column.texts) width = std::max(width, t.size());
    py::array out(py::dtype("<U" + std::to_string(width)),
                  std::vector<py::ssize_t>{static_cast<py::ssize_t>(rows)});
    auto* chars = static_cast<char32_t*>(out.mutable_data());
    std::fill(chars, chars + rows * width, U'\0');
    for (std::size_t r = 0; r < column.texts.size(); ++r) {
      const std::string_view t = column.texts[r];
      for (std::size_t j = 0; j < t.size(); ++j) {
        chars[r * width + j] = static_cast<unsigned char>(t[j]);
      }
    }
    return out;
  }
  if (whole && column.kind == Cell::Kind::integer) {
    py::array_t<std::int64_t> out(rows);
    std::int64_t* v = out.mutable_data();
    for (std::size_t r = 0; r < rows; ++r) v[r] = static_cast<std::int64_t>(column.values[r]);
    return out;
  }
  if (whole && column.kind == Cell::Kind::boolean) {
    py::array_t<bool> out(rows);
    bool* v = out.mutable_data();
    for (std::size_t r = 0; r < rows; ++r) v[r] = column.values[r] != 0.0;
    return out;
  }
  py::array_t<double> out(rows);
  double* v = out.mutable_data();
  for (std::size_t r = 0; r < rows; ++r) {
    v[r] = column.present[r] ? column.values[r] : std::numeric_limits<double>::quiet_NaN();
  }
  return out;
}

py::dict to_dict(const std::vector<Gathered>& columns) {
  py::dict out;
  for (const Gathered& column : columns) out[py::str(std::string(column.name))] = to_array(column);
  return out;
}

// Empty arrays under the column names, for no rows.
py::dict empty_dict(const std::vector<std::string_view>& names) {
  py::dict out;
  for (std::string_view name : names) out[py::str(std::string(name))] = py::array_t<double>(0);
  return out;
}

void raise_if(const PlanReading& reading) {
  if (!reading.read()) throw py::value_error(reading.message);
}

using Numbers = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Indices = py::array_t<std::uint32_t, py::array::c_style | py::array::forcecast>;

// Designs one by one: numbers maps a keyword to its values (1 or count), names maps one to
// its distinct names and the index of each design's name (1 or count).
py::dict designs_columns(std::size_t count, const py::dict& numbers, const py::dict& names,
                         bool two_sided, std::optional<std::string> simulate,
                         std::optional<std::string> seed) {
  DesignValues values;
  values.count = count;
  values.two_sided = two_sided;
  values.simulate = std::move(simulate);
  values.seed = std::move(seed);
  // Kept alive, and contiguous doubles and indices, while the designs are solved.
  std::vector<Numbers> number_arrays;
  std::vector<Indices> index_arrays;
  const auto check_size = [&](const std::string& keyword, std::size_t size) {
    if (size != 1 && size != count) {
      throw py::value_error(keyword + ": " + std::to_string(size) + " values for " +
                            std::to_string(count) + " designs");
    }
  };
  for (const auto& [key, value] : numbers) {
    const std::string keyword = py::cast<std::string>(key);
    const Param p = param_of(keyword);
    Numbers array = py::cast<Numbers>(value);
    if (array.ndim() != 1) throw py::value_error(keyword + ": the values must be flat");
    check_size(keyword, static_cast<std::size_t>(array.size()));
    values.set_numbers(p, {array.data(), static_cast<std::size_t>(array.size())});
    number_arrays.push_back(std::move(array));
  }
  for (const auto& [key, value] : names) {
    const std::string keyword = py::cast<std::string>(key);
    const Param p = param_of(keyword);
    const auto [list, index_object] =
        py::cast<std::pair<std::vector<std::string>, py::object>>(value);
    Indices index = py::cast<Indices>(index_object);
    if (index.ndim() != 1) throw py::value_error(keyword + ": the indices must be flat");
    check_size(keyword, static_cast<std::size_t>(index.size()));
    const std::uint32_t* data = index.data();
    if (std::any_of(data, data + index.size(), [&](std::uint32_t i) { return i >= list.size(); })) {
      throw py::value_error(keyword + ": an index beyond its names");
    }
    values.set_names(p, list, {data, static_cast<std::size_t>(index.size())});
    index_arrays.push_back(std::move(index));
  }

  Designs designs;
  raise_if(read_designs(values, designs));
  stop_seen = false;
  if (count == 0) return empty_dict(designs.column_names);
  std::vector<Gathered> columns;
  for (std::size_t first = 0; first < count; first += kDesignsPerChunk) {
    const PlanResults chunk =
        solve_designs(designs, first, std::min(kDesignsPerChunk, count - first), interrupted);
    if (chunk.stopped) throw py::error_already_set();
    gather(chunk, count, columns);
  }
  return to_dict(columns);
}

// A grid crossed as the planning tool crosses its lists: texts maps a keyword to the text
// of its option. The columns, and the notes the planning tool writes before the table.
std::pair<py::dict, std::vector<std::string>> grid_columns(const py::dict& texts, bool two_sided,
                                                           std::optional<std::string> simulate,
                                                           std::optional<std::string> seed) {
  PlanOptions options;
  for (const auto& [key, value] : texts) {
    options.set(param_of(py::cast<std::string>(key)), py::cast<std::string>(value));
  }
  options.two_sided = two_sided;
  options.simulate = std::move(simulate);
  options.seed = std::move(seed);
  Plan plan;
  raise_if(read_plan(options, plan));
  stop_seen = false;
  const PlanResults results = solve_plan(plan, interrupted);
  if (results.stopped) throw py::error_already_set();
  std::vector<Gathered> columns;
  gather(results, results.rows, columns);
  return {to_dict(columns), direction_notes(plan.grid)};
}

}  // namespace
}  // namespace gxeplan

PYBIND11_MODULE(_core, m) {
  using namespace gxeplan;
  m.doc() = "The planning tool's plans for gxeplan's Python functions.";
  m.def(
      "parameters",
      [] {
        std::vector<std::pair<std::string, bool>> out;
        for (Param p : kParamOrder) out.emplace_back(keyword_of(p), is_named(p));
        return out;
      },
      "The keywords of the study parameters in the planning tool's order, each with whether "
      "it takes names.");
  m.def(
      "option",
      [](const std::string& keyword) { return "--" + std::string(option_name(param_of(keyword))); },
      "The planning tool's option of a keyword.");
  m.def(
      "shortest", [](double v) { return shortest(v); },
      "The shortest text that reads back as exactly v.");
  m.def("solve_designs", &designs_columns, py::arg("count"), py::arg("numbers"), py::arg("names"),
        py::arg("two_sided"), py::arg("simulate"), py::arg("seed"),
        "Designs one by one; a dict of flat columns.");
  m.def("solve_grid", &grid_columns, py::arg("texts"), py::arg("two_sided"), py::arg("simulate"),
        py::arg("seed"), "A grid of the planning tool; its columns and notes.");
}
