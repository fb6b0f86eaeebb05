/*
 * Conducts one power or sample-size calculation as a console dialogue. Each answer is read into a
 * field of the caller's StudyInput and put to a check that returns either nothing or the message
 * to show, and the question repeats until the check is content. The completed study is then handed
 * to the engine, which either evaluates the power or searches for the sample size, and the outcome
 * is reported. Study and engine belong to the caller, so a null answer keeps whatever the field
 * already held. Input that cannot be parsed, or that ends, leaves through the ProgramEnd exception
 * instead of a repeated question.
 */
#include "dialogue/calculation.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "dialogue/report.h"
#include "engine/evaluate_power.h"
#include "engine/hand_over.h"
#include "engine/sample_size_search.h"
#include "engine/sparse_cell_check.h"

namespace gxeplan {
namespace {

// Every prompt is 50 characters of text followed by 20 blanks, all of them written.
constexpr std::string_view kPowerPrompt =
    "Enter the power to be achieved (power0)..........:                    ";
constexpr std::string_view kQuantilesPrompt =
    "Enter the number of quantiles (k)................:                    ";
constexpr std::string_view kPrevalencePrompt =
    "Enter the gene prevalence in controls (probg)....:                    ";
constexpr std::string_view kRatioPrompt =
    "Enter the control-case ratio (c) ................:                    ";
constexpr std::string_view kCasesPrompt =
    "Enter the number of cases (ncases)...............:                    ";
constexpr std::string_view kExposureOrPrompt =
    "Enter OR_(E|G=0).................................:                    ";
constexpr std::string_view kGenotypeOrPrompt =
    "Enter OR_(G|E=0).................................:                    ";
constexpr std::string_view kInteractionPrompt =
    "Enter ROR_(E|G)..................................:                    ";

// A prompt edited to another length stops the build here instead of shifting the answer column on
// the screen.
static_assert(kPowerPrompt.size() == 70 && kQuantilesPrompt.size() == 70 &&
              kPrevalencePrompt.size() == 70 && kRatioPrompt.size() == 70 &&
              kCasesPrompt.size() == 70 && kExposureOrPrompt.size() == 70 &&
              kGenotypeOrPrompt.size() == 70 && kInteractionPrompt.size() == 70);

using Message = std::optional<std::string_view>;

// The checks are written as "not x > bound" so that a value that does not compare would
// be rejected too; the reader never produces one.
Message check_power0(double power0) {
  if (power0 >= 1.0 || !(power0 > 0.0)) return "This is not a valid entry !";
  return std::nullopt;
}

Message check_k(double k) {
  // k is read as a real, so a fraction reaches this check: 4.5 leaves 0.5 after truncation and is
  // refused, while 4.0 passes.
  if (!(k > 1.0) || k - std::trunc(k) != 0.0) return "Not a valid entry (must be integer >1)!";
  // The bound comes from kMaxQuantiles but the 100 in the message is literal text, so the two have
  // to change together.
  if (k > kMaxQuantiles) return "Not a valid entry (must be integer <=100)!";
  return std::nullopt;
}

Message check_probg(double probg) {
  if (probg >= 1.0 || !(probg > 0.0)) return "This is not a valid entry (0.0<probg< 1.0)!";
  return std::nullopt;
}

Message check_c(double c) {
  if (!(c > 0.0)) return "This is not a valid entry (ccr > 0.0)!";
  return std::nullopt;
}

Message check_ncases(std::int32_t ncases) {
  // The smallest number of cases accepted is 2.
  if (!(ncases > 1)) return "This is not a valid entry (ncases > 1)!";
  return std::nullopt;
}

Message check_oretb(double oretb) {
  if (!(oretb > 0.0)) return "This is not a valid entry (oretb > 0.0)!";
  return std::nullopt;
}

Message check_orgtb(double orgtb) {
  if (!(orgtb > 0.0)) return "This is not a valid entry (orgtb > 0.0)!";
  return std::nullopt;
}

Message check_orintb(double orintb) {
  // Ratios below 1 pass as well as those above; only zero and negative values are refused.
  if (!(orintb > 0.0)) return "This is not a valid entry (orintb > 0.0)!";
  return std::nullopt;
}

// One entry: prompt, read, and on a rejection the message and the prompt again, without
// limit. The field keeps a rejected value until the next answer replaces it.
void enter(Console& con, std::string_view prompt, double& field, Message (*check)(double)) {
  for (;;) {
    write_line(con, prompt);
    // A null answer leaves the field alone and it is checked again: after a rejected 1.5 for the
    // power, a lone comma is rejected too, whereas over a valid value it accepts that value.
    read_real(con, field);
    const Message message = check(field);
    if (!message) return;
    write_line(con, *message);
  }
}

void enter(Console& con, std::string_view prompt, std::int32_t& field,
           Message (*check)(std::int32_t)) {
  for (;;) {
    write_line(con, prompt);
    read_integer(con, field);
    const Message message = check(field);
    if (!message) return;
    write_line(con, *message);
  }
}

bool is_power_mode(char ans) { return ans == 'p' || ans == 'P'; }

void ask_mode(Console& con, char& ans) {
  for (;;) {
    write_line(con, "Do you want power or sample size calculations?");
    write_line(con, "(type p for power or s for sample size)");
    // Only the first character counts, so "power" selects p, but a leading blank or an empty line
    // is refused.
    read_first_char(con, ans);
    if (ans == 'p' || ans == 'P' || ans == 's' || ans == 'S') return;
    write_line(con, "This is not a valid entry!");
  }
}

std::string_view search_failure_message(SearchStatus status) {
  switch (status) {
    case SearchStatus::unreachable:
      return "The power to be achieved cannot be reached with these values !";
    case SearchStatus::too_large:
      return "The sample size is too large to compute !";
    case SearchStatus::not_computable:
    case SearchStatus::converged:
      break;
  }
  // Reached by not_computable; the caller handles converged before asking for a message.
  return kNotComputableMessage;
}

}  // namespace

void run_calculation(Console& con, StudyInput& study, EngineState& engine) {
  ask_mode(con, study.ans);
  const bool power_mode = is_power_mode(study.ans);
  if (!power_mode) {
    study.ncases = kPresetCases;
    study.ncontrols = 0;
    // Set before the prompt, so a null answer there asks for a power of 0.5.
    study.power0 = 0.5;
    enter(con, kPowerPrompt, study.power0, check_power0);
  }
  enter(con, kQuantilesPrompt, study.k, check_k);
  enter(con, kPrevalencePrompt, study.probg, check_probg);
  enter(con, kRatioPrompt, study.c, check_c);
  if (power_mode) enter(con, kCasesPrompt, study.ncases, check_ncases);
  enter(con, kExposureOrPrompt, study.oretb, check_oretb);
  enter(con, kGenotypeOrPrompt, study.orgtb, check_orgtb);
  enter(con, kInteractionPrompt, study.orintb, check_orintb);

  // Has to follow the last entry, since the power evaluation below reads the engine alone and not
  // the study.
  hand_over(study, engine);

  if (power_mode) {
    if (!evaluate_power(engine.model, engine.zalpha, engine.ntot, engine.counts, engine.values)) {
      write_line(con, kNotComputableMessage);
      // A failed calculation returns normally without a report, so the caller can still offer
      // another one.
      return;
    }
    engine.sparse = sparse_cell_check(engine.model, engine.counts);
  } else {
    const SearchSummary summary = search_sample_size(study, engine);
    if (summary.status != SearchStatus::converged) {
      write_line(con, search_failure_message(summary.status));
      return;
    }
  }
  print_report(con, study.ans, engine.values.power, engine.sparse, study.ncases, study.ncontrols);
}

bool another_calculation(Console& con, char& again) {
  write_line(con, "Do you wish another calculation (y/n): ");
  // The answer must be in apostrophes: 'y' or 'yes' continues, while a bare y ends the program
  // with an input error.
  read_quoted_char(con, again);
  return again == 'y' || again == 'Y';
}

}  // namespace gxeplan
