#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/solve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "engine/hand_over.h"
#include "engine/sample_size_search.h"
#include "engine/state/study_input.h"
#include "sim/boost_math.h"
#include "solve/quantitative_solve.h"
#include "solve/row_power.h"
#include "solve/tests.h"

namespace gxeplan {
namespace {

// Thrown out of a root search when an evaluation cannot be trusted. Boost's own
// evaluation_error ends the search the same way: the row is not computable.
struct NotComputable : std::exception {};

RowStatus status_of(SearchStatus status) {
  switch (status) {
    case SearchStatus::converged:
      return RowStatus::ok;
    case SearchStatus::unreachable:
      return RowStatus::unreachable;
    case SearchStatus::too_large:
      return RowStatus::too_large;
    case SearchStatus::not_computable:
      break;
  }
  return RowStatus::not_computable;
}

// The power at a given number of cases as a function of the distance t of log ROR from 0
// in the direction the test detects, each call building the model afresh for ROR =
// exp(t), or exp(-t) for the lower tail.
class PowerAtRor {
 public:
  explicit PowerAtRor(const DesignRow& row)
      : power_(row),
        ntot_(total_sample_size(row.c, row.ncases)),
        direction_(row.tail == Tail::lower ? -1.0 : 1.0) {}

  // False when the variances at this ROR cannot be trusted.
  bool evaluate(double log_ror) {
    ror_ = std::exp(direction_ * log_ror);
    ++evaluations_;
    return power_.build(ror_) && power_.evaluate(ntot_);
  }

  double ror() const { return ror_; }
  double power() const { return power_.power(); }
  bool sparse() const { return power_.sparse(); }
  double pass() const { return power_.pass(); }
  double bias() const { return power_.bias(); }
  int evaluations() const { return evaluations_; }

