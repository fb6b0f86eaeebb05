// Tests of search_sample_size and its rounding: the rounding rules, the searches that
// cannot reach their target, and agreement with the plain secant search (kept here with a
// step limit as its only guard) wherever that one converges.

#include "engine/sample_size_search.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "engine/evaluate_power.h"
#include "engine/hand_over.h"
#include "engine/sparse_cell_check.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

struct SearchRun {
  StudyInput study;
  EngineState state;
  SearchSummary summary;
};

// The start of every search as the calculation sets it up: 100 cases, powerprev = power0,
// the sizes cleared.
void begin_search(const StudyParams& s, double power0, StudyInput& study, EngineState& state) {
  study = make_study(s);
  study.power0 = power0;
  state = EngineState{};
  start_search(study, state, total_sample_size(study.c, kPresetCases));
}

SearchRun run_search(const StudyParams& s, double power0) {
  SearchRun run;
  begin_search(s, power0, run.study, run.state);
  run.summary = search_sample_size(run.study, run.state);
  return run;
}

// The secant search exactly as first written, with no guard but a step limit. Gives up
// (false) at the limit, or when a rounded size would not fit the integers.
struct PlainResult {
  std::int32_t ncases = 0;
  std::int32_t ncontrols = 0;
  double power = 0.0;
  bool sparse = false;
  int evaluations = 0;
};

bool plain_search(StudyInput study, EngineState state, PlainResult& out) {
  const double power0 = study.power0;
  for (int evaluations = 1; evaluations <= 200; ++evaluations) {
    evaluate_power(state.model, state.zalpha, state.ntot, state.counts, state.values);
    const double power = state.values.power;
    double ntotnew;
    if (state.powerprev == power0) {
      ntotnew = (power0 / power) * state.ntot;
    } else {
      const double slope = (power - state.powerprev) / (state.ntot - state.ntotprev);
      ntotnew = (power0 - state.powerprev) * (1.0 / slope) + state.ntotprev;
    }
    state.ntotprev = state.ntot;
    state.ntot = ntotnew;
    state.powerprev = power;
    if (std::fabs(state.powerprev - power0) <= 1e-8) {
      const bool sparse = sparse_cell_check(state.model, state.counts);
      if (study.ncases + study.ncontrols != 0) {
        out = {study.ncases, study.ncontrols, power, sparse, evaluations};
        return true;
      }
      const double quotient = ntotnew / (study.c + 1.0);
      if (!(quotient >= 0.0 && quotient < 1e9)) return false;
      study.ncases = static_cast<std::int32_t>(quotient) + 1;
      study.ncontrols = static_cast<std::int32_t>(study.ncases * study.c);
      state.ntot = study.ncases + study.ncontrols;
    }
  }
  return false;
}

struct RoundingCase {
  double ntotnew;
  double c;
  std::int32_t ncases;
  std::int32_t ncontrols;
};

TEST(SampleSizeRounding, AddsOneCaseToTheQuotientAndTruncatesTheControls) {
  const RoundingCase cases[] = {
      {50.6, 1, 26, 26},     // 25.3 cases
      {50.0, 1, 26, 26},     // a whole quotient gains a case too: not the ceiling
      {125.0, 1.5, 51, 76},  // 76.5 controls are truncated
      {0.3, 1, 1, 1},
      {10.0, 0.01, 10, 0},
      {2147483646.5, 1e-12, 2147483647, 0},  // the largest number of cases
  };
  for (const RoundingCase& r : cases) {
    SCOPED_TRACE(r.ntotnew);
    std::int32_t ncases = 0;
    std::int32_t ncontrols = 0;
    ASSERT_TRUE(round_sample_sizes(r.ntotnew, r.c, ncases, ncontrols));
    EXPECT_EQ(ncases, r.ncases);
    EXPECT_EQ(ncontrols, r.ncontrols);
  }
}

