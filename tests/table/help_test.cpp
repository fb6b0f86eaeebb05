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
      "Usage: gxeplan-table --k LIST --probg LIST --c LIST --or-e LIST --or-g LIST\n"
      "         (--ncases LIST --ror LIST [--power P] | --power LIST --ror LIST\n"
      "          | --ncases LIST --power LIST)\n"
      "         [--alpha A] [--two-sided] [--format text|csv|tsv|json] [-o FILE]\n"
      "         [--plot FILE] [--simulate N [--seed S]] [--threads T]\n"
      "\n"
      "Planning tables for case-control studies of gene-environment interaction: the\n"
      "power and sample size of the gxeplan calculator over a grid of study designs.\n"
      "\n"
      "Study parameters. Each LIST is a number (2), a comma list (1.5,2,3) or an\n"
      "inclusive range FROM:TO:STEP (0.1:0.3:0.1 gives 0.1, 0.2 and 0.3); a comma list\n"
      "may mix numbers and ranges.\n"
      "  --k LIST        number of exposure quantiles, a whole number from 2 to 100\n"
      "  --probg LIST    carrier prevalence among controls, 0 < probg < 1\n"
      "  --c LIST        controls per case, c > 0\n"
      "  --or-e LIST     OR_(E|G=0): odds ratio of exposure, highest against lowest\n"
      "                  quantile, among non-carriers, > 0\n"
      "  --or-g LIST     OR_(G|E=0): odds ratio of the genotype at the lowest exposure, > 0\n"
      "  --ror LIST      ROR_(E|G): ratio of odds ratios, the interaction, > 0\n"
      "  --ncases LIST   number of cases, a whole number from 2 to 2147483647\n"
      "  --power LIST    power to be achieved, 0 < power < 1\n"
      "\n"
      "What is solved, by the options given:\n"
      "  --ncases, --ror    the power of the interaction test\n"
      "  --power, --ror     the numbers of cases and controls (the calculator's search)\n"
      "  --ncases, --power  the detectable interaction: the smallest ROR above 1 whose\n"
      "                     power reaches the target (ROR up to 1e6)\n"
      "  --ncases, --ror and one --power with --plot: the power, with the target power\n"
      "                     drawn as a dashed line on the chart\n"
      "\n"
      "The test:\n"
      "  --alpha A       two-sided level, 0 < A < 1 (default 0.05); the critical value is\n"
      "                  the upper A/2 quantile of the standard normal distribution\n"
      "  --two-sided     count both rejection regions; by default only the upper tail\n"
      "                  counts, as in the calculator\n"
      "\n"
      "Output:\n"
      "  --format F      text (an aligned table, the default), csv, tsv, or json (an\n"
      "                  array of objects, one row per line)\n"
      "  -o, --output FILE  write the table to FILE instead of standard output\n"
      "  --plot FILE     also draw the table as a chart, SVG or PNG by the ending\n"
      "                  of FILE (.svg, .png): the power (the total sample size,\n"
      "                  the detectable ROR) against the number of cases, or\n"
      "                  against the parameter that varies when the cases do not;\n"
      "                  one curve per value of a second parameter that varies;\n"
      "                  sparse rows shaded. At most two parameters may vary, with\n"
      "                  at most 12 curves and 100000 rows.\n"
      "  -h, --help      print this help and exit\n"
      "  --version       print the version and exit\n"
      "\n"
      "Simulation and long runs:\n"
      "  --simulate N    add the columns sim_power and sim_se: the share of N\n"
      "                  simulated studies of the row's design whose one-sided test\n"
      "                  rejects (a fit that fails counts as no rejection), and its\n"
      "                  Monte Carlo standard error; N from 1 to 2147483647. Power\n"
      "                  rows are simulated at ncases cases and the integer part of\n"
      "                  c*ncases controls, sample-size rows at the numbers found,\n"
      "                  detectable-ROR rows at the ROR found. Empty (null in JSON)\n"
      "                  for a row that is not ok or has no control. Not with\n"
      "                  --two-sided.\n"
      "  --seed S        seed of the simulation, 0 to 18446744073709551615\n"
      "                  (default 1); each row draws from its own stream, derived\n"
      "                  from S and the row's number\n"
      "  --threads T     compute rows on T threads, 0 to 256 (default 0: one per\n"
      "                  core); the output is the same for every T\n"
      "On a terminal, a run longer than a second shows a progress bar on standard\n"
      "error. Ctrl-C stops the run with status 130 and leaves no file of --output or\n"
      "--plot; SIGTERM, SIGHUP and SIGPIPE do the same, with 128 + the signal.\n"
      "\n"
      "Rows: every combination of the values, the first option varying slowest, in the\n"
      "order k, probg, c, or-e, or-g, ror, ncases, power; at most 10000000 rows.\n"
      "Columns: k probg c or_e or_g ror ncases ncontrols total power sparse status,\n"
      "with sim_power sim_se before status under --simulate.\n"
      "status is ok, not computable, unreachable or too large; sparse is yes when some\n"
      "cell is expected to hold fewer than 5 cases or 5 controls.\n"
      "\n"
      "Exit status: 0 the table (and chart) were written; 1 a file or standard output\n"
      "could not be written (a message naming it on standard error), or the memory ran\n"
      "out; 2 the options could not be used (a message on standard error, nothing\n"
      "written); 128 + the signal that stopped the run: 130 Ctrl-C, 143 SIGTERM, 129\n"
      "SIGHUP, 141 SIGPIPE.\n";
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
