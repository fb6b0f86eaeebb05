#pragma once
// The notes of a plan's rows left without simulated figures for their size: gathered as
// the rows are simulated, each kind said once, by the planning tool on standard error when
// its run ends and by the page beside its table, so that empty columns of a row whose
// status is ok never go unexplained.

#include <string>
#include <vector>

#include "solve/simulate_row.h"

namespace gxeplan {

class SimulationNotes {
 public:
  // Takes note of a row's simulation.
  void add(const RowSimulation& simulation);
  // The notes of the rows added so far, in a fixed order; none when every row was drawn.
  std::vector<std::string> notes() const;

 private:
  bool too_many_subjects_ = false;
  bool too_many_controls_ = false;
  bool too_many_trait_subjects_ = false;
};

}  // namespace gxeplan
