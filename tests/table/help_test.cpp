// gxeplan-table --help and --version, run as a user runs them: the whole help, byte for
// byte, on standard output with nothing on standard error, and status 0.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "gxeplan/version.h"

namespace gxeplan {
namespace {

// What a run of the real program leaves behind, as run() collects it through a pipe.
struct Outcome {
  // Stays -1 unless the command started and exited by itself. A process can only exit with 0 to
  // 255, so -1 is never mistaken for a status of the program.
  int status = -1;
  // Both output streams in the order in which they reached the pipe, as raw bytes; empty when the
  // command could not be started.
  std::string out;
};

// Standard error joins standard output, so that anything written there shows as a
// difference.
Outcome run(const std::string& args) {
  // GXEPLAN_TABLE_BINARY is a string macro that has to be defined when this file is compiled. The
  // single quotes keep a path with spaces in one piece for the shell; a path that itself contains
  // a single quote would end them early. The arguments are left unquoted on purpose of splitting:
  // "--k 4 --help" reaches the program as three arguments, but for the same reason an argument
  // with spaces or shell characters must bring its own quotes.
  const std::string command = std::string("'") + GXEPLAN_TABLE_BINARY + "' " + args + " 2>&1";
  Outcome r;
  // popen runs the command through the shell, which is what gives 2>&1 its meaning, and hands back
  // the reading end of its output.
  std::FILE* pipe = popen(command.c_str(), "r");
  // Without a pipe there is nothing to read or close. The untouched status of -1 then fails the
  // caller's check for 0, so the tests need no separate error path.
  if (pipe == nullptr) return r;
  // Only the size of one read, not a limit on the output: the help is several times longer and
  // arrives over several rounds of the loop below, which appends exactly the n bytes of each round
  // and so needs no terminating zero. A count of 0 ends it.
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, n);
  // pclose waits for the command to end and returns its wait status. It has to come after the
  // output was read to its end: closing the pipe earlier could stop the program with SIGPIPE in
  // the middle of its text and change both the output and the status.
  const int raw = pclose(pipe);
  // The wait status packs the exit code together with the way the process ended, so it cannot be
  // compared with 0 to 255 directly: on Linux an exit code of 2 arrives as 512. WEXITSTATUS has a
  // meaning only when WIFEXITED holds, hence the test first; a process ended by a signal gives -1.
  r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return r;
}

// The help as a user reads it; a change to it is a change to this text.
TEST(Help, IsPrintedWholeByteForByteWithStatusZero) {
  // Adjacent literals are joined with nothing between them, so each line of the help needs its own
  // \n, the last one included, and a blank line is a literal of \n alone. Spaces count as well:
  // the indentation of continued lines is part of the comparison. Several statements here are also
  // fixed by other tests and have to change with them: bounds such as 0 < maf < 1 and 0 <
  // exposure-prev < 1 are repeated in the refusals of design_options_test.cpp, and the order given
  // under Columns is that of the headers in format_test.cpp.
  const std::string expected =
      "Usage: gxeplan-table DESIGN --c LIST --or-e LIST --or-g LIST\n"
      "         (--ncases LIST --ror LIST [--power P] | --power LIST --ror LIST\n"
      "          | --ncases LIST --power LIST)\n"
      "         [--test LIST] [--approximation LIST] [--tail LIST | --two-sided]\n"
      "         [--alpha LIST] [--snps LIST] [--screen LIST --alpha-screen LIST\n"
      "          [--allow-inflated]] [--format text|csv|tsv|json] [-o FILE]\n"
      "         [--plot FILE] [--simulate N [--seed S] [--simulate-size]] [--threads T]\n"
      "DESIGN:  the genotype, [--genotype carrier] --probg LIST or\n"
      "         --genotype MODELS --maf LIST, and the exposure, [--exposure quantiles]\n"
      "         --k LIST or --exposure binary --exposure-prev LIST or --exposure\n"
      "         normal; with a binary or normal exposure also [--or-ge LIST],\n"
      "         and the frequencies among controls, [--ge-independence controls], or in\n"
      "         the population, --ge-independence population [--prevalence LIST]\n"
      "\n"
      "Planning tables for case-control studies of gene-environment interaction: the\n"
      "power and sample size of the gxeplan calculator over a grid of study designs.\n"
      "\n"
      "Each LIST is a number (2), a comma list (1.5,2,3) or an inclusive range\n"
      "FROM:TO:STEP (0.1:0.3:0.1 gives 0.1, 0.2 and 0.3); a comma list may mix numbers\n"
      "and ranges. Frequencies are those among controls, or with --ge-independence\n"
      "population those of the population the controls come from.\n"
      "\n"
      "The design (by default the calculator's: carrier genotype, exposure quantiles):\n"
      "  --genotype M    carrier (the default), or dominant, recessive or additive (a\n"
      "                  list of these three is allowed): three genotypes under\n"
      "                  Hardy-Weinberg proportions, coded 1{g>=1}, 1{g=2} or g\n"
      "  --probg LIST    carrier prevalence, 0 < probg < 1 (carrier)\n"
      "  --maf LIST      minor (risk) allele frequency, 0 < maf < 1 (the other models)\n"
      "  --exposure E    quantiles (the default), binary or normal (N(0, 1))\n"
      "  --k LIST        number of exposure quantiles, a whole number from 2 to 100\n"
      "  --exposure-prev LIST  prevalence of a binary exposure, 0 < exposure-prev < 1\n"
      "  --or-ge LIST    odds ratio of the coded genotype with a binary exposure, or\n"
      "                  exp of the shift of a normal exposure's mean per unit of the\n"
      "                  coding, > 0 (default 1: independent)\n"
      "  --ge-independence W  controls (the default: the genotype's and the exposure's\n"
      "                  frequencies and --or-ge hold among controls) or population\n"
      "                  (they hold in the population, which --prevalence conditions)\n"
      "  --prevalence LIST  the disease's prevalence in the population,\n"
      "                  0 <= prevalence < 1 (default 0: rare), with --ge-independence\n"
      "                  population\n"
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
      "                  refitted without the interaction), joint (the 2-df test of\n"
      "                  the genotype's main effect and the interaction together;\n"
      "                  --tail both only), or eb (the empirical-Bayes shrinkage of\n"
      "                  the case-control estimate towards the case-only one)\n"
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
      "  --snps LIST     the SNPs a scan tests, a whole number from 1 to 1000000000\n"
      "                  (default 1): alpha is the scan's family-wise level, each\n"
      "                  SNP tested at alpha/snps without screening\n"
      "  --screen S      none (the default: every SNP tested at alpha/--snps),\n"
      "                  marginal (the genotype's main effect over cases and\n"
      "                  controls), correlation (genotype and exposure in cases and\n"
      "                  controls pooled), chisq (the two squared and summed, 2 df) or\n"
      "                  cocktail (the stronger of the two; correlation passers by\n"
      "                  the case-control test): a two-step scan's first step\n"
      "  --alpha-screen LIST  the screening's level alpha1, 0 < alpha-screen < 1:\n"
      "                  a SNP passes step 1 when its screening rejects at alpha1,\n"
      "                  and is tested at alpha over the number of SNPs that pass\n"
      "  --allow-inflated  compute a case-only or empirical-Bayes test after a\n"
      "                  correlation or chisq screening, which does not keep the\n"
      "                  family-wise level; its status says so\n"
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
      "                  likelihood-ratio test for joint, the empirical-Bayes estimate\n"
      "                  over its delta-method standard error for eb), its Monte Carlo\n"
      "                  standard error, and the studies whose analysis failed, which\n"
      "                  count as no rejection; N from 1 to 2147483647. Power rows are\n"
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
      "ror, ncases, power, alpha, test, tail, approximation, prevalence,\n"
      "ge-independence, alpha-screen, screen, snps; at most 10000000 rows.\n"
      "Columns: the design's options as given (genotype exposure k exposure_prev probg\n"
      "maf or_ge prevalence ge_independence), then c or_e or_g ror ncases ncontrols\n"
      "total, target (the power asked for, in sample-size and detectable-ROR tables),\n"
      "power sparse, under --simulate sim_power sim_se sim_failed, then test\n"
      "approximation tail alpha snps screen alpha_screen size, and status. The text\n"
      "table states a test, approximation, tail and level that do not vary in a line\n"
      "above its header and shows only the varying ones as columns. A scan (--snps or\n"
      "--screen) adds alpha_snp, alpha/snps, after snps, and a screening pass, the\n"
      "SNP's probability of passing step 1, after power; --prevalence or\n"
      "--ge-independence adds bias, that of the test's estimate of log ROR, after it.\n"
      "status is ok, not computable, unreachable, too large, or for a row its test\n"
      "cannot take the reason (case-only needs or-ge 1, joint is two-sided; in a scan\n"
      "joint takes no screening, correlation screening inflates case-only, correlation\n"
      "screening inflates eb, chisq screening inflates case-only, chisq screening\n"
      "inflates eb), or level inflated for a scan that does not keep the level\n"
      "computed under --allow-inflated; sparse is yes when some cell (genotype by\n"
      "exposure level; a genotype, for a normal exposure) is expected to hold fewer\n"
      "than 5 cases or 5 controls.\n"
      "\n"
      "Exit status: 0 the table (and chart) were written; 1 a file or standard output\n"
      "could not be written (a message naming it on standard error), or the memory ran\n"
      "out; 2 the options could not be used, or no row's test can take its design (a\n"
      "message on standard error, nothing written); 128 + the signal that stopped the\n"
      "run: 130 Ctrl-C, 143 SIGTERM, 129 SIGHUP, 141 SIGPIPE.\n";
  // The long and the short option must give the same text. The third case puts --help after the
  // start of a design that lacks --c, --or-e, --or-g and more: the request for help has to win
  // over the complaint about missing options, which would otherwise end the run with status 2 and
  // a message in place of the help.
  for (const char* option : {"--help", "-h", "--k 4 --help"}) {
    // Every option gets a process of its own, so nothing carries over from one run to the next.
    const Outcome r = run(option);
    // Expectations rather than assertions, so that a wrong status still lets the text be compared
    // and the remaining options be tried. The option is added to the message because the three
    // rounds share these lines.
    EXPECT_EQ(r.status, 0) << option;
    // Equality over the whole output covers both streams: a warning on standard error would stand
    // somewhere in r.out and fail here, even with the help itself unchanged. It also fails for a
    // text that is cut short or printed twice, which a search for a few phrases would let through.
    EXPECT_EQ(r.out, expected) << option;
  }
}

// Runs the program with --version alone, without any design, so the option has to be answered
// before required parameters are asked for.
TEST(Version, IsTheProgramsNameAndVersionOnOneLine) {
  const Outcome r = run("--version");
  EXPECT_EQ(r.status, 0);
  // The version is taken from the header, not spelled out, so a new release needs no change here,
  // while a program built with another version than this test fails. The comparison is exact: one
  // space after the name, one newline at the end, and nothing on standard error, which run() would
  // have mixed in.
  EXPECT_EQ(r.out, "gxeplan-table " + std::string(kVersion) + "\n");
}

}  // namespace
}  // namespace gxeplan
