#include "table/format.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "dialogue/console/fields.h"
#include "solve/value_list.h"

namespace gxeplan::table {
namespace {

// Significant digits of the reals of the text table that are not given by the user (the
// controls and total of a fractional c·ncases): what a double holds faithfully.
constexpr int kTextDigits = 15;
// Significant digits of a detectable ROR in the text table; CSV and JSON carry it whole.
constexpr int kTextRorDigits = 6;
// A power is at most "1.00000"; a count of the search at most 2147483647.
constexpr std::size_t kPowerWidth = 7;
constexpr std::size_t kCountWidth = 10;
// The widest a six-digit ROR up to 1e6 can be, as "1.23457": to_chars writes "123457"
// without a point and 1e6 as "1e+06", both narrower.
constexpr std::size_t kTextRorWidth = 7;

enum Column : std::size_t {
  kK,
  kProbg,
  kC,
  kOrE,
  kOrG,
  kRor,
  kNcases,
  kNcontrols,
  kTotal,
  kPower,
  kSparse,
  kStatus,
  kSimPower,
  kSimSe
};

std::string general(double v, int digits) {
  char buffer[32];
  const std::to_chars_result w =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits);
  return std::string(buffer, w.ptr);
}

// c·ncases or (c + 1)·ncases; empty when it overflows (c = 1e300), never "inf".
std::string derived(double v, bool text) {
  if (!std::isfinite(v)) return "";
  return text ? general(v, kTextDigits) : shortest(v);
}

std::string integer(std::int64_t n) {
  char buffer[24];
  const std::to_chars_result w = std::to_chars(buffer, buffer + sizeof buffer, n);
  return std::string(buffer, w.ptr);
}

nlohmann::ordered_json finite_or_null(double v) {
  if (!std::isfinite(v)) return nullptr;
  return v;
}

}  // namespace

bool parse_format(std::string_view name, Format& format) {
  if (name == "text") {
    format = Format::text;
  } else if (name == "csv") {
    format = Format::csv;
  } else if (name == "tsv") {
    format = Format::tsv;
  } else if (name == "json") {
    format = Format::json;
  } else {
    return false;
  }
  return true;
}

