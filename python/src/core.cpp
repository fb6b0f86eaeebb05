// gxeplan._core: the planning tool's plans (plan/) seen from Python. Arguments arrive as
// the text of the planning tool's options or as NumPy arrays of designs; results leave as
// NumPy arrays by column; a plan's message leaves as a ValueError. The broadcasting and
// the keywords are gxeplan/__init__.py's.
//
// A plan is read and solved without the GIL, so that the interpreter's other threads
// (timers, watchdogs, a user interface) run meanwhile; the solve takes the GIL back only to
// look for Ctrl-C. Nothing Python is touched while it is released: the arrays of designs
// are the module's own copies, held by the call, and the results are plain vectors until
// the GIL is back.

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/shown_text.h"
#include "plan/plan.h"

namespace py = pybind11;

namespace gxeplan {
namespace {

// Designs solved between two conversions into the arrays: their cells stay in the cache.
constexpr std::size_t kDesignsPerChunk = 4096;

// Ctrl-C, looked for between rows and between chunks of simulated studies; the
// KeyboardInterrupt it sets is raised once the solve has returned. Taking the GIL back
// waits, while another thread runs Python, for it to let go: up to the interpreter's
// switch interval of 5 ms, which at each of a million designs of 1.5 us would make 1.5 s
// an hour and more. So it is taken at the first look and then at most once per
// kSignalLookInterval, which a person pressing Ctrl-C does not notice.
constexpr std::chrono::milliseconds kSignalLookInterval{100};

// Per thread: two threads may solve at once now that the GIL is released. seen is kept
// once set: Python runs the handler once, and a later look must still say stop.
struct StopLooks {
  bool seen = false;
  bool looked = false;
  std::chrono::steady_clock::time_point last{};
};
thread_local StopLooks stop_looks;

// Every look of every solve, for the tests: another thread sees by it that a solve is
// running and moving.
std::atomic<std::uint64_t> stop_checks{0};

bool interrupted() {
  stop_checks.fetch_add(1, std::memory_order_relaxed);
  StopLooks& looks = stop_looks;
  if (looks.seen) return true;
  const auto now = std::chrono::steady_clock::now();
  if (looks.looked && now - looks.last < kSignalLookInterval) return false;
  looks.looked = true;
  looks.last = now;
  const py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) looks.seen = true;
  return looks.seen;
}

// Raised with the GIL held, once the solve that was stopped has returned: the exception the
// signal's handler set (KeyboardInterrupt for Ctrl-C).
[[noreturn]] void raise_stopped() {
  if (PyErr_Occurred() == nullptr) PyErr_SetNone(PyExc_KeyboardInterrupt);
  throw py::error_already_set();
}

// A message as a ValueError: whole (py::value_error would cut it at a NUL), its control
// characters escaped as shown() escapes them, so that no message of the module moves the
// cursor or colours a terminal, and bytes that are not UTF-8 written as escapes.
[[noreturn]] void raise_value_error(const std::string& message) {
  const std::string text = without_controls(message);
  const auto value = py::reinterpret_steal<py::object>(
      PyUnicode_DecodeUTF8(text.data(), static_cast<py::ssize_t>(text.size()), "backslashreplace"));
  if (!value) throw py::error_already_set();
  PyErr_SetObject(PyExc_ValueError, value.ptr());
  throw py::error_already_set();
}

Param param_of(const std::string& keyword) {
  Param p{};
  if (!param_of_keyword(keyword, p)) throw py::key_error("no parameter " + keyword);
  return p;
}

// One column of results gathered over chunks of rows, then made one NumPy array.
struct Gathered {
  std::string_view name;
  Cell::Kind kind = Cell::Kind::absent;
  std::vector<double> values;
  std::vector<std::uint8_t> present;
  std::vector<std::string_view> texts;  // for a column of texts only
};

// Adds a chunk of rows to the columns; rows is the number of rows of all the chunks. The
// first chunk's vectors are taken over rather than copied: a grid's one chunk holds every
// row of the plan.
void gather(PlanResults&& chunk, std::size_t rows, std::vector<Gathered>& columns) {
  if (columns.empty()) {
    for (ResultColumn& c : chunk.columns) {
      Gathered& to = columns.emplace_back();
      to.name = c.name;
      to.kind = c.kind;
      to.values = std::move(c.values);
      to.present = std::move(c.present);
      if (to.kind == Cell::Kind::text) to.texts = std::move(c.texts);
      to.values.reserve(rows);
      to.present.reserve(rows);
    }
    return;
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

// Each column's vectors are freed once its array is made, so that the results are not held
// twice over.
py::dict to_dict(std::vector<Gathered>&& columns) {
  py::dict out;
  for (Gathered& column : columns) {
    out[py::str(std::string(column.name))] = to_array(column);
    column = Gathered{};
  }
  return out;
}

// Empty arrays under the column names, for no rows.
py::dict empty_dict(const std::vector<std::string_view>& names) {
  py::dict out;
  for (std::string_view name : names) out[py::str(std::string(name))] = py::array_t<double>(0);
  return out;
}

// The settings by their keywords (solve/parameters.h): a flag True or False, another the
// text of its option or None.
PlanOptions settings_of(const py::dict& given) {
  PlanOptions options;
  for (const SettingSpec& s : settings()) {
    const py::str keyword(std::string(s.keyword));
    if (!given.contains(keyword)) continue;
    const py::object value = given[keyword];
    if (s.flag) {
      if (py::cast<bool>(value)) options.set(s.id, std::string());
    } else if (!value.is_none()) {
      options.set(s.id, py::cast<std::string>(value));
    }
  }
  return options;
}

using Numbers = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Indices = py::array_t<std::uint32_t, py::array::c_style | py::array::forcecast>;

// Designs one by one: numbers maps a keyword to its values (1 or count), names maps one to
// its distinct names and the index of each design's name (1 or count).
py::dict designs_columns(std::size_t count, const py::dict& numbers, const py::dict& names,
                         const py::dict& settings, const std::string& solve) {
  DesignValues values;
  values.count = count;
  for (const SolveSpec& s : kSolves) {
    if (s.name == solve) values.solve = s.solve;
  }
  const PlanOptions given = settings_of(settings);
  values.two_sided = given.two_sided;
  values.simulate = given.simulate;
  values.seed = given.seed;
  values.simulate_size = given.simulate_size;
  values.allow_inflated = given.allow_inflated;
  // Kept alive, and contiguous doubles and indices, while the designs are solved. They are
  // the module's own arrays (gxeplan/__init__.py copies the caller's), so that no other
  // thread writes them while the GIL is released.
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
  std::string error;
  bool stopped = false;
  std::vector<Gathered> columns;
  {
    const py::gil_scoped_release released;
    error = read_designs(values, designs).message;
    stop_looks = StopLooks{};
    for (std::size_t first = 0; error.empty() && first < count; first += kDesignsPerChunk) {
      PlanResults chunk =
          solve_designs(designs, first, std::min(kDesignsPerChunk, count - first), interrupted);
      if (chunk.stopped) {
        stopped = true;
        break;
      }
      gather(std::move(chunk), count, columns);
    }
  }
  if (!error.empty()) raise_value_error(error);
  if (stopped) raise_stopped();
  if (count == 0) return empty_dict(designs.column_names);
  return to_dict(std::move(columns));
}

// A grid crossed as the planning tool crosses its lists: texts maps a keyword to the text
// of its option. The columns, and the notes the planning tool writes before the table.
std::pair<py::dict, std::vector<std::string>> grid_columns(const py::dict& texts,
                                                           const py::dict& settings) {
  PlanOptions options;
  for (const auto& [key, value] : texts) {
    options.set(param_of(py::cast<std::string>(key)), py::cast<std::string>(value));
  }
  const PlanOptions given = settings_of(settings);
  options.two_sided = given.two_sided;
  options.simulate = given.simulate;
  options.seed = given.seed;
  options.simulate_size = given.simulate_size;
  options.allow_inflated = given.allow_inflated;
  Plan plan;
  std::string error;
  bool stopped = false;
  std::vector<Gathered> columns;
  std::vector<std::string> notes;
  {
    const py::gil_scoped_release released;
    error = read_plan(options, plan).message;
    if (error.empty()) {
      stop_looks = StopLooks{};
      PlanResults results = solve_plan(plan, interrupted);
      stopped = results.stopped;
      const std::size_t rows = results.rows;
      if (!stopped) gather(std::move(results), rows, columns);
      notes = direction_notes(plan.grid);
    }
  }
  if (!error.empty()) raise_value_error(error);
  if (stopped) raise_stopped();
  return {to_dict(std::move(columns)), std::move(notes)};
}

// One value of a design as the planning tool reads the text of its option: the value, or
// a ValueError with the tool's message.
double read_number(const std::string& keyword, const std::string& text) {
  const std::string option = "--" + std::string(option_name(param_of(keyword)));
  const ValueList list = parse_value_list(text);
  if (!list.error.empty()) raise_value_error(option + ": " + list.error);
  if (list.values.size() != 1) raise_value_error(option + " takes one value for each design");
  return list.values[0];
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
        for (const ParamSpec& p : parameters()) {
          out.emplace_back(std::string(p.keyword), p.kind == ValueKind::names);
        }
        return out;
      },
      "The keywords of the study parameters in the planning tool's order, each with whether "
      "it takes names.");
  m.def(
      "arguments",
      [] {
        // The arguments of every solve besides its pair, in the faces' order: each with its
        // documentation (code between backquotes), its default (None for an option left
        // out), and whether every design needs it.
        std::vector<std::pair<int, py::dict>> ranked;
        for (const ParamSpec& p : parameters()) {
          if (p.argument_rank == 0) continue;
          py::dict a;
          a["keyword"] = std::string(p.keyword);
          a["named"] = p.kind == ValueKind::names;
          a["setting"] = false;
          a["doc"] = doc_of(p);
          a["required"] = p.need == Need::required && p.takes == nullptr;
          if (!p.default_in_faces) {
            a["default"] = py::none();
          } else if (p.kind == ValueKind::names) {
            a["default"] = std::string(name_of(p.id, p.fallback));
          } else {
            a["default"] = p.fallback;
          }
          ranked.emplace_back(p.argument_rank, std::move(a));
        }
        for (const SettingSpec& s : settings()) {
          py::dict a;
          a["keyword"] = std::string(s.keyword);
          a["named"] = false;
          a["setting"] = true;
          a["doc"] = s.doc;
          a["required"] = false;
          a["default"] = s.flag ? py::object(py::bool_(false)) : py::object(py::none());
          ranked.emplace_back(s.argument_rank, std::move(a));
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        py::list out;
        for (auto& [rank, a] : ranked) out.append(std::move(a));
        return out;
      },
      "The arguments of the solves besides their pairs, in order, as dicts.");
  m.def(
      "solves",
      [] {
        py::list out;
        for (const SolveSpec& s : kSolves) {
          py::dict one;
          one["name"] = std::string(s.name);
          // The parameters of its pair's roles, the binary outcome's pair first, with their
          // documentation.
          py::list pair;
          for (Param p : solve_arguments(s)) {
            pair.append(py::make_tuple(std::string(parameter(p).keyword), doc_of(parameter(p))));
          }
          one["pair"] = std::move(pair);
          const auto keywords = [](SolveRole role) {
            py::list list;
            for (Param p : role_parameters(role)) list.append(std::string(parameter(p).keyword));
            return list;
          };
          one["roles"] = py::make_tuple(keywords(s.first), keywords(s.second));
          out.append(std::move(one));
        }
        return out;
      },
      "The solves, each with its function's name, the parameters of its pair with their "
      "documentation (the binary outcome's two first) and those of each of its two roles.");
  m.def(
      "option",
      [](const std::string& keyword) { return "--" + std::string(option_name(param_of(keyword))); },
      "The planning tool's option of a keyword.");
  m.def(
      "shortest", [](double v) { return shortest(v); },
      "The shortest text that reads back as exactly v.");
  m.def("read_number", &read_number, py::arg("keyword"), py::arg("text"),
        "One value of a design read from its text as the planning tool reads its option.");
  m.def(
      "shown", [](const std::string& text) { return shown(text); }, py::arg("text"),
      "A value as a message shows it: control characters escaped, cut past 40 characters.");
  m.attr("MAX_ROWS") = kMaxRows;
  m.def(
      "_stop_checks", [] { return stop_checks.load(std::memory_order_relaxed); },
      "How many times solves have asked whether to stop: for tests, which see by it from "
      "another thread that a solve runs.");
  m.def("solve_designs", &designs_columns, py::arg("count"), py::arg("numbers"), py::arg("names"),
        py::arg("settings"), py::arg("solve") = std::string(),
        "Designs one by one, for the solve named (its pair must then be given); a dict of "
        "flat columns.");
  m.def("solve_grid", &grid_columns, py::arg("texts"), py::arg("settings"),
        "A grid of the planning tool; its columns and notes.");
}