TEST(SampleSizeRounding, RefusesSizesBeyondTheSigned32BitRange) {
  const RoundingCase cases[] = {
      {2147483647.5, 1e-12, 0, 0},  // one case more than the largest
      {5e9, 1, 0, 0},               // cases beyond the range
      {4e9, 3, 0, 0},               // controls beyond it
      {3e9, 1, 0, 0},               // cases and controls fit, their total does not
      {1e300, 1, 0, 0},
  };
  for (const RoundingCase& r : cases) {
    SCOPED_TRACE(r.ntotnew);
    std::int32_t ncases = -7;
    std::int32_t ncontrols = -7;
    EXPECT_FALSE(round_sample_sizes(r.ntotnew, r.c, ncases, ncontrols));
    EXPECT_EQ(ncases, -7);
    EXPECT_EQ(ncontrols, -7);
  }
}

TEST(SampleSizeSearch, PowerAlreadyReachedAtTheStartRoundsTheRatioStepAndIgnoresTheLastStep) {
  // Without interaction the power is the null tail, 0.025, at every total: the first
  // search ends at once, the ratio step gives about 200, and the step after the second
  // evaluation divides by a slope of zero; its result is never used.
  const SearchRun run = run_search({4, 0.3, 1, 1.5, 2, 1}, 0.025);
  EXPECT_EQ(run.summary.status, SearchStatus::converged);
  EXPECT_EQ(run.summary.evaluations, 2);
  EXPECT_EQ(run.study.ncases, 101);
  EXPECT_EQ(run.study.ncontrols, 101);
  EXPECT_EQ(run.study.ncases + run.study.ncontrols, 202);
  EXPECT_EQ(run.state.ntotprev, 202.0);
}

TEST(SampleSizeSearch, ReachedPowerLiesWithinTheToleranceAndTheCountsBelongToTheLastPoint) {
  const StudyParams studies[] = {{4, 0.3, 1, 1.5, 2, 2},    {2, 0.5, 1, 1, 1, 3},
                                 {10, 0.1, 3, 4, 0.5, 1.8}, {5, 0.25, 0.5, 2, 2, 0.2},
                                 {100, 0.6, 2, 10, 3, 4},   {3, 0.05, 1, 1, 1, 10}};
  for (const StudyParams& s : studies) {
    for (double power0 : {0.5, 0.8, 0.95}) {
      SCOPED_TRACE(testing::Message()
                   << "k " << s.k << " orintb " << s.orintb << " power0 " << power0);
      const SearchRun run = run_search(s, power0);
      if (s.orintb < 1) {
        EXPECT_EQ(run.summary.status, SearchStatus::unreachable);
        continue;
      }
      ASSERT_EQ(run.summary.status, SearchStatus::converged);
      EXPECT_LE(std::fabs(run.state.values.power - power0), kSearchTolerance);
      EXPECT_GE(run.study.ncases, 1);
      EXPECT_EQ(run.study.ncontrols, static_cast<std::int32_t>(run.study.ncases * s.c));
      // The counts and the sparse flag are those of the last evaluation, at ntotprev.
      ExpectedCounts counts{};
      PowerValues values{};
      evaluate_power(run.state.model, kZalpha, run.state.ntotprev, counts, values);
      EXPECT_EQ(std::memcmp(&counts, &run.state.counts, sizeof counts), 0);
      EXPECT_EQ(run.state.sparse, sparse_cell_check(run.state.model, counts));
    }
  }
}

TEST(SampleSizeSearch, SparseFlagComesFromTheResumedSearch) {
  const SearchRun few = run_search({10, 0.1, 1, 1, 1, 50}, 0.5);
  ASSERT_EQ(few.summary.status, SearchStatus::converged);
  EXPECT_TRUE(few.state.sparse);
  const SearchRun many = run_search({2, 0.5, 1, 1, 1, 1.5}, 0.9);
  ASSERT_EQ(many.summary.status, SearchStatus::converged);
  EXPECT_FALSE(many.state.sparse);
}

struct Unreachable {
  const char* why;
  StudyParams study;
  double power0;
  SearchStatus status;
  int max_evaluations;
};