 private:
  RowPower power_;
  double ntot_;
  double direction_;
  double ror_ = 0.0;
  int evaluations_ = 0;
};

}  // namespace

std::string_view status_name(RowStatus status) {
  switch (status) {
    case RowStatus::ok:
      return "ok";
    case RowStatus::not_computable:
      return "not computable";
    case RowStatus::unreachable:
      return "unreachable";
    case RowStatus::too_large:
      return "too large";
    case RowStatus::inapplicable:
      return "inapplicable";
  }
  return "";
}

std::string_view status_text(const RowResult& result) {
  if (result.status == RowStatus::ok && result.inflated) return kInflatedStatus;
  return result.status == RowStatus::inapplicable ? result.reason : status_name(result.status);
}

const SolveSpec& solve_spec(Solve solve) {
  for (const SolveSpec& s : kSolves) {
    if (s.solve == solve) return s;
  }
  return kSolves[0];
}

std::vector<Param> role_parameters(SolveRole role) {
  std::vector<Param> out;
  for (const ParamSpec& p : parameters()) {
    if (p.role == role) out.push_back(p.id);
  }
  return out;
}

// The binary outcome's pair first, so that a call of the pair by position keeps its place.
std::vector<Param> solve_arguments(const SolveSpec& solve) {
  const std::vector<Param> first = role_parameters(solve.first);
  const std::vector<Param> second = role_parameters(solve.second);
  std::vector<Param> out;
  const std::size_t most = std::max(first.size(), second.size());
  for (std::size_t n = 0; n < most; ++n) {
    if (n < first.size()) out.push_back(first[n]);
    if (n < second.size()) out.push_back(second[n]);
  }
  return out;
}

namespace {

// The screenings after which a case-only or empirical-Bayes test does not keep the level,
// and the words of each combination.
struct Inflation {
  Screen screen;
  TestKind test;
  std::string_view reason;
  std::string_view refusal;
};
constexpr Inflation kInflations[] = {
    {Screen::correlation, TestKind::case_only, "correlation screening inflates case-only",
     "--screen correlation with --test case-only does not keep the family-wise level: a SNP "
     "without interaction passes the screening and the test together (Dai et al. 2012); give "
     "--allow-inflated to compute it anyway"},
    {Screen::correlation, TestKind::eb, "correlation screening inflates eb",
     "--screen correlation with --test eb does not keep the family-wise level: a SNP without "
     "interaction passes the screening and the test together (Dai et al. 2012); give "
     "--allow-inflated to compute it anyway"},
    {Screen::chisq, TestKind::case_only, "chisq screening inflates case-only",
     "--screen chisq with --test case-only does not keep the family-wise level: a SNP without "
     "interaction passes the screening and the test together (Dai et al. 2012); give "
     "--allow-inflated to compute it anyway"},
    {Screen::chisq, TestKind::eb, "chisq screening inflates eb",
     "--screen chisq with --test eb does not keep the family-wise level: a SNP without "
     "interaction passes the screening and the test together (Dai et al. 2012); give "
     "--allow-inflated to compute it anyway"},
};

constexpr std::string_view kJointScreened = "joint takes no screening";
constexpr std::string_view kJointScreenedRefusal =
    "--test joint tests the genotype's main effect with the interaction, which a screening "
    "looks at too: it takes --screen none only";
constexpr std::string_view kScanWithError = "measurement error takes no scan";
constexpr std::string_view kScanWithErrorRefusal =
    "--screen, --test eb and --prevalence are planned for a genotype and an exposure "
    "measured without error and the coding analysed: give the error options at their "
    "defaults, or --screen none, another test and a rare disease";
constexpr std::string_view kCodominantScreened = "codominant takes no screening";
constexpr std::string_view kCodominantScreenedRefusal =
    "--genotype codominant is tested by a 2-df test of its two interaction terms, which no "
    "screening of a scan is formed for: it takes --screen none only";

}  // namespace

Applicability row_applicability(const DesignRow& row, const SolveSettings& settings) {
  // The outcome's, the coding's and the test's own reasons first (solve/tests.h).
  if (const Inapplicability i = inapplicability(row); !i.status.empty()) {
    return {i.status, i.refusal};
  }
  // A scan's screenings, the empirical-Bayes test and a common disease's controls are
  // formed for what is measured without error; their figures with error are not checked.
  const bool scanned = row.screen != Screen::none || row.test == TestKind::eb ||
                       (row.population && row.prevalence > 0.0);
  if (scanned && !measured_without_error(design_of(row)))
    return {kScanWithError, kScanWithErrorRefusal};
  if (row.screen == Screen::none) return {};
  if (row.test == TestKind::joint) return {kJointScreened, kJointScreenedRefusal};
  if (row.genotype == GenotypeModel::codominant) {
    return {kCodominantScreened, kCodominantScreenedRefusal};
  }
  for (const Inflation& i : kInflations) {
    if (i.screen != row.screen || i.test != row.test) continue;
    if (settings.allow_inflated) return {{}, {}, true};
    return {i.reason, i.refusal};
  }
  return {};
}

bool row_applies(const DesignRow& row, const SolveSettings& settings) {
  return row_applicability(row, settings).reason.empty();
}

std::vector<std::string_view> scan_reasons() {
  std::vector<std::string_view> reasons{kJointScreened, kCodominantScreened, kScanWithError};
  for (const Inflation& i : kInflations) reasons.push_back(i.reason);
  return reasons;
}

// The calculator's power mode: ntot = (c + 1)·ncases, the model, one evaluation and the
// sparse-cell check.
RowResult solve_power(const DesignRow& row) {
  RowResult result;
  result.orintb = row.orintb;
  result.ncases = row.ncases;
  result.ncontrols = row.c * row.ncases;
  result.total = total_sample_size(row.c, row.ncases);
  result.evaluations = 1;
  RowPower power(row);
  if (!power.build(row.orintb) || !power.evaluate(result.total)) {
    result.status = RowStatus::not_computable;
    return result;
  }
  result.power = power.power();
  result.sparse = power.sparse();
  result.pass = power.pass();
  result.bias = power.bias();
  return result;
}

namespace {

// The search from the total ntot with the calculator's start values: powerprev = power0
// and no cases or controls yet, so that the first step is the ratio step.
struct SearchRun {
  SearchSummary summary;
  SearchResult result;
  double power = 0.0;
  double pass = 1.0;
  double bias = 0.0;
};

SearchRun run_search(const DesignRow& row, double ntot) {
  SearchRun run;
  RowPower power(row);
  if (!power.build(row.orintb)) {
    run.summary.status = SearchStatus::not_computable;
    return run;
  }
  SecantState secant;
  secant.ntot = ntot;
  secant.powerprev = row.power0;
  run.summary = search_sample_size(row.power0, row.c, secant, power, run.result);
  run.power = power.power();
  run.pass = power.pass();
  run.bias = power.bias();
  return run;
}

// A total whose power lies close to power0, from which the secant search converges at
// once: doubling (or halving) from the calculator's start until the power crosses power0,
// then TOMS 748 on log ntot to kStartLogTolerance. RowStatus::ok with the total in ntot,
// or why no start exists: unreachable when the power never crosses power0 (a power that
// does not change with the total, or one that falls), too_large when it still rises at the
// largest total the counts can hold.
constexpr double kStartLogTolerance = 1e-6;
// At most this many steps of the root search for the start; far more than TOMS 748 needs
// to reach kStartLogTolerance from any bracket of the doubling.
constexpr std::uintmax_t kStartMaxIterations = 100;
// Relative gain in power from the start to the largest total that counts as rising: far
// above the rounding noise of a power that does not depend on the total (ROR 1).
constexpr double kRisingMargin = 1e-6;

RowStatus bracketed_start(const DesignRow& row, int& evaluations, double& ntot) {
  RowPower power(row);
  if (!power.build(row.orintb)) return RowStatus::not_computable;
  auto excess = [&](double log_ntot) {
    ++evaluations;
    if (!power.evaluate(std::exp(log_ntot))) throw NotComputable{};
    return power.power() - row.power0;
  };
  // At least 2 cases, and no more than the signed 32-bit counts hold.
  const double lowest = std::log(total_sample_size(row.c, 2.0));
  const double highest = std::log(total_sample_size(row.c, kMaxCount));
  const double first = std::log(total_sample_size(row.c, kPresetCases));
  try {
    double a = first;
    double fa = excess(a);
    const double start_excess = fa;
    const double step = fa < 0.0 ? std::log(2.0) : -std::log(2.0);
    double b = a;
    double fb = fa;
    while ((fb < 0.0) == (fa < 0.0) && fb != 0.0) {
      a = b;
      fa = fb;
      if (b == (step > 0.0 ? highest : lowest)) {
        const bool rising = fb - start_excess > kRisingMargin * (start_excess + row.power0);
        return step > 0.0 && rising ? RowStatus::too_large : RowStatus::unreachable;
      }
      b = step > 0.0 ? std::fmin(b + step, highest) : std::fmax(b + step, lowest);
      fb = excess(b);
    }
    if (fb == 0.0) {
      ntot = std::exp(b);
      return RowStatus::ok;
    }
    if (a > b) {
      std::swap(a, b);
      std::swap(fa, fb);
    }
    auto close_enough = [](double x, double y) { return std::fabs(y - x) <= kStartLogTolerance; };
    std::uintmax_t iterations = kStartMaxIterations;
    const std::pair<double, double> bracket =
        boost::math::tools::toms748_solve(excess, a, b, fa, fb, close_enough, iterations);
    ntot = std::exp(0.5 * (bracket.first + bracket.second));
  } catch (const std::exception&) {
    return RowStatus::not_computable;
  }
  return RowStatus::ok;
}

}  // namespace

// The start of the calculator's sample-size mode: 100 cases preset and ntot formed from
// them, c + 1 first. On the calculator's design and test (one tail, kZalpha) its answer is
// kept, failures included, so that the table says what the calculator says. At any other
// level, or with both tails, a search that fails from 100 cases (at a GWAS level the power
// there is about 1e-6, and the ratio step overshoots to a total of tens of millions) is
// run again, step for step the same, from a total near the answer.
RowResult solve_sample_size(const DesignRow& row) {
  SearchRun run = run_search(row, total_sample_size(row.c, kPresetCases));
  int evaluations = run.summary.evaluations;
  RowStatus status = status_of(run.summary.status);
  const bool calculator_test = is_calculator_design(design_of(row)) &&
                               row.test == TestKind::wald_null && row.tail == Tail::upper &&
                               zalpha_of(row) == kZalpha;
  if (!calculator_test &&
      (status == RowStatus::unreachable || status == RowStatus::not_computable)) {
    double ntot = 0.0;
    status = bracketed_start(row, evaluations, ntot);
    if (status == RowStatus::ok) {
      run = run_search(row, ntot);
      evaluations += run.summary.evaluations;
      status = status_of(run.summary.status);
    }
  }

  RowResult result;
  result.orintb = row.orintb;
  result.status = status;
  result.evaluations = evaluations;
  if (result.status != RowStatus::ok) return result;
  result.ncases = run.result.ncases;
  result.ncontrols = run.result.ncontrols;
  result.total = static_cast<double>(std::int64_t{run.result.ncases} + run.result.ncontrols);
  result.power = run.power;
  result.sparse = run.result.sparse;
  result.pass = run.pass;
  result.bias = run.bias;
  return result;
}

// Bracketing by doubling |log ROR|, then Alefeld, Potra and Shi's TOMS 748 (Boost.Math's
// tools::toms748_solve) on power(|log ROR|) - power0 to kRorLogTolerance. The far end of
// the last bracket is reported: its power reaches the target, the near end's does not.
RowResult solve_detectable_ror(const DesignRow& row) {
  RowResult result;
  result.ncases = row.ncases;
  result.ncontrols = row.c * row.ncases;
  result.total = total_sample_size(row.c, row.ncases);

  PowerAtRor power_at(row);
  const double target = row.power0;
  const double log_cap = std::log(kRorCap);
  auto finish = [&](RowStatus status, double log_ror) {
    result.status = status;
    if (status == RowStatus::ok) {
      if (!power_at.evaluate(log_ror)) {
        result.status = RowStatus::not_computable;
      } else {
        result.orintb = power_at.ror();
        result.power = power_at.power();
        result.sparse = power_at.sparse();
        result.pass = power_at.pass();
        result.bias = power_at.bias();
      }
    }
    result.evaluations = power_at.evaluations();
    return result;
  };

  if (!power_at.evaluate(0.0)) return finish(RowStatus::not_computable, 0.0);
  double lo = 0.0;
  double power_lo = power_at.power();
  if (power_lo >= target) return finish(RowStatus::ok, 0.0);
  double hi = kRorLogStart;
  double power_hi = 0.0;
  for (;;) {
    if (!power_at.evaluate(hi)) return finish(RowStatus::not_computable, 0.0);
    power_hi = power_at.power();
    if (power_hi >= target) break;
    if (hi == log_cap) return finish(RowStatus::unreachable, 0.0);
    lo = hi;
    power_lo = power_hi;
    hi = std::fmin(2.0 * hi, log_cap);
  }
  if (power_hi == target) return finish(RowStatus::ok, hi);

  auto excess = [&](double log_ror) {
    if (!power_at.evaluate(log_ror)) throw NotComputable{};
    return power_at.power() - target;
  };
  auto close_enough = [](double a, double b) { return std::fabs(b - a) <= kRorLogTolerance; };
  std::uintmax_t iterations = kRorMaxIterations;
  std::pair<double, double> bracket{lo, hi};
  try {
    bracket = boost::math::tools::toms748_solve(excess, lo, hi, power_lo - target,
                                                power_hi - target, close_enough, iterations);
  } catch (const std::exception&) {
    return finish(RowStatus::not_computable, 0.0);
  }
  return finish(RowStatus::ok, bracket.second);
}

RowResult solve_row(const DesignRow& row, const SolveSettings& settings) {
  const Applicability applicability = row_applicability(row, settings);
  if (!applicability.reason.empty()) {
    RowResult result;
    result.status = RowStatus::inapplicable;
    result.reason = applicability.reason;
    result.orintb = row.orintb;
    result.ncases = row.ncases;
    result.beta_ge = row.beta_ge;
    result.nsubjects = row.nsubjects;
    // Given cases have their controls and total, as a power row that cannot be computed
    // (a case-only row its cases alone, below).
    if (settings.solve != Solve::sample_size && row.outcome == Outcome::binary) {
      if (row.test == TestKind::case_only) {
        result.total = static_cast<double>(row.ncases);
      } else {
        result.ncontrols = row.c * row.ncases;
        result.total = total_sample_size(row.c, row.ncases);
      }
    }
    return result;
  }
  if (row.outcome == Outcome::quantitative) return solve_quantitative_row(row, settings.solve);
  RowResult result;
  switch (settings.solve) {
    case Solve::power:
      result = solve_power(row);
      break;
    case Solve::sample_size:
      result = solve_sample_size(row);
      break;
    case Solve::detectable_ror:
      result = solve_detectable_ror(row);
      break;
  }
  // The case-only test takes no control: its sample is its cases, whatever the study's
  // controls per case (which the power does not depend on).
  if (row.test == TestKind::case_only) {
    result.ncontrols = 0.0;
    result.total = static_cast<double>(result.ncases);
  }
  result.inflated = applicability.inflated;
  return result;
}

}  // namespace gxeplan
