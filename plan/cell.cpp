#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/cell.h"

#include <charconv>
#include <cmath>

#include "engine/number_fields.h"
#include "solve/value_list.h"

namespace gxeplan {
namespace {

// Significant digits of the reals of the text table that are not given by the user (the
// controls and total of a fractional c·ncases): what a double holds faithfully.
constexpr int kDerivedDigits = 15;
// Significant digits of a detectable ROR in the text table; CSV and JSON carry it whole.
constexpr int kRorDigits = 6;

void append_general(double v, int digits, std::string& line) {
  char buffer[32];
  const std::to_chars_result w =
      std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, digits);
  line.append(buffer, w.ptr);
}

void append_integer(std::int64_t n, std::string& line) {
  char buffer[24];
  const std::to_chars_result w = std::to_chars(buffer, buffer + sizeof buffer, n);
  line.append(buffer, w.ptr);
}

std::string_view yes_no(bool b) { return b ? "yes" : "no"; }

}  // namespace

Cell real_cell(double v, TextDigits digits) {
  if (!std::isfinite(v)) return absent_cell();
  return {.kind = Cell::Kind::real, .real = v, .digits = digits};
}

// The calculator's own field, whose exact half-up rounding the table must match digit for
// digit; ten characters hold any power, and the blanks that right-justify it go.
std::string calculator_power(double power) {
  std::string text = fixed_field(power, 10, 5);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

void append_text(const Cell& cell, std::string& line) {
  switch (cell.kind) {
    case Cell::Kind::absent:
      line += '-';
      return;
    case Cell::Kind::integer:
      append_integer(cell.integer, line);
      return;
    case Cell::Kind::real:
      switch (cell.digits) {
        case TextDigits::shortest:
          line += shortest(cell.real);
          return;
        case TextDigits::calculator:
          line += calculator_power(cell.real);
          return;
        case TextDigits::ror:
          append_general(cell.real, kRorDigits, line);
          return;
        case TextDigits::derived:
          append_general(cell.real, kDerivedDigits, line);
          return;
      }
      return;
    case Cell::Kind::text:
      line += cell.text;
      return;
    case Cell::Kind::boolean:
      line += yes_no(cell.boolean);
      return;
  }
}

void append_separated(const Cell& cell, std::string& line) {
  switch (cell.kind) {
    case Cell::Kind::absent:
      return;
    case Cell::Kind::integer:
      append_integer(cell.integer, line);
      return;
    case Cell::Kind::real:
      line += shortest(cell.real);
      return;
    case Cell::Kind::text:
      line += cell.text;
      return;
    case Cell::Kind::boolean:
      line += yes_no(cell.boolean);
      return;
  }
}

}  // namespace gxeplan
