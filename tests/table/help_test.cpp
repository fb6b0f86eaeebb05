// gxeplan-table --help and --version, run as a user runs them: the whole help, byte for
// byte, on standard output with nothing on standard error, and status 0.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "gxeplan/version.h"

namespace gxeplan {
namespace {

struct Outcome {
  int status = -1;
  std::string out;
};

// Standard error joins standard output, so that anything written there shows as a
// difference.
Outcome run(const std::string& args) {
  const std::string command = std::string("'") + GXEPLAN_TABLE_BINARY + "' " + args + " 2>&1";
  Outcome r;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return r;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  const int raw = pclose(pipe);
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// The help as a user reads it; a change to it is a change to this text.
TEST(Help, IsPrintedWholeByteForByteWithStatusZero) {
  const std::string expected =
      "Usage: gxeplan-table DESIGN --c LIST --or-e LIST --or-g LIST\n"
      "         (--ncases LIST --ror LIST [--power P] | --power LIST --ror LIST\n"
      "          | --ncases LIST --power LIST)\n"
      "         [--test LIST] [--approximation LIST] [--tail LIST | --two-sided]\n"
      "         [--alpha LIST] [--format text|csv|tsv|json] [-o FILE]\n"
      "         [--plot FILE [--plot-size WxH] [--plot-title T] [--plot-subtitle T]]\n"
      "         [--simulate N [--seed S] [--simulate-size]] [--threads T]\n"
      "DESIGN:  the genotype, [--genotype carrier] --probg LIST or\n"
      "         --genotype MODELS --maf LIST, and the exposure, [--exposure quantiles]\n"
      "         --k LIST or --exposure binary --exposure-prev LIST or --exposure\n"
      "         normal; with a binary or normal exposure also [--or-ge LIST]\n"
      "\n"
      "Planning tables for case-control studies of gene-environment interaction: the\n"
      "power and sample size of the gxeplan calculator over a grid of study designs.\n"
      "\n"
      "Each LIST is a number (2), a comma list (1.5,2,3) or an inclusive range\n"
      "FROM:TO:STEP (0.1:0.3:0.1 gives 0.1, 0.2 and 0.3); a comma list may mix numbers\n"
      "and ranges. Frequencies are those among controls.\n"
      "\n"
      "The design (by default the calculator's: carrier genotype, exposure quantiles):\n"
      "  --genotype M    carrier (the default), or dominant, recessive, additive or\n"
      "                  codominant (a list of these four is allowed): three\n"
      "                  genotypes under Hardy-Weinberg proportions, coded 1{g>=1},\n"
      "                  1{g=2}, g, or 1{g=1} and 1{g=2} with two interaction terms\n"
      "                  tested together (2 df: wald, lrt or score, two-sided)\n"
      "  --probg LIST    carrier prevalence, 0 < probg < 1 (carrier)\n"
      "  --maf LIST      minor (risk) allele frequency, 0 < maf < 1 (the other models)\n"
      "  --true-genotype M  the genotype model the cases follow, OR_G and ROR per\n"
      "                  unit of its coding, while the coding of --genotype is\n"
      "                  analysed: dominant, recessive, additive, or analysed (the\n"
      "                  default: the same; additive for codominant); a comma list\n"
      "  --genotype-r2 LIST  a proxy SNP is genotyped, in linkage disequilibrium r2\n"
      "                  with the causal one (both of allele frequency --maf, the\n"
      "                  proxy analysed in the same coding), 0 < r2 <= 1 (default\n"
      "                  1: the causal SNP itself)\n"
      "  --exposure E    quantiles (the default), binary or normal (N(0, 1))\n"
      "  --k LIST        number of exposure quantiles, a whole number from 2 to 100\n"
      "  --exposure-prev LIST  prevalence of a binary exposure, 0 < exposure-prev < 1\n"
      "  --or-ge LIST    odds ratio of the coded genotype with a binary exposure, or\n"
      "                  exp of the shift of a normal exposure's mean per unit of the\n"
      "                  coding, > 0 (default 1: independent)\n"
      "  --exposure-reliability LIST  the exposure is measured with classical\n"
      "                  error, reliability 0 < rho <= 1 (default 1: without error):\n"
      "                  a normal one as W = Z + U, rho = var Z / var W; quantiles\n"
      "                  cut from such a measure of the normal score beneath them,\n"
      "                  the two bivariate normal with correlation sqrt(rho)\n"
      "  --exposure-sensitivity LIST  P(measured exposed | exposed) of a binary\n"
      "                  exposure, 0 < sensitivity <= 1 (default 1), among cases\n"
      "                  and controls alike or, given the cases' own, controls\n"
      "  --exposure-specificity LIST  P(measured unexposed | unexposed), 0 <\n"
      "                  specificity <= 1 (default 1), as --exposure-sensitivity\n"
      "  --exposure-sensitivity-cases LIST  the cases' own sensitivity, 0 <\n"
      "                  sensitivity <= 1: differential error (recall bias), the\n"
      "                  controls' by default\n"
      "  --exposure-specificity-cases LIST  the cases' own specificity, 0 <\n"
      "                  specificity <= 1, the controls' by default\n"
      "\n"
      "Study parameters:\n"
      "  --c LIST        controls per case, c > 0\n"
      "  --or-e LIST     OR_(E|G=0): odds ratio of exposure at coding 0, > 0: highest\n"
      "                  against lowest quantile, exposed against not, or per SD\n"
      "  --or-g LIST     OR_(G|E=0): odds ratio per unit of the genotype coding at the\n"
      "                  lowest exposure (unexposed, or the controls' mean), > 0\n"
      "  --ror LIST      ROR_(E|G): ratio of odds ratios, the interaction, > 0, per\n"
      "                  unit of the coding and over the exposure as --or-e\n"
      "  --ncases LIST   number of cases, a whole number from 2 to 2147483647\n"
      "  --power LIST    power to be achieved, 0 < power < 1\n"
      "\n"
      "What is solved, by the options given:\n"
      "  --ncases, --ror    the power of the interaction test\n"
      "  --power, --ror     the numbers of cases and controls (the calculator's search)\n"
      "  --ncases, --power  the detectable interaction: the smallest ROR above 1 whose\n"
      "                     power reaches the target (ROR up to 1e6); for the lower\n"
      "                     tail the largest ROR below 1 (down to 1e-6)\n"
      "  --ncases, --ror and one --power with --plot: the power, with the target power\n"
      "                     drawn as a dashed line on the chart\n"
      "\n"
      "The test (each a list of names or values; every combination is a row):\n"
      "  --test T        wald-null (the calculator's formula: the null model's\n"
      "                  variance sets the critical value, the alternative's the\n"
      "                  spread), wald (the default: the alternative's variance in\n"
      "                  both), lrt (the expected likelihood-ratio test), case-only\n"
      "                  (the exposure regressed on the coding among the cases alone;\n"
      "                  --or-ge 1 only), score (the score test, the main effects\n"
      "                  refitted without the interaction), or joint (the 2-df test of\n"
      "                  the genotype's main effect and the interaction together;\n"
      "                  --tail both only)\n"
      "  --approximation A  fixed (the default: the statistic's own standard\n"
      "                  deviation at the alternative, by the delta method: the power\n"
      "                  of the analysis run) or local (a standard deviation of 1,\n"
      "                  the textbook figure other tools print); a comma list.\n"
      "                  wald-null is the calculator's formula under either\n"
      "  --tail T        both (the default: two-sided, either direction), upper\n"
      "                  (detects ROR > 1; the calculator's) or lower (detects\n"
      "                  ROR < 1): a one-sided test only for a study that will report\n"
      "                  one direction alone\n"
      "  --two-sided     the same as --tail both, the default\n"
      "  --alpha LIST    two-sided level, 0 < alpha < 1 (default 0.05): the critical\n"
      "                  value is the upper alpha/2 quantile of the standard normal\n"
      "                  distribution, so the size of the test is alpha/2 for one tail\n"
      "                  and alpha for both\n"
      "\n"
      "Output:\n"
      "  --format F      text (an aligned table), csv, tsv, or json (an array of\n"
      "                  objects, one row per line); by default the ending of -o\n"
      "                  FILE chooses (.csv, .tsv, .json, anything else text), and\n"
      "                  standard output gets text\n"
      "  -o, --output FILE  write the table to FILE instead of standard output\n"
      "  --plot FILE     also draw the table as a chart, SVG, PNG or PDF by the\n"
      "                  ending of FILE (.svg, .png, .pdf): the power (the total\n"
      "                  sample size, the detectable ROR) against the number of\n"
      "                  cases, or against the parameter that varies when the\n"
      "                  cases do not; one curve per value of a second parameter\n"
      "                  that varies; sparse rows shaded. At most two parameters\n"
      "                  may vary, with at most 12 curves and 100000 rows. Under\n"
      "                  --simulate a power chart also shows each simulated power\n"
      "                  with its 95% Monte Carlo interval.\n"
      "  --plot-size WxH the chart's size, width x height with a unit: 3.5inx2.6in\n"
      "                  (a journal's column), 89mmx65mm, 10inx5.6in (a slide) or\n"
      "                  1200x800px (a PNG's pixels); each side from 2 to 20 in.\n"
      "                  The text is sized for it, at least 7 pt. Default\n"
      "                  600ptx390pt; a PNG has 300 pixels per inch.\n"
      "  --plot-title T  the chart's title in place of its own; '' for none\n"
      "  --plot-subtitle T  the line under it (the fixed parameters and the test)\n"
      "                  in place of its own; '' for none\n"
      "  -h, --help      print this help and exit\n"
      "  --version       print the version and exit\n"
      "\n"
      "Simulation and long runs:\n"
      "  --simulate N    add the columns sim_power, sim_se and sim_failed: the share\n"
      "                  of N simulated studies of the row's design that the analysis\n"
      "                  of its test rejects in its tail (the score test for\n"
      "                  wald-null, the Wald test with the fit's standard error for\n"
      "                  wald, the likelihood-ratio test for lrt, the case-only\n"
      "                  regression for case-only, the score test for score, the 2-df\n"
      "                  likelihood-ratio test for joint), its Monte Carlo standard\n"
      "                  error, and the studies whose analysis failed, which count as\n"
      "                  no rejection; N from 1 to 2147483647. Power rows are\n"
      "                  simulated at ncases cases and the integer part of c*ncases\n"
      "                  controls, sample-size rows at the numbers found,\n"
      "                  detectable-ROR rows at the ROR found. Empty (null in JSON)\n"
      "                  for a row that is not ok, has no control or more than\n"
      "                  9007199254740992, or has a normal exposure of more than\n"
      "                  1000000 subjects (drawn one by one).\n"
      "  --simulate-size  also simulate each row's design at ROR 1, as --simulate\n"
      "                  does (the same number of studies, the same rule of seeds):\n"
      "                  the columns sim_size and sim_size_se, the share of studies\n"
      "                  of the row's size without interaction that its analysis\n"
      "                  rejects, the test's real size beside its nominal one\n"
      "  --seed S        seed of the simulation, 0 to 18446744073709551615\n"
      "                  (default 1); each row draws from its own stream, derived\n"
      "                  from S and the row's design, test, tail, level and solve, so\n"
      "                  one design gives the same figures in any table\n"
      "  --threads T     compute rows on T threads, 0 to 256 (default 0: one per\n"
      "                  core); the output is the same for every T\n"
      "On a terminal, a run longer than a second shows a progress bar on standard\n"
      "error, counting rows, or studies under --simulate. Ctrl-C stops the run with\n"
      "status 130 and leaves no file of --output or --plot; SIGTERM, SIGHUP,\n"
      "SIGPIPE and the other stop signals do the same, with 128 + the signal.\n"
      "\n"
      "Rows: every combination of the values, the first option varying slowest, in the\n"
      "order genotype, exposure, k, exposure-prev, probg, maf, or-ge, c, or-e, or-g,\n"
      "ror, ncases, power, alpha, test, tail, approximation, true-genotype,\n"
      "genotype-r2, exposure-reliability, exposure-sensitivity, exposure-specificity,\n"
      "exposure-sensitivity-cases, exposure-specificity-cases; at most 10000000 rows.\n"
      "Columns: the design's options as given (genotype exposure k exposure_prev probg\n"
      "maf or_ge true_genotype genotype_r2 exposure_reliability exposure_sensitivity\n"
      "exposure_specificity exposure_sensitivity_cases exposure_specificity_cases),\n"
      "then c or_e or_g ror ncases ncontrols total, target (the power asked for, in\n"
      "sample-size and detectable-ROR tables), power sparse, under --simulate\n"
      "sim_power sim_se sim_failed, then test approximation tail alpha size, and\n"
      "status. The text table states a test, approximation, tail and level that do not\n"
      "vary in a line above its header and shows only the varying ones as columns.\n"
      "status is ok, not computable, unreachable, too large, or for a row its test\n"
      "cannot take the reason (case-only needs or-ge 1, joint is two-sided, codominant\n"
      "needs a 2-df test, codominant is two-sided); sparse is yes when some cell\n"
      "(genotype by exposure level; a genotype, for a normal exposure) is expected to\n"
      "hold fewer than 5 cases or 5 controls.\n"
      "\n"
      "Exit status: 0 the table (and chart) were written; 1 a file or standard output\n"
      "could not be written (a message naming it on standard error), or the memory ran\n"
      "out; 2 the options could not be used, or no row's test can take its design (a\n"
      "message on standard error, nothing written); 128 + the signal that stopped the\n"
      "run: 130 Ctrl-C, 143 SIGTERM, 129 SIGHUP, 141 SIGPIPE.\n";
  for (const char* option : {"--help", "-h", "--k 4 --help"}) {
    const Outcome r = run(option);
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out, expected) << option;
  }
}

TEST(Version, IsTheProgramsNameAndVersionOnOneLine) {
  const Outcome r = run("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "gxeplan-table " + std::string(kVersion) + "\n");
}

}  // namespace
}  // namespace gxeplan
