/*
 * Builds the static tables that describe a plan's inputs, one of study parameters and one of
 * settings, and answers lookups by enumerator, keyword or name. A value travels as a double: the
 * row's valid test accepts it, its set writes it into a DesignRow, converting codes to enumerators
 * and counts to integers, and its get reads it back. Predicates turn the names chosen for
 * genotype, exposure, outcome, independence and screening into the parameters a design takes. Rows
 * stand in enumeration order, because lookups index by the enumerator's value. The predicates
 * consult the finished table, so they must not run while it is being built.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "solve/parameters.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/shown_text.h"
#include "engine/state/study_input.h"
#include "engine/state/tables.h"
#include "sim/samplers.h"
#include "solve/critical_value.h"
#include "solve/simulate_row.h"
#include "solve/tests.h"

namespace gxeplan {
namespace {

// One past the largest number of cases, exact in a double.
constexpr double kCasesBound = static_cast<double>(kMaxCount) + 1.0;

// Infinities and NaN fail: inf - inf and any difference with NaN are NaN, which equals nothing.
// Negative whole numbers and 0 pass, so each caller sets its own range beside this test.
bool whole(double v) { return v - std::trunc(v) == 0.0; }

// Written as "not x > bound" where the calculator writes it so, which also refuses a value
// that does not compare.
bool share(double v) { return v < 1.0 && v > 0.0; }
// NaN compares false and is refused with 0 and the negative numbers. The parameters that use it
// are ratios or a standard deviation: an odds ratio of 0 has no logarithm, and the linear model's
// power divides by the residual standard deviation.
bool positive(double v) { return v > 0.0; }
// Above 1 and whole means at least 2, since a single level would leave an exposure that does not
// vary.
bool levels(double v) { return v > 1.0 && whole(v) && v <= static_cast<double>(kMaxLevels); }
// As v is whole, v < kMaxCount + 1 admits kMaxCount itself and nothing above it. The setter of
// ncases narrows to std::int32_t, so this test has to come before it: converting a double outside
// the integer's range is undefined.
bool cases(double v) { return v > 1.0 && whole(v) && v < kCasesBound; }
// Leaves the range to critical_value, so a level is accepted exactly when a critical value can be
// had for it. z is there for the call and is then dropped.
bool level(double v) {
  double z = 0.0;
  return critical_value(v, z);
}

// Inside (0, 1) the quantile fails only where alpha/2 underflows to 0.
std::string level_rule(double v) {
  // value_rule comes here once level() has refused v, so the range alone tells the two causes
  // apart: 1.5 is answered with the range, a value inside the range with the failure of its
  // quantile.
  return v > 0.0 && v < 1.0 ? "alpha too small for a finite critical value" : "0 < alpha < 1";
}

// The name at position n of a row's names must belong to the enumerator of value n, because
// code_of returns the position and this cast takes it for the value. A name inserted in the middle
// of a list without the same change in its enumeration would select another model with no error.
template <typename Enum>
Enum as(double v) {
  // Going through int drops any fraction, and nothing checks the range: the caller passes a code
  // taken from the names or from an enumerator.
  return static_cast<Enum>(static_cast<int>(v));
}

// The first name chosen, or the fallback's where none is (a NameChoice left empty).
int chosen(const NameChoice& names, Param p) {
  // Of a list the first name alone is read; a question about the whole list needs its own loop, as
  // in screened(). parameter(p) reads the finished table: called from make_parameters it would
  // re-enter the initialization of table()'s static, which is undefined, so the rows store the
  // predicates without calling them.
  const std::vector<int>& codes = names[index_of(p)];
  return codes.empty() ? static_cast<int>(parameter(p).fallback) : codes.front();
}
// Reading the first name is enough, as genotype_list_refusal turns away a list that joins carrier
// to another model. With nothing chosen the fallback makes this true.
bool carrier(const NameChoice& n) {
  return chosen(n, Param::genotype) == static_cast<int>(GenotypeModel::carrier);
}
// Being the negation of carrier(), it splits the designs in two, so exactly one of probg and maf
// is taken by a design. Codominant falls on this side with dominant, recessive and additive.
bool allele_models(const NameChoice& n) { return !carrier(n); }
// True when no exposure is chosen, through the fallback; a plan that names no exposure therefore
// takes k.
bool quantiles(const NameChoice& n) {
  return chosen(n, Param::exposure) == static_cast<int>(ExposureKind::quantiles);
}
// Opens the prevalence of exposure and the four chances of misclassification: sensitivity and
// specificity, and the cases' own values of the two.
bool binary(const NameChoice& n) {
  return chosen(n, Param::exposure) == static_cast<int>(ExposureKind::binary);
}
// True for binary and normal. or-ge hangs on it: levels made equally frequent among controls leave
// no room for an association there.
bool not_quantiles(const NameChoice& n) { return !quantiles(n); }
// True for quantiles and normal, the exposures whose error is described by a reliability. A normal
// exposure thus passes both negations and neither of the positive tests, and takes neither k nor a
// prevalence.
bool not_binary(const NameChoice& n) { return !binary(n); }
// Why a quantitative outcome refuses these parameters of a case-control study.
constexpr std::string_view kErrorOfCaseControl =
    "measurement error and the coding analysed are planned for case-control studies";
// The reason attached to the prevalence, the place of independence, the screening and the
// screening's level. It is a separate field from what, which explains a refusal within the
// case-control design.
constexpr std::string_view kScanOfCaseControl =
    "screenings and the prevalence of a disease are planned for case-control scans";
// A chance of a measurement: 0 < v <= 1.
bool chance(double v) { return v > 0.0 && v <= 1.0; }
// A plan has one outcome, so the first name speaks for all its rows. With none chosen the fallback
// makes this true and the case-control parameters are taken.
bool binary_outcome(const NameChoice& n) {
  return chosen(n, Param::outcome) == static_cast<int>(Outcome::binary);
}
// The exact complement gives the size and the effect one parameter each under either outcome:
// ncases and orintb, or nsubjects and beta_ge. role_parameter relies on this to find one match.
bool quantitative(const NameChoice& n) { return !binary_outcome(n); }

// An effect on a trait may be negative or 0, so nothing but NaN and the infinities is refused.
bool finite(double v) { return std::isfinite(v); }
// At least one degree of freedom for the residual beside the four coefficients.
constexpr double kFewestSubjects = 5.0;
// Written with >= where cases() has >, because the constant is itself allowed. At n = 5 the tests
// of solve/linear_power.cpp have nu = n - 4 = 1; at 4 they would have none. The upper bound is
// that of the cases, as nsubjects is held in the same integer type.
bool subjects(double v) { return v >= kFewestSubjects && whole(v) && v < kCasesBound; }
// The 1 is the position of "population" among the parameter's names. The row holds a bool and no
// enumeration stands behind it, so the order of the names, this test and the row's get and set
// have to agree.
bool population(const NameChoice& n) { return chosen(n, Param::ge_independence) == 1; }
// A screening level is taken by any list of screenings that holds one.
bool screened(const NameChoice& n) {
  // Walks the list where chosen() would stop at its head: for "none,marginal" the first name is
  // none, yet the marginal rows need a screening level. An empty list runs through to false, which
  // agrees with the fallback none.
  for (int code : n[index_of(Param::screen)]) {
    if (code != static_cast<int>(Screen::none)) return true;
  }
  return false;
}
// Up to a billion SNPs, beyond any genome's variants.
constexpr double kMostSnps = 1e9;
// Whole numbers up to 1e9 are exact in a double, so the row can hold the count as one, and
// snp_level divides by it without a conversion.
bool snp_count(double v) { return v >= 1.0 && whole(v) && v <= kMostSnps; }

// The models are names by now, but a list of thousands of them is cut as any value is.
std::string genotype_phrase(const std::string& text, int code) {
  // Carrier is the default and need not have been typed, so its phrase names no option. The other
  // models may come as a list, which is repeated from the user's text.
  if (code == static_cast<int>(GenotypeModel::carrier)) return "the carrier genotype";
  return "--genotype " + shown(text);
}

// A plan has a single exposure, so the code is enough to rebuild the option and the typed text is
// ignored. The std::string around name_of is needed because a literal and a string_view cannot be
// added.
std::string exposure_phrase(const std::string&, int code) {
  return "--exposure " + std::string(name_of(Param::exposure, code));
}

// The unnamed first argument keeps the signature shared with genotype_phrase and screen_phrase,
// which do use the text, so that one member of ParamSpec can hold any of them.
std::string outcome_phrase(const std::string&, int code) {
  return "--outcome " + std::string(name_of(Param::outcome, code));
}

// name_of answers a code outside the names with an empty view, in which case the phrase ends after
// the option.
std::string independence_phrase(const std::string&, int code) {
  return "--ge-independence " + std::string(name_of(Param::ge_independence, code));
}

// The screenings as given, a list possibly.
std::string screen_phrase(const std::string& text, int) { return "--screen " + shown(text); }

// The carrier genotype takes --probg, the others --maf: one plan cannot mix them.
std::string genotype_list_refusal(const std::vector<int>& codes) {
  // An empty result means that the list may stand. Carrier alone passes; a longer list that holds
  // it is refused, even one that merely repeats carrier. A list without carrier passes whatever
  // its length.
  const auto carrier_code = static_cast<int>(GenotypeModel::carrier);
  for (int code : codes) {
    if (code == carrier_code && codes.size() > 1) {
      return "--genotype: carrier takes --probg and cannot be listed with the models of an "
             "allele frequency (dominant, recessive, additive, codominant)";
    }
  }
  return "";
}

// A test's position in tests() becomes its code, so that table has to keep the order of TestKind,
// to which the row's setter casts. The views borrow the names, and rely on the tests' table living
// at least as long as this one.
std::vector<std::string_view> test_names() {
  std::vector<std::string_view> names;
  for (const TestSpec& t : tests()) names.push_back(t.name);
  return names;
}

// The rows. Texts of the help keep their lines as the help shows them; "{rule}" stands for
// the rule's words in every text.
std::vector<ParamSpec> make_parameters() {
  // Designated initializers must follow the order in which ParamSpec declares its members, and a
  // member left out keeps its default. rule owns its string, because several rows join it with
  // std::to_string at run time. A row's place in this sequence is its index in the table, so a new
  // parameter goes at the same place here and in Param.
  std::vector<ParamSpec> p;
  // The names keep the order of GenotypeModel. The choice decides between probg and maf, and opens
  // true_genotype and genotype_r2 to the allele models. Lists are allowed, with list_refusal
  // keeping carrier apart. There is no valid test, since a name is checked by code_of, which
  // returns -1 for an unknown one. As an example of the codings, g = 1 is 1 when dominant, 0 when
  // recessive and 1 when additive; g = 2 is 1, 1 and 2.
  p.push_back({
      .id = Param::genotype,
      .option = "genotype",
      .keyword = "genotype",
      .kind = ValueKind::names,
      .names = {"carrier", "dominant", "recessive", "additive", "codominant"},
      .design_phrase = genotype_phrase,
      .list_refusal = genotype_list_refusal,
      .fallback = static_cast<double>(GenotypeModel::carrier),
      .get = [](const DesignRow& r) { return static_cast<double>(r.genotype); },
      .set = [](DesignRow& r, double v) { r.genotype = as<GenotypeModel>(v); },
      .need = Need::optional,
      .column_rank = 10,
      .chart = {"genotype model", "Genotype model", "Genotype model"},
      .group = ParamGroup::genotype,
      .shown_rank = 10,
      .argument_rank = 90,
      .hint = "carrier (the default), or dominant, recessive, additive, codominant: a comma "
              "list of these four",
      .help = "  --genotype M    carrier (the default), or dominant, recessive, additive or\n"
              "                  codominant (a list of these four is allowed): three\n"
              "                  genotypes under Hardy-Weinberg proportions, coded 1{g>=1},\n"
              "                  1{g=2}, g, or 1{g=1} and 1{g=2} with two interaction terms\n"
              "                  tested together (2 df: wald, lrt or score, two-sided)\n",
      .manual = ".BI \\-\\-genotype \" MODELS\"\n"
                ".B carrier\n"
                "(the default): carriers and non-carriers, the carriers' prevalence given by\n"
                ".BR \\-\\-probg .\n"
                ".BR dominant ,\n"
                ".BR recessive ,\n"
                ".B additive\n"
                "or\n"
                ".B codominant\n"
                "(a comma list of these four is allowed): three genotypes g = 0, 1, 2 copies "
                "of the risk\n"
                "allele under Hardy-Weinberg proportions from\n"
                ".BR \\-\\-maf ,\n"
                "coded x = 1{g \\(>= 1}, 1{g = 2} or g, or by the two indicators 1{g = 1} "
                "and 1{g = 2}\n"
                "(codominant), whose two interaction terms are tested together: the 2-df forms "
                "of\n"
                ".BR wald ,\n"
                ".B lrt\n"
                "and\n"
                ".BR score ,\n"
                "non-central chi-square with 2 degrees of freedom, two-sided; the cases then "
                "follow\n"
                ".B \\-\\-true\\-genotype\n"
                "(additive by default).\n",
      .doc = "`\"carrier\"` (the default: carriers and non-carriers, with `probg`), or "
             "`\"dominant\"`, `\"recessive\"`, `\"additive\"` or `\"codominant\"` (three "
             "genotypes under Hardy-Weinberg proportions, with `maf`, coded as carrying at "
             "least one risk allele, two, their number, or by two indicators whose two "
             "interaction terms are tested together with 2 df by `\"wald\"`, `\"lrt\"` or "
             "`\"score\"`, two-sided; the cases then follow `true_genotype`, additive by "
             "default).",
      .usage = "the genotype, [--genotype carrier] --probg LIST or\n"
               "--genotype MODELS --maf LIST",
      .manual_usage = "is the genotype,\n"
                      ".RB [ \"\\-\\-genotype carrier\" ]\n"
                      ".B \\-\\-probg\n"
                      ".I LIST\n"
                      "or\n"
                      ".B \\-\\-genotype\n"
                      ".I MODELS\n"
                      ".B \\-\\-maf\n"
                      ".IR LIST ,",
  });
  // Marked single because the predicates read one exposure for the whole plan and each kind takes
  // other parameters. Quantiles take k; binary takes the prevalence and the chances of
  // misclassification; normal takes neither. or-ge goes with binary and normal, the reliability
  // with quantiles and normal. A fourth kind would have to be weighed against each of the four
  // exposure predicates, as the two negations would admit it unasked.
  p.push_back({
      .id = Param::exposure,
      .option = "exposure",
      .keyword = "exposure",
      .kind = ValueKind::names,
      .names = {"quantiles", "binary", "normal"},
      .single = true,
      .design_phrase = exposure_phrase,
      .fallback = static_cast<double>(ExposureKind::quantiles),
      .get = [](const DesignRow& r) { return static_cast<double>(r.exposure); },
      .set = [](DesignRow& r, double v) { r.exposure = as<ExposureKind>(v); },
      .need = Need::optional,
      .column_rank = 20,
      .chart = {"exposure", "Exposure", "Exposure"},
      .group = ParamGroup::exposure,
      .shown_rank = 40,
      .argument_rank = 100,
      .hint = "quantiles (the default), binary or normal: one of them",
      .help = "  --exposure E    quantiles (the default), binary or normal (N(0, 1))\n",
      .manual = ".BI \\-\\-exposure \" KIND\"\n"
                ".B quantiles\n"
                "(the default):\n"
                ".I k\n"
                "equally frequent levels scored 0 to k \\- 1;\n"
                ".BR binary :\n"
                "exposed or not, with the prevalence of\n"
                ".BR \\-\\-exposure\\-prev ;\n"
                ".BR normal :\n"
                "N(0, 1) among controls with coding 0.\n",
      .doc = "`\"quantiles\"` (the default: `k` equally frequent levels), `\"binary\"` (with "
             "its prevalence among controls) or `\"normal\"` (N(0, 1) among controls).",
      .usage = "and the exposure, [--exposure quantiles]\n"
               "--k LIST or --exposure binary --exposure-prev LIST or --exposure\n"
               "normal; with a binary or normal exposure also [--or-ge LIST]",
      .manual_usage = "and the exposure,\n"
                      ".RB [ \"\\-\\-exposure quantiles\" ]\n"
                      ".B \\-\\-k\n"
                      ".I LIST\n"
                      "or\n"
                      ".B \"\\-\\-exposure binary \\-\\-exposure\\-prev\"\n"
                      ".I LIST\n"
                      "or\n"
                      ".BR \"\\-\\-exposure normal\" ,\n"
                      "with\n"
                      ".RB [ \\-\\-or\\-ge\n"
                      ".IR LIST ]\n"
                      "for a binary or normal exposure.",
  });
  // Whole, yet held in the row as a double, so the setter copies it without a cast and
  // integer_held stays unset, unlike ncases. As rule_subject carries the name, {condition} can
  // print "a whole number from 2 to" the maximum alone, while {rule} puts k in front of it.
  p.push_back({
      .id = Param::k,
      .option = "k",
      .keyword = "k",
      .kind = ValueKind::whole,
      .valid = levels,
      .rule = "a whole number from 2 to " + std::to_string(kMaxLevels),
      .rule_subject = "k",
      .get = [](const DesignRow& r) { return r.k; },
      .set = [](DesignRow& r, double v) { r.k = v; },
      .takes = quantiles,
      .family = Param::exposure,
      .what = "number of quantiles",
      .column_rank = 30,
      .chart = {"exposure quantiles", "Exposure quantiles", "Number of exposure quantiles"},
      .group = ParamGroup::exposure,
      .shown_rank = 50,
      .argument_rank = 70,
      .hint = "{condition}, quantiles only",
      .help = "  --k LIST        number of exposure quantiles, {condition}\n",
      .manual = ".BI \\-\\-k \" LIST\"\n"
                "number of exposure quantiles, equally frequent among controls; {condition}.\n",
      .doc = "Number of equally frequent exposure quantiles, {condition} (quantiles).",
  });
  // The rule already names the parameter, so rule_subject is left out. Both ends are excluded:
  // with nobody or everybody exposed the exposure would not vary, and no interaction could be
  // estimated. The share is over all controls, not those of coding 0. When or-ge differs from 1
  // the two differ, and the prevalence at coding 0 has to be solved for.
  p.push_back({
      .id = Param::exposure_prev,
      .option = "exposure-prev",
      .keyword = "exposure_prev",
      .valid = share,
      .rule = "0 < exposure-prev < 1",
      .get = [](const DesignRow& r) { return r.exposure_prev; },
      .set = [](DesignRow& r, double v) { r.exposure_prev = v; },
      .takes = binary,
      .family = Param::exposure,
      .what = "exposure prevalence",
      .column_rank = 40,
      .chart = {"exposure prevalence", "Exposure prevalence", "Exposure prevalence among controls"},
      .group = ParamGroup::exposure,
      .shown_rank = 60,
      .argument_rank = 80,
      .hint = "{rule}, binary only",
      .help = "  --exposure-prev LIST  prevalence of a binary exposure, {rule}\n",
      .manual = ".BI \\-\\-exposure\\-prev \" LIST\"\n"
                "prevalence of a binary exposure among all controls, {rule}.\n",
      .doc = "Prevalence of a binary exposure among all controls, {rule} (binary).",
  });
  // The share of carriers itself, not an allele frequency. Under Hardy-Weinberg proportions an
  // allele frequency of 0.1 means 1 - 0.9² = 0.19 carriers, so a dominant design with maf 0.1
  // corresponds to probg 0.19.
  p.push_back({
      .id = Param::probg,
      .option = "probg",
      .keyword = "probg",
      .valid = share,
      .rule = "0 < probg < 1",
      .get = [](const DesignRow& r) { return r.probg; },
      .set = [](DesignRow& r, double v) { r.probg = v; },
      .takes = carrier,
      .family = Param::genotype,
      .what = "carrier prevalence",
      .column_rank = 50,
      .chart = {"carrier prevalence", "Carrier prevalence", "Carrier prevalence among controls"},
      .group = ParamGroup::genotype,
      .shown_rank = 20,
      .argument_rank = 50,
      .hint = "{rule}, carrier only",
      .help = "  --probg LIST    carrier prevalence, {rule} (carrier)\n",
      .manual = ".BI \\-\\-probg \" LIST\"\n"
                "carrier prevalence, {rule}; the carrier genotype only.\n",
      .doc = "Carrier prevalence among controls, {rule} (carrier).",
  });
  // Hardy-Weinberg proportions turn the frequency q into three genotype shares: q = 0.2 gives
  // 0.64, 0.32 and 0.04 for g = 0, 1 and 2. Values above one half pass the rule, as q is the
  // frequency of the risk allele, which need not be the rarer one. Codominant takes it as well,
  // since allele_models is whatever is not carrier.
  p.push_back({
      .id = Param::maf,
      .option = "maf",
      .keyword = "maf",
      .valid = share,
      .rule = "0 < maf < 1",
      .get = [](const DesignRow& r) { return r.maf; },
      .set = [](DesignRow& r, double v) { r.maf = v; },
      .takes = allele_models,
      .family = Param::genotype,
      .what = "allele frequency",
      .column_rank = 60,
      .chart = {"minor allele frequency", "Minor allele frequency",
                "Minor allele frequency among controls"},
      .group = ParamGroup::genotype,
      .shown_rank = 30,
      .argument_rank = 60,
      .hint = "{rule}, dominant, recessive and additive only",
      .help = "  --maf LIST      minor (risk) allele frequency, {rule} (the other models)\n",
      .manual = ".BI \\-\\-maf \" LIST\"\n"
                "minor (risk) allele frequency, {rule}; the three models of an allele "
                "frequency only.\n",
      .doc = "Minor (risk) allele frequency among controls, {rule} (dominant, recessive, "
             "additive).",
  });
  // The fallback is written out because 0 is no odds ratio: Grid::row has to fill a missing list
  // with 1, the independent design. structure gives 1 for exactly 1 and 0 for any other value,
  // however near. For a binary exposure, a prevalence of 0.2 at coding 0 is odds of 0.25; an or-ge
  // of 2 makes them 0.5 at coding 1, a prevalence of 1/3. For a normal one, 2 shifts the mean by
  // log(2) = 0.693 per unit.
  p.push_back({
      .id = Param::orge,
      .option = "or-ge",
      .keyword = "or_ge",
      .fallback = 1.0,
      .valid = positive,
      .rule = "or-ge > 0",
      .get = [](const DesignRow& r) { return r.orge; },
      .set = [](DesignRow& r, double v) { r.orge = v; },
      .takes = not_quantiles,
      .family = Param::exposure,
      .need = Need::optional,
      .refusal = Refusal::needs,
      .what = "equally frequent quantiles leave the exposure independent of the genotype "
              "among controls",
      .structure = [](double v) { return v == 1.0 ? 1 : 0; },
      .checked_late = true,
      .column_rank = 70,
      .chart = {"OR_{GE}", "OR_{GE}", "Genotype-exposure odds ratio among controls OR_{GE}"},
      .group = ParamGroup::exposure,
      .shown_rank = 70,
      .argument_rank = 85,
      .hint = "> 0, binary and normal only; 1 when empty",
      .help = "  --or-ge LIST    odds ratio of the coded genotype with a binary exposure, or\n"
              "                  exp of the shift of a normal exposure's mean per unit of the\n"
              "                  coding, > 0 (default 1: independent)\n",
      .manual = ".BI \\-\\-or\\-ge \" LIST\"\n"
                "the association of the coded genotype with the exposure among controls, > 0, "
                "default 1\n"
                "(independent); refused with quantiles. Binary: the exposure odds of controls with "
                "coding\n"
                "x are those of coding 0 times or\\-ge^x (the prevalence of coding 0 is solved so "
                "that all\n"
                "controls keep\n"
                ".BR \\-\\-exposure\\-prev );\n"
                "normal: the exposure's mean among controls with coding x is log(or\\-ge)\\(mux.\n",
      .doc = "Odds ratio of the coded genotype with a binary exposure, or exp of the shift of "
             "a normal exposure's mean per unit of the coding, > 0 (default 1: independent; "
             "binary and normal).",
  });
  // Need not be whole: 0.5 is one control for two cases. The simulation takes the integer part of
  // c*ncases, so 1.5 with 101 cases gives 151 controls. family names the parameter whose choice
  // decides whether this one is taken, and has to be the one that the takes predicate reads.
  p.push_back({
      .id = Param::c,
      .option = "c",
      .keyword = "c",
      .valid = positive,
      .rule = "c > 0",
      .get = [](const DesignRow& r) { return r.c; },
      .set = [](DesignRow& r, double v) { r.c = v; },
      .takes = binary_outcome,
      .family = Param::outcome,
      .what = "number of controls per case",
      .column_rank = 80,
      .column_when_taken = true,
      .chart = {"controls per case", "Controls per case", "Controls per case"},
      .group = ParamGroup::sample,
      .shown_rank = 80,
      .argument_rank = 40,
      .hint = "> 0",
      .help = "  --c LIST        controls per case, {rule}\n",
      .manual = ".BI \\-\\-c \" LIST\"\n"
                "controls per case, {rule}.\n",
      .doc = "Controls per case, {rule}.",
  });
  // The ratio spans the whole exposure, not one step of it. With k = 4 the levels are scored 0 to
  // 3, so in a model linear in the score on the log scale an or-e of 8 is a factor of 2 from one
  // quantile to the next. Changing k with or-e held therefore changes the step, not the span.
  p.push_back({
      .id = Param::oretb,
      .option = "or-e",
      .keyword = "or_e",
      .valid = positive,
      .rule = "or-e > 0",
      .get = [](const DesignRow& r) { return r.oretb; },
      .set = [](DesignRow& r, double v) { r.oretb = v; },
      .takes = binary_outcome,
      .family = Param::outcome,
      .what = "odds ratio of exposure",
      .column_rank = 90,
      .column_when_taken = true,
      .chart = {"OR_{E|G=0}", "OR_{E|G=0}", "Odds ratio of exposure OR_{E|G=0}"},
      .group = ParamGroup::effects,
      .shown_rank = 90,
      .argument_rank = 20,
      .hint = "> 0",
      .help = "  --or-e LIST     OR_(E|G=0): odds ratio of exposure at coding 0, > 0: highest\n"
              "                  against lowest quantile, exposed against not, or per SD\n",
      .manual = ".BI \\-\\-or\\-e \" LIST\"\n"
                "OR_(E|G=0), the odds ratio of exposure at genotype coding 0, > 0: the highest "
                "against the\n"
                "lowest quantile, exposed against unexposed, or per standard deviation of a "
                "normal\n"
                "exposure.\n",
      .doc = "OR_(E|G=0): odds ratio of exposure at genotype coding 0, > 0: highest against "
             "lowest quantile, exposed against not, or per standard deviation.",
  });
  // Per unit of the coding, so its meaning follows the genotype model: 1.5 is 1.5 for one allele
  // and 2.25 for two when additive, but 1.5 for either when dominant. It matters to the joint test
  // beyond its power: that test covers the main effect too, so its size is seen only where this
  // ratio is 1.
  p.push_back({
      .id = Param::orgtb,
      .option = "or-g",
      .keyword = "or_g",
      .valid = positive,
      .rule = "or-g > 0",
      .get = [](const DesignRow& r) { return r.orgtb; },
      .set = [](DesignRow& r, double v) { r.orgtb = v; },
      .takes = binary_outcome,
      .family = Param::outcome,
      .what = "odds ratio of the genotype",
      .column_rank = 100,
      .column_when_taken = true,
      .chart = {"OR_{G|E=0}", "OR_{G|E=0}", "Odds ratio of the genotype OR_{G|E=0}"},
      .group = ParamGroup::effects,
      .shown_rank = 100,
      .argument_rank = 30,
      .hint = "> 0",
      .help = "  --or-g LIST     OR_(G|E=0): odds ratio per unit of the genotype coding at the\n"
              "                  lowest exposure (unexposed, or the controls' mean), > 0\n",
      .manual = ".BI \\-\\-or\\-g \" LIST\"\n"
                "OR_(G|E=0), the odds ratio per unit of the genotype coding (per allele for "
                "additive) at\n"
                "the lowest exposure (unexposed; the controls' mean of a normal exposure), > 0.\n",
      .doc = "OR_(G|E=0): odds ratio per unit of the genotype coding at the lowest exposure, "
             "> 0.",
  });
  // The case-control effect that a plan can solve for. Its null value is 1, as a ratio of odds
  // ratios without interaction is 1; beta_ge, the same role for a trait, has 0. It multiplies the
  // exposure's odds ratio per unit of the coding: with or-e 1.5 and ror 2 the exposure's odds
  // ratio is 3 at coding 1.
  p.push_back({
      .id = Param::orintb,
      .option = "ror",
      .keyword = "ror",
      .valid = positive,
      .rule = "ror > 0",
      .get = [](const DesignRow& r) { return r.orintb; },
      .set = [](DesignRow& r, double v) { r.orintb = v; },
      .takes = binary_outcome,
      .family = Param::outcome,
      .need = Need::solve,
      .role = SolveRole::effect,
      .null_value = 1.0,
      .found_as = "the detectable ROR",
      .what = "ratio of odds ratios",
      .chart = {"ROR_{E|G}", "ROR_{E|G}", "Ratio of odds ratios ROR_{E|G}"},
      .group = ParamGroup::effects,
      .shown_rank = 110,
      .label = "Ratio of odds ratios ROR_{E|G}, the interaction",
      .hint = "> 0",
      .help = "  --ror LIST      ROR_(E|G): ratio of odds ratios, the interaction, > 0, per\n"
              "                  unit of the coding and over the exposure as --or-e\n",
      .manual = ".BI \\-\\-ror \" LIST\"\n"
                "ROR_(E|G), the ratio of odds ratios, the interaction, > 0: per unit of the "
                "coding, over\n"
                "the whole exposure range of quantiles, for exposure against none, or per "
                "standard\n"
                "deviation.\n",
      .doc = "ROR_(E|G): the ratio of odds ratios, the interaction, {rule}, per unit of the "
             "genotype coding and over the exposure as `or_e`.",
  });
  // The row holds a std::int32_t, hence integer_held and the casts both ways. The cast in set
  // drops a fraction without notice, so a value has to pass cases() before it is set. The maximum
  // in the rule's text and the bound of cases() both come from kMaxCount and so move together.
  p.push_back({
      .id = Param::ncases,
      .option = "ncases",
      .keyword = "ncases",
      .kind = ValueKind::whole,
      .integer_held = true,
      .valid = cases,
      .rule = "a whole number from 2 to " + std::to_string(kMaxCount),
      .rule_subject = "ncases",
      .get = [](const DesignRow& r) { return static_cast<double>(r.ncases); },
      .set = [](DesignRow& r, double v) { r.ncases = static_cast<std::int32_t>(v); },
      .takes = binary_outcome,
      .family = Param::outcome,
      .need = Need::solve,
      .role = SolveRole::size,
      .what = "number of cases",
      .chart = {"cases", "Cases", "Number of cases"},
      .group = ParamGroup::sample,
      .shown_rank = 120,
      .hint = "{condition}",
      .help = "  --ncases LIST   number of cases, {condition}\n",
      .manual = ".BI \\-\\-ncases \" LIST\"\n"
                "number of cases, {condition}.\n",
      .doc = "Number of cases, {condition}.",
  });
  // Without a takes predicate it belongs to case-control and quantitative designs alike, so
  // role_parameter finds it for the role of power under either outcome. Both ends are excluded: a
  // power of 1 would ask for a study without bound, and a power of 0 asks for nothing.
  p.push_back({
      .id = Param::power0,
      .option = "power",
      .keyword = "power",
      .valid = share,
      .rule = "0 < power < 1",
      .get = [](const DesignRow& r) { return r.power0; },
      .set = [](DesignRow& r, double v) { r.power0 = v; },
      .need = Need::solve,
      .role = SolveRole::power,
      .chart = {"target power", "Target power", "Target power"},
      .group = ParamGroup::sample,
      .shown_rank = 130,
      .label = "Power to be achieved",
      .hint = "{rule}",
      .help = "  --power LIST    power to be achieved, {rule}\n",
      .manual = ".BI \\-\\-power \" LIST\"\n"
                "power to be achieved, {rule}.\n",
      .doc = "Power to be achieved, {rule}.",
  });
  // rule_for overrides the fixed rule when a value is refused, while {rule} in the texts still
  // prints the fixed one. The level is two-sided whatever the tail: at 0.05 the critical value is
  // about 1.96, and a test of one tail rejects with chance 0.025 under the null. For a scan of
  // several SNPs it is the family-wise level, which snp_level divides.
  p.push_back({
      .id = Param::alpha,
      .option = "alpha",
      .keyword = "alpha",
      .fallback = kDefaultAlpha,
      .valid = level,
      .rule = "0 < alpha < 1",
      .rule_for = level_rule,
      .get = [](const DesignRow& r) { return r.alpha; },
      .set = [](DesignRow& r, double v) { r.alpha = v; },
      .need = Need::optional,
      .column_rank = 230,
      .chart = {"alpha", "Level alpha", "Two-sided level alpha"},
      .group = ParamGroup::test,
      .shown_rank = 170,
      .argument_rank = 140,
      .default_in_faces = true,
      .hint = "{rule}, 0.05 when empty",
      .help = "  --alpha LIST    two-sided level, {rule} (default 0.05): the critical\n"
              "                  value is the upper alpha/2 quantile of the standard normal\n"
              "                  distribution, so the size of the test is alpha/2 for one tail\n"
              "                  and alpha for both\n",
      .doc = "Two-sided level, {rule} (default 0.05): the critical value is the upper alpha/2 "
             "quantile of the standard normal distribution, so the size of the test is "
             "alpha/2 for one tail and alpha for both.",
  });
  // The names come from test_names() and the documentation from doc_of, which joins the sentences
  // of tests(). A new test is therefore added to that table and to TestKind, at the same position,
  // and not here. with_rule is bypassed for this row's documentation, so marks such as {rule} in a
  // test's sentence would be printed as they stand.
  p.push_back({
      .id = Param::test,
      .option = "test",
      .keyword = "test",
      .kind = ValueKind::names,
      .names = test_names(),
      .fallback = static_cast<double>(TestKind::wald),
      .get = [](const DesignRow& r) { return static_cast<double>(r.test); },
      .set = [](DesignRow& r, double v) { r.test = as<TestKind>(v); },
      .need = Need::optional,
      .column_rank = 210,
      .chart = {"test", "Test", "Test"},
      .group = ParamGroup::test,
      .shown_rank = 140,
      .argument_rank = 110,
      .default_in_faces = true,
  });
  // name_of and tail_of equate a position with a value of Tail, so upper, lower, both has to be
  // that enumeration's order. Because the critical value is cut at alpha/2 in any case, choosing
  // upper or lower halves the size instead of moving the whole level into one tail; a one-sided
  // test of size 0.05 needs alpha 0.1.
  p.push_back({
      .id = Param::tail,
      .option = "tail",
      .keyword = "tail",
      .kind = ValueKind::names,
      .names = {"upper", "lower", "both"},
      .fallback = static_cast<double>(Tail::both),
      .get = [](const DesignRow& r) { return static_cast<double>(r.tail); },
      .set = [](DesignRow& r, double v) { r.tail = as<Tail>(v); },
      .need = Need::optional,
      .column_rank = 220,
      .chart = {"tail", "Tail", "Tail of the test"},
      .group = ParamGroup::test,
      .shown_rank = 150,
      .argument_rank = 120,
      .label = "Tail",
      .hint = "upper, lower, both (the default): a comma list",
      .help = "  --tail T        both (the default: two-sided, either direction), upper\n"
              "                  (detects ROR > 1 or beta-ge > 0; the calculator's) or lower\n"
              "                  (detects ROR < 1 or beta-ge < 0): a one-sided test only for\n"
              "                  a study that will report one direction alone\n",
      .doc = "`\"both\"` (the default: two-sided, either direction), `\"upper\"` (detects ROR "
             "> 1; the calculator's) or `\"lower\"` (detects ROR < 1).",
  });
  // The one row with seeded switched off. The approximation changes how the power is computed, not
  // the studies that are simulated, and the help of the seed names the design, the test, the tail,
  // the level and the solve as what a stream derives from. Rows that differ in this alone describe
  // the same studies.
  p.push_back({
      .id = Param::approximation,
      .option = "approximation",
      .keyword = "approximation",
      .kind = ValueKind::names,
      .names = {"fixed", "local"},
      .fallback = static_cast<double>(Approximation::fixed),
      .get = [](const DesignRow& r) { return static_cast<double>(r.approximation); },
      .set = [](DesignRow& r, double v) { r.approximation = as<Approximation>(v); },
      .need = Need::optional,
      .seeded_in_place = false,
      .seeded = false,
      .column_rank = 215,
      .column_when_given = false,
      .chart = {"approximation", "Approximation", "Approximation of the power"},
      .group = ParamGroup::test,
      .shown_rank = 145,
      .argument_rank = 115,
      .hint = "fixed (the default) or local: a comma list",
      .help = "  --approximation A  fixed (the default: the statistic's own standard\n"
              "                  deviation at the alternative, by the delta method: the power\n"
              "                  of the analysis run) or local (a standard deviation of 1,\n"
              "                  the textbook figure other tools print); a comma list.\n"
              "                  wald-null is the calculator's formula under either. For a\n"
              "                  quantitative outcome fixed draws the covariates with the\n"
              "                  sample, local holds them at the population's\n",
      .doc = "`\"fixed\"` (the default: each test's statistic with its own first-order "
             "standard deviation at the alternative, the power of the analysis run) or "
             "`\"local\"` (a standard deviation of 1, the textbook figure); `\"wald-null\"` is "
             "the calculator's formula under either.",
  });
  // analysed holds position 0, where the genotype's names have carrier, so dominant, recessive and
  // additive have the same positions in both lists; the setter still casts to TrueGenotype, a
  // separate enumeration. Codominant cannot be a truth: it is coded by two indicators, while or-g
  // and ror are one ratio per unit of a single coding. When it is the model analysed, analysed
  // stands for additive.
  p.push_back({
      .id = Param::true_genotype,
      .option = "true-genotype",
      .keyword = "true_genotype",
      .kind = ValueKind::names,
      .names = {"analysed", "dominant", "recessive", "additive"},
      .fallback = static_cast<double>(TrueGenotype::analysed),
      .get = [](const DesignRow& r) { return static_cast<double>(r.true_genotype); },
      .set = [](DesignRow& r, double v) { r.true_genotype = as<TrueGenotype>(v); },
      .takes = allele_models,
      .family = Param::genotype,
      .binary_outcome_reason = kErrorOfCaseControl,
      .need = Need::optional,
      .refusal = Refusal::needs,
      .what = "the carrier genotype has one coding",
      .seeded_in_place = false,
      .column_rank = 62,
      .chart = {"true genotype model", "True genotype model", "True genotype model"},
      .group = ParamGroup::genotype,
      .shown_rank = 32,
      .argument_rank = 93,
      .hint = "analysed (the default: the model of --genotype), dominant, recessive or "
              "additive: a comma list",
      .help = "  --true-genotype M  the genotype model the cases follow, OR_G and ROR per\n"
              "                  unit of its coding, while the coding of --genotype is\n"
              "                  analysed: dominant, recessive, additive, or analysed (the\n"
              "                  default: the same; additive for codominant); a comma list\n",
      .manual = ".BI \\-\\-true\\-genotype \" MODELS\"\n"
                "the genotype model the cases follow, its odds ratios\n"
                ".B \\-\\-or\\-g\n"
                "and\n"
                ".B \\-\\-ror\n"
                "(and\n"
                ".BR \\-\\-or\\-ge )\n"
                "per unit of its coding, while the analyst fits the coding of\n"
                ".BR \\-\\-genotype :\n"
                ".BR dominant ,\n"
                ".BR recessive ,\n"
                ".BR additive ,\n"
                "or\n"
                ".B analysed\n"
                "(the default: the model analysed; additive for\n"
                ".BR codominant );\n"
                "the models of an allele frequency only.\n",
      .doc = "The genotype model the cases follow (`\"dominant\"`, `\"recessive\"` or "
             "`\"additive\"`), the odds ratios per unit of its coding, while the coding of "
             "`genotype` is analysed; `\"analysed\"` (the default) is the model analysed "
             "(additive for codominant). Dominant, recessive, additive and codominant only.",
  });
  // 0 is excluded, as a proxy without disequilibrium says nothing of the causal SNP; 1 is the
  // causal SNP itself and the fallback. The parameter is r squared, while the disequilibrium D
  // uses its root: an r2 of 0.25 at maf 0.2 has r = 0.5 and D = 0.5·0.2·0.8 = 0.08. One frequency
  // serves both loci, which is why the carrier genotype, having none, does not take it.
  p.push_back({
      .id = Param::genotype_r2,
      .option = "genotype-r2",
      .keyword = "genotype_r2",
      .fallback = 1.0,
      .valid = chance,
      .rule = "0 < genotype-r2 <= 1",
      .get = [](const DesignRow& r) { return r.genotype_r2; },
      .set = [](DesignRow& r, double v) { r.genotype_r2 = v; },
      .takes = allele_models,
      .family = Param::genotype,
      .binary_outcome_reason = kErrorOfCaseControl,
      .need = Need::optional,
      .refusal = Refusal::needs,
      .what = "a proxy's linkage disequilibrium is that of two loci of one allele frequency",
      .seeded_in_place = false,
      .column_rank = 64,
      .chart = {"LD r2", "LD r2", "Linkage disequilibrium r2 of the proxy genotyped"},
      .group = ParamGroup::genotype,
      .shown_rank = 34,
      .argument_rank = 94,
      .hint = "{rule}, the allele models only; 1 when empty",
      .help = "  --genotype-r2 LIST  a proxy SNP is genotyped, in linkage disequilibrium r2\n"
              "                  with the causal one (both of allele frequency --maf, the\n"
              "                  proxy analysed in the same coding), 0 < r2 <= 1 (default\n"
              "                  1: the causal SNP itself)\n",
      .manual = ".BI \\-\\-genotype\\-r2 \" LIST\"\n"
                "a proxy SNP is genotyped in place of the causal one, in linkage "
                "disequilibrium r^2\n"
                "with it: two biallelic loci of the allele frequency\n"
                ".BR \\-\\-maf ,\n"
                "the proxy's allele in phase with the risk allele (D = r\\(muq(1 \\- q)), "
                "the proxy\n"
                "analysed in the coding of\n"
                ".BR \\-\\-genotype ;\n"
                "{rule}, default 1 (the causal SNP itself); the models of an allele "
                "frequency only.\n",
      .doc = "The linkage disequilibrium r² of a proxy SNP genotyped in place of the causal "
             "one (both of allele frequency `maf`, the proxy analysed in the same coding), "
             "{rule} (default 1: the causal SNP itself; the models of an allele frequency).",
  });
  // A ratio of variances, true over measured. At 0.8 with var Z = 1, var W is 1/0.8 = 1.25, so the
  // error adds 0.25, and the correlation of the true and the measured score is sqrt(0.8) = 0.894.
  // At 1 the error vanishes, which makes 1 the fallback. A binary exposure is refused because its
  // error is two chances, not one ratio; the what text names them, so it has to follow if those
  // options are renamed.
  p.push_back({
      .id = Param::exposure_reliability,
      .option = "exposure-reliability",
      .keyword = "exposure_reliability",
      .fallback = 1.0,
      .valid = chance,
      .rule = "0 < exposure-reliability <= 1",
      .get = [](const DesignRow& r) { return r.reliability; },
      .set = [](DesignRow& r, double v) { r.reliability = v; },
      .takes = not_binary,
      .family = Param::exposure,
      .binary_outcome_reason = kErrorOfCaseControl,
      .need = Need::optional,
      .refusal = Refusal::needs,
      .what = "a binary exposure's error is its --exposure-sensitivity and "
              "--exposure-specificity",
      .seeded_in_place = false,
      .column_rank = 72,
      .chart = {"reliability", "Reliability", "Reliability of the exposure's measure"},
      .group = ParamGroup::exposure,
      .shown_rank = 72,
      .argument_rank = 101,
      .hint = "{rule}, quantiles and normal only; 1 when empty",
      .help = "  --exposure-reliability LIST  the exposure is measured with classical\n"
              "                  error, reliability 0 < rho <= 1 (default 1: without error):\n"
              "                  a normal one as W = Z + U, rho = var Z / var W; quantiles\n"
              "                  cut from such a measure of the normal score beneath them,\n"
              "                  the two bivariate normal with correlation sqrt(rho)\n",
      .manual = ".BI \\-\\-exposure\\-reliability \" LIST\"\n"
                "the exposure is measured with classical error, {rule}, default 1 (without "
                "error).\n"
                "Normal: the analyst sees W = Z + U, U normal and independent of Z and of the "
                "disease,\n"
                "the reliability var Z / var W. Quantiles: the levels are cut from such a "
                "measure of the\n"
                "normal score that underlies them, the true level the score's quantile among "
                "controls and\n"
                "the measured one the measure's, the two bivariate normal with correlation "
                "\\(sr\\fIreliability\\fR.\n"
                "Refused with a binary exposure.\n",
      .doc = "The reliability of the exposure's measure, {rule} (default 1: without error): "
             "a normal exposure measured as W = Z + U, the reliability var Z / var W; "
             "quantiles cut from such a measure of the normal score beneath them, the two "
             "bivariate normal with correlation sqrt(reliability) (quantiles and normal).",
  });
  // Serves two readings: for cases and controls alike while the cases' own value is absent, for
  // the controls alone once it is given. The fallback 1 means that no exposed subject is missed.
  // The row's member is sensitivity without the exposure prefix that the option and the keyword
  // carry.
  p.push_back({
      .id = Param::exposure_sensitivity,
      .option = "exposure-sensitivity",
      .keyword = "exposure_sensitivity",
      .fallback = 1.0,
      .valid = chance,
      .rule = "0 < exposure-sensitivity <= 1",
      .get = [](const DesignRow& r) { return r.sensitivity; },
      .set = [](DesignRow& r, double v) { r.sensitivity = v; },
      .takes = binary,
      .family = Param::exposure,
      .binary_outcome_reason = kErrorOfCaseControl,
      .need = Need::optional,
      .refusal = Refusal::needs,
      .what = "it is the chance that an exposed subject is measured exposed",
      .seeded_in_place = false,
      .column_rank = 73,
      .chart = {"sensitivity", "Sensitivity", "Sensitivity of the exposure's measure"},
      .group = ParamGroup::exposure,
      .shown_rank = 73,
      .argument_rank = 102,
      .hint = "{rule}, binary only; 1 when empty",
      .help = "  --exposure-sensitivity LIST  P(measured exposed | exposed) of a binary\n"
              "                  exposure, 0 < sensitivity <= 1 (default 1), among cases\n"
              "                  and controls alike or, given the cases' own, controls\n",
      .manual = ".BI \\-\\-exposure\\-sensitivity \" LIST\"\n"
                "the chance that an exposed subject is measured exposed, {rule}, default 1; "
                "among\n"
                "cases and controls alike (non-differential), or among controls when\n"
                ".B \\-\\-exposure\\-sensitivity\\-cases\n"
                "is given. A binary exposure only.\n",
      .doc = "P(measured exposed | exposed) of a binary exposure, {rule} (default 1), among "
             "cases and controls alike, or among controls when `exposure_sensitivity_cases` "
             "is given (binary).",
  });
  // Acts on the unexposed, so a small loss counts for much when the exposure is rare. At a
  // prevalence of 0.1 with sensitivity 1, a specificity of 0.95 measures 0.1 + 0.9·0.05 = 0.145 as
  // exposed, and nearly a third of these are not. The fallback 1 leaves no false exposure.
  p.push_back({
      .id = Param::exposure_specificity,
      .option = "exposure-specificity",
      .keyword = "exposure_specificity",
      .fallback = 1.0,
      .valid = chance,
      .rule = "0 < exposure-specificity <= 1",
      .get = [](const DesignRow& r) { return r.specificity; },
      .set = [](DesignRow& r, double v) { r.specificity = v; },
      .takes = binary,
      .family = Param::exposure,
      .binary_outcome_reason = kErrorOfCaseControl,
      .need = Need::optional,
      .refusal = Refusal::needs,
      .what = "it is the chance that an unexposed subject is measured unexposed",
      .seeded_in_place = false,
      .column_rank = 74,
      .chart = {"specificity", "Specificity", "Specificity of the exposure's measure"},
      .group = ParamGroup::exposure,
      .shown_rank = 74,
      .argument_rank = 103,
      .hint = "{rule}, binary only; 1 when empty",
      .help = "  --exposure-specificity LIST  P(measured unexposed | unexposed), 0 <\n"
              "                  specificity <= 1 (default 1), as --exposure-sensitivity\n",
      .manual = ".BI \\-\\-exposure\\-specificity \" LIST\"\n"
                "the chance that an unexposed subject is measured unexposed, {rule}, default "
                "1; among\n"
                "cases and controls alike, or among controls when\n"
                ".B \\-\\-exposure\\-specificity\\-cases\n"
                "is given. A binary exposure only.\n",
      .doc = "P(measured unexposed | unexposed) of a binary exposure, {rule} (default 1), "
             "among cases and controls alike, or among controls when "
             "`exposure_specificity_cases` is given (binary).",
  });
  // The fallback 0 is a sign for "not given" and lies outside the rule on purpose, which
  // fallback_outside_rule declares. A fallback of 1 could not do this work: with a sensitivity of
  // 0.8 among controls, 1 among cases is a legitimate request for differential error and has to be
  // told apart from no request. Code that reads the row has to turn 0 into the controls' value
  // before using it as a chance.
  p.push_back({
      .id = Param::exposure_sensitivity_cases,
      .option = "exposure-sensitivity-cases",
      .keyword = "exposure_sensitivity_cases",
      .fallback = 0.0,
      .fallback_outside_rule = true,
      .valid = chance,
      .rule = "0 < exposure-sensitivity-cases <= 1",
      .get = [](const DesignRow& r) { return r.case_sensitivity; },
      .set = [](DesignRow& r, double v) { r.case_sensitivity = v; },
      .takes = binary,
      .family = Param::exposure,
      .binary_outcome_reason = kErrorOfCaseControl,
      .need = Need::optional,
      .refusal = Refusal::needs,
      .what = "it is the cases' own chance that an exposed subject is measured exposed",
      .seeded_in_place = false,
      .column_rank = 75,
      .chart = {"sensitivity among cases", "Sensitivity among cases",
                "Sensitivity of the exposure's measure among cases"},
      .group = ParamGroup::exposure,
      .shown_rank = 75,
      .argument_rank = 104,
      .hint = "{rule}, binary only; the controls' when empty",
      .help = "  --exposure-sensitivity-cases LIST  the cases' own sensitivity, 0 <\n"
              "                  sensitivity <= 1: differential error (recall bias), the\n"
              "                  controls' by default\n",
      .manual = ".BI \\-\\-exposure\\-sensitivity\\-cases \" LIST\"\n"
                "the cases' own sensitivity, {rule}: differential error, as recall bias "
                "gives;\n"
                ".B \\-\\-exposure\\-sensitivity\n"
                "then holds for the controls. Default: the controls' value.\n",
      .doc = "The cases' own sensitivity, {rule}: differential error (recall bias), "
             "`exposure_sensitivity` then holding for the controls (default: the controls' "
             "value; binary).",
  });
  // Follows the cases' sensitivity, with 0 again standing for the controls' value. The two are
  // independent of each other: one may be given and the other left to follow the controls. A user
  // cannot enter 0, since chance() refuses it, so the sign cannot collide with a real value.
  p.push_back({
      .id = Param::exposure_specificity_cases,
      .option = "exposure-specificity-cases",
      .keyword = "exposure_specificity_cases",
      .fallback = 0.0,
      .fallback_outside_rule = true,
      .valid = chance,
      .rule = "0 < exposure-specificity-cases <= 1",
      .get = [](const DesignRow& r) { return r.case_specificity; },
      .set = [](DesignRow& r, double v) { r.case_specificity = v; },
      .takes = binary,
      .family = Param::exposure,
      .binary_outcome_reason = kErrorOfCaseControl,
      .need = Need::optional,
      .refusal = Refusal::needs,
      .what = "it is the cases' own chance that an unexposed subject is measured unexposed",
      .seeded_in_place = false,
      .column_rank = 76,
      .chart = {"specificity among cases", "Specificity among cases",
                "Specificity of the exposure's measure among cases"},
      .group = ParamGroup::exposure,
      .shown_rank = 76,
      .argument_rank = 105,
      .hint = "{rule}, binary only; the controls' when empty",
      .help = "  --exposure-specificity-cases LIST  the cases' own specificity, 0 <\n"
              "                  specificity <= 1, the controls' by default\n",
      .manual = ".BI \\-\\-exposure\\-specificity\\-cases \" LIST\"\n"
                "the cases' own specificity, {rule};\n"
                ".B \\-\\-exposure\\-specificity\n"
                "then holds for the controls. Default: the controls' value.\n",
      .doc = "The cases' own specificity, {rule}, `exposure_specificity` then holding for "
             "the controls (default: the controls' value; binary).",
  });
  // The switch between the two halves of the table. Binary takes c, or-e, or-g, ror and ncases;
  // quantitative takes nsubjects, the three betas and sd-residual. Parameters of error and of
  // scans carry binary_outcome_reason instead, as they have a condition of their own besides. It
  // is single because size and effect change their meaning with it, so rows of both outcomes could
  // not share a plan.
  p.push_back({
      .id = Param::outcome,
      .option = "outcome",
      .keyword = "outcome",
      .kind = ValueKind::names,
      .names = {"binary", "quantitative"},
      .single = true,
      .design_phrase = outcome_phrase,
      .fallback = static_cast<double>(Outcome::binary),
      .get = [](const DesignRow& r) { return static_cast<double>(r.outcome); },
      .set = [](DesignRow& r, double v) { r.outcome = as<Outcome>(v); },
      .need = Need::optional,
      .seeded_in_place = false,
      .column_rank = 5,
      .chart = {"outcome", "Outcome", "Outcome"},
      .group = ParamGroup::trait,
      .shown_rank = 300,
      .argument_rank = 170,
      .hint = "binary (the default: a case-control study) or quantitative (a trait in a "
              "sample of the population): one of them",
      .help = "  --outcome O     binary (the default: a case-control study, odds ratios) or\n"
              "                  quantitative: a continuous trait Y of subjects drawn from\n"
              "                  the population, Y = b0 + beta-g*x + beta-e*z + beta-ge*x*z\n"
              "                  + e with e normal, x the coding and z the exposure; the\n"
              "                  genotype, the exposure and --or-ge are then the sample's\n",
      .manual = ".BI \\-\\-outcome \" KIND\"\n"
                ".B binary\n"
                "(the default): a case-control study of\n"
                ".B \\-\\-ncases\n"
                "cases and\n"
                ".B \\-\\-c\n"
                "controls per case, the effects odds ratios;\n"
                ".BR quantitative :\n"
                "a continuous trait of\n"
                ".B \\-\\-nsubjects\n"
                "subjects drawn from the population, the linear model\n"
                "Y = b0 + beta\\-g\\(mux + beta\\-e\\(muz + beta\\-ge\\(mux\\(muz + e with e "
                "normal of standard deviation\n"
                ".BR \\-\\-sd\\-residual ;\n"
                "the genotype, the exposure and\n"
                ".B \\-\\-or\\-ge\n"
                "are then those of the whole sample.\n",
      .doc = "`\"binary\"` (the default: a case-control study, with `ncases`, `c` and odds "
             "ratios) or `\"quantitative\"` (a continuous trait of `nsubjects` subjects drawn "
             "from the population, in the linear model Y = b0 + `beta_g`·x + `beta_e`·z + "
             "`beta_ge`·x·z + e, sd(e) = `sd_residual`; the genotype, the exposure and `or_ge` "
             "are those of the whole sample).",
      .manual_usage = "With\n"
                      ".B \"\\-\\-outcome quantitative\"\n"
                      "the trait's\n"
                      ".BR \\-\\-nsubjects ,\n"
                      ".BR \\-\\-beta\\-ge ,\n"
                      ".RB [ \\-\\-beta\\-g\n"
                      ".IR LIST ],\n"
                      ".RB [ \\-\\-beta\\-e\n"
                      ".IR LIST ]\n"
                      "and\n"
                      ".RB [ \\-\\-sd\\-residual\n"
                      ".IR LIST ]\n"
                      "take the place of\n"
                      ".BR \\-\\-c ,\n"
                      ".BR \\-\\-or\\-e ,\n"
                      ".BR \\-\\-or\\-g ,\n"
                      ".B \\-\\-ncases\n"
                      "and\n"
                      ".BR \\-\\-ror .",
  });
  // Counts the whole sample, where ncases counts the cases alone, so the two are not comparable
  // figures. The same narrowing cast applies, after subjects() has checked the value. The 5 in the
  // rule's text is typed out and has to be changed together with kFewestSubjects.
  p.push_back({
      .id = Param::nsubjects,
      .option = "nsubjects",
      .keyword = "nsubjects",
      .kind = ValueKind::whole,
      .integer_held = true,
      .valid = subjects,
      .rule = "a whole number from 5 to " + std::to_string(kMaxCount),
      .rule_subject = "nsubjects",
      .get = [](const DesignRow& r) { return static_cast<double>(r.nsubjects); },
      .set = [](DesignRow& r, double v) { r.nsubjects = static_cast<std::int32_t>(v); },
      .takes = quantitative,
      .family = Param::outcome,
      .need = Need::solve,
      .role = SolveRole::size,
      .what = "number of subjects",
      .seeded_in_place = false,
      .chart = {"subjects", "Subjects", "Number of subjects"},
      .group = ParamGroup::trait,
      .shown_rank = 305,
      .hint = "{condition}, quantitative only",
      .help = "  --nsubjects LIST  number of subjects, {condition}\n",
      .manual = ".BI \\-\\-nsubjects \" LIST\"\n"
                "number of subjects of a quantitative outcome, {condition}.\n",
      .doc = "Number of subjects of a quantitative outcome, {condition}.",
  });
  // Any sign is allowed, as the effect is a difference and not a ratio. Both texts speak of the
  // lowest exposure because, with an interaction in the model, the genotype's effect changes with
  // the exposure: with beta-g 0.2 and beta-ge 0.3 it is 0.2 among the unexposed and 0.5 among the
  // exposed.
  p.push_back({
      .id = Param::beta_g,
      .option = "beta-g",
      .keyword = "beta_g",
      .valid = finite,
      .rule = "a finite number",
      .rule_subject = "beta-g",
      .get = [](const DesignRow& r) { return r.beta_g; },
      .set = [](DesignRow& r, double v) { r.beta_g = v; },
      .takes = quantitative,
      .family = Param::outcome,
      .need = Need::optional,
      .what = "genotype's effect on the trait",
      .seeded_in_place = false,
      .column_rank = 102,
      .column_when_taken = true,
      .chart = {"β_{G}", "β_{G}", "Genotype effect β_{G}"},
      .group = ParamGroup::trait,
      .shown_rank = 320,
      .argument_rank = 180,
      .hint = "trait units per unit of the coding, quantitative only; 0 when empty",
      .help = "  --beta-g LIST   beta-g: the genotype's effect per unit of the coding at the\n"
              "                  lowest exposure, in the trait's units (default 0)\n",
      .manual = ".BI \\-\\-beta\\-g \" LIST\"\n"
                "the genotype's effect on a quantitative trait per unit of the coding at the "
                "lowest exposure\n"
                "(unexposed; the mean of a normal exposure at coding 0), in the trait's units, "
                "default 0.\n",
      .doc = "The genotype's effect on a quantitative trait per unit of the coding at the "
             "lowest exposure, in the trait's units (default 0; quantitative).",
  });
  // Spans the exposure as or-e does: with four quantiles scored 0 to 3 a beta-e of 0.6 is 0.2 per
  // level. Texts here and in or-e describe one convention and have to change together. It holds at
  // coding 0; at other codings beta-ge is added per unit.
  p.push_back({
      .id = Param::beta_e,
      .option = "beta-e",
      .keyword = "beta_e",
      .valid = finite,
      .rule = "a finite number",
      .rule_subject = "beta-e",
      .get = [](const DesignRow& r) { return r.beta_e; },
      .set = [](DesignRow& r, double v) { r.beta_e = v; },
      .takes = quantitative,
      .family = Param::outcome,
      .need = Need::optional,
      .what = "exposure's effect on the trait",
      .seeded_in_place = false,
      .column_rank = 92,
      .column_when_taken = true,
      .chart = {"β_{E}", "β_{E}", "Exposure effect β_{E}"},
      .group = ParamGroup::trait,
      .shown_rank = 310,
      .argument_rank = 190,
      .hint = "trait units over the exposure as or-e, quantitative only; 0 when empty",
      .help = "  --beta-e LIST   beta-e: the exposure's effect at coding 0 (highest against\n"
              "                  lowest quantile, exposed against not, or per SD), in the\n"
              "                  trait's units (default 0)\n",
      .manual = ".BI \\-\\-beta\\-e \" LIST\"\n"
                "the exposure's effect on a quantitative trait at genotype coding 0, over the "
                "exposure as\n"
                ".B \\-\\-or\\-e\n"
                "is (the highest against the lowest quantile, exposed against unexposed, or "
                "per standard\n"
                "deviation), in the trait's units, default 0.\n",
      .doc = "The exposure's effect on a quantitative trait at coding 0, over the exposure as "
             "`or_e` (highest against lowest quantile, exposed against not, or per standard "
             "deviation), in the trait's units (default 0; quantitative).",
  });
  // Shares the role of effect with orintb. The outcome decides which of the two is taken, so
  // role_parameter does not depend on which comes first. Its null value is 0, the absence of a
  // difference. At 0 the fixed approximation has no spread either, as noncentrality() in
  // solve/linear_power.cpp then returns a standard deviation of 0.
  p.push_back({
      .id = Param::beta_ge,
      .option = "beta-ge",
      .keyword = "beta_ge",
      .valid = finite,
      .rule = "a finite number",
      .rule_subject = "beta-ge",
      .get = [](const DesignRow& r) { return r.beta_ge; },
      .set = [](DesignRow& r, double v) { r.beta_ge = v; },
      .takes = quantitative,
      .family = Param::outcome,
      .need = Need::solve,
      .role = SolveRole::effect,
      .null_value = 0.0,
      .found_as = "the detectable beta-ge",
      .what = "interaction's effect on the trait",
      .seeded_in_place = false,
      .chart = {"β_{GE}", "β_{GE}", "Interaction effect β_{GE}"},
      .group = ParamGroup::trait,
      .shown_rank = 330,
      .label = "Interaction effect β_{GE} on the trait",
      .hint = "trait units per unit of the coding and over the exposure as or-e, "
              "quantitative only",
      .help = "  --beta-ge LIST  beta-ge, the interaction: the change of the exposure's\n"
              "                  effect (over the exposure as beta-e) per unit of the coding,\n"
              "                  in the trait's units\n",
      .manual = ".BI \\-\\-beta\\-ge \" LIST\"\n"
                "the interaction on a quantitative trait: the change of the exposure's effect "
                "per unit of the\n"
                "coding, in the trait's units, over the exposure as\n"
                ".BR \\-\\-beta\\-e .\n",
      .doc = "The interaction on a quantitative trait: the change of the exposure's effect "
             "per unit of the coding, in the trait's units, over the exposure as `beta_e`.",
  });
  // The power depends on the interaction through its ratio to this value: a beta-ge of 0.5 with a
  // standard deviation of 2 gives the same power as 0.25 with 1, all else equal. The fallback 1
  // therefore lets a user enter effects already divided by it. It cannot be 0, since the
  // non-centrality divides by it.
  p.push_back({
      .id = Param::sd_residual,
      .option = "sd-residual",
      .keyword = "sd_residual",
      .fallback = 1.0,
      .valid = positive,
      .rule = "sd-residual > 0",
      .get = [](const DesignRow& r) { return r.sd_residual; },
      .set = [](DesignRow& r, double v) { r.sd_residual = v; },
      .takes = quantitative,
      .family = Param::outcome,
      .need = Need::optional,
      .what = "residual standard deviation of the trait",
      .seeded_in_place = false,
      .column_rank = 85,
      .column_when_taken = true,
      .chart = {"σ", "σ", "Residual standard deviation σ"},
      .group = ParamGroup::trait,
      .shown_rank = 340,
      .argument_rank = 200,
      .hint = "> 0, quantitative only; 1 when empty",
      .help = "  --sd-residual LIST  the standard deviation of e, {rule} (default\n"
              "                  1: the effects in units of it)\n",
      .manual = ".BI \\-\\-sd\\-residual \" LIST\"\n"
                "the residual standard deviation of a quantitative trait, {rule}, default 1 "
                "(the effects in\n"
                "its units).\n",
      .doc = "The residual standard deviation of a quantitative trait, {rule} (default 1: the "
             "effects in its units; quantitative).",
  });
  // Has its own test because share() refuses 0, and 0 is the rare disease that serves as the
  // default. At 0 no cell loses anyone to the cases and the controls have the population's
  // frequencies. Otherwise a cell in which a fifth are cases keeps 0.8 of its weight among the
  // controls, one without risk keeps all, and that difference is what ties genotype to exposure
  // there.
  p.push_back({
      .id = Param::prevalence,
      .option = "prevalence",
      .keyword = "prevalence",
      .valid = [](double v) { return v < 1.0 && v >= 0.0; },
      .rule = "0 <= prevalence < 1",
      .get = [](const DesignRow& r) { return r.prevalence; },
      .set = [](DesignRow& r, double v) { r.prevalence = v; },
      .takes = population,
      .family = Param::ge_independence,
      .binary_outcome_reason = kScanOfCaseControl,
      .need = Need::optional,
      .refusal = Refusal::needs,
      .what = "with genotype and exposure independent among controls the case-control data do "
              "not depend on the disease's prevalence",
      .seeded_in_place = false,
      .column_rank = 78,
      .chart = {"K", "Prevalence K", "Disease prevalence K"},
      .group = ParamGroup::exposure,
      .shown_rank = 78,
      .argument_rank = 88,
      .hint = "{rule}, with ge-independence population; 0 (a rare disease) when empty",
      .help = "  --prevalence LIST  the disease's prevalence in the population,\n"
              "                  {rule} (default 0: rare), with --ge-independence\n"
              "                  population\n",
      .manual = ".BI \\-\\-prevalence \" LIST\"\n"
                "the disease's prevalence in the population, {rule}; by default 0, a rare disease. "
                "With\n"
                ".BR \"\\-\\-ge\\-independence population\" ,\n"
                "the controls are the population's non-cases: each cell's share times 1 \\- "
                "P(case), so that\n"
                "a common disease leaves genotype and exposure associated among controls, and "
                "the case-only\n"
                "and empirical-Bayes estimates biased.\n",
      .doc = "The disease's prevalence in the population, {rule} (0, a rare disease, when "
             "not given); with `ge_independence = \"population\"`.",
  });
  // The row holds a bool, so get and set translate it to the positions 0 and 1 of the names, and
  // population() compares with the same 1. A third name would need an enumeration: set would read
  // code 2 as false, that is as controls. The usage text opens with a line break because it
  // continues the sentence of the rows before it.
  p.push_back({
      .id = Param::ge_independence,
      .option = "ge-independence",
      .keyword = "ge_independence",
      .kind = ValueKind::names,
      .names = {"controls", "population"},
      .single = true,
      .design_phrase = independence_phrase,
      .fallback = 0.0,
      .get = [](const DesignRow& r) { return r.population ? 1.0 : 0.0; },
      .set = [](DesignRow& r, double v) { r.population = v == 1.0; },
      .binary_outcome_reason = kScanOfCaseControl,
      .need = Need::optional,
      .seeded_in_place = false,
      .column_rank = 77,
      .chart = {"G-E independence", "G-E independence",
                "Where genotype and exposure are independent"},
      .group = ParamGroup::exposure,
      .shown_rank = 77,
      .argument_rank = 87,
      .label = "Genotype-exposure frequencies hold",
      .hint = "controls (the default) or population: one of them",
      .help = "  --ge-independence W  controls (the default: the genotype's and the exposure's\n"
              "                  frequencies and --or-ge hold among controls) or population\n"
              "                  (they hold in the population, which --prevalence conditions)\n",
      .manual = ".BI \\-\\-ge\\-independence \" WHERE\"\n"
                ".B controls\n"
                "(the default): the genotype's and the exposure's frequencies and\n"
                ".B \\-\\-or\\-ge\n"
                "hold among controls;\n"
                ".BR population :\n"
                "they hold in the population, and with\n"
                ".B \\-\\-prevalence\n"
                "the controls are its non-cases.\n",
      .doc = "`\"controls\"` (the default: the frequencies and `or_ge` hold among controls) or "
             "`\"population\"` (they hold in the population, conditioned by `prevalence`).",
      .usage = "\nand the frequencies among controls, [--ge-independence controls], or in\n"
               "the population, --ge-independence population [--prevalence LIST]",
      .manual_usage = "The frequencies hold among controls,\n"
                      ".RB [ \"\\-\\-ge\\-independence controls\" ],\n"
                      "or in the population,\n"
                      ".B \"\\-\\-ge\\-independence population\"\n"
                      ".RB [ \\-\\-prevalence\n"
                      ".IR LIST ].",
  });
  // Required, but only of designs that take it, which are those whose list holds a screening other
  // than none. The level sets the burden of the second step: with a million SNPs and alpha1 =
  // 0.0001, about 100 SNPs without effect pass, and alpha 0.05 becomes about 0.0005 for each SNP
  // that is tested. A looser screen lets more through and makes that second level stricter.
  p.push_back({
      .id = Param::alpha_screen,
      .option = "alpha-screen",
      .keyword = "alpha_screen",
      .valid = share,
      .rule = "0 < alpha-screen < 1",
      .get = [](const DesignRow& r) { return r.alpha_screen; },
      .set = [](DesignRow& r, double v) { r.alpha_screen = v; },
      .takes = screened,
      .family = Param::screen,
      .binary_outcome_reason = kScanOfCaseControl,
      .need = Need::required,
      .refusal = Refusal::needs,
      .what = "it is the level of a screening's first step",
      .allowed_with_family = true,
      .seeded_in_place = false,
      .column_rank = 238,
      .column_when_given = true,
      .chart = {"alpha_{1}", "Screening level alpha_{1}", "Screening level alpha_{1}", true},
      .group = ParamGroup::test,
      .shown_rank = 177,
      .argument_rank = 146,
      .hint = "{rule}, with a screening",
      .help = "  --alpha-screen LIST  the screening's level alpha1, {rule}:\n"
              "                  a SNP passes step 1 when its screening rejects at alpha1,\n"
              "                  and is tested at alpha over the number of SNPs that pass\n",
      .manual = ".BI \\-\\-alpha\\-screen \" LIST\"\n"
                "the level alpha1 of the screening, {rule}: a SNP passes step 1 when its "
                "screening rejects\n"
                "at alpha1 (the SNPs without any effect pass at alpha1 each), and step 2 tests "
                "it at alpha\n"
                "over the number of SNPs that pass.\n",
      .doc = "The screening's level alpha1, {rule}: a SNP passes when its screening rejects at "
             "alpha1, and is tested at `alpha` over the number of SNPs that pass.",
  });
  // A list is allowed, so the phrase repeats the user's text and screened() looks at all its
  // names. The cocktail splits the level so that two independent screens keep it: at alpha1 = 0.19
  // each works at 1 - sqrt(0.81) = 0.1, and the chance that at least one passes is 1 - 0.9² =
  // 0.19. The names keep the order of Screen, to which set casts.
  p.push_back({
      .id = Param::screen,
      .option = "screen",
      .keyword = "screen",
      .kind = ValueKind::names,
      .names = {"none", "marginal", "correlation", "chisq", "cocktail"},
      .design_phrase = screen_phrase,
      .fallback = static_cast<double>(Screen::none),
      .get = [](const DesignRow& r) { return static_cast<double>(r.screen); },
      .set = [](DesignRow& r, double v) { r.screen = as<Screen>(v); },
      .binary_outcome_reason = kScanOfCaseControl,
      .need = Need::optional,
      .seeded_in_place = false,
      .column_rank = 236,
      .column_when_given = true,
      .chart = {"screening", "Screening", "Screening"},
      .group = ParamGroup::test,
      .shown_rank = 176,
      .argument_rank = 144,
      .hint = "none (the default), marginal, correlation, chisq, cocktail: a comma list",
      .help = "  --screen S      none (the default: every SNP tested at alpha/--snps),\n"
              "                  marginal (the genotype's main effect over cases and\n"
              "                  controls), correlation (genotype and exposure in cases and\n"
              "                  controls pooled), chisq (the two together, 2 df, taking\n"
              "                  their correlation of disease and exposure) or cocktail\n"
              "                  (the stronger of the two; correlation passers by the\n"
              "                  case-control test): a two-step scan's first step\n",
      .manual = ".BI \\-\\-screen \" SCREENS\"\n"
                "the first step of a two-step scan:\n"
                ".B none\n"
                "(the default) tests every SNP at alpha over\n"
                ".BR \\-\\-snps ;\n"
                ".B marginal\n"
                "screens on the genotype's main effect in the logistic model of the outcome on "
                "the coding\n"
                "(Kooperberg and LeBlanc 2008);\n"
                ".B correlation\n"
                "on the association of exposure and genotype in cases and controls pooled "
                "(Murcray,\n"
                "Lewinger and Gauderman 2009);\n"
                ".B chisq\n"
                "on the two statistics together (Gauderman et al. 2013), by their quadratic "
                "form\n"
                "(z_m\\(ha2 \\- 2 r z_m z_c + z_c\\(ha2)/(1 \\- r\\(ha2), r their "
                "correlation for a SNP\n"
                "without any effect, which is the correlation of disease and exposure in cases "
                "and\n"
                "controls pooled: a chi-square with 2 degrees of freedom for such a SNP, where "
                "the plain\n"
                "sum of squares is not;\n"
                ".B cocktail\n"
                "on the stronger of the two, each at 1 \\- sqrt(1 \\- alpha1), testing a "
                "SNP that passes on\n"
                "the correlation alone by the case-control test (Hsu et al. 2012). The power is "
                "that of\n"
                "passing and then rejecting, from the joint normal distribution of the "
                "statistics at the\n"
                "design. A case-only or empirical-Bayes test after a correlation or chi-square "
                "screening\n"
                "does not keep the family-wise level (Dai et al. 2012) and is refused, unless\n"
                ".BR \\-\\-allow\\-inflated .\n",
      .doc = "`\"none\"` (the default: every SNP tested at `alpha`/`snps`), `\"marginal\"` (the "
             "genotype's main effect), `\"correlation\"` (genotype and exposure in cases and "
             "controls pooled), `\"chisq\"` (the two together, 2 df, by their quadratic form at "
             "their correlation of disease and exposure) or `\"cocktail\"` "
             "(the stronger of the two): a two-step scan's first step.",
  });
  // At the fallback 1 snp_level returns alpha untouched; for a million SNPs 0.05 becomes 5e-8. The
  // limit in the rule's text is typed out and has to follow kMostSnps. The count is held as a
  // double, so no cast or integer limit applies.
  p.push_back({
      .id = Param::snps,
      .option = "snps",
      .keyword = "snps",
      .kind = ValueKind::whole,
      .fallback = 1.0,
      .valid = snp_count,
      .rule = "a whole number from 1 to 1000000000",
      .rule_subject = "snps",
      .get = [](const DesignRow& r) { return r.snps; },
      .set = [](DesignRow& r, double v) { r.snps = v; },
      .need = Need::optional,
      .seeded_in_place = false,
      .column_rank = 232,
      .column_when_given = true,
      .chart = {"M", "SNPs M", "Number of SNPs M", true},
      .group = ParamGroup::test,
      .shown_rank = 175,
      .argument_rank = 142,
      .hint = "{condition}, 1 when empty: the SNPs of a scan",
      .help = "  --snps LIST     the SNPs a scan tests, {condition}\n"
              "                  (default 1): alpha is the scan's family-wise level, each\n"
              "                  SNP tested at alpha/snps without screening\n",
      .manual = ".BI \\-\\-snps \" LIST\"\n"
                "the SNPs a scan tests, {condition}, default 1:\n"
                ".B \\-\\-alpha\n"
                "is then the family-wise level, and without screening each SNP is tested at "
                "alpha/snps\n"
                "(Bonferroni).\n",
      .doc = "The SNPs a scan tests, {condition} (default 1): `alpha` is the family-wise "
             "level, each SNP tested at `alpha`/`snps` without screening.",
  });
  return p;
}

// A static local is built on the first call, once even with several threads, so other files may
// ask for parameters during their own initialization. Nothing changes the vector afterwards, and
// the references, spans and views handed out below stay valid for the life of the program's
// statics.
const std::vector<ParamSpec>& table() {
  static const std::vector<ParamSpec> rows = [] {
    std::vector<ParamSpec> made = make_parameters();
    // The enumeration's order is the table's: a row out of place is a broken table.
    assert(made.size() == kParamCount);
    // index_of(p) is used as a position without a search, so a row out of place would answer for
    // another parameter. Builds with NDEBUG drop both checks; a change of the order needs a run of
    // a debug build.
    for (std::size_t n = 0; n < made.size(); ++n) assert(made[n].id == static_cast<Param>(n));
    return made;
  }();
  return rows;
}

// Settings belong to the whole plan and not to a design: they have no get or set on a DesignRow
// and no part in the grid. Their order must be that of Setting, as setting_spec indexes with the
// enumerator.
std::vector<SettingSpec> make_settings() {
  // The largest unsigned 64-bit number, 18446744073709551615, as text. Seeds of this size have to
  // be read as integers: a double holds whole numbers exactly only up to 2^53, so neighbouring
  // large seeds would become one.
  const std::string kSeeds = std::to_string(std::numeric_limits<std::uint64_t>::max());
  std::vector<SettingSpec> s;
  // A flag, given without a value. It says nothing that the tail does not: the fallback of
  // Param::tail is already both, so it serves those who want the choice written out.
  s.push_back({
      .id = Setting::two_sided,
      .option = "two-sided",
      .keyword = "two_sided",
      .flag = true,
      .group = ParamGroup::test,
      .shown_rank = 160,
      .argument_rank = 130,
      .label = "Two-sided test (the same as tail both)",
      .help = "  --two-sided     the same as --tail both, the default\n",
      .doc = "The same as `tail = \"both\"`; give one of them.",
  });
  // Takes a number, so it is no flag. with_rule replaces {rule} and {condition} and works on a
  // ParamSpec, so the marks {analyses} and {trait analyses} stay in this text for the code that
  // prints the help to fill. The three limits in the sentence are joined from the constants of the
  // simulation and cannot drift from them. The help has no line breaks of its own, unlike the
  // other texts.
  s.push_back({
      .id = Setting::simulate,
      .option = "simulate",
      .keyword = "simulate",
      .group = ParamGroup::simulation,
      .shown_rank = 180,
      .argument_rank = 150,
      .label = "Simulated studies per row",
      .hint = "a whole number from 1 to " + std::to_string(kMaxCount) +
              ", none when empty: studies of each row, analysed by its test",
      // One paragraph, wrapped by the help, "{analyses}" the analysis of each test.
      .help = "  --simulate N    add the columns sim_power, sim_se and sim_failed: the share of N "
              "simulated studies of the row's design that the analysis of its test rejects in "
              "its tail ({analyses}; for a quantitative outcome {trait analyses}), its Monte "
              "Carlo standard error, and the studies whose analysis failed, which count as no "
              "rejection; N from 1 to " +
              std::to_string(kMaxCount) +
              ". Power rows are simulated at ncases cases and the integer part of c*ncases "
              "controls, sample-size rows at the numbers found, detectable-ROR rows at the ROR "
              "found. Empty (null in JSON) for a row that is not ok, has no control or more "
              "than " +
              std::to_string(kMaxBinomialTrials) +
              ", or has a normal exposure or a quantitative "
              "outcome of more than " +
              std::to_string(kMaxDrawnSubjects) + " subjects (drawn one by one).",
      .doc = "A number of studies from 1 to " + std::to_string(kMaxCount) +
             " to simulate for each design, each "
             "analysed by its test (`--simulate N`): adds the columns `sim_power`, `sim_se` "
             "and `sim_failed`.",
  });
  // needs ties it to simulate, without which there is nothing to seed. Because a row's stream
  // comes from the seed and the row's own values, not from its position, adding or reordering rows
  // leaves the figures of the others as they were.
  s.push_back({
      .id = Setting::seed,
      .option = "seed",
      .keyword = "seed",
      .needs = Setting::simulate,
      .group = ParamGroup::simulation,
      .shown_rank = 190,
      .argument_rank = 160,
      .label = "Seed of the simulation",
      .hint = "a whole number from 0 to " + kSeeds + ", 1 when empty",
      .help = "  --seed S        seed of the simulation, 0 to " + kSeeds +
              "\n"
              "                  (default 1); each row draws from its own stream, derived\n"
              "                  from S and the row's design, test, tail, level and solve, so\n"
              "                  one design gives the same figures in any table\n",
      .doc = "The seed of the simulation (`--seed S`), a whole number from 0 to " + kSeeds +
             " (1 when not given); each design draws from its own "
             "stream, from the seed and the design's values. Needs `simulate`.",
  });
  // Checks the level where simulate checks the power: the same design with the interaction
  // removed, so the share of rejections should lie near the nominal size when the test keeps it.
  // For the joint test a rejection at ROR 1 may still come from the genotype's main effect, which
  // is why its figure is a size only where or-g is 1.
  s.push_back({
      .id = Setting::simulate_size,
      .option = "simulate-size",
      .keyword = "simulate_size",
      .flag = true,
      .group = ParamGroup::simulation,
      .shown_rank = 185,
      .argument_rank = 155,
      .label = "Simulate the size too (the same studies at ROR 1)",
      .help = "  --simulate-size  also simulate each row's design at ROR 1, as --simulate\n"
              "                  does (the same number of studies, the same rule of seeds):\n"
              "                  the columns sim_size and sim_size_se, the share of studies\n"
              "                  of the row's size without interaction that its analysis\n"
              "                  rejects, the test's real size beside its nominal one\n"
              "                  (the joint test's only where or-g is 1)\n",
      .doc = "When true, also simulates each design at ROR 1 (`--simulate-size`), with the "
             "studies of `simulate`: adds the columns `sim_size` and `sim_size_se`, the "
             "simulated size of the test beside its nominal one (for `\"joint\"`, its size "
             "only where `or_g` is 1). Needs `simulate`.",
  });
  // Lifts a refusal and changes no formula. After a screening on the association of genotype and
  // exposure, a case-only or empirical-Bayes test uses the same association again, so the first
  // step's selection carries over into the second. The status of such a row keeps the warning.
  s.push_back({
      .id = Setting::allow_inflated,
      .option = "allow-inflated",
      .keyword = "allow_inflated",
      .flag = true,
      .group = ParamGroup::test,
      .shown_rank = 178,
      .argument_rank = 148,
      .label = "Compute screenings that do not keep the level",
      .help = "  --allow-inflated  compute a case-only or empirical-Bayes test after a\n"
              "                  correlation or chisq screening, which does not keep the\n"
              "                  family-wise level; its status says so\n",
      .doc = "`TRUE` computes a case-only or empirical-Bayes test after a correlation or "
             "chi-square screening (`--allow-inflated`), which does not keep the family-wise "
             "level; the row's status says so. Needs `screen`.",
  });
  return s;
}

}  // namespace

// The static vector is filled on the first call and then left alone, so the span stays valid. A
// span into a temporary would dangle, hence the named static.
std::span<const SettingSpec> settings() {
  static const std::vector<SettingSpec> rows = make_settings();
  return rows;
}

// Indexes with the enumerator's value and no bounds check; it holds while make_settings lists the
// rows in the order of Setting.
const SettingSpec& setting_spec(Setting s) { return settings()[static_cast<std::size_t>(s)]; }

// A view of the whole table, in the order of Param, so that position n is the parameter
// static_cast<Param>(n); Grid::row walks it in step with its own lists.
std::span<const ParamSpec> parameters() { return table(); }

// Constant time and unchecked: p must be a real parameter, not a count or an end mark.
const ParamSpec& parameter(Param p) { return table()[index_of(p)]; }

// Rules come in two forms. "c > 0" names its parameter and stands as it is; "a whole number from 2
// to" some maximum does not, and gets rule_subject in front, so that a message about a refused
// value says which parameter it concerns.
std::string rule_words(const ParamSpec& row) {
  return row.rule_subject.empty() ? row.rule : std::string(row.rule_subject) + " " + row.rule;
}

// Fills the marks in a copy of the text; the table is left unchanged. With groff set, the inserted
// words alone are escaped, because the manual texts in the table carry their escapes already and a
// second pass would double them.
std::string with_rule(const ParamSpec& row, std::string_view text, bool groff) {
  // Takes its argument by value, so the row's own rule is not altered by the insertions. For plain
  // text it hands the words back as they are.
  const auto escaped = [groff](std::string words) {
    if (!groff) return words;
    // The insertion pushes the hyphen to at + 1, so the search resumes at at + 2; from at + 1 it
    // would find the same hyphen forever. In "or-ge > 0" the hyphen is at 2, the backslash takes
    // its place, the hyphen moves to 3 and the search goes on from 4.
    for (std::size_t at = words.find('-'); at != std::string::npos; at = words.find('-', at + 2)) {
      words.insert(at, 1, '\\');
    }
    return words;
  };
  std::string out(text);
  // Both replacements are prepared before the loop, and {rule} is filled throughout before
  // {condition}. A text may hold either mark, several times or not at all.
  for (const auto& [mark, words] :
       {std::pair<std::string_view, std::string>{"{rule}", escaped(rule_words(row))},
        {"{condition}", escaped(row.rule)}}) {
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at)) {
      out.replace(at, mark.size(), words);
      // Steps over the words just written, so they are not searched again for the same mark.
      // Without this step a rule that contained its own mark would be expanded without end.
      at += words.size();
    }
  }
  return out;
}

// The tests' entry is composed from their own table, so that the documentation lists exactly the
// tests there are. The other parameters have their marks filled, without groff's escapes.
std::string doc_of(const ParamSpec& p) {
  if (p.id != Param::test) return with_rule(p, p.doc);
  std::string doc;
  const std::span<const TestSpec> all = tests();
  for (std::size_t n = 0; n < all.size(); ++n) {
    // Puts nothing before the first, " or " before the last and a comma before those between:
    // three tests read "a, b or c", two read "a or b". The full stop is added once at the end, so
    // the tests' own texts should not bring one.
    if (n > 0) doc += n + 1 == all.size() ? " or " : ", ";
    doc += all[n].doc;
  }
  return doc + ".";
}

// The name without its leading dashes. The view points into the static table and needs no copy.
std::string_view option_name(Param p) { return parameter(p).option; }

// A linear search over a short table. The comparison is exact, in case and underscores: "or_ge" is
// found, "or-ge" is not, being the option. p is written on success alone, so a caller has to look
// at the result before using it.
bool param_of_keyword(std::string_view keyword, Param& p) {
  for (const ParamSpec& s : parameters()) {
    if (s.keyword == keyword) {
      p = s.id;
      return true;
    }
  }
  return false;
}

// Tells whether a double read from the row is a code to be passed to name_of, or a number to be
// shown as one.
bool is_named(Param p) { return parameter(p).kind == ValueKind::names; }

// No predicate means that the parameter belongs to every design. This asks whether a design has a
// place for the parameter, not whether it must be given, which is the matter of need.
bool taken(const ParamSpec& p, const NameChoice& names) {
  return p.takes == nullptr || p.takes(names);
}

// Returns the first parameter that has the role and is taken. The size is ncases or nsubjects and
// the effect orintb or beta_ge, by the outcome; the power is power0 in either case. The order of
// the table would matter if two parameters of one role were taken together, which the
// complementary predicates exclude.
Param role_parameter(SolveRole role, const NameChoice& names) {
  for (const ParamSpec& p : parameters()) {
    if (p.role == role && taken(p, names)) return p.id;
  }
  // Reached for a role that no taken parameter has. The value returned after it is there so that a
  // build without asserts has a defined result.
  assert(false);  // every design takes a parameter of every role
  return Param::power0;
}

// Rebuilds from one finished row the choice that the predicates expect, so that a row can be asked
// what it takes in the same way as a plan. Each list gets a single code, even if the plan that
// produced the row had several.
NameChoice names_of(const DesignRow& row) {
  NameChoice names;
  for (const ParamSpec& p : parameters()) {
    // design_phrase doubles as the mark of a parameter that shapes the design: genotype, exposure,
    // outcome, ge-independence and screen have one. The others stay empty, so a predicate that
    // read them would see their fallback and not the row's value. A new predicate on another
    // parameter therefore needs a design_phrase in that parameter's row.
    if (p.design_phrase != nullptr) names[index_of(p.id)] = {static_cast<int>(p.get(row))};
  }
  return names;
}

// The inverse of code_of. For a parameter without names, or a code outside them, the answer is an
// empty view and not an error. The view points into the static table.
std::string_view name_of(Param p, double value) {
  const std::vector<std::string_view>& names = parameter(p).names;
  const int code = static_cast<int>(value);
  // The sign is tested before the cast, since a negative code would become a huge unsigned number.
  // The second test also covers an empty list of names.
  if (code < 0 || static_cast<std::size_t>(code) >= names.size()) return "";
  return names[static_cast<std::size_t>(code)];
}

// Returns the position, which is the enumerator's value, or -1 when the name is unknown; 0 is a
// valid answer, so callers test for a negative one. For Param::tail "lower" gives 1. The match is
// exact, without regard for abbreviations or case.
int code_of(Param p, std::string_view name) {
  const std::vector<std::string_view>& names = parameter(p).names;
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (names[n] == name) return static_cast<int>(n);
  }
  return -1;
}

// In the order of the codes, for messages that offer the choices: for Param::tail "upper, lower,
// both". Testing whether anything is written yet puts the comma between names and not before the
// first, which holds as long as no name is empty.
std::string names_listed(Param p) {
  std::string listed;
  for (std::string_view name : parameter(p).names) {
    if (!listed.empty()) listed += ", ";
    listed += name;
  }
  return listed;
}

// The typed form of name_of for callers that hold the enumerator. The conversion to double is
// exact for such small codes.
std::string_view genotype_name(GenotypeModel model) {
  return name_of(Param::genotype, static_cast<double>(model));
}

// As genotype_name: a kind with no name in the table gives an empty view.
std::string_view exposure_name(ExposureKind kind) {
  return name_of(Param::exposure, static_cast<double>(kind));
}

// The inverse of genotype_name. An unknown name returns false and leaves model as it was, so a
// default set beforehand survives.
bool genotype_of(std::string_view name, GenotypeModel& model) {
  const int code = code_of(Param::genotype, name);
  if (code < 0) return false;
  model = static_cast<GenotypeModel>(code);
  return true;
}

// Keeps kind unchanged on an unknown name, and on success relies on the names being in the order
// of ExposureKind.
bool exposure_of(std::string_view name, ExposureKind& kind) {
  const int code = code_of(Param::exposure, name);
  if (code < 0) return false;
  kind = static_cast<ExposureKind>(code);
  return true;
}

// Gives the name that tail_of reads back to the same enumerator.
std::string_view tail_name(Tail tail) { return name_of(Param::tail, static_cast<double>(tail)); }

// Depends on the row of Param::tail in the same way: position 2, "both", has to be Tail::both. An
// unknown name leaves tail untouched.
bool tail_of(std::string_view name, Tail& tail) {
  const int code = code_of(Param::tail, name);
  if (code < 0) return false;
  tail = static_cast<Tail>(code);
  return true;
}

// An empty string means that the value is accepted, so the caller tests for that first. Parameters
// given by name have no valid test and pass here; code_of is their check. A refused value gets its
// reason in brackets, ready to follow a message: alpha at 1.5 gives "(0 < alpha < 1)". rule_for
// comes first, as it can tell one cause from another.
std::string value_rule(Param p, double v) {
  const ParamSpec& s = parameter(p);
  if (s.valid == nullptr || s.valid(v)) return "";
  return "(" + (s.rule_for != nullptr ? s.rule_for(v) : rule_words(s)) + ")";
}

// Returns the form in which the table holds values: a name's code, a count widened from its
// integer, or the number itself. Passing the result back to the same row's set restores the
// member.
double value_of(const DesignRow& row, Param p) { return parameter(p).get(row); }

}  // namespace gxeplan
