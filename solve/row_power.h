#pragma once
// The power of a row's design as a function of its total sample size, and of its
// interaction for the detectable ROR: on the calculator's engine for the calculator's own
// design, so that the table says exactly what the calculator says, and on the design's
// cells for every other design.

#include <memory>

#include "engine/design/design_power.h"
#include "engine/sample_size_search.h"
#include "engine/sided_power.h"
#include "engine/state/engine_state.h"
#include "solve/grid.h"

namespace gxeplan {

class RowPower final : public PowerCurve {
 public:
  RowPower(const DesignRow& row, double zalpha, Sides sides);
  ~RowPower();
  RowPower(const RowPower&) = delete;
  RowPower& operator=(const RowPower&) = delete;

  // Builds the model with the ratio of odds ratios orintb; false when the design's cells
  // cannot be formed (a weight that is not finite), and the row is then not computable.
  bool build(double orintb);

  bool evaluate(double ntot) override;
  double power() const override;
  bool sparse() const override;

 private:
  struct Cells;  // the design's cells, their counts and the power's values: large

  const DesignRow row_;
  const double zalpha_;
  const Sides sides_;
  const bool calculator_;
  StudyInput study_;
  std::unique_ptr<EngineState> engine_;
  std::unique_ptr<Cells> cells_;
};

}  // namespace gxeplan
