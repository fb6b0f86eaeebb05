// The options of a quantitative outcome: the odds ratios' options refused with it and its
// own refused with a binary outcome, each by name; the solves chosen by the roles of the
// pair given; the tests a quantitative outcome cannot take, as rows and as refusals; the
// columns of its tables in every format; and the binary outcome's tables, given the outcome
// or not, unchanged.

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

// Shorthand of this file for a run in this process. The arguments leave out the program's name,
// which run_in_process puts first; the exit status and both streams come back together, so a test
// can check that a run wrote to one and not to the other.
Outcome table(const std::vector<std::string>& args) { return run_in_process(args); }

// A quantitative trait's design, then the arguments given.
std::vector<std::string> trait(std::vector<std::string> args) {
  // The design holds no effect, size of study or power: each case adds the two that choose its
  // solve. A case that needs another genotype or outcome spells out its whole command line instead
  // of giving one of these options a second time.
  std::vector<std::string> all = {"--outcome",       "quantitative", "--genotype", "additive",
                                  "--maf",           "0.3",          "--exposure", "binary",
                                  "--exposure-prev", "0.4"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// A case-control design, then the arguments given. It leaves out --outcome, so a test can set the
// default beside an explicit --outcome binary, and it leaves --ror, --ncases and --power to the
// case.
std::vector<std::string> calculator(std::vector<std::string> args) {
  std::vector<std::string> all = {"--k", "4",      "--probg", "0.3",    "--c",
                                  "1",   "--or-e", "1.5",     "--or-g", "2"};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// Splits a captured stream at its newlines, which getline drops: "a\nb\n" gives two lines, with no
// empty one after the last newline. An empty text gives no lines at all, so a caller must know
// that there is output before it takes front() or an index.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each case is a command line with the whole message it must give. Most cases of a foreign option
// are complete without it, so that option alone can be the reason for the refusal. Where --ror
// comes with --nsubjects alone, the trait's own pair is incomplete too, and the message still
// names --ror: a foreign option is reported before a missing one.
TEST(OutcomeOptions, EachOutcomeRefusesTheOthersParametersByName) {
  // The end shared by the messages about a foreign option: what the outcome in force takes
  // instead. A parameter added to an outcome changes its list here once, not in every case.
  const std::string quantitative_takes =
      "--outcome quantitative takes --nsubjects, --beta-g, --beta-e, --beta-ge and "
      "--sd-residual";
  const std::string binary_takes = "--outcome binary takes --c, --or-e, --or-g, --ror and --ncases";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {trait({"--c", "1", "--beta-ge", "0.1", "--nsubjects", "500"}),
       "--c is the number of controls per case of --outcome binary; " + quantitative_takes},
      {trait({"--or-e", "1.5", "--beta-ge", "0.1", "--nsubjects", "500"}),
       "--or-e is the odds ratio of exposure of --outcome binary; " + quantitative_takes},
      {trait({"--or-g", "1.5", "--beta-ge", "0.1", "--nsubjects", "500"}),
       "--or-g is the odds ratio of the genotype of --outcome binary; " + quantitative_takes},
      {trait({"--ror", "2", "--nsubjects", "500"}),
       "--ror is the ratio of odds ratios of --outcome binary; " + quantitative_takes},
      {trait({"--beta-ge", "0.1", "--ncases", "500"}),
       "--ncases is the number of cases of --outcome binary; " + quantitative_takes},
      {calculator({"--ror", "2", "--nsubjects", "500"}),
       "--nsubjects is the number of subjects of --outcome quantitative; " + binary_takes},
      {calculator({"--beta-ge", "0.1", "--ncases", "500"}),
       "--beta-ge is the interaction's effect on the trait of --outcome quantitative; " +
           binary_takes},
      {calculator({"--ror", "2", "--ncases", "500", "--sd-residual", "2"}),
       "--sd-residual is the residual standard deviation of the trait of --outcome "
       "quantitative; " +
           binary_takes},
      {calculator({"--ror", "2", "--ncases", "500", "--outcome", "binary", "--beta-g", "1"}),
       "--beta-g is the genotype's effect on the trait of --outcome quantitative; " + binary_takes},
      {trait({"--beta-ge", "0.1", "--nsubjects", "4"}),
       "--nsubjects: 4 is not a valid value (nsubjects a whole number from 5 to 2147483647)"},
      {trait({"--beta-ge", "0.1", "--nsubjects", "500", "--sd-residual", "-1"}),
       "--sd-residual: -1 is not a valid value (sd-residual > 0)"},
      {{"--outcome", "survival", "--k", "4", "--probg", "0.3", "--beta-ge", "0.1", "--nsubjects",
        "500"},
       "--outcome: 'survival' is not one of binary, quantitative"},
      {trait({"--nsubjects", "500"}),
       "give two of --nsubjects, --power and --beta-ge: --nsubjects and --beta-ge for the "
       "power, --power and --beta-ge for the sample size, --nsubjects and --power for the "
       "detectable beta-ge"},
      {trait({"--beta-ge", "0.1", "--nsubjects", "500", "--power", "0.8"}),
       "give two of --nsubjects, --power and --beta-ge: --nsubjects and --beta-ge for the "
       "power, --power and --beta-ge for the sample size, --nsubjects and --power for the "
       "detectable beta-ge"},
      {trait({"--beta-ge", "0.1", "--nsubjects", "500", "--test", "case-only"}),
       "--test case-only analyses the cases of a case-control study alone and cannot be used "
       "with --outcome quantitative"},
      {trait({"--beta-ge", "0.1", "--power", "0.8", "--test", "wald-null"}),
       "--test wald-null is the calculator's formula for a case-control study and cannot be "
       "used with --outcome quantitative"},
      {trait({"--beta-ge", "0.1", "--nsubjects", "500", "--test", "joint", "--tail", "upper"}),
       "--test joint is two-sided by nature (a 2-df test of the genotype and the interaction "
       "together) and takes --tail both (--two-sided) only"},
      // Measurement error and the coding analysed are a case-control study's.
      {trait({"--beta-ge", "0.1", "--nsubjects", "500", "--exposure-sensitivity", "0.9"}),
       "--exposure-sensitivity needs --outcome binary: measurement error and the coding "
       "analysed are planned for case-control studies"},
      {trait({"--beta-ge", "0.1", "--nsubjects", "500", "--screen", "marginal", "--alpha-screen",
              "1e-3"}),
       "--alpha-screen needs --outcome binary: screenings and the prevalence of a disease are "
       "planned for case-control scans"},
      {trait({"--beta-ge", "0.1", "--nsubjects", "500", "--test", "eb"}),
       "--test eb shrinks a case-control estimate towards the case-only one and cannot be used "
       "with --outcome quantitative"},
      {trait({"--beta-ge", "0.1", "--nsubjects", "500", "--genotype-r2", "0.8"}),
       "--genotype-r2 needs --outcome binary: measurement error and the coding analysed are "
       "planned for case-control studies"},
      {{"--outcome", "quantitative", "--genotype", "codominant", "--maf", "0.3", "--exposure",
        "binary", "--exposure-prev", "0.4", "--beta-ge", "0.1", "--nsubjects", "500"},
       "--genotype codominant is tested by the 2-df tests of a case-control study and cannot be "
       "used with --outcome quantitative"},
  };
  for (const auto& [args, message] : cases) {
    // The expectations below do not stop the loop, and the trace tells which case failed by the
    // message it should have given.
    SCOPED_TRACE(message);
    const Outcome r = table(args);
    EXPECT_EQ(r.status, kUsageStatus);
    // A refused command line leaves standard output empty, not even a header, so a reader of the
    // table cannot take a refusal for a result.
    EXPECT_EQ(r.out, "");
    // The whole stream is compared: a second message, or a lost newline at the end, fails as well.
    EXPECT_EQ(r.err, "gxeplan-table: " + message + "\n");
  }
}

// The binary outcome's table is the same bytes given --outcome binary, but for the column
// of the outcome given.
TEST(OutcomeOptions, TheBinaryOutcomeGivenChangesNoFigure) {
  // CSV has no padding, so one more column at the front shows as a plain prefix on each line; in
  // the aligned text table it would shift the rest.
  const Outcome plain = table(calculator({"--ror", "2", "--ncases", "500", "--format", "csv"}));
  const Outcome given = table(
      calculator({"--ror", "2", "--ncases", "500", "--outcome", "binary", "--format", "csv"}));
  ASSERT_EQ(plain.status, 0);
  ASSERT_EQ(given.status, 0);
  const std::vector<std::string> a = lines_of(plain.out);
  const std::vector<std::string> b = lines_of(given.out);
  // Stops here if the counts differ, since the loop indexes both by the lines of the first.
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t n = 0; n < a.size(); ++n) {
    // The header gains the column's name and every row its value: the first line must be
    // "outcome," and then the old header, the others "binary," and then the old row.
    EXPECT_EQ(b[n], (n == 0 ? "outcome," : "binary,") + a[n]);
  }
}

// The columns of each solve, the trait's effects and residual standard deviation in every
// row, its subjects and beta_ge where a case-control table has its cases and its ROR.
TEST(OutcomeOptions, TablesOfEachSolveHaveTheTraitsColumns) {
  // The start common to the three solves: beta_ge and nsubjects keep their places whether they are
  // given or solved for.
  const std::string given =
      "outcome,genotype,exposure,exposure_prev,maf,sd_residual,beta_e,beta_g,beta_ge,nsubjects,";
  const std::string test = "sparse,test,approximation,tail,alpha,size,status";
  // The pair given picks the solve: beta_ge and subjects give the power, beta_ge and power the
  // subjects, subjects and power the detectable beta_ge. A target column appears once --power is
  // given. The simulation's columns go between sparse and test, which is why the last header is
  // written out; two studies are enough, as only the header is read.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {trait({"--beta-ge", "0.2", "--nsubjects", "2000", "--format", "csv"}),
       given + "power," + test},
      {trait({"--beta-ge", "0.2", "--power", "0.8", "--format", "csv"}),
       given + "target,power," + test},
      {trait({"--nsubjects", "2000", "--power", "0.8", "--format", "csv", "--simulate", "2"}),
       given + "target,power,sparse,sim_power,sim_se,sim_failed,test,approximation,tail,alpha,"
               "size,status"},
  };
  for (const auto& [args, header] : cases) {
    const Outcome r = table(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).front(), header);
  }
  const Outcome json =
      table(trait({"--beta-ge", "0.2", "--nsubjects", "2000", "--format", "json"}));
  ASSERT_EQ(json.status, 0) << json.err;
  // The first row is on the second line of the JSON. 173 is the length of the expected text up to
  // the comma after nsubjects, so a change to these fields must change it too; the computed
  // figures after it are not compared. The residual deviation 1.0 and the two main effects 0.0 are
  // defaults, as no option gives them.
  EXPECT_EQ(lines_of(json.out)[1].substr(0, 173),
            "{\"outcome\":\"quantitative\",\"genotype\":\"additive\",\"exposure\":\"binary\","
            "\"exposure_prev\":0.4,\"maf\":0.3,\"sd_residual\":1.0,\"beta_e\":0.0,\"beta_g\":0.0,"
            "\"beta_ge\":0.2,\"nsubjects\":2000,");
}

