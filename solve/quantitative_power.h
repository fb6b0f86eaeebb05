#pragma once
// The power of a quantitative trait's row (its design, test, tail and level) as a function
// of its number of subjects, and of its interaction for the detectable beta_ge: the row's
// linear model (engine/design/linear_model.h) built once per interaction, its informations
// with it, and the test's power (solve/linear_power.h) at each number of subjects.

#include <memory>

#include "engine/design/linear_model.h"
#include "solve/design_row.h"

namespace gxeplan {

class QuantitativePower {
 public:
  explicit QuantitativePower(const DesignRow& row);
  ~QuantitativePower();
  QuantitativePower(const QuantitativePower&) = delete;
  QuantitativePower& operator=(const QuantitativePower&) = delete;

  // Builds the model with the interaction beta_ge and the informations its test takes;
  // false when the design leaves the test's coefficients unidentified or a value is not
  // finite: the row is then not computable.
  bool build(double beta_ge);

  // The power at n subjects (at least 5); false when it cannot be computed.
  bool evaluate(double n);
  double power() const { return power_; }
  // The sparse-point check at the last n evaluated (engine/design/linear_model.h).
  bool sparse() const;

  // The interaction's information per subject and unit of sigma² and sigma, from which a
  // search takes its first guess of the sample size.
  double information() const { return interaction_.information; }
  double sigma() const;

 private:
  const DesignRow row_;
  const double zalpha_;
  std::unique_ptr<LinearModel> model_;  // 10 KB: the page's WebAssembly stack is 64 KiB
  LinearInformation interaction_;
  LinearInformation joint_;
  double n_ = 0.0;
  double power_ = 0.0;
};

}  // namespace gxeplan
