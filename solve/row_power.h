#pragma once
// The power of a row's design, test and tail as a function of its total sample size, and
// of its interaction for the detectable ROR: on the calculator's engine for the
// calculator's own design and test, so that the table says exactly what the calculator
// says, and on the design's cells for every other design or test.

#include <memory>

#include "engine/design/design_power.h"
#include "engine/design/fixed_alternative.h"
#include "engine/design/likelihood_ratio.h"
#include "engine/sample_size_search.h"
#include "engine/state/engine_state.h"
#include "engine/test_power.h"
#include "solve/grid.h"
#include "solve/scan_power.h"

namespace gxeplan {

class RowPower final : public PowerCurve {
 public:
  explicit RowPower(const DesignRow& row);
  ~RowPower();
  RowPower(const RowPower&) = delete;
  RowPower& operator=(const RowPower&) = delete;

  // Builds the model with the ratio of odds ratios orintb, and the fit of the test's null
  // model and its statistic's spread where the test takes them; false when the design's
  // cells cannot be formed (a weight that is not finite), the null model cannot be fitted
  // or the spread cannot be formed: the row is then not computable. The spread does not
  // depend on the sample size: a search builds once and evaluates many totals.
  bool build(double orintb);

  // The power at ntot; false when the variances (or the statistic) cannot be trusted.
  bool evaluate(double ntot) override;
  double power() const override;
  bool sparse() const override;
  // A scan's, at the last evaluation: the SNP's probability of passing its screening (1
  // without), and the bias of the test's estimate of log ROR (0 but for the case-only and
  // empirical-Bayes estimates).
  double pass() const { return pass_; }
  double bias() const { return bias_; }

 private:
  struct Cells;  // the design's cells, their counts and the power's values: large
  struct Kept;
  // What a build is of: the design at its ROR, the test and approximation, and whether a
  // screening's statistics are formed.
  struct Built {
    DesignInput design;
    TestKind test = TestKind::wald;
    Approximation approximation = Approximation::fixed;
    bool screened = false;
    // Every field compared as the types declare them: a field of the design added later is
    // part of the key without a word here.
    bool operator==(const Built& other) const = default;
  };
  static Kept& kept();

  bool build_cells(const DesignInput& design);
  bool evaluate_cells(double ntot);
  bool evaluate_scan(double ntot);

  const DesignRow row_;
  const double zalpha_;
  const bool screened_;  // a scan with a screening (solve/scan_power.h)
  const bool calculator_;
  StudyInput study_;
  std::unique_ptr<EngineState> engine_;
  std::unique_ptr<Cells> cells_;
  RatioStatistic ratio_;
  StatisticSpread spread_;
  Built built_;
  bool built_ok_ = false;
  std::shared_ptr<const StepTwoLevels> levels_;  // a screened scan's levels of step 2
  bool levels_found_ = true;
  double power_ = 0.0;
  double pass_ = 1.0;
  double bias_ = 0.0;
};

}  // namespace gxeplan
