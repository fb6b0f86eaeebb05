#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/row_power.h"

#include <cmath>
#include <utility>

#include "engine/cell_model.h"
#include "engine/design/observed_model.h"
#include "engine/evaluate_power.h"
#include "engine/interaction_power.h"
#include "engine/sparse_cell_check.h"
#include "solve/joint_power.h"
#include "solve/tests.h"

namespace gxeplan {

struct RowPower::Cells {
  DesignModel model;
  DesignCounts counts;
  PowerValues values;
};

RowPower::RowPower(const DesignRow& row)
    : row_(row),
      zalpha_(zalpha_of(row)),
      calculator_(is_calculator_design(design_of(row)) && row.test == TestKind::wald_null),
      study_(study_of(row, 'p')) {
  if (calculator_) {
    engine_ = std::make_unique<EngineState>();
    engine_->zalpha = zalpha_;
  } else {
    cells_ = std::move(spare_cells());
    if (!cells_) cells_ = std::make_unique<Cells>();
  }
}

RowPower::~RowPower() {
  if (cells_) spare_cells() = std::move(cells_);
}

// The cells hold a normal exposure's nodes, some 96 kB: allocated and zeroed for every
// row, they took longer than solving a design of quantiles (the page, in WebAssembly,
// took twice as long as the planning tool for it). Each thread's rows take the cells its
// last row left; a build and an evaluation write every value of them they read.
std::unique_ptr<RowPower::Cells>& RowPower::spare_cells() {
  thread_local std::unique_ptr<Cells> spare;
  return spare;
}

bool RowPower::build(double orintb) {
  if (calculator_) {
    study_.orintb = orintb;
    build_cell_model(study_, engine_->model);
    return true;
  }
  DesignInput design = design_of(row_);
  design.orintb = orintb;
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
  if (test.spread != nullptr &&
      (row_.approximation == Approximation::fixed || test.mean_from_spread)) {
    spread_ = test.spread(cells_->model, ratio_);
    if (!spread_.computed) return false;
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
  if (row_.genotype == GenotypeModel::codominant) {
    double critical = 0.0;
    if (!joint_critical_value(row_.alpha, critical)) return false;
    power_ = row_.approximation == Approximation::fixed
                 ? joint_fixed_power(std::sqrt(ntot) * spread_.mean, spread_.sd, critical)
                 : joint_local_power(ntot * spread_.mean * spread_.mean, critical);
    return std::isfinite(power_);
  }
  const TestEvaluation evaluation{model,      cells_->counts,    v,    ratio_,
                                  zalpha_,    row_.tail,         ntot, spread_,
                                  row_.alpha, row_.approximation};
  return test_spec(row_.test).power(evaluation, power_);
}

double RowPower::power() const { return power_; }

bool RowPower::sparse() const {
  return calculator_ ? sparse_cell_check(engine_->model, engine_->counts)
                     : design_sparse_check(cells_->model, cells_->counts);
}

}  // namespace gxeplan
