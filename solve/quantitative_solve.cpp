#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/quantitative_solve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/state/study_input.h"
#include "sim/boost_math.h"
#include "solve/grid.h"

namespace gxeplan {
namespace {

constexpr double kFewestSubjects = 5.0;
constexpr double kMostSubjects = static_cast<double>(kMaxCount);
// Where the sample-size search starts when the normal approximation gives no guess.
constexpr double kFirstSubjects = 1000.0;
// Relative gain in power from the start to the most subjects that counts as rising: far
// above the rounding noise of a power that does not depend on n (beta_ge 0).
constexpr double kRisingMargin = 1e-6;

// Thrown out of the root search when an evaluation cannot be trusted.
struct NotComputable : std::exception {};

RowResult given_subjects(const DesignRow& row) {
  RowResult result;
  result.nsubjects = row.nsubjects;
  result.total = row.nsubjects;
  result.beta_ge = row.beta_ge;
  return result;
}

// The n at which the normal approximation of the t test reaches the target:
// sqrt(n)·|beta_ge|·sqrt(I)/sigma = zalpha + z_target.
double first_guess(const DesignRow& row, const QuantitativePower& power) {
  const double scale = std::fabs(row.beta_ge) * std::sqrt(power.information()) / power.sigma();
  double z_target = 0.0;
  try {
    z_target =
        boost::math::quantile(boost::math::normal_distribution<double, InDouble>(), row.power0);
  } catch (const std::exception&) {
    return kFirstSubjects;
  }
  const double root = (zalpha_of(row) + z_target) / scale;
  const double n = std::ceil(root * root);
  if (!(scale > 0.0 && root > 0.0 && std::isfinite(n))) return kFirstSubjects;
  return std::clamp(n, kFewestSubjects, kMostSubjects);
}

}  // namespace

RowResult solve_quantitative_power(const DesignRow& row) {
  RowResult result = given_subjects(row);
  result.evaluations = 1;
  QuantitativePower power(row);
  if (!power.build(row.beta_ge) || !power.evaluate(row.nsubjects)) {
    result.status = RowStatus::not_computable;
    return result;
  }
  result.power = power.power();
  result.sparse = power.sparse();
  return result;
}

RowResult solve_quantitative_sample_size(const DesignRow& row) {
  RowResult result;
  result.beta_ge = row.beta_ge;
  QuantitativePower power(row);
  const double target = row.power0;
  bool failed = false;
  // Whether n subjects reach the target; failed when the power cannot be computed.
  const auto reaches = [&](double n) {
    ++result.evaluations;
    if (!power.evaluate(n)) failed = true;
    return !failed && power.power() >= target;
  };
  const auto finish = [&](RowStatus status, double n) {
    result.status = status;
    if (status != RowStatus::ok) return result;
    if (!power.evaluate(n)) {
      result.status = RowStatus::not_computable;
      return result;
    }
    result.nsubjects = static_cast<std::int64_t>(n);
    result.total = n;
    result.power = power.power();
    result.sparse = power.sparse();
    return result;
  };
  if (!power.build(row.beta_ge)) return finish(RowStatus::not_computable, 0.0);

  // A bracket lo < hi of whole numbers, lo short of the target and hi reaching it.
  double hi = first_guess(row, power);
  double lo = hi;
  if (reaches(hi)) {
    for (;;) {
      if (lo == kFewestSubjects) return finish(RowStatus::ok, kFewestSubjects);
      lo = std::max(kFewestSubjects, std::floor(lo / 2.0));
      if (!reaches(lo)) break;
      hi = lo;
    }
  } else {
    double start = power.power();
    if (hi == kMostSubjects && !failed) {
      // The guess is the most subjects already: whether the power still rises there is seen
      // against half as many.
      reaches(std::floor(kMostSubjects / 2.0));
      start = power.power();
      reaches(kMostSubjects);
    }
    for (;;) {
      if (failed) return finish(RowStatus::not_computable, 0.0);
      if (hi == kMostSubjects) {
        const bool rising = power.power() - start > kRisingMargin * start;
        return finish(rising ? RowStatus::too_large : RowStatus::unreachable, 0.0);
      }
      lo = hi;
      hi = std::min(kMostSubjects, 2.0 * hi);
      if (reaches(hi)) break;
    }
  }
  if (failed) return finish(RowStatus::not_computable, 0.0);
  while (hi - lo > 1.0) {
    const double mid = std::floor(lo + (hi - lo) / 2.0);
    if (reaches(mid)) {
      hi = mid;
    } else {
      if (failed) return finish(RowStatus::not_computable, 0.0);
      lo = mid;
    }
  }
  return finish(RowStatus::ok, hi);
}

// Bracketing by doubling |beta_ge|, then Alefeld, Potra and Shi's TOMS 748 (Boost.Math's
// tools::toms748_solve) on power(|beta_ge|) - power0; the far end of the last bracket is
// reported, whose power reaches the target.
RowResult solve_quantitative_detectable(const DesignRow& row) {
  RowResult result = given_subjects(row);
  QuantitativePower power(row);
  const double direction = row.tail == Tail::lower ? -1.0 : 1.0;
  const double target = row.power0;
  const auto evaluate = [&](double size) {
    ++result.evaluations;
    return power.build(direction * size) && power.evaluate(row.nsubjects);
  };
  const auto finish = [&](RowStatus status, double size) {
    result.status = status;
    if (status != RowStatus::ok) return result;
    if (!evaluate(size)) {
      result.status = RowStatus::not_computable;
      return result;
    }
    result.beta_ge = direction * size;
    result.power = power.power();
    result.sparse = power.sparse();
    return result;
  };

  if (!evaluate(0.0)) return finish(RowStatus::not_computable, 0.0);
  if (power.power() >= target) return finish(RowStatus::ok, 0.0);
  const double cap = kBetaCap * power.sigma();
  double lo = 0.0;
  double power_lo = power.power();
  // One standard error of the estimate at these subjects.
  double hi = std::min(cap, power.sigma() / std::sqrt(row.nsubjects * power.information()));
  double power_hi = 0.0;
  for (;;) {
    if (!evaluate(hi)) return finish(RowStatus::not_computable, 0.0);
    power_hi = power.power();
    if (power_hi >= target) break;
    if (hi == cap) return finish(RowStatus::unreachable, 0.0);
    lo = hi;
    power_lo = power_hi;
    hi = std::min(2.0 * hi, cap);
  }
  if (power_hi == target) return finish(RowStatus::ok, hi);
  const auto excess = [&](double size) {
    if (!evaluate(size)) throw NotComputable{};
    return power.power() - target;
  };
  const auto close_enough = [](double a, double b) {
    return std::fabs(b - a) <= kBetaTolerance * std::fabs(b);
  };
  std::uintmax_t iterations = kBetaMaxIterations;
  std::pair<double, double> bracket{lo, hi};
  try {
    bracket = boost::math::tools::toms748_solve(excess, lo, hi, power_lo - target,
                                                power_hi - target, close_enough, iterations);
  } catch (const std::exception&) {
    return finish(RowStatus::not_computable, 0.0);
  }
  return finish(RowStatus::ok, bracket.second);
}

RowResult solve_quantitative_row(const DesignRow& row, Solve solve) {
  switch (solve) {
    case Solve::power:
      return solve_quantitative_power(row);
    case Solve::sample_size:
      return solve_quantitative_sample_size(row);
    case Solve::detectable_ror:
      break;
  }
  return solve_quantitative_detectable(row);
}

}  // namespace gxeplan
