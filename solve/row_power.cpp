#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/row_power.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/cell_model.h"
#include "engine/design/case_only.h"
#include "engine/design/observed_model.h"
#include "engine/evaluate_power.h"
#include "engine/interaction_power.h"
#include "engine/sparse_cell_check.h"
#include "solve/eb_power.h"
#include "solve/joint_power.h"
#include "solve/scan_design.h"
#include "solve/tests.h"

namespace gxeplan {

struct RowPower::Cells {
  DesignModel model;
  DesignCounts counts;
  PowerValues values;
  ScanDesign scan;  // a scan's or the empirical-Bayes test's parts
};

RowPower::RowPower(const DesignRow& row)
    : row_(row),
      zalpha_(zalpha_of(row)),
      screened_(row.screen != Screen::none),
      calculator_(is_calculator_design(design_of(row)) && row.test == TestKind::wald_null &&
                  !screened_),
      study_(study_of(row, 'p')) {
  if (screened_) {
    levels_ = kept_step_two_levels(row.alpha, row.snps, row.screen, row.alpha_screen);
    levels_found_ = levels_ != nullptr;
  }
  if (calculator_) {
    engine_ = std::make_unique<EngineState>();
    engine_->zalpha = zalpha_;
  }
}

// The design a thread built last, its cells, fit and spread, left by the RowPower that
// built it: the rows of a grid that differ only in what the design's statistics do not
// depend on (a scan's number of SNPs, its screening and level, the tail, the level) take
// it as it is rather than building it again. The cells hold a normal exposure's nodes,
// some 96 kB: allocated and zeroed for every row they took longer than solving a design
// of quantiles, so a row of another design takes the kept cells too and builds over them
// (a build and an evaluation write every value of them they read).
struct RowPower::Kept {
  Built key;
  bool built = false;  // whether the cells hold key's design
  std::unique_ptr<Cells> cells;
  RatioStatistic ratio;
  StatisticSpread spread;
  double bias = 0.0;
};

RowPower::Kept& RowPower::kept() {
  thread_local Kept kept;
  return kept;
}

RowPower::~RowPower() {
  if (cells_ == nullptr) return;
  Kept& k = kept();
  k.key = built_;
  k.built = built_ok_;
  k.cells = std::move(cells_);
  k.ratio = ratio_;
  k.spread = spread_;
  k.bias = bias_;
}

bool RowPower::build(double orintb) {
  if (calculator_) {
    study_.orintb = orintb;
    build_cell_model(study_, engine_->model);
    return true;
  }
  DesignInput design = design_of(row_);
  design.orintb = orintb;
  const Built wanted{design, row_.test, row_.approximation, screened_};
  if (cells_ == nullptr) {
    Kept& k = kept();
    if (k.cells != nullptr && k.built && levels_found_ && k.key == wanted) {
      cells_ = std::move(k.cells);
      ratio_ = k.ratio;
      spread_ = k.spread;
      bias_ = k.bias;
      built_ = wanted;
      built_ok_ = true;
      return true;
    }
    cells_ = k.cells != nullptr ? std::move(k.cells) : std::make_unique<Cells>();
  }
  built_ = wanted;
  built_ok_ = build_cells(design);
  return built_ok_;
}

bool RowPower::build_cells(const DesignInput& design) {
  if (build_analysed_model(design, cells_->model) != DesignStatus::built) return false;
  const TestSpec& test = test_spec(row_.test);
  // A codominant row's test is the 2-df form of its test, its root and spread one.
  if (row_.genotype == GenotypeModel::codominant) {
    spread_ = two_terms_spread(cells_->model, test.two_terms_test);
    return spread_.computed;
  }
  if (test.needs_null_fit) {
    ratio_ = likelihood_ratio(cells_->model, test.null_model);
    if (!ratio_.fitted) return false;
  }
  spread_ = StatisticSpread{};
  if (test.spread != nullptr && !screened_ &&
      (row_.approximation == Approximation::fixed || test.mean_from_spread ||
       (test.spread_when_biased && cells_->model.prevalent))) {
    spread_ = test.spread(cells_->model, ratio_);
    if (!spread_.computed) return false;
  }
  if ((screened_ || row_.test == TestKind::eb) &&
      (!levels_found_ ||
       !build_scan_design(cells_->model, ratio_, row_.test, screened_, cells_->scan))) {
    return false;
  }
  bias_ = 0.0;
  if (row_.test == TestKind::case_only && cells_->model.prevalent) {
    bias_ = case_only_bias(cells_->model);
    if (!std::isfinite(bias_)) return false;
  }
  return true;
}

// The calculator's Wald test with the null variance, on its engine: its upper tail is
// the calculator's power itself.
bool RowPower::evaluate(double ntot) {
  if (!calculator_) return evaluate_cells(ntot);
  PowerValues& v = engine_->values;
  if (!evaluate_power(engine_->model, zalpha_, ntot, engine_->counts, v)) return false;
  power_ = row_.tail == Tail::upper ? v.power
                                    : tail_power(row_.tail, std::sqrt(v.varint0) * zalpha_,
                                                 engine_->model.betaint, std::sqrt(v.varint1));
  return true;
}

bool RowPower::evaluate_cells(double ntot) {
  const DesignModel& model = cells_->model;
  PowerValues& v = cells_->values;
  if (!evaluate_design_power(model, zalpha_, ntot, cells_->counts, v)) return false;
  if (screened_) return evaluate_scan(ntot);
  // Without screening a scan's test runs at alpha over its SNPs, which zalpha_ holds.
  const double alpha = snp_level(row_);
  if (row_.genotype == GenotypeModel::codominant) {
    double critical = 0.0;
    if (!joint_critical_value(alpha, critical)) return false;
    power_ = row_.approximation == Approximation::fixed
                 ? joint_fixed_power(std::sqrt(ntot) * spread_.mean, spread_.sd, critical)
                 : joint_local_power(ntot * spread_.mean * spread_.mean, critical);
    return std::isfinite(power_);
  }
  const TestEvaluation evaluation{.model = model,
                                  .counts = cells_->counts,
                                  .values = v,
                                  .ratio = ratio_,
                                  .zalpha = zalpha_,
                                  .tail = row_.tail,
                                  .ntot = ntot,
                                  .spread = spread_,
                                  .alpha = alpha,
                                  .approximation = row_.approximation,
                                  .scan = &cells_->scan,
                                  .bias = &bias_};
  return test_spec(row_.test).power(evaluation, power_);
}

// The calculator's formula takes the null's variance in its critical value and unit
// spreads whatever the approximation; every other test its own statistic.
bool RowPower::evaluate_scan(double ntot) {
  if (levels_ == nullptr) return false;
  const ScanDesign& scan = cells_->scan;
  const bool formula = row_.test == TestKind::wald_null;
  const Approximation approximation = formula ? Approximation::local : row_.approximation;
  const PowerValues& v = cells_->values;
  const double scale = formula ? std::sqrt(v.varint0 / v.varint1) : 1.0;
  const ScanGaussian g = scan_gaussian(scan, ntot, approximation, scale);
  pass_ = screen_pass(row_.screen, row_.alpha_screen, g);
  if (row_.test == TestKind::eb) {
    const EbPower eb =
        eb_power(scan, ntot, approximation, row_.screen, row_.alpha_screen, row_.tail, *levels_);
    power_ = eb.power;
    bias_ = eb.bias;
    return eb.computed && std::isfinite(pass_);
  }
  power_ = scan_power(row_.screen, row_.alpha_screen, row_.tail, g, *levels_);
  return std::isfinite(power_) && std::isfinite(pass_);
}

double RowPower::power() const { return power_; }

bool RowPower::sparse() const {
  return calculator_ ? sparse_cell_check(engine_->model, engine_->counts)
                     : design_sparse_check(cells_->model, cells_->counts);
}

}  // namespace gxeplan
