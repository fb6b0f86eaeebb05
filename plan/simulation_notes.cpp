/*
 * Gathers which size limits the simulated rows went over and words one note for each. Adding a row
 * only raises flags; the text is made when the notes are asked for, which changes nothing, so they
 * may be asked for again as more rows come.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/simulation_notes.h"

#include "sim/samplers.h"

namespace gxeplan {

void SimulationNotes::add(const RowSimulation& simulation) {
  // A flag once raised stays raised, so the order of the rows does not matter and a thousand such
  // rows still give one note.
  too_many_subjects_ = too_many_subjects_ || simulation.too_many_subjects;
  too_many_controls_ = too_many_controls_ || simulation.too_many_controls;
  too_many_trait_subjects_ = too_many_trait_subjects_ || simulation.too_many_trait_subjects;
}

std::vector<std::string> SimulationNotes::notes() const {
  std::vector<std::string> notes;
  if (too_many_subjects_) {
    notes.push_back("rows of a normal exposure with more than " +
                    std::to_string(kMaxDrawnSubjects) +
                    " subjects per study were not simulated, their subjects being drawn one by "
                    "one: their sim_power, sim_se and sim_failed are empty");
  }
  if (too_many_controls_) {
    // The 2^53 in the text is fixed and does not follow kMaxBinomialTrials.
    notes.push_back("rows with more than " + std::to_string(kMaxBinomialTrials) +
                    " controls per study were not simulated, the binomial draws taking at most "
                    "2^53 trials: their sim_power, sim_se and sim_failed are empty");
  }
  if (too_many_trait_subjects_) {
    notes.push_back("rows of a quantitative outcome with more than " +
                    std::to_string(kMaxDrawnSubjects) +
                    " subjects per study were not simulated, each subject being drawn and "
                    "fitted: their sim_power, sim_se and sim_failed are empty");
  }
  return notes;
}

}  // namespace gxeplan