// The calculator's own field, whose exact half-up rounding the table must match digit for
// digit; ten characters hold any power, and the blanks that right-justify it go.
std::string calculator_power(double power) {
  std::string text = fixed_field(power, 10, 5);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

TableWriter::TableWriter(Format format, const Grid& grid, Solve solve, std::ostream& out,
                         bool simulated)
    : format_(format), solve_(solve), out_(out), simulated_(simulated) {
  for (std::size_t col = 0; col < kStatus; ++col) order_.push_back(col);
  if (simulated_) order_.insert(order_.end(), {kSimPower, kSimSe});
  order_.push_back(kStatus);
  if (format_ == Format::text) measure(grid);
}

TableWriter::Cells TableWriter::header() const {
  Cells names;
  for (std::size_t col = 0; col < kColumnCount; ++col) names[col] = kColumns[col];
  for (std::size_t n = 0; n < kSimulationColumnCount; ++n) {
    names[kColumnCount + n] = kSimulationColumns[n];
  }
  return names;
}

void TableWriter::measure(const Grid& grid) {
  const Cells names = header();
  for (std::size_t col = 0; col < kAllColumns; ++col) width_[col] = names[col].size();
  auto widen = [this](std::size_t col, std::size_t w) {
    if (w > width_[col]) width_[col] = w;
  };
  const Param given[] = {Param::k,     Param::probg,  Param::c,     Param::oretb,
                         Param::orgtb, Param::orintb, Param::ncases};
  const Column column_of[] = {kK, kProbg, kC, kOrE, kOrG, kRor, kNcases};
  for (std::size_t n = 0; n < std::size(given); ++n) {
    for (double v : grid.values(given[n])) widen(column_of[n], shortest(v).size());
  }
  if (solve_ == Solve::detectable_ror) widen(kRor, kTextRorWidth);
  if (solve_ == Solve::sample_size) {
    widen(kNcases, kCountWidth);
    widen(kNcontrols, kCountWidth);
    widen(kTotal, kCountWidth);
  } else {
    for (double c : grid.values(Param::c)) {
      for (double ncases : grid.values(Param::ncases)) {
        widen(kNcontrols, derived(c * ncases, true).size());
        widen(kTotal, derived((c + 1.0) * ncases, true).size());
      }
    }
  }
  widen(kPower, kPowerWidth);
  widen(kSimPower, kPowerWidth);
  widen(kSimSe, kPowerWidth);
}

TableWriter::Cells TableWriter::cells(const DesignRow& row, const RowResult& result,
                                      const RowSimulation& simulation) const {
  const bool text = format_ == Format::text;
  const bool ok = result.status == RowStatus::ok;
  Cells cells;
  cells[kK] = shortest(row.k);
  cells[kProbg] = shortest(row.probg);
  cells[kC] = shortest(row.c);
  cells[kOrE] = shortest(row.oretb);
  cells[kOrG] = shortest(row.orgtb);
  if (solve_ != Solve::detectable_ror) {
    cells[kRor] = shortest(row.orintb);
  } else if (ok) {
    cells[kRor] = text ? general(result.orintb, kTextRorDigits) : shortest(result.orintb);
  }
  if (solve_ != Solve::sample_size) {
    cells[kNcases] = integer(row.ncases);
    cells[kNcontrols] = derived(result.ncontrols, text);
    cells[kTotal] = derived(result.total, text);
  } else if (ok) {
    cells[kNcases] = integer(result.ncases);
    cells[kNcontrols] = integer(static_cast<std::int64_t>(result.ncontrols));
    cells[kTotal] = integer(static_cast<std::int64_t>(result.total));
  }
  if (ok) {
    cells[kPower] = text ? calculator_power(result.power) : shortest(result.power);
    cells[kSparse] = result.sparse ? "yes" : "no";
  }
  if (simulation.done) {
    cells[kSimPower] = text ? calculator_power(simulation.power) : shortest(simulation.power);
    // The standard error with the power's five decimals, so that the two line up.
    cells[kSimSe] = text ? calculator_power(simulation.power_se) : shortest(simulation.power_se);
  }
  cells[kStatus] = status_name(result.status);
  return cells;
}

void TableWriter::begin() {
  switch (format_) {
    case Format::text:
      write_aligned(header());
      break;
    case Format::csv:
    case Format::tsv:
      write_separated(header(), format_ == Format::csv ? ',' : '\t');
      break;
    case Format::json:
      out_ << "[\n";
      break;
  }
}

void TableWriter::write(const DesignRow& row, const RowResult& result,
                        const RowSimulation& simulation) {
  if (format_ == Format::json) {
    write_json(row, result, simulation);
  } else {
    Cells c = cells(row, result, simulation);
    if (format_ == Format::text) {
      write_aligned(c);
    } else {
      write_separated(c, format_ == Format::csv ? ',' : '\t');
    }
  }
  ++rows_written_;
}

void TableWriter::end() {
  if (format_ == Format::json) out_ << (rows_written_ == 0 ? "]\n" : "\n]\n");
  out_.flush();
}

void TableWriter::write_separated(const Cells& cells, char separator) {
  line_.clear();
  for (std::size_t n = 0; n < order_.size(); ++n) {
    if (n > 0) line_.push_back(separator);
    line_ += cells[order_[n]];
  }
  line_.push_back('\n');
  out_ << line_;
}

// Numbers right-aligned under their headers, two blanks apart; the status, last, is
// left-aligned and not padded. A result a row lacks is shown as "-".
void TableWriter::write_aligned(const Cells& cells) {
  line_.clear();
  for (std::size_t n = 0; n < order_.size(); ++n) {
    const std::size_t col = order_[n];
    const std::string_view cell = cells[col].empty() ? std::string_view("-") : cells[col];
    if (n > 0) line_ += "  ";
    if (n + 1 < order_.size() && cell.size() < width_[col]) {
      line_.append(width_[col] - cell.size(), ' ');
    }
    line_ += cell;
  }
  line_.push_back('\n');
  out_ << line_;
}

// One object per row, one row per line, inside a JSON array. Whole numbers (k, the cases,
// and the counts of a search) are JSON integers; a result a row lacks is null.
void TableWriter::write_json(const DesignRow& row, const RowResult& result,
                             const RowSimulation& simulation) {
  const bool ok = result.status == RowStatus::ok;
  nlohmann::ordered_json o;
  o["k"] = static_cast<int>(row.k);
  o["probg"] = row.probg;
  o["c"] = row.c;
  o["or_e"] = row.oretb;
  o["or_g"] = row.orgtb;
  if (solve_ != Solve::detectable_ror) {
    o["ror"] = row.orintb;
  } else if (ok) {
    o["ror"] = result.orintb;
  } else {
    o["ror"] = nullptr;
  }
  if (solve_ != Solve::sample_size) {
    o["ncases"] = row.ncases;
    o["ncontrols"] = finite_or_null(result.ncontrols);
    o["total"] = finite_or_null(result.total);
  } else if (ok) {
    o["ncases"] = result.ncases;
    o["ncontrols"] = static_cast<std::int64_t>(result.ncontrols);
    o["total"] = static_cast<std::int64_t>(result.total);
  } else {
    o["ncases"] = nullptr;
    o["ncontrols"] = nullptr;
    o["total"] = nullptr;
  }
  if (ok) {
    o["power"] = result.power;
    o["sparse"] = result.sparse;
  } else {
    o["power"] = nullptr;
    o["sparse"] = nullptr;
  }
  if (simulated_) {
    o["sim_power"] = simulation.done ? nlohmann::ordered_json(simulation.power) : nullptr;
    o["sim_se"] = simulation.done ? nlohmann::ordered_json(simulation.power_se) : nullptr;
  }
  o["status"] = status_name(result.status);
  if (rows_written_ > 0) out_ << ",\n";
  out_ << o.dump();
}

}  // namespace gxeplan::table
