// The options of the designs beyond the calculator's: which genotype models and exposure
// kinds take which parameters, the messages of those they refuse, and the columns a table
// of such a design has.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "table/run_table.h"
#include "tests/table/in_process_table.h"

namespace gxeplan::table {
namespace {

using Outcome = TableOutcome;

// Hands the arguments to the shared runner and returns what came of the run: its status, its
// standard output and its standard error. The list starts with the first option; no program name
// stands before it.
Outcome table(const std::vector<std::string>& args) { return run_in_process(args); }

// The parameters every design takes, then the design's own, then the solve.
std::vector<std::string> with(std::vector<std::string> design) {
  // The options shared by every refused case are valid in themselves, so a refusal comes from the
  // design in the middle. With {"--k", "4"} the result is --c 1 --or-e 1.5 --or-g 1.3 --k 4 --ror
  // 1.5 --ncases 500.
  std::vector<std::string> args = {"--c", "1", "--or-e", "1.5", "--or-g", "1.3"};
  args.insert(args.end(), design.begin(), design.end());
  // Cases and an interaction without a target power ask for the power, the solve that needs no
  // further option.
  args.insert(args.end(), {"--ror", "1.5", "--ncases", "500"});
  return args;
}

// Runs one command line per case and compares the whole outcome. Most designs lean on the
// defaults: without --genotype the model is carrier, without --exposure the exposure is quantiles,
// so --k 4 --probg 0.3 alone is a complete design and one added option is what gets refused.
TEST(DesignOptions, EachModelAndKindRefusesTheParametersItDoesNotTake) {
  // Each pair holds the arguments and the message without the program's prefix and newline. Some
  // cases also fix which of two faults is named. Codominant with --probg lacks --maf too, yet the
  // surplus --probg is reported; binary with --k lacks --exposure-prev too, yet --k is reported;
  // and binary,normal is refused as a list before a missing prevalence is. The range 0.5:1:0.25
  // expands to 0.5, 0.75 and 1, and its last value alone is out of bounds, so the message names 1
  // and not the range.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {with({"--genotype", "additive", "--k", "4"}), "--maf is required for --genotype additive"},
      {with({"--genotype", "dominant,recessive", "--k", "4"}),
       "--maf is required for --genotype dominant,recessive"},
      {with({"--genotype", "additive", "--k", "4", "--maf", "0.2", "--probg", "0.3"}),
       "--probg is the carrier prevalence of --genotype carrier; --genotype additive takes "
       "--maf"},
      {with({"--k", "4", "--probg", "0.3", "--maf", "0.2"}),
       "--maf is the allele frequency of --genotype dominant, recessive, additive or "
       "codominant; the carrier genotype takes --probg"},
      {with({"--genotype", "carrier,additive", "--k", "4", "--probg", "0.3"}),
       "--genotype: carrier takes --probg and cannot be listed with the models of an allele "
       "frequency (dominant, recessive, additive, codominant)"},
      {with({"--genotype", "overdominant", "--k", "4", "--probg", "0.3"}),
       "--genotype: 'overdominant' is not one of carrier, dominant, recessive, additive, "
       "codominant"},
      {with({"--genotype", "codominant", "--k", "4", "--probg", "0.3"}),
       "--probg is the carrier prevalence of --genotype carrier; --genotype codominant takes "
       "--maf"},
      {with({"--k", "4", "--probg", "0.3", "--true-genotype", "recessive"}),
       "--true-genotype needs --genotype dominant, recessive, additive or codominant: the "
       "carrier genotype has one coding"},
      {with({"--k", "4", "--probg", "0.3", "--genotype-r2", "0.8"}),
       "--genotype-r2 needs --genotype dominant, recessive, additive or codominant: a proxy's "
       "linkage disequilibrium is that of two loci of one allele frequency"},
      {with({"--k", "4", "--probg", "0.3", "--exposure-sensitivity", "0.8"}),
       "--exposure-sensitivity needs --exposure binary: it is the chance that an exposed "
       "subject is measured exposed"},
      {with({"--exposure", "normal", "--probg", "0.3", "--exposure-specificity-cases", "0.8"}),
       "--exposure-specificity-cases needs --exposure binary: it is the cases' own chance that "
       "an unexposed subject is measured unexposed"},
      {with({"--exposure", "binary", "--exposure-prev", "0.3", "--probg", "0.3",
             "--exposure-reliability", "0.8"}),
       "--exposure-reliability needs --exposure quantiles or normal: a binary exposure's error "
       "is its --exposure-sensitivity and --exposure-specificity"},
      {with({"--exposure", "binary", "--exposure-prev", "0.3", "--probg", "0.3",
             "--exposure-sensitivity", "1.2"}),
       "--exposure-sensitivity: 1.2 is not a valid value (0 < exposure-sensitivity <= 1)"},
      {with({"--k", "4", "--probg", "0.3", "--exposure-reliability", "0"}),
       "--exposure-reliability: 0 is not a valid value (0 < exposure-reliability <= 1)"},
      // A codominant analysis has two interaction terms, tested together with 2 df.
      {with({"--genotype", "codominant", "--maf", "0.3", "--k", "3", "--test", "case-only"}),
       "--genotype codominant has two interaction terms, tested together (2 df) by --test "
       "wald, lrt or score; wald-null, case-only, joint and eb test one term"},
      {with({"--genotype", "codominant", "--maf", "0.3", "--k", "3", "--tail", "upper"}),
       "--genotype codominant is tested by a 2-df test of its two interaction terms, "
       "two-sided by nature, and takes --tail both (--two-sided) only"},
      {with({"--exposure", "binary", "--probg", "0.3"}),
       "--exposure-prev is required for --exposure binary"},
      {with({"--exposure", "binary", "--k", "4", "--probg", "0.3"}),
       "--k is the number of quantiles of --exposure quantiles; --exposure binary takes "
       "--exposure-prev"},
      {with({"--exposure", "normal", "--k", "4", "--probg", "0.3"}),
       "--k is the number of quantiles of --exposure quantiles; --exposure normal takes neither"},
      {with({"--exposure", "normal", "--exposure-prev", "0.3", "--probg", "0.3"}),
       "--exposure-prev is the exposure prevalence of --exposure binary; --exposure normal "
       "takes neither"},
      {with({"--k", "4", "--exposure-prev", "0.3", "--probg", "0.3"}),
       "--exposure-prev is the exposure prevalence of --exposure binary; --exposure quantiles "
       "takes --k"},
      {with({"--k", "4", "--probg", "0.3", "--or-ge", "2"}),
       "--or-ge needs --exposure binary or normal: equally frequent quantiles leave the "
       "exposure independent of the genotype among controls"},
      {with({"--exposure", "binary,normal", "--probg", "0.3"}), "--exposure takes one value"},
      {with({"--exposure", "continuous", "--probg", "0.3"}),
       "--exposure: 'continuous' is not one of quantiles, binary, normal"},
      {with({"--genotype", "additive", "--maf", "0.5:1:0.25", "--k", "4"}),
       "--maf: 1 is not a valid value (0 < maf < 1)"},
      {with({"--exposure", "binary", "--exposure-prev", "0", "--probg", "0.3"}),
       "--exposure-prev: 0 is not a valid value (0 < exposure-prev < 1)"},
      {with({"--exposure", "normal", "--or-ge", "-1", "--probg", "0.3"}),
       "--or-ge: -1 is not a valid value (or-ge > 0)"},
  };
  for (const auto& [args, message] : cases) {
    // The expectations below are the same lines for every case, so the trace is what tells which
    // case failed.
    SCOPED_TRACE(message);
    const Outcome r = table(args);
    EXPECT_EQ(r.status, kUsageStatus);
    // A refused design must leave standard output empty: not even a header may be written before
    // the options have been checked.
    EXPECT_EQ(r.out, "");
    // Comparing the whole of standard error also proves that one fault gives one line, with no
    // second message and no usage text after it.
    EXPECT_EQ(r.err, "gxeplan-table: " + message + "\n");
  }
}

// Checks that a column appears for a design option that was given and not for one that was left
// out, first in CSV with a binary exposure, then in the text table with a normal one.
TEST(DesignOptions, ADesignsColumnsAreThoseOfTheOptionsGiven) {
  // Two models and single values elsewhere make two rows. The options come in another order than
  // the columns: --maf is given before --exposure, but its column follows exposure_prev.
  const Outcome r = table({"--genotype",
                           "dominant,additive",
                           "--maf",
                           "0.2",
                           "--exposure",
                           "binary",
                           "--exposure-prev",
                           "0.3",
                           "--or-ge",
                           "1.5",
                           "--c",
                           "1",
                           "--or-e",
                           "2",
                           "--or-g",
                           "1.3",
                           "--ror",
                           "1.8",
                           "--ncases",
                           "500",
                           "--format",
                           "csv"});
  // Stops here on failure, since the lines read below would be empty; the message of the run is
  // shown instead.
  ASSERT_EQ(r.status, 0) << r.err;
  std::istringstream lines(r.out);
  std::string header, first, second;
  std::getline(lines, header);
  std::getline(lines, first);
  std::getline(lines, second);
  // There is no k and no probg, because this design takes neither. The test, approximation, tail
  // and alpha columns are present although none was given: CSV writes them even when they do not
  // vary.
  EXPECT_EQ(header,
            "genotype,exposure,exposure_prev,maf,or_ge,c,or_e,or_g,ror,ncases,ncontrols,total,"
            "power,sparse,test,approximation,tail,alpha,size,status");
  // The first 39 characters end just after ror, so the given values are compared and the computed
  // ones are not. Both model names have eight letters, which lets the next check use the same
  // length.
  EXPECT_EQ(first.substr(0, 39), "dominant,binary,0.3,0.2,1.5,1,2,1.3,1.8");
  EXPECT_EQ(second.substr(0, 39), "additive,binary,0.3,0.2,1.5,1,2,1.3,1.8");

  // A normal exposure takes neither --k nor --exposure-prev, and --or-ge is left at its default,
  // so none of the three gets a column. Without --format the table is text.
  const Outcome normal =
      table({"--genotype", "recessive", "--maf", "0.4", "--exposure", "normal", "--c", "1",
             "--or-e", "1.5", "--or-g", "1.3", "--ror", "1.6", "--ncases", "407"});
  ASSERT_EQ(normal.status, 0) << normal.err;
  // Skips the line that states the test, which the text table puts above its header when the test
  // does not vary.
  const std::string second_line = normal.out.substr(normal.out.find('\n') + 1);
  // The header depends on the cells as well: genotype is padded to the nine letters of recessive,
  // and power is set to the right in a column seven wide, the width of 1.00000.
  EXPECT_EQ(second_line.substr(0, second_line.find('\n')),
            "genotype   exposure  maf  c  or_e  or_g  ror  ncases  ncontrols  total    power  "
            "sparse  status");
}

}  // namespace
}  // namespace gxeplan::table
