#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/tests.h"

#include <cassert>
#include <cmath>
#include <vector>

#include "engine/design/case_only.h"
#include "solve/grid.h"

namespace gxeplan {
namespace {

// The null model's variance in the critical value and the alternative's spread; its upper
// tail is the power the evaluation forms itself, the calculator's.
bool null_variance_power(const TestEvaluation& e, double& power) {
  const PowerValues& v = e.values;
  power = e.tail == Tail::upper ? v.power
                                : tail_power(e.tail, std::sqrt(v.varint0) * e.zalpha,
                                             e.model.betaint, std::sqrt(v.varint1));
  return true;
}

bool wald_power(const TestEvaluation& e, double& power) {
  const double s = std::sqrt(e.values.varint1);
  power = tail_power(e.tail, s * e.zalpha, e.model.betaint, s);
  return true;
}

// The signed root of the statistic is normal with mean sign(betaint)·sqrt(lambda).
bool likelihood_ratio_power(const TestEvaluation& e, double& power) {
  const double lambda = e.ratio.per_subject * e.ntot;
  const double root = std::sqrt(lambda);
  power = tail_power(e.tail, e.zalpha, e.model.betaint < 0.0 ? -root : root, 1.0);
  return std::isfinite(power);
}

bool case_only_power(const TestEvaluation& e, double& power) {
  const double variance = case_only_variance(e.model, e.counts.case1);
  if (!(std::isfinite(variance) && variance > 0.0)) return false;
  const double s = std::sqrt(variance);
  power = tail_power(e.tail, s * e.zalpha, e.model.betaint, s);
  return true;
}

// The case-only test rests on genotype-exposure independence among controls and a
// two-level coding.
std::string case_only_refusal(const Grid& grid) {
  for (double genotype : grid.values(Param::genotype)) {
    if (static_cast<GenotypeModel>(static_cast<int>(genotype)) == GenotypeModel::additive) {
      return "--test case-only needs a two-level genotype coding (carrier, dominant or "
             "recessive), not additive";
    }
  }
  for (double orge : grid.values(Param::orge)) {
    if (orge != 1.0) {
      return "--test case-only rests on genotype-exposure independence among controls and "
             "cannot be used with --or-ge other than 1";
    }
  }
  return "";
}

const std::vector<TestSpec>& table() {
  static const std::vector<TestSpec> rows = [] {
    std::vector<TestSpec> t;
    t.push_back({
        .id = TestKind::wald_null,
        .name = "wald-null",
        .words = "Wald test, null variance",
        .help = "wald-null (the default, the calculator's: the null model's variance sets the "
                "critical value, the alternative's the spread)",
        .manual = ".B wald\\-null\n"
                  "(the default, the calculator's test): the null model's variance\n"
                  ".I varint0\n"
                  "sets the critical value and the alternative's\n"
                  ".I varint1\n"
                  "the spread: the upper tail is P(Z > "
                  "(\\(sr\\fIvarint0\\fR\\(muz \\- \\fIbetaint\\fR)/\\(sr\\fIvarint1\\fR).\n",
        .doc = "`\"wald-null\"` (the default, the calculator's: the null model's variance sets "
               "the critical value)",
        .power = null_variance_power,
        .analysis = score_analysis,
        .estimates = false,
    });
    t.push_back({
        .id = TestKind::wald,
        .name = "wald",
        .words = "Wald test",
        .help = "wald (the alternative's variance in both)",
        .manual = ".B wald\n"
                  "the alternative's variance in both: P(Z > z \\- "
                  "\\fIbetaint\\fR/\\(sr\\fIvarint1\\fR).\n",
        .doc = "`\"wald\"` (the alternative's variance in both)",
        .power = wald_power,
        .analysis = wald_analysis,
    });
    t.push_back({
        .id = TestKind::lrt,
        .name = "lrt",
        .words = "likelihood-ratio test",
        .help = "lrt (the expected likelihood-ratio test)",
        .manual = ".B lrt\n"
                  "the expected likelihood-ratio test: the model without the interaction is "
                  "fitted by\n"
                  "maximum likelihood to the alternative's expected counts, \\(*l is the "
                  "deviance between\n"
                  "that fit and the alternative, and the upper tail is P(Z > z \\- "
                  "sign(\\fIbetaint\\fR)\\(sr\\(*l).\n",
        .doc = "`\"lrt\"` (the expected likelihood-ratio test)",
        .needs_null_fit = true,
        .power = likelihood_ratio_power,
        .analysis = likelihood_ratio_analysis,
    });
    t.push_back({
        .id = TestKind::case_only,
        .name = "case-only",
        .words = "case-only test",
        .help = "case-only (the cases alone; a two-level genotype coding and --or-ge 1 only)",
        .manual = ".B case\\-only\n"
                  "the slope of the coded genotype on the exposure among the cases alone, its "
                  "variance\n"
                  "from the cases' information, tested as a Wald test. It rests on the "
                  "independence of\n"
                  "genotype and exposure among controls: refused with\n"
                  ".B \\-\\-or\\-ge\n"
                  "other than 1 and with the additive coding (it needs a coding of 0 and 1).\n",
        .doc = "`\"case-only\"` (the cases alone; a two-level genotype coding and `or_ge` 1 "
               "only)",
        .power = case_only_power,
        .refusal = case_only_refusal,
        .analysis = case_only_analysis,
    });
    // The enumeration's order is the table's: a row out of place is a broken table.
    for (std::size_t n = 0; n < t.size(); ++n) assert(t[n].id == static_cast<TestKind>(n));
    return t;
  }();
  return rows;
}

}  // namespace

std::span<const TestSpec> tests() { return table(); }

const TestSpec& test_spec(TestKind test) { return table()[static_cast<std::size_t>(test)]; }

std::string_view test_name(TestKind test) { return test_spec(test).name; }

bool test_of(std::string_view name, TestKind& test) {
  for (const TestSpec& t : tests()) {
    if (t.name == name) {
      test = t.id;
      return true;
    }
  }
  return false;
}

}  // namespace gxeplan
