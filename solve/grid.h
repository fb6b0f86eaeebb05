#pragma once
// The grid of a planning table: the values of every study parameter, and the rows, every
// combination of them, in a fixed order.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/design/design_input.h"
#include "engine/state/study_input.h"
#include "engine/test_power.h"
#include "solve/critical_value.h"

namespace gxeplan {

// The parameters in the order of the rows: the first varies slowest, the last fastest.
// The genotype model and the exposure kind are held as the values of their enumerations.
enum class Param {
  genotype,
  exposure,
  k,
  exposure_prev,
  probg,
  maf,
  orge,
  c,
  oretb,
  orgtb,
  orintb,
  ncases,
  power0,
  alpha,
  test,
  tail,
};
inline constexpr std::size_t kParamCount = 16;
// Every parameter, in the order of the enumeration: the order of the options in the help,
// of the columns, and of the grid, the first varying slowest.
inline constexpr std::array<Param, kParamCount> kParamOrder = {
    Param::genotype, Param::exposure, Param::k,      Param::exposure_prev,
    Param::probg,    Param::maf,      Param::orge,   Param::c,
    Param::oretb,    Param::orgtb,    Param::orintb, Param::ncases,
    Param::power0,   Param::alpha,    Param::test,   Param::tail};

// The option that sets the parameter, without its dashes: "genotype", "exposure", "k",
// "exposure-prev", "probg", "maf", "or-ge", "c", "or-e", "or-g", "ror", "ncases", "power",
// "alpha", "test", "tail".
std::string_view option_name(Param p);

// Whether the parameter's values are names (the genotype model, the exposure kind, the
// test and the tail).
bool is_named(Param p);

// The names of the genotype models and exposure kinds, as the options take them.
std::string_view genotype_name(GenotypeModel model);
std::string_view exposure_name(ExposureKind kind);
// The model or kind of a name; false for a name that is none.
bool genotype_of(std::string_view name, GenotypeModel& model);
bool exposure_of(std::string_view name, ExposureKind& kind);
// A named parameter's value as its name.
std::string_view name_of(Param p, double value);

// Empty when v is a valid value of p; otherwise the rule it breaks, as "(0 < probg < 1)".
// The rules are those of the calculator's entries, with k at most 100 and ncases below 2^31.
std::string value_rule(Param p, double v);

// One row: a study design, with ncases or power0 at 0 (and orintb at 0) when the solve
// does not take them, and the values a design does not use at 0.
struct DesignRow {
  GenotypeModel genotype = GenotypeModel::carrier;
  ExposureKind exposure = ExposureKind::quantiles;
  double k = 0.0;
  double exposure_prev = 0.0;
  double probg = 0.0;
  double maf = 0.0;
  double orge = 1.0;
  double c = 0.0;
  double oretb = 0.0;
  double orgtb = 0.0;
  double orintb = 0.0;
  std::int32_t ncases = 0;
  double power0 = 0.0;
  double alpha = kDefaultAlpha;  // the two-sided level that sets the critical value
  TestKind test = TestKind::wald_null;
  Tail tail = Tail::upper;
};

// The critical value of the row's level: the upper alpha/2 quantile of the standard normal
// distribution (the calculator's constant at 0.05).
double zalpha_of(const DesignRow& row);

// The row's value of p (ncases as a real, a named parameter as its enumeration's value).
double value_of(const DesignRow& row, Param p);

// The calculator's record of the same answers, in the mode ans (the calculator's design).
StudyInput study_of(const DesignRow& row, char ans);

// The row's design, for the engine.
DesignInput design_of(const DesignRow& row);

class Grid {
 public:
  // A parameter left without values is not part of the rows. The genotype model, the
  // exposure kind, the association among controls, the level, the test and the tail have
  // their defaults (carrier, quantiles, 1, 0.05, wald-null, upper) when they are not set.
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
