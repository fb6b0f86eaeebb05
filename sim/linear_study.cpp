// Simulated studies of a quantitative trait (see the header).

#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "sim/linear_study.h"

#include <cmath>

#include "sim/samplers.h"

namespace gxeplan {
namespace {

// A weight of 0 passes, since a genotype or cell may be empty, but the sum must be positive and
// finite: {0, 0.3, 0.7} is usable, {0, 0, 0} is not.
bool usable(const double* weights, int count) {
  double sum = 0.0;
  for (int m = 0; m < count; ++m) {
    if (!std::isfinite(weights[m]) || weights[m] < 0.0) return false;
    sum += weights[m];
  }
  return std::isfinite(sum) && sum > 0.0;
}

// One subject of coding x and exposure z: its trait, and its row of the fit.
void add_subject(const LinearModel& model, double x, double z, std::mt19937_64& rng,
                 GivensLeastSquares& fit) {
  const double e = standard_normal(rng);
  const double y =
      ((model.beta_g * x + model.beta_e * z) + model.beta_ge * (x * z)) + model.sigma * e;
  // The analyses read the interaction at index 3 and reorder the columns by position, so this
  // order must match theirs.
  const double v[kMaxFitColumns] = {1.0, x, z, x * z};
  fit.add(v, y);
}

}  // namespace

bool draw_linear_study(const LinearModel& model, std::int64_t n, std::mt19937_64& rng,
                       GivensLeastSquares& fit) {
  if (n < 1 || model.points < 1 || fit.columns() != kMaxFitColumns) return false;
  if (model.continuous) {
    if (!usable(model.frequency, model.genotypes)) return false;
    double counts[kMaxGenotypes];
    multinomial(model.frequency, model.genotypes, n, rng, counts);
    for (int g = 0; g < model.genotypes; ++g) {
      const double x = model.coding[g];
      const double mean = model.theta * x;
      for (double k = 0.0; k < counts[g]; k += 1.0) {
        // The exposure's draw is an argument, so it leaves rng before the trait's error drawn
        // inside the call; swapping them would change every later figure from the same seed.
        add_subject(model, x, mean + standard_normal(rng), rng, fit);
      }
    }
    return true;
  }
  double shares[kMaxLinearPoints];
  double counts[kMaxLinearPoints];
  for (int m = 0; m < model.points; ++m) shares[m] = model.point[m].share;
  // Checked before the first draw, so a refusal leaves both rng and fit as they were.
  if (!usable(shares, model.points)) return false;
  multinomial(shares, model.points, n, rng, counts);
  for (int m = 0; m < model.points; ++m) {
    const LinearPoint& point = model.point[m];
    for (double k = 0.0; k < counts[m]; k += 1.0) add_subject(model, point.x, point.z, rng, fit);
  }
  return true;
}

SimulationSummary simulate_linear_power(const LinearModel& model, std::int64_t n,
                                        std::int32_t nstudies, std::mt19937_64& rng,
                                        const LinearStudyAnalysis& analysis) {
  SimulationSummary summary;
  if (nstudies < 1 || n < 1 || model.points < 1) return summary;
  StudyTally tally(summary);
  for (std::int32_t s = 0; s < nstudies; ++s) {
    // A new factorisation for each study, because add() only accumulates and would pool the
    // subjects of successive studies.
    GivensLeastSquares fit(kMaxFitColumns);
    // Refusal depends on the model and n, not on rng, so it can only come at the first study,
    // before anything is tallied.
    if (!draw_linear_study(model, n, rng, fit)) return summary;
    // The score analysis returns 0 in place of an estimate, so estimates must be false when it is
    // the one run.
    tally.add(analysis.analyse(fit, analysis.tail, analysis.critical), analysis.estimates);
  }
  tally.finish();
  return summary;
}

}  // namespace gxeplan
