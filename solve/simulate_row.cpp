#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/simulate_row.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <random>

#include "engine/design/design_model.h"
#include "engine/design/linear_model.h"
#include "engine/design/observed_model.h"
#include "engine/state/study_input.h"
#include "sim/linear_study.h"
#include "sim/measurement.h"
#include "sim/scan_study.h"
#include "sim/simulate_power.h"
#include "sim/simulated_study.h"
#include "sim/stream_seed.h"
#include "solve/linear_power.h"
#include "solve/parameters.h"
#include "solve/student_t.h"
#include "solve/tests.h"

namespace gxeplan {

// The parameters of the first planner go in by their places, every one of them, as they
// always have; a parameter added since goes in by its option's name, and only where the
// row's value is not its fallback, so that the rows of designs without it draw as they did;
// one that draws no study differently (the approximation) goes in not at all.
std::uint64_t design_stream_seed(std::uint64_t seed, const DesignRow& row, Solve solve) {
  StreamSeed stream(seed);
  for (const ParamSpec& p : parameters()) {
    if (!p.seeded_in_place) continue;
    const double v = p.get(row);
    if (p.integer_held || p.kind == ValueKind::names) {
      stream.add(static_cast<std::uint64_t>(v));
    } else {
      stream.add(v);
    }
  }
  stream.add(static_cast<std::uint64_t>(solve));
  for (const ParamSpec& p : parameters()) {
    const double v = p.get(row);
    if (p.seeded_in_place || !p.seeded || v == p.fallback) continue;
    for (char ch : p.option) stream.add(static_cast<std::uint64_t>(static_cast<unsigned char>(ch)));
    stream.add(v);
  }
  return stream.value();
}

namespace {

// The case-control tests, whose own analysis the cocktail gives its correlation passers.
// Chunks of at most per_chunk studies, each drawn by draw(chunk) on the row's one stream,
// until every study is simulated or stop says so. The share rejected is formed as
// simulate_power forms it, so that the chunks give its figures for all the studies.
template <typename Draw>
RowSimulation in_chunks(std::int32_t studies, std::int32_t per_chunk, StopCheck stop,
                        const StudiesDone& done, Draw draw) {
  RowSimulation simulation;
  std::int32_t simulated = 0;
  std::int32_t rejections = 0;
  std::int32_t failed = 0;
  while (simulated < studies) {
    if (stop != nullptr && stop()) {
      simulation.stopped = true;
      return simulation;
    }
    const SimulationSummary summary = draw(std::min(studies - simulated, per_chunk));
    if (summary.status != SimulationStatus::completed) return simulation;
    simulated += summary.studies;
    rejections += summary.rejections;
    failed += summary.failed;
    if (done) done(summary.studies);
  }
  const double n = static_cast<double>(simulated);
  simulation.power = static_cast<double>(rejections) / n;
  simulation.power_se = std::sqrt(simulation.power * (1.0 - simulation.power) / n);
  simulation.studies = simulated;
  simulation.failed = failed;
  simulation.done = true;
  return simulation;
}

bool case_control(TestKind test) {
  return test == TestKind::wald_null || test == TestKind::wald || test == TestKind::lrt ||
         test == TestKind::score;
}

// The whole procedure on each study (sim/scan_study.h), in chunks as simulate_row's.
RowSimulation simulate_scan_row(const DesignRow& row, const DesignModel& model,
                                const StudyDesign& design, std::int32_t per_chunk,
                                std::int32_t studies, std::uint64_t seed, Solve solve,
                                StopCheck stop, const StudiesDone& done) {
  ScanAnalysis analysis;
  analysis.screen = row.screen;
  analysis.alpha_screen = row.alpha_screen;
  analysis.snps = row.snps;
  analysis.alpha = row.alpha;
  analysis.tail = row.tail;
  analysis.test = test_spec(row.test).analysis;
  analysis.case_control = case_control(row.test) ? nullptr : wald_analysis;
  std::mt19937_64 rng(design_stream_seed(seed, row, solve));
  return in_chunks(studies, per_chunk, stop, done, [&](std::int32_t chunk) {
    return simulate_scan(model, design, chunk, rng, analysis);
  });
}

}  // namespace

PowerInterval monte_carlo_interval(const RowSimulation& simulation) {
  constexpr double kZ = 1.959963984540054;  // the upper 2.5 % point of N(0, 1)
  const double n = static_cast<double>(simulation.studies);
  if (!simulation.done || !(n >= 1.0)) return {};
  const double p = simulation.power;
  const double z2n = kZ * kZ / n;
  const double centre = (p + z2n / 2.0) / (1.0 + z2n);
  const double half = kZ / (1.0 + z2n) * std::sqrt(p * (1.0 - p) / n + z2n / (4.0 * n));
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

namespace {

// The critical values of the row's analyses at n subjects: the t's and the F's of its
// degrees of freedom, as the power takes them (solve/linear_power.h), and the normal's.
bool linear_criticals(const DesignRow& row, double n, LinearCriticals& critical) {
  const double nu = n - 4.0;
  critical.z = zalpha_of(row);
  const StudentT t(nu, t_quantile_guess(nu, critical.z));
  return t.quantile(snp_level(row) / 2.0, critical.z, critical.t) &&
         linear_joint_critical_value(nu, snp_level(row), critical.f);
}

RowSimulation simulate_quantitative_row(const DesignRow& row, const RowResult& result, Solve solve,
                                        std::int32_t studies, std::uint64_t seed, StopCheck stop,
                                        const StudiesDone& done) {
  RowSimulation simulation;
  const std::int64_t n = result.nsubjects;
  if (n < 5) return simulation;
  if (n > kMaxDrawnSubjects) {
    simulation.too_many_trait_subjects = true;
    return simulation;
  }
  DesignInput input = design_of(row);
  input.beta_ge = result.beta_ge;
  std::unique_ptr<LinearModel> model(new LinearModel);
  if (build_linear_model(input, *model) != DesignStatus::built) return simulation;
  LinearStudyAnalysis analysis;
  analysis.analyse = test_spec(row.test).linear_analysis;
  analysis.estimates = test_spec(row.test).estimates;
  analysis.tail = row.tail;
  if (analysis.analyse == nullptr ||
      !linear_criticals(row, static_cast<double>(n), analysis.critical)) {
    return simulation;
  }
  const auto per_chunk = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(kSubjectsPerChunk / n, 1, kStudiesPerChunk));
  std::mt19937_64 rng(design_stream_seed(seed, row, solve));
  return in_chunks(studies, per_chunk, stop, done, [&](std::int32_t chunk) {
    return simulate_linear_power(*model, n, chunk, rng, analysis);
  });
}

}  // namespace

RowSimulation simulate_row(const DesignRow& row, const RowResult& result, Solve solve,
                           std::int32_t studies, std::uint64_t seed, StopCheck stop,
                           const StudiesDone& done) {
  if (row.outcome == Outcome::quantitative) {
    if (result.status != RowStatus::ok || studies < 1) return {};
    return simulate_quantitative_row(row, result, solve, studies, seed, stop, done);
  }
  RowSimulation simulation;
  if (result.status != RowStatus::ok || studies < 1 || result.ncases < 1 ||
      result.ncases > kMaxCount) {
    return simulation;
  }
  StudyDesign design;
  design.ncases = result.ncases;
  // The controls found, or the integer part of c·ncases (c is positive by its rule, so
  // that only a count beyond kMaxBinomialTrials leaves controls_for_cases empty): no
  // binomial draw takes more.
  if (solve == Solve::sample_size) {
    if (!(result.ncontrols <= static_cast<double>(kMaxBinomialTrials))) {
      simulation.too_many_controls = true;
      return simulation;
    }
    design.ncontrols = static_cast<std::int64_t>(result.ncontrols);
  } else {
    const std::optional<std::int64_t> controls = controls_for_cases(row.c, design.ncases);
    if (!controls) {
      simulation.too_many_controls = true;
      return simulation;
    }
    design.ncontrols = *controls;
  }
  if (design.ncontrols < 1) return simulation;

  // Every design, the calculator's too, draws from the design's cells, which for the
  // calculator's design are the calculator's own: the true design's, for a design
  // measured with error, each study then measured as the analyst will see it.
  DesignInput input = design_of(row);
  input.orintb = result.orintb;
  auto model = std::make_unique<DesignModel>();
  if (build_design_model(true_design(input), *model) != DesignStatus::built) return simulation;
  const Measurement measurement = measurement_of(input);
  const std::int64_t subjects =
      static_cast<std::int64_t>(design.ncases) + static_cast<std::int64_t>(design.ncontrols);
  std::int32_t per_chunk = kStudiesPerChunk;
  if (model->continuous) {
    if (subjects > kMaxDrawnSubjects) {
      simulation.too_many_subjects = true;
      return simulation;
    }
    per_chunk = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(kSubjectsPerChunk / subjects, 1, kStudiesPerChunk));
  }

  if (row.screen != Screen::none) {
    return simulate_scan_row(row, *model, design, per_chunk, studies, seed, solve, stop, done);
  }
  StudyAnalysis analysis;
  const bool two_terms = row.genotype == GenotypeModel::codominant;
  analysis.analyse =
      two_terms ? test_spec(row.test).two_terms_analysis : test_spec(row.test).analysis;
  analysis.estimates = !two_terms && test_spec(row.test).estimates;
  analysis.tail = row.tail;
  analysis.zalpha = zalpha_of(row);
  std::mt19937_64 rng(design_stream_seed(seed, row, solve));
  return in_chunks(studies, per_chunk, stop, done, [&](std::int32_t chunk) {
    return simulate_power(*model, design, chunk, rng, analysis, measurement);
  });
}

}  // namespace gxeplan
