#pragma once
// The three solves of a planning table, one row at a time.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/state/engine_state.h"
#include "solve/grid.h"

namespace gxeplan {

// Chosen by the options given: --ncases and --ror give the power, --power and --ror the
// sample size, --ncases and --power the detectable interaction (for a quantitative outcome
// --nsubjects and --beta-ge in their place, solve/parameters.h's roles).
enum class Solve { power, sample_size, detectable_ror };

// ok, or the reason a row has no result, where the calculator writes its messages
// "Power cannot be computed for these values !", "The power to be achieved cannot be
// reached with these values !" and "The sample size is too large to compute !".
// A row whose test cannot take its design (case-only with OR_GE other than 1, the joint
// test with one tail) is inapplicable: its status names the reason, and the other rows of
// the plan are solved.
enum class RowStatus { ok, not_computable, unreachable, too_large, inapplicable };

// "ok", "not computable", "unreachable", "too large"; "inapplicable", which a row's status
// column replaces by its reason (status_text).
std::string_view status_name(RowStatus status);

// The detectable ROR: the bracket starts at log ROR = 1/128 (exactly representable, so
// that the doublings are exact) and never goes beyond ROR = kRorCap; the root is found to
// kRorLogTolerance on log ROR.
inline constexpr double kRorLogStart = 1.0 / 128.0;
inline constexpr double kRorCap = 1e6;
inline constexpr double kRorLogTolerance = 1e-10;
inline constexpr int kRorMaxIterations = 100;

// Each solve as the faces' functions name it, and the roles of the pair of parameters that
// chooses it (gxe_power(ncases, ror, ..., nsubjects, beta_ge) in R, power(ncases=, ror=,
// ...) or power(nsubjects=, beta_ge=, ...) in Python): the parameters of each role, the
// binary outcome's first (solve/parameters.h, role_parameters).
struct SolveSpec {
  Solve solve;
  std::string_view name;  // "power", "sample_size", "detectable_ror"
  SolveRole first;
  SolveRole second;
};
inline constexpr SolveSpec kSolves[] = {
    {Solve::power, "power", SolveRole::size, SolveRole::effect},
    {Solve::sample_size, "sample_size", SolveRole::power, SolveRole::effect},
    {Solve::detectable_ror, "detectable_ror", SolveRole::size, SolveRole::power},
};
const SolveSpec& solve_spec(Solve solve);

// The parameters of a role in the order of the rows (the binary outcome's before the
// quantitative one's), and the arguments of a solve's function: those of its first role,
// then its second's, the binary outcome's pair first.
std::vector<Param> role_parameters(SolveRole role);
std::vector<Param> solve_arguments(const SolveSpec& solve);

struct SolveSettings {
  Solve solve = Solve::power;
  // A scan whose screening does not keep the family-wise level is computed, and its status
  // says so, rather than taken as inapplicable.
  bool allow_inflated = false;
};

// The answer for one row. Which fields are results and which restate the design depends
// on the solve; when status is not ok the results are not set.
struct RowResult {
  RowStatus status = RowStatus::ok;
  double orintb = 0.0;      // ROR: given, or found by the detectable-ROR solve
  std::int64_t ncases = 0;  // given, or found by the sample-size search
  // A quantitative outcome's subjects and interaction, given or found as the ROR and the
  // cases are; the case-control fields are then 0.
  std::int64_t nsubjects = 0;
  double beta_ge = 0.0;
  double ncontrols = 0.0;  // c·ncases for given cases; the rounded controls of a search
  double total = 0.0;      // (c + 1)·ncases, the total evaluated; ncases + ncontrols of a search
  double power = 0.0;      // the power at the design; the last power of a search
  bool sparse = false;     // some expected cell count below 5
  int evaluations = 0;     // evaluations of the power made for the row
  // Why an inapplicable row's test cannot take it, as its status says it.
  std::string_view reason;
  // A scan's: the SNP's probability of passing step 1 (1 without screening), and the bias
  // of the test's estimate of log ROR (the case-only and empirical-Bayes estimates'; 0 for
  // the case-control tests), at the design the row solved.
  double pass = 1.0;
  double bias = 0.0;
  bool inflated = false;  // computed though its screening does not keep the level
};

// The row's status as its column writes it: the status's name, or an inapplicable row's
// reason.
std::string_view status_text(const RowResult& result);

// Whether the row's test takes its design (solve/tests.h, TestSpec::applies) and its scan's
// screening: the joint test takes none (it tests the genotype's main effect, which the
// screenings look at), and a case-only or empirical-Bayes test after a correlation or
// chisq screening does not keep the family-wise level (Dai, Kooperberg, LeBlanc and
// Prentice, Biometrika 99, 2012): inapplicable unless allowed, and then inflated. reason
// is empty when the row applies; refusal refuses a plan none of whose rows does.
struct Applicability {
  std::string_view reason;
  std::string_view refusal;
  bool inflated = false;
};
Applicability row_applicability(const DesignRow& row, const SolveSettings& settings);
bool row_applies(const DesignRow& row, const SolveSettings& settings);

// The status of an ok row whose scan does not keep the family-wise level.
inline constexpr std::string_view kInflatedStatus = "level inflated";

// Each solve is for the row's design, test, tail and level.

// The calculator's power mode: ntot = (c + 1)·ncases, the model, one evaluation and the
// sparse-cell check.
RowResult solve_power(const DesignRow& row);

// The calculator's sample-size mode: the search from ntot = (c + 1)·100 with
// powerprev = power0 and no cases or controls yet.
RowResult solve_sample_size(const DesignRow& row);

// The smallest interaction whose power at row.ncases reaches row.power0, with the power
// and sparse-cell check at the ROR reported: the smallest ROR above 1 for the upper tail
// and both tails, the largest below 1 for the lower tail. ROR 1 itself when its power
// already reaches the target; unreachable when no ROR up to kRorCap (down to 1/kRorCap)
// does.
RowResult solve_detectable_ror(const DesignRow& row);

RowResult solve_row(const DesignRow& row, const SolveSettings& settings);

// The reasons a scan's row may be inapplicable, as its status says them.
std::vector<std::string_view> scan_reasons();

}  // namespace gxeplan