// The detectable beta_ge of the lower tail is negative; the text table's column holds
// either sign, and a row its test cannot take says why in its status.
TEST(OutcomeOptions, TextTableAlignsTheDetectableInteractionAndTheReasons) {
  // Two tails make two rows from one command line. At alpha 0.05 the lower tail alone has size
  // 0.025 and both together 0.05, so each side is tested at the same level and the two detectable
  // effects differ only in sign: -0.197708 and 0.197708.
  const Outcome detectable =
      table(trait({"--nsubjects", "2000", "--power", "0.8", "--tail", "lower,both"}));
  ASSERT_EQ(detectable.status, 0) << detectable.err;
  const std::vector<std::string> lines = lines_of(detectable.out);
  // A title, a header and two rows; the assertion guards the indices below.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Test: Wald test (fixed alternative); alpha 0.05");
  // The tail varies between the rows and so has a column, while the test and alpha, the same in
  // both, are stated once in the title.
  EXPECT_EQ(lines[1],
            "outcome       genotype  exposure  exposure_prev  maf  sd_residual  beta_e  beta_g"
            "        beta_ge  nsubjects  target    power  sparse  tail    size  status");
  EXPECT_EQ(lines[2],
            "quantitative  additive  binary              0.4  0.3            1       0       0"
            "      -0.197708       2000     0.8   .80000      no  lower  0.025  ok");
  EXPECT_EQ(lines[3],
            "quantitative  additive  binary              0.4  0.3            1       0       0"
            "       0.197708       2000     0.8   .80000      no  both    0.05  ok");

  // Alone, case-only is refused as a usage error with this outcome. Listed beside a test that can
  // be run, it becomes a row and the run still ends with status 0.
  const Outcome mixed =
      table(trait({"--beta-ge", "0.2", "--power", "0.8", "--test", "wald,case-only"}));
  ASSERT_EQ(mixed.status, 0) << mixed.err;
  const std::vector<std::string> rows = lines_of(mixed.out);
  ASSERT_EQ(rows.size(), 4u);
  // The values given, beta_ge 0.2 and target 0.8, stay in the row; the subjects, the power and the
  // sparse flag, which would have been computed, are dashes.
  EXPECT_EQ(rows[3],
            "quantitative  additive  binary              0.4  0.3            1       0       0"
            "      0.2           -     0.8        -       -  case-only  case-only needs a binary "
            "outcome");
}

}  // namespace
}  // namespace gxeplan::table