TEST(SampleSizeSearch, TargetsThatCannotBeReachedEndWithTheirReason) {
  const Unreachable cases[] = {
      {"no interaction: the power is flat",
       {4, 0.3, 1, 1.5, 2, 1},
       0.8,
       SearchStatus::unreachable,
       20},
      {"negative interaction: the power falls",
       {4, 0.3, 1, 1.5, 2, 0.5},
       0.8,
       SearchStatus::unreachable,
       20},
      {"below the power of a vanishing sample",
       {4, 0.3, 1, 1.5, 2, 2},
       0.01,
       SearchStatus::unreachable,
       20},
      {"a tiny interaction needs too many subjects",
       {4, 0.3, 1, 1.5, 2, 1.0001},
       0.9,
       SearchStatus::too_large,
       20},
      {"no controls at all", {4, 0.3, 1e-300, 1.5, 2, 2}, 0.8, SearchStatus::not_computable, 1},
  };
  for (const Unreachable& u : cases) {
    SCOPED_TRACE(u.why);
    const SearchRun run = run_search(u.study, u.power0);
    EXPECT_EQ(run.summary.status, u.status);
    EXPECT_GE(run.summary.evaluations, 1);
    EXPECT_LE(run.summary.evaluations, u.max_evaluations);
  }
}

// An evaluation whose power swings between 0.25 and 0.75 around a target of 0.5, so that
// the secant steps stay positive and finite but never settle. Past the cap it gives the
// target, so that a search without its cap ends (converged) instead of hanging the suite.
int swinging_calls = 0;
bool swinging_power(const CellModel&, double, double, ExpectedCounts&, PowerValues& values) {
  ++swinging_calls;
  values.power = swinging_calls > kMaxEvaluations + 10 ? 0.5 : (swinging_calls % 2 ? 0.25 : 0.75);
  return true;
}

TEST(SampleSizeSearch, StopsAtItsEvaluationCapWhenThePowerNeverSettles) {
  StudyInput study;
  EngineState state;
  begin_search({4, 0.3, 1, 1.5, 2, 2}, 0.5, study, state);
  swinging_calls = 0;
  const SearchSummary summary = search_sample_size(study, state, swinging_power);
  EXPECT_EQ(summary.status, SearchStatus::unreachable);
  EXPECT_EQ(summary.evaluations, kMaxEvaluations);
  EXPECT_EQ(swinging_calls, kMaxEvaluations);
}

TEST(SampleSizeSearch, GuardsChangeNothingWhereThePlainSearchConverges) {
  std::mt19937_64 rng(7031);
  std::uniform_int_distribution<int> levels(2, 20);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto decades = [&](double lo, double hi) { return std::pow(10.0, lo + (hi - lo) * unit(rng)); };
  int compared = 0;
  const int sets = 3000;
  for (int n = 0; n < sets; ++n) {
    StudyParams s{};
    s.k = levels(rng);
    s.probg = 0.02 + 0.96 * unit(rng);
    s.c = decades(-1, 1);
    s.oretb = decades(-1, 1);
    s.orgtb = decades(-1, 1);
    s.orintb = decades(0.05, 1.3);
    const double power0 = 0.05 + 0.94 * unit(rng);
    SCOPED_TRACE(testing::Message()
                 << "set " << n << ": k " << s.k << " probg " << s.probg << " c " << s.c << " ORs "
                 << s.oretb << " " << s.orgtb << " " << s.orintb << " power0 " << power0);
    StudyInput study;
    EngineState state;
    begin_search(s, power0, study, state);
    PlainResult plain;
    if (!plain_search(study, state, plain)) continue;
    ++compared;
    const SearchSummary summary = search_sample_size(study, state);
    ASSERT_EQ(summary.status, SearchStatus::converged);
    EXPECT_EQ(study.ncases, plain.ncases);
    EXPECT_EQ(study.ncontrols, plain.ncontrols);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(state.values.power),
              std::bit_cast<std::uint64_t>(plain.power));
    EXPECT_EQ(state.sparse, plain.sparse);
    EXPECT_EQ(summary.evaluations, plain.evaluations);
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(compared, sets * 9 / 10);
}

}  // namespace
}  // namespace gxeplan
