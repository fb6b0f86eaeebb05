#pragma once
// The grid of a planning table: the values of every study parameter, and the rows, every
// combination of them, in a fixed order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/state/study_input.h"

namespace gxeplan {

// The parameters in the order of the rows: the first varies slowest, the last fastest.
enum class Param { k, probg, c, oretb, orgtb, orintb, ncases, power0 };
inline constexpr std::size_t kParamCount = 8;
// Every parameter, in the order of the enumeration: the order of the options in the help,
// and of the grid, the first varying slowest.
inline constexpr std::array<Param, kParamCount> kParamOrder = {
    Param::k,     Param::probg,  Param::c,      Param::oretb,
    Param::orgtb, Param::orintb, Param::ncases, Param::power0};

// The option that sets the parameter, without its dashes: "k", "probg", "c", "or-e",
// "or-g", "ror", "ncases", "power".
std::string_view option_name(Param p);

// Empty when v is a valid value of p; otherwise the rule it breaks, as "(0 < probg < 1)".
// The rules are those of the calculator's entries, with k at most 100 and ncases below 2^31.
std::string value_rule(Param p, double v);

// One row: a study design, with ncases or power0 at 0 (and orintb at 0) when the solve
// does not take them.
struct DesignRow {
  double k = 0.0;
  double probg = 0.0;
  double c = 0.0;
  double oretb = 0.0;
  double orgtb = 0.0;
  double orintb = 0.0;
  std::int32_t ncases = 0;
  double power0 = 0.0;
};

// The row's value of p (ncases as a real).
double value_of(const DesignRow& row, Param p);

// The calculator's record of the same answers, in the mode ans.
StudyInput study_of(const DesignRow& row, char ans);

class Grid {
 public:
  // A parameter left without values is not part of the rows.
  void set(Param p, std::vector<double> values);
  const std::vector<double>& values(Param p) const;
  bool has(Param p) const { return !values(p).empty(); }

  // The product of the numbers of values of the parameters that have any; saturates at
  // kMaxRows + 1, so that a grid too large to be written is seen without overflow.
  std::size_t rows() const;

  // Row index, 0 <= index < rows(): index read as a mixed-radix number whose last digit is
  // the last parameter with values.
  DesignRow row(std::size_t index) const;

 private:
  std::array<std::vector<double>, kParamCount> values_{};
};

}  // namespace gxeplan
