/*
 * Keeps one constant table with a row per TestKind, and answers questions about a test by reading
 * its row. A row joins the test's texts to function pointers, among them a power function that
 * turns one TestEvaluation into a power and a flag saying whether it can be used.
 * inapplicability() reads the same rows to decide whether a design row can take its test, and
 * gives a status and a refusal when it cannot. Rows are fetched with the enumeration value as
 * index, so the order of the push_back calls has to follow TestKind.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/tests.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "engine/design/case_only.h"
#include "solve/eb_power.h"
#include "solve/joint_power.h"

namespace gxeplan {
namespace {

// The null model's variance in the critical value and the alternative's spread; its upper
// tail is the power the evaluation forms itself, the calculator's.
bool null_variance_power(const TestEvaluation& e, double& power) {
  const PowerValues& v = e.values;
  // The other tails are worked out on the scale of the estimate, not of z. With varint0 = 4,
  // varint1 = 9 and zalpha = 2, the critical value is 2·2 = 4 and the estimate spreads by 3 around
  // betaint. The approximation is not consulted.
  power = e.tail == Tail::upper ? v.power
                                : tail_power(e.tail, std::sqrt(v.varint0) * e.zalpha,
                                             e.model.betaint, std::sqrt(v.varint1));
  return true;
}

// Whether the statistic takes its own spread at the alternative (fixed) or 1 (local).
bool fixed(const TestEvaluation& e) { return e.approximation == Approximation::fixed; }

// Local: today's point (s·zalpha - betaint)/s at unit spread; fixed: the statistic
// betaint/s with its own spread.
bool wald_power(const TestEvaluation& e, double& power) {
  const double s = std::sqrt(e.values.varint1);
  // Fixed works on the z scale, local on the estimate's scale. With betaint = 0.6, varint1 = 0.04
  // and zalpha = 1.96, s is 0.2: fixed compares a mean of 3 with 1.96, while local compares 0.6
  // with 0.392 at spread 0.2. Both lie 1.04 spreads past the critical value when spread.sd is 1,
  // so the branches differ only through spread.sd.
  power = fixed(e) ? tail_power(e.tail, e.zalpha, e.model.betaint / s, e.spread.sd)
                   : tail_power(e.tail, s * e.zalpha, e.model.betaint, s);
  // The power has been written by now even when it is not finite, so a caller has to look at the
  // result before using the number.
  return std::isfinite(power);
}

// The signed root of the statistic is normal with mean sign(betaint)·sqrt(lambda).
bool likelihood_ratio_power(const TestEvaluation& e, double& power) {
  // The deviance is held per subject, so one null fit serves any total: 0.008 per subject at ntot
  // = 1000 gives lambda = 8 and a root of about 2.83.
  const double lambda = e.ratio.per_subject * e.ntot;
  const double root = std::sqrt(lambda);
  // The deviance has no sign, so the direction is put back from betaint; without it a negative
  // interaction would show its power in the upper tail. A betaint of exactly 0 takes the positive
  // root.
  power = tail_power(e.tail, e.zalpha, e.model.betaint < 0.0 ? -root : root,
                     fixed(e) ? e.spread.sd : 1.0);
  return std::isfinite(power);
}

// Takes the slope's mean from one of two sources: the spread's mean per subject when the model is
// prevalent, otherwise the slope and variance that case_only_limit() returns.
bool case_only_power(const TestEvaluation& e, double& power) {
  // A common disease leaves the cases' table off the model: the fitted slope's statistic.
  if (e.model.prevalent) {
    // This branch needs the spread under the local approximation too, because the mean comes from
    // it. The case-only row sets spread_when_biased for that reason.
    if (!e.spread.computed) return false;
    // The mean per subject grows with the square root of the total: 0.1 at ntot = 900 becomes 3,
    // which is compared with zalpha directly.
    power = tail_power(e.tail, e.zalpha, std::sqrt(e.ntot) * e.spread.mean,
                       fixed(e) ? e.spread.sd : 1.0);
    return std::isfinite(power);
  }
  // The limit is taken at counts.case1, so its slope and variance are used below without any
  // scaling by ntot.
  const CaseOnlyLimit limit = case_only_limit(e.model, e.counts.case1);
  // Refuses NaN, infinite, zero and negative variances before the square root and the division by
  // s. In that case power is left as the caller passed it.
  if (!(std::isfinite(limit.variance) && limit.variance > 0.0)) return false;
  const double s = std::sqrt(limit.variance);
  // The same two scales as in wald_power, with the limit's slope in the place of betaint.
  power = fixed(e) ? tail_power(e.tail, e.zalpha, limit.slope / s, e.spread.sd)
                   : tail_power(e.tail, s * e.zalpha, limit.slope, s);
  return std::isfinite(power);
}

// U/sqrt(V̂) at the null model's fit has mean sqrt(ntot) times its value per subject.
bool score_power(const TestEvaluation& e, double& power) {
  // The mean exists only in the spread, so even the local approximation cannot do without it; the
  // score row declares this with mean_from_spread. Only the use of spread.sd depends on the
  // approximation.
  if (!e.spread.computed) return false;
  power =
      tail_power(e.tail, e.zalpha, std::sqrt(e.ntot) * e.spread.mean, fixed(e) ? e.spread.sd : 1.0);
  return std::isfinite(power);
}

// Works from alpha instead of zalpha and does not read the tail: the statistic has 2 degrees of
// freedom and no sign, and joint_applies admits two-sided rows only.
bool joint_power(const TestEvaluation& e, double& power) {
  double critical = 0.0;
  // When no critical value can be formed for this alpha, the function returns before power is
  // written.
  if (!joint_critical_value(e.alpha, critical)) return false;
  const double lambda = e.ratio.per_subject * e.ntot;
  // The two functions take different arguments: the fixed one the root of the deviance, the local
  // one the deviance itself. For lambda = 9 they receive 3 and 9.
  power = fixed(e) ? joint_fixed_power(std::sqrt(lambda), e.spread.sd, critical)
                   : joint_local_power(lambda, critical);
  return std::isfinite(power);
}

// Mukherjee and Chatterjee's estimator at the single level of zalpha.
bool eb_test_power(const TestEvaluation& e, double& power) {
  // The estimators' parts are optional in TestEvaluation, and this power is formed from nothing
  // else, so their absence means no power.
  if (e.scan == nullptr) return false;
  const StepTwoLevels levels{{1.0}, {e.zalpha}};
  const EbPower eb = eb_power(*e.scan, e.ntot, e.approximation, Screen::none, 0.0, e.tail, levels);
  power = eb.power;
  // The bias is written only when the caller supplied a place for it, and before the success flag
  // is returned. On a false result neither the bias nor the power should be read.
  if (e.bias != nullptr) *e.bias = eb.bias;
  return eb.computed;
}

// The case-only test rests on genotype-exposure independence among controls.
bool case_only_applies(const DesignRow& row) { return row.orge == 1.0; }

// A 2-df test has no direction.
bool joint_applies(const DesignRow& row) { return row.tail == Tail::both; }

// The immediately called lambda fills the vector on the first call, and the language guarantees
// that a local static is initialised once even when several threads arrive together. The vector is
// const afterwards, so the references and spans handed out below do not get invalidated by growth.
const std::vector<TestSpec>& table() {
  static const std::vector<TestSpec> rows = [] {
    std::vector<TestSpec> t;
    // Designated initialisers must follow the declaration order of TestSpec, and a field left out
    // keeps its default. Defaults carry meaning: here the missing linear_power makes quantitative
    // rows inapplicable, and two_terms = false does the same for codominant ones. No spread is
    // given because null_variance_power reads none.
    t.push_back({
        .id = TestKind::wald_null,
        .name = "wald-null",
        .words = "Wald test (the calculator's formula, null variance)",
        .help = "wald-null (the calculator's formula: the null model's variance sets the "
                "critical value, the alternative's the spread)",
        .manual = ".B wald\\-null\n"
                  "(the calculator's formula, whatever\n"
                  ".B \\-\\-approximation\n"
                  "says): the null model's variance\n"
                  ".I varint0\n"
                  "sets the critical value and the alternative's\n"
                  ".I varint1\n"
                  "the spread: the upper tail is P(Z > "
                  "(\\(sr\\fIvarint0\\fR\\(muz \\- \\fIbetaint\\fR)/\\(sr\\fIvarint1\\fR).\n",
        .doc = "`\"wald-null\"` (the calculator's formula: the null model's variance sets "
               "the critical value)",
        .power = null_variance_power,
        .analysis = score_analysis,
        .simulated = "the score test",
        .estimates = false,
        .linear_inapplicable = "wald-null needs a binary outcome",
        .linear_refusal = "--test wald-null is the calculator's formula for a case-control "
                          "study and cannot be used with --outcome quantitative",
    });
    // The lambda drops the null fit, which wald_spread does not take, so that the function fits
    // the two-argument pointer type. It must stay without captures, or it would no longer convert
    // to that pointer.
    t.push_back({
        .id = TestKind::wald,
        .name = "wald",
        .words = "Wald test",
        .help = "wald (the default: the alternative's variance in both)",
        .manual =
            ".B wald\n"
            "(the default) the Wald test: the fitted interaction over its standard error from\n"
            "the fitted model's information, whose mean is \\fIbetaint\\fR/\\(sr\\fIvarint1\\fR.\n"
            "Under\n"
            ".B \\-\\-approximation local\n"
            "the upper tail is P(Z > z \\- \\fIbetaint\\fR/\\(sr\\fIvarint1\\fR).\n",
        .doc = "`\"wald\"` (the default: the Wald test, the alternative's variance in both)",
        .spread = [](const DesignModel& model,
                     const RatioStatistic&) { return wald_spread(model); },
        .power = wald_power,
        .analysis = wald_analysis,
        .simulated = "the Wald test with the fit's standard error",
        .two_terms = true,
        .two_terms_test = TwoTermsTest::wald,
        .two_terms_analysis = codominant_wald_analysis,
        .linear_power = linear_t_power,
        .linear_analysis = linear_t_analysis,
        .linear_simulated = "the t test of the least-squares fit",
    });
    // The null fit serves twice: its deviance per subject gives the mean in
    // likelihood_ratio_power, and ratio_spread takes the fit as an argument. For a single tested
    // term F is the square of t, which is why this row can share linear_t_power with the Wald row
    // while its simulated analysis differs.
    t.push_back({
        .id = TestKind::lrt,
        .name = "lrt",
        .words = "likelihood-ratio test",
        .help = "lrt (the expected likelihood-ratio test)",
        .manual = ".B lrt\n"
                  "the likelihood-ratio test: the model without the interaction is fitted by\n"
                  "maximum likelihood to the alternative's expected counts, \\(*l is the deviance\n"
                  "between that fit and the alternative, and the signed root of the deviance has\n"
                  "mean sign(\\fIbetaint\\fR)\\(sr\\(*l.\n"
                  "Under\n"
                  ".B \\-\\-approximation local\n"
                  "the upper tail is P(Z > z \\- sign(\\fIbetaint\\fR)\\(sr\\(*l).\n",
        .doc = "`\"lrt\"` (the expected likelihood-ratio test)",
        .needs_null_fit = true,
        .spread = ratio_spread,
        .power = likelihood_ratio_power,
        .analysis = likelihood_ratio_analysis,
        .simulated = "the likelihood-ratio test",
        .two_terms = true,
        .two_terms_test = TwoTermsTest::lrt,
        .two_terms_analysis = codominant_ratio_analysis,
        .linear_power = linear_t_power,
        .linear_analysis = linear_f_analysis,
        .linear_simulated = "the F test of the model without the interaction",
    });
    // The fields applies, inapplicable and refusal belong together. A row that sets the condition
    // without a status would make inapplicability() return an empty one, which reads as "can take
    // the design".
    t.push_back({
        .id = TestKind::case_only,
        .name = "case-only",
        .words = "case-only test (the cases alone)",
        .help = "case-only (the exposure regressed on the coding among the cases alone; "
                "--or-ge 1 only)",
        .manual =
            ".B case\\-only\n"
            "the cases alone: the exposure regressed on the coded genotype, logistic for a\n"
            "binary exposure, linear for a normal one, the linear-by-linear model of the\n"
            "levels' scores for quantiles; the slope over its standard error from the cases'\n"
            "information, for every coding.\n"
            "It uses no control, so its power does not depend on c.\n"
            "It rests on the independence of genotype and exposure among controls: a row with\n"
            ".B \\-\\-or\\-ge\n"
            "other than 1 has the status\n"
            ".BR \"case\\-only needs or\\-ge 1\" .\n",
        .doc = "`\"case-only\"` (the exposure regressed on the coding among the cases alone; "
               "`or_ge` 1 only)",
        .spread = [](const DesignModel& model,
                     const RatioStatistic&) { return case_only_spread(model); },
        .spread_when_biased = true,
        .power = case_only_power,
        .applies = case_only_applies,
        .inapplicable = "case-only needs or-ge 1",
        .refusal = "--test case-only rests on genotype-exposure independence among controls "
                   "and cannot be used with --or-ge other than 1",
        .analysis = case_only_analysis,
        .simulated = "the case-only regression",
        .linear_inapplicable = "case-only needs a binary outcome",
        .linear_refusal = "--test case-only analyses the cases of a case-control study alone and "
                          "cannot be used with --outcome quantitative",
    });
    // Here mean_from_spread asks for the spread under either approximation, since score_power
    // returns false without it. The row sets estimates to false, as the fit behind this test
    // leaves the interaction out.
    t.push_back({
        .id = TestKind::score,
        .name = "score",
        .words = "score test",
        .help = "score (the score test, the main effects refitted without the interaction)",
        .manual =
            ".B score\n"
            "the score test: the model without the interaction fitted to the study, and\n"
            "U/\\(srV referred to the standard normal, U the score of the interaction and V\n"
            "the information left to it.\n"
            "Its mean is that of the limit of the fit under the alternative (the fit to the\n"
            "alternative's expected counts).\n"
            "Under\n"
            ".B \\-\\-approximation fixed\n"
            "its spread is the score's variance over the cases and the controls (Self and\n"
            "Mauritsen 1988; Brown, Lovato and Russell 1999) with that of V, which the study\n"
            "estimates too.\n",
        .doc = "`\"score\"` (the score test, the main effects refitted without the "
               "interaction)",
        .needs_null_fit = true,
        .spread = score_spread,
        .mean_from_spread = true,
        .power = score_power,
        .analysis = score_analysis,
        .simulated = "the score test",
        .estimates = false,
        .two_terms = true,
        .two_terms_test = TwoTermsTest::score,
        .two_terms_analysis = codominant_score_analysis,
        .linear_power = linear_score_power,
        .linear_analysis = linear_score_analysis,
        .linear_simulated = "the score test at the fit without the interaction",
    });
    // The null model drops the genotype as well as the interaction, hence exposure_only instead of
    // the default. Although this test has 2 degrees of freedom, two_terms stays false: they are
    // spent on the genotype's main effect and one interaction term, not on the two interaction
    // terms of a codominant row.
    t.push_back({
        .id = TestKind::joint,
        .name = "joint",
        .words = "joint 2-df test",
        .help = "joint (the 2-df test of the genotype's main effect and the interaction "
                "together; --tail both only)",
        .manual =
            ".B joint\n"
            "the 2-df likelihood-ratio test of the genotype's main effect and the interaction\n"
            "together (Kraft et al. 2007): the model of the intercept and the exposure alone\n"
            "is fitted to the alternative's expected counts, and \\(*l is the deviance between\n"
            "that fit and the alternative.\n"
            "Under\n"
            ".B \\-\\-approximation local\n"
            "the power is that of a non-central chi-square with 2 degrees of freedom and\n"
            "non-centrality \\(*l beyond the upper alpha quantile of the central one; under\n"
            "fixed the deviance's root moves along the alternative with its own spread.\n"
            "It tests the genotype's main effect too, and has power without any interaction\n"
            "where OR_(G|E=0) is not 1.\n"
            "Two-sided by nature: a row with\n"
            ".B \\-\\-tail\n"
            "upper or lower has the status\n"
            ".BR \"joint is two\\-sided\" .\n",
        .doc = "`\"joint\"` (the 2-df test of the genotype's main effect and the interaction "
               "together; two-sided only)",
        .needs_null_fit = true,
        .null_model = RatioModel::exposure_only,
        .spread = joint_spread,
        .power = joint_power,
        .applies = joint_applies,
        .inapplicable = "joint is two-sided",
        .refusal = "--test joint is two-sided by nature (a 2-df test of the genotype and the "
                   "interaction together) and takes --tail both (--two-sided) only",
        .analysis = joint_analysis,
        .simulated = "the 2-df likelihood-ratio test",
        .linear_power = linear_joint_power,
        .linear_analysis = linear_joint_analysis,
        .linear_simulated = "the F test of the genotype's two terms",
    });
    // No spread function is set, because eb_test_power works from the scan parts of the
    // evaluation. There is no applies condition either, so the design is limited only by the
    // outcome and coding checks in inapplicability().
    t.push_back({
        .id = TestKind::eb,
        .name = "eb",
        .words = "empirical-Bayes test",
        .help = "eb (the empirical-Bayes shrinkage of the case-control estimate towards the "
                "case-only one)",
        .manual = ".B eb\n"
                  "the empirical-Bayes test (Mukherjee and Chatterjee 2008): the case-control "
                  "estimate shrunk\n"
                  "towards the case-only one by K = v/(d\\(S2 + v), d their difference and v "
                  "the case-control\n"
                  "estimate's variance, over the delta method's standard error. Its "
                  "distribution at the\n"
                  "design is the mixture over d of the two estimators' joint normal "
                  "distribution, where the\n"
                  "shrinkage never settles as the sample grows when genotype and exposure are "
                  "independent.\n",
        .doc = "`\"eb\"` (the empirical-Bayes shrinkage of the case-control estimate towards "
               "the case-only one)",
        .power = eb_test_power,
        .analysis = eb_analysis,
        .simulated = "the empirical-Bayes estimate over its delta-method standard error",
        .linear_inapplicable = "eb needs a binary outcome",
        .linear_refusal = "--test eb shrinks a case-control estimate towards the case-only one "
                          "and cannot be used with --outcome quantitative",
    });
    // The enumeration's order is the table's: a row out of place is a broken table.
    for (std::size_t n = 0; n < t.size(); ++n) assert(t[n].id == static_cast<TestKind>(n));
    return t;
  }();
  return rows;
}

}  // namespace

// A codominant row's test has two interaction terms, tested together with 2 df.
constexpr std::string_view kTwoTermsStatuses[] = {
    "codominant needs a 2-df test", "codominant is two-sided", "codominant needs a binary outcome"};

// The first reason found is the one reported, so the order of the checks decides which message a
// row with several conflicts gets. A quantitative, codominant case-only row, for example, is told
// that case-only needs a binary outcome.
Inapplicability inapplicability(const DesignRow& row) {
  const TestSpec& test = test_spec(row.test);
  // The outcome's reason first, then the coding's, then the test's own.
  if (row.outcome == Outcome::quantitative) {
    // A null linear_power is the sole sign that a test has no quantitative form, so a row without
    // one must fill in both linear texts.
    if (test.linear_power == nullptr) return {test.linear_inapplicable, test.linear_refusal};
    // Reached only by tests that do have a quantitative form. Their linear power does not cover
    // the codominant coding, so even wald, which passes the two_terms check below, is refused
    // here.
    if (row.genotype == GenotypeModel::codominant) {
      return {kTwoTermsStatuses[2],
              "--genotype codominant is tested by the 2-df tests of a case-control study and "
              "cannot be used with --outcome quantitative"};
    }
  }
  if (row.genotype == GenotypeModel::codominant) {
    if (!test.two_terms) {
      return {kTwoTermsStatuses[0],
              "--genotype codominant has two interaction terms, tested together (2 df) by "
              "--test wald, lrt or score; wald-null, case-only, joint and eb test one term"};
    }
    // The test is checked before the tail, so joint with a codominant row and an upper tail
    // reports the need for a 2-df test, not the tail.
    if (row.tail != Tail::both) {
      return {kTwoTermsStatuses[1],
              "--genotype codominant is tested by a 2-df test of its two interaction terms, "
              "two-sided by nature, and takes --tail both (--two-sided) only"};
    }
  }
  // Runs for quantitative and codominant rows that passed the checks above as well: a quantitative
  // joint row with an upper tail ends here with "joint is two-sided".
  if (test.applies != nullptr && !test.applies(row)) return {test.inapplicable, test.refusal};
  return {};
}

// The span covers an array with static storage, so it stays valid for the caller.
// inapplicability() picks from that array by position (0 the test, 1 the tail, 2 the outcome), so
// reordering it would attach the wrong status to a refusal.
std::span<const std::string_view> two_terms_statuses() { return kTwoTermsStatuses; }

std::span<const TestSpec> tests() { return table(); }

// Indexes without a bounds check, so the value must be one of the table's kinds. The order is
// checked only by the assert in table(), which NDEBUG removes; a misplaced row would then silently
// give another test's functions and texts.
const TestSpec& test_spec(TestKind test) { return table()[static_cast<std::size_t>(test)]; }

std::string_view test_name(TestKind test) { return test_spec(test).name; }

// The match is exact and case-sensitive, so "LRT" is not found. For an unknown name the result is
// false and test keeps the value it had.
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
