#include "solve/row_power.h"

#include "engine/cell_model.h"
#include "engine/sparse_cell_check.h"

namespace gxeplan {

struct RowPower::Cells {
  DesignModel model;
  DesignCounts counts;
  PowerValues values;
};

RowPower::RowPower(const DesignRow& row, double zalpha, Sides sides)
    : row_(row),
      zalpha_(zalpha),
      sides_(sides),
      calculator_(is_calculator_design(design_of(row))),
      study_(study_of(row, 'p')) {
  if (calculator_) {
    engine_ = std::make_unique<EngineState>();
    engine_->zalpha = zalpha;
  } else {
    cells_ = std::make_unique<Cells>();
  }
}

RowPower::~RowPower() = default;

bool RowPower::build(double orintb) {
  if (calculator_) {
    study_.orintb = orintb;
    build_cell_model(study_, engine_->model);
    return true;
  }
  DesignInput design = design_of(row_);
  design.orintb = orintb;
  return build_design_model(design, cells_->model) == DesignStatus::built;
}

bool RowPower::evaluate(double ntot) {
  if (calculator_) {
    return evaluate_sided_power(sides_, engine_->model, zalpha_, ntot, engine_->counts,
                                engine_->values);
  }
  if (!evaluate_design_power(cells_->model, zalpha_, ntot, cells_->counts, cells_->values)) {
    return false;
  }
  if (sides_ == Sides::two) add_lower_region(cells_->model.betaint, zalpha_, cells_->values);
  return true;
}

double RowPower::power() const {
  return calculator_ ? engine_->values.power : cells_->values.power;
}

bool RowPower::sparse() const {
  return calculator_ ? sparse_cell_check(engine_->model, engine_->counts)
                     : design_sparse_check(cells_->model, cells_->counts);
}

}  // namespace gxeplan
