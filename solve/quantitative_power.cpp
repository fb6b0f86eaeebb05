#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/quantitative_power.h"

#include <cmath>

#include "solve/grid.h"
#include "solve/tests.h"

namespace gxeplan {

QuantitativePower::QuantitativePower(const DesignRow& row)
    // Default-initialised (new LinearModel, not make_unique's value initialisation): its
    // points are written as they are built.
    : row_(row), zalpha_(zalpha_of(row)), model_(new LinearModel) {}

QuantitativePower::~QuantitativePower() = default;

bool QuantitativePower::build(double beta_ge) {
  DesignInput design = design_of(row_);
  design.beta_ge = beta_ge;
  if (build_linear_model(design, *model_) != DesignStatus::built) return false;
  interaction_ = interaction_information(*model_);
  if (!interaction_.computed || !(interaction_.information > 0.0)) return false;
  if (row_.test == TestKind::joint) {
    joint_ = joint_information(*model_);
    if (!joint_.computed) return false;
  }
  return true;
}

bool QuantitativePower::evaluate(double n) {
  n_ = n;
  const LinearEvaluation evaluation{*model_, interaction_,    joint_,    n,
                                    zalpha_, snp_level(row_), row_.tail, row_.approximation};
  const TestSpec& test = test_spec(row_.test);
  if (test.linear_power == nullptr || !test.linear_power(evaluation, power_)) return false;
  if (!(std::isfinite(power_) && power_ >= 0.0)) return false;
  // The rules' weights add up to 1 to rounding: a power of 1 + 1 ulp is 1.
  power_ = std::fmin(power_, 1.0);
  return true;
}

bool QuantitativePower::sparse() const { return linear_sparse_check(*model_, n_); }

double QuantitativePower::sigma() const { return model_->sigma; }

}  // namespace gxeplan
