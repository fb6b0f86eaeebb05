#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/grid.h"

#include <cassert>
#include <cmath>
#include <utility>

#include "engine/state/engine_state.h"
#include "engine/state/tables.h"
#include "solve/value_list.h"

namespace gxeplan {
namespace {

// One past the largest number of cases, exact in a double.
constexpr double kCasesBound = static_cast<double>(kMaxCount) + 1.0;

bool whole(double v) { return v - std::trunc(v) == 0.0; }

std::size_t index_of(Param p) { return static_cast<std::size_t>(p); }

constexpr GenotypeModel kGenotypeModels[] = {GenotypeModel::carrier, GenotypeModel::dominant,
                                             GenotypeModel::recessive, GenotypeModel::additive};
constexpr ExposureKind kExposureKinds[] = {ExposureKind::quantiles, ExposureKind::binary,
                                           ExposureKind::normal};

// A share strictly between 0 and 1, written as "not x > 0" so that a value that does not
// compare is refused too.
bool share(double v) { return v < 1.0 && v > 0.0; }

}  // namespace

std::string_view option_name(Param p) {
  switch (p) {
    case Param::genotype:
      return "genotype";
    case Param::exposure:
      return "exposure";
    case Param::k:
      return "k";
    case Param::exposure_prev:
      return "exposure-prev";
    case Param::probg:
      return "probg";
    case Param::maf:
      return "maf";
    case Param::orge:
      return "or-ge";
    case Param::c:
      return "c";
    case Param::oretb:
      return "or-e";
    case Param::orgtb:
      return "or-g";
    case Param::orintb:
      return "ror";
    case Param::ncases:
      return "ncases";
    case Param::power0:
      return "power";
    case Param::alpha:
      return "alpha";
    case Param::test:
      return "test";
    case Param::tail:
      return "tail";
  }
  return "";
}

bool is_named(Param p) {
  return p == Param::genotype || p == Param::exposure || p == Param::test || p == Param::tail;
}

std::string_view genotype_name(GenotypeModel model) {
  switch (model) {
    case GenotypeModel::carrier:
      return "carrier";
    case GenotypeModel::dominant:
      return "dominant";
    case GenotypeModel::recessive:
      return "recessive";
    case GenotypeModel::additive:
      return "additive";
  }
  return "";
}

std::string_view exposure_name(ExposureKind kind) {
  switch (kind) {
    case ExposureKind::quantiles:
      return "quantiles";
    case ExposureKind::binary:
      return "binary";
    case ExposureKind::normal:
      return "normal";
  }
  return "";
}

bool genotype_of(std::string_view name, GenotypeModel& model) {
  for (GenotypeModel m : kGenotypeModels) {
    if (genotype_name(m) == name) {
      model = m;
      return true;
    }
  }
  return false;
}

bool exposure_of(std::string_view name, ExposureKind& kind) {
  for (ExposureKind e : kExposureKinds) {
    if (exposure_name(e) == name) {
      kind = e;
      return true;
    }
  }
  return false;
}

std::string_view name_of(Param p, double value) {
  const int code = static_cast<int>(value);
  if (p == Param::genotype) return genotype_name(static_cast<GenotypeModel>(code));
  if (p == Param::exposure) return exposure_name(static_cast<ExposureKind>(code));
  if (p == Param::test) return test_name(static_cast<TestKind>(code));
  if (p == Param::tail) return tail_name(static_cast<Tail>(code));
  return "";
}

// Written as "not x > bound" where the calculator writes it so, which also refuses a value
// that does not compare.
std::string value_rule(Param p, double v) {
  switch (p) {
    case Param::genotype:
    case Param::exposure:
    case Param::test:
    case Param::tail:
      return "";
    case Param::alpha: {
      double z = 0.0;
      if (critical_value(v, z)) return "";
      // Inside (0, 1) the quantile fails only where alpha/2 underflows to 0.
      return v > 0.0 && v < 1.0 ? "(alpha too small for a finite critical value)"
                                : "(0 < alpha < 1)";
    }
    case Param::k:
      if (!(v > 1.0) || !whole(v) || v > static_cast<double>(kMaxLevels)) {
        return "(k a whole number from 2 to " + std::to_string(kMaxLevels) + ")";
      }
      return "";
    case Param::exposure_prev:
      return share(v) ? "" : "(0 < exposure-prev < 1)";
    case Param::probg:
      if (v >= 1.0 || !(v > 0.0)) return "(0 < probg < 1)";
      return "";
    case Param::maf:
      return share(v) ? "" : "(0 < maf < 1)";
    case Param::orge:
      if (!(v > 0.0)) return "(or-ge > 0)";
      return "";
    case Param::c:
      if (!(v > 0.0)) return "(c > 0)";
      return "";
    case Param::oretb:
      if (!(v > 0.0)) return "(or-e > 0)";
      return "";
    case Param::orgtb:
      if (!(v > 0.0)) return "(or-g > 0)";
      return "";
    case Param::orintb:
      if (!(v > 0.0)) return "(ror > 0)";
      return "";
    case Param::ncases:
      if (!(v > 1.0) || !whole(v) || !(v < kCasesBound)) {
        return "(ncases a whole number from 2 to " + std::to_string(kMaxCount) + ")";
      }
      return "";
    case Param::power0:
      if (v >= 1.0 || !(v > 0.0)) return "(0 < power < 1)";
      return "";
  }
  return "";
}

double zalpha_of(const DesignRow& row) {
  double z = kZalpha;
  critical_value(row.alpha, z);
  return z;
}

void Grid::set(Param p, std::vector<double> values) { values_[index_of(p)] = std::move(values); }

const std::vector<double>& Grid::values(Param p) const { return values_[index_of(p)]; }

std::size_t Grid::rows() const {
  std::size_t rows = 1;
  for (const std::vector<double>& v : values_) {
    if (v.empty()) continue;
    if (v.size() > kMaxRows || rows > kMaxRows / v.size()) return kMaxRows + 1;
    rows *= v.size();
  }
  return rows;
}

DesignRow Grid::row(std::size_t index) const {
  assert(index < rows());
  std::array<double, kParamCount> value{};
  value[index_of(Param::orge)] = 1.0;
  value[index_of(Param::alpha)] = kDefaultAlpha;
  for (std::size_t p = kParamCount; p-- > 0;) {
    const std::vector<double>& v = values_[p];
    if (v.empty()) continue;
    value[p] = v[index % v.size()];
    index /= v.size();
  }
  DesignRow row;
  row.genotype = static_cast<GenotypeModel>(static_cast<int>(value[index_of(Param::genotype)]));
  row.exposure = static_cast<ExposureKind>(static_cast<int>(value[index_of(Param::exposure)]));
  row.k = value[index_of(Param::k)];
  row.exposure_prev = value[index_of(Param::exposure_prev)];
  row.probg = value[index_of(Param::probg)];
  row.maf = value[index_of(Param::maf)];
  row.orge = value[index_of(Param::orge)];
  row.c = value[index_of(Param::c)];
  row.oretb = value[index_of(Param::oretb)];
  row.orgtb = value[index_of(Param::orgtb)];
  row.orintb = value[index_of(Param::orintb)];
  row.ncases = static_cast<std::int32_t>(value[index_of(Param::ncases)]);
  row.power0 = value[index_of(Param::power0)];
  row.alpha = value[index_of(Param::alpha)];
  row.test = static_cast<TestKind>(static_cast<int>(value[index_of(Param::test)]));
  row.tail = static_cast<Tail>(static_cast<int>(value[index_of(Param::tail)]));
  return row;
}

double value_of(const DesignRow& row, Param p) {
  switch (p) {
    case Param::genotype:
      return static_cast<double>(row.genotype);
    case Param::exposure:
      return static_cast<double>(row.exposure);
    case Param::k:
      return row.k;
    case Param::exposure_prev:
      return row.exposure_prev;
    case Param::probg:
      return row.probg;
    case Param::maf:
      return row.maf;
    case Param::orge:
      return row.orge;
    case Param::c:
      return row.c;
    case Param::oretb:
      return row.oretb;
    case Param::orgtb:
      return row.orgtb;
    case Param::orintb:
      return row.orintb;
    case Param::ncases:
      return row.ncases;
    case Param::power0:
      return row.power0;
    case Param::alpha:
      return row.alpha;
    case Param::test:
      return static_cast<double>(row.test);
    case Param::tail:
      return static_cast<double>(row.tail);
  }
  return 0.0;
}

StudyInput study_of(const DesignRow& row, char ans) {
  StudyInput study;
  study.ans = ans;
  study.k = row.k;
  study.probg = row.probg;
  study.c = row.c;
  study.ncases = row.ncases;
  study.oretb = row.oretb;
  study.orgtb = row.orgtb;
  study.orintb = row.orintb;
  study.power0 = row.power0;
  return study;
}

DesignInput design_of(const DesignRow& row) {
  DesignInput design;
  design.genotype = row.genotype;
  design.probg = row.probg;
  design.maf = row.maf;
  design.exposure = row.exposure;
  design.k = row.k;
  design.exposure_prev = row.exposure_prev;
  design.orge = row.orge;
  design.c = row.c;
  design.oretb = row.oretb;
  design.orgtb = row.orgtb;
  design.orintb = row.orintb;
  return design;
}

}  // namespace gxeplan
