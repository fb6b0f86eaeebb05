// Thousands of random valid dialogues, in both modes, over the whole accepted range (k 2 to
// 100, odds ratios from 1e-6 to 1e6, c from 0.001 to 1000): the program ends normally,
// every line is sound (see fuzz/output_checks.h), and every printed result is the one the
// engine computes for the same study.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "dialogue/report.h"
#include "engine/cell_model.h"
#include "engine/evaluate_power.h"
#include "engine/hand_over.h"
#include "engine/number_fields.h"
#include "engine/sample_size_search.h"
#include "engine/sparse_cell_check.h"
#include "tests/support/output_checks.h"
#include "tests/support/transcript.h"

namespace gxeplan::testing {
namespace {

// Shortest text that reads back as the same double.
std::string exact(double x) {
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, end);
}

struct Study {
  bool power_mode;
  StudyInput input;
};

Study draw(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto log_uniform = [&](double lo, double hi) {
    return std::exp(std::log(lo) + unit(rng) * (std::log(hi) - std::log(lo)));
  };
  Study s{unit(rng) < 0.5, {}};
  s.input.k = std::uniform_int_distribution<int>(2, 100)(rng);
  s.input.probg = 0.001 + 0.998 * unit(rng);
  s.input.c = log_uniform(0.001, 1000.0);
  s.input.ncases = static_cast<std::int32_t>(log_uniform(2.0, 1e7));
  s.input.power0 = 0.01 + 0.98 * unit(rng);
  // Mostly moderate odds ratios, now and then one at the extremes of the accepted range.
  auto odds_ratio = [&] {
    return unit(rng) < 0.8 ? log_uniform(0.2, 5.0) : log_uniform(1e-6, 1e6);
  };
  s.input.oretb = odds_ratio();
  s.input.orgtb = odds_ratio();
  s.input.orintb = odds_ratio();
  return s;
}

std::string dialogue(const Study& s) {
  std::string in = s.power_mode ? "p\n" : "s\n" + exact(s.input.power0) + "\n";
  in += exact(s.input.k) + "\n" + exact(s.input.probg) + "\n" + exact(s.input.c) + "\n";
  if (s.power_mode) in += std::to_string(s.input.ncases) + "\n";
  in += exact(s.input.oretb) + "\n" + exact(s.input.orgtb) + "\n" + exact(s.input.orintb) + "\n";
  return in + "'n'\n";
}

// The report, or the one line that replaces it, as the engine computes it for the study.
std::string expected_result(const Study& s) {
  StudyInput study = s.input;
  EngineState engine;
  if (!s.power_mode) {
    study.ncases = kPresetCases;
    study.ncontrols = 0;
  }
  hand_over(study, engine);
  std::string out;
  const std::string warning = "Power or sample-size estimate may not be valid !\r\n";
  if (s.power_mode) {
    if (!evaluate_power(engine.model, engine.zalpha, engine.ntot, engine.counts, engine.values))
      return std::string(kNotComputableMessage) + "\r\n";
    if (sparse_cell_check(engine.model, engine.counts)) out += warning;
    return out + "Power     = " + fixed_field(engine.values.power, 10, 5) + "\r\n";
  }
  const SearchSummary summary = search_sample_size(study, engine);
  switch (summary.status) {
    case SearchStatus::converged:
      break;
    case SearchStatus::not_computable:
      return std::string(kNotComputableMessage) + "\r\n";
    case SearchStatus::unreachable:
      return "The power to be achieved cannot be reached with these values !\r\n";
    case SearchStatus::too_large:
      return "The sample size is too large to compute !\r\n";
  }
  EXPECT_LE(summary.evaluations, kMaxEvaluations);
  if (engine.sparse) out += warning;
  return out + "Power     = " + fixed_field(engine.values.power, 10, 5) + "\r\n\r\n" +
         "ncases    = " + int_field(study.ncases, 10) +
         "\r\nncontrols = " + int_field(study.ncontrols, 10) +
         "\r\nTotal   = " + int_field(std::int64_t{study.ncases} + study.ncontrols, 10) + "\r\n";
}

TEST(RandomDialogues, EndNormallyAndPrintWhatTheEngineComputes) {
  std::mt19937_64 rng(20261222);
  const std::string after_prompt = kOrintb + "\r\n";
  for (int n = 0; n < 3000; ++n) {
    const Study s = draw(rng);
    const std::string in = dialogue(s);
    const Outcome r = run(in);
    ASSERT_EQ(r.status, 0) << in;
    ASSERT_EQ(check_run(r.status, r.out, r.err), "") << in;
    const std::size_t from = r.out.find(after_prompt);
    const std::size_t to = r.out.rfind(kAnother);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string printed =
        r.out.substr(from + after_prompt.size(), to - from - after_prompt.size());
    ASSERT_EQ(printed, expected_result(s)) << in;
  }
}

}  // namespace
}  // namespace gxeplan::testing
