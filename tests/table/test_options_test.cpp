// The options of the tests and tails: their lists, their refusals, the note of a one-sided
// test that points away from the interaction, what every row records in each format, and
// the format an output file's name chooses.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "table/run_table.h"
#include "tests/support/scratch_dir.h"
#include "tests/table/in_process_table.h"

namespace gxeplan::table {
namespace {

using Outcome = TableOutcome;

// Takes the options alone, without a program name in front, and hands back the status with the
// captured output and error text. Tests that need another exposure or genotype model call this
// directly, since the fixed options of table() would clash with theirs.
Outcome run(const std::vector<std::string>& args) { return run_in_process(args); }

// The calculator's design with the options given after it.
Outcome table(const std::vector<std::string>& more) {
  // The interaction (--ror) and what is solved from (--ncases or --power) are left out on purpose:
  // each test supplies them in its own options, which are appended last.
  std::vector<std::string> args = {"--k", "4",      "--probg", "0.3",    "--c",
                                   "1",   "--or-e", "1.5",     "--or-g", "2"};
  args.insert(args.end(), more.begin(), more.end());
  return run(args);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line and an empty text gives no lines, so a CSV output counts
  // one header plus its rows, and a text table two lines (the test's words and the header) plus
  // its rows.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(TestOptions, RefusesWhatATestOrTailCannotDo) {
  // Each case pairs the options added to the design with the bare message; the loop puts the
  // program's name before it and the newline after. One bad value is enough to refuse a list
  // (0.05,0), and --two-sided is refused beside --tail both although the two agree.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--ror", "2", "--ncases", "500", "--test", "bayes"},
       "--test: 'bayes' is not one of wald-null, wald, lrt, case-only, score, joint, eb"},
      // No row takes its test: the plan is refused as a whole.
      {{"--ror", "2", "--ncases", "500", "--test", "joint", "--tail", "upper,lower"},
       "--test joint is two-sided by nature (a 2-df test of the genotype and the interaction "
       "together) and takes --tail both (--two-sided) only"},
      {{"--ror", "2", "--ncases", "500", "--approximation", "exact"},
       "--approximation: 'exact' is not one of fixed, local"},
      {{"--ror", "2", "--ncases", "500", "--tail", "left"},
       "--tail: 'left' is not one of upper, lower, both"},
      {{"--ror", "2", "--ncases", "500", "--tail", "both", "--two-sided"},
       "--two-sided is --tail both: give one of them"},
      {{"--ror", "2", "--ncases", "500", "--alpha", "0.05,0"},
       "--alpha: 0 is not a valid value (0 < alpha < 1)"},
  };
  // The error text is compared whole and the output must be empty, so a refusal that also printed
  // part of a table, or a second message, would fail here.
  for (const auto& [args, message] : cases) {
    const Outcome r = table(args);
    EXPECT_EQ(r.status, kUsageStatus) << message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "gxeplan-table: " + message + "\n");
  }
  // The case-only test rests on independence among controls; it takes any coding.
  const std::vector<std::string> common = {"--c", "1",     "--or-e", "1.5",      "--or-g",
                                           "2",   "--ror", "2",      "--ncases", "500"};
  // Built without table() because the additive model takes --maf, whereas the shared design gives
  // --probg, the prevalence that belongs to the carrier model.
  std::vector<std::string> additive = {"--genotype", "additive", "--maf",  "0.3",
                                       "--k",        "4",        "--test", "wald,case-only"};
  additive.insert(additive.end(), common.begin(), common.end());
  EXPECT_EQ(run(additive).status, 0);
  // The only --or-ge value is 2, so no row could take the case-only test and the whole plan is
  // refused with a usage status. With 1,2 in the list, as in the next test, one row can be solved
  // and the run succeeds.
  std::vector<std::string> associated = {"--exposure", "binary",   "--exposure-prev", "0.3",
                                         "--probg",    "0.3",      "--or-ge",         "2",
                                         "--test",     "case-only"};
  associated.insert(associated.end(), common.begin(), common.end());
  const Outcome r = run(associated);
  EXPECT_EQ(r.status, kUsageStatus);
  EXPECT_EQ(r.err,
            "gxeplan-table: --test case-only rests on genotype-exposure independence among "
            "controls and cannot be used with --or-ge other than 1\n");
}

// A combination a test cannot take is a row whose status names the reason, in every
// format; the grid's other rows are solved and the run ends with status 0.
TEST(TestOptions, ARowItsTestCannotTakeSaysWhyAndTheOthersAreSolved) {
  // The list also holds wald, which can take an upper tail, so the plan is not refused as it is
  // when joint stands alone with one-sided tails.
  const Outcome joint = table({"--ror", "2", "--ncases", "500", "--test", "wald,joint", "--tail",
                               "upper", "--format", "csv"});
  EXPECT_EQ(joint.status, 0);
  EXPECT_EQ(joint.err, "");
  const std::vector<std::string> rows = lines_of(joint.out);
  // An assertion that ends the test, so the indexing below never reads past the rows that exist.
  ASSERT_EQ(rows.size(), 3u);
  // Alpha is stated as a two-sided level, and a one-sided test gets half of it: 0.05 gives a size
  // of 0.025 for the upper tail, while --tail both keeps 0.05.
  EXPECT_TRUE(rows[1].ends_with(",wald,fixed,upper,0.05,0.025,ok")) << rows[1];
  // The refused row still carries its design, 500 cases and 500 controls making 1000; only power
  // and sparse are empty, which gives the two adjoining empty fields before the test's name.
  EXPECT_EQ(rows[2],
            "4,0.3,1,1.5,2,2,500,500,1000,,,joint,fixed,upper,0.05,0.025,joint is two-sided");

  const Outcome associated =
      run({"--exposure", "binary", "--exposure-prev", "0.3",       "--probg", "0.3",
           "--or-ge",    "1,2",    "--test",          "case-only", "--c",     "1",
           "--or-e",     "1.5",    "--or-g",          "2",         "--ror",   "2",
           "--ncases",   "500",    "--tail",          "upper"});
  EXPECT_EQ(associated.status, 0);
  // No format is named, so this is the text table: the test's words, the header, then the rows for
  // or-ge 1 and or-ge 2. Where CSV leaves power and sparse empty, the text table shows a dash.
  const std::vector<std::string> lines = lines_of(associated.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[2].ends_with("  ok")) << lines[2];
  EXPECT_TRUE(lines[3].ends_with("  -       -  case-only needs or-ge 1")) << lines[3];
}

TEST(TestOptions, AOneSidedTestPointingAwayFromTheInteractionIsNotedOnceAndTheRunGoesOn) {
  // Both ratios are below 1, yet the exact comparison allows a single note, which names the first
  // of them, 0.5. The four output lines then show that both rows were still written.
  const Outcome upper = table({"--ror", "0.5,0.7", "--ncases", "500", "--tail", "upper"});
  EXPECT_EQ(upper.status, 0);
  EXPECT_EQ(upper.err,
            "gxeplan-table: an upper-tail test has almost no power for an ROR below 1 (here "
            "0.5); a protective interaction needs --tail lower, or --tail both when either "
            "direction may be found\n");
  EXPECT_EQ(lines_of(upper.out).size(), 4u);
  // Here the sample size is solved from a power instead of the reverse, so the note is checked in
  // that mode too.
  const Outcome lower = table({"--ror", "2", "--power", "0.8", "--tail", "lower"});
  EXPECT_EQ(lower.status, 0);
  EXPECT_EQ(lower.err,
            "gxeplan-table: a lower-tail test has almost no power for an ROR above 1 (here 2); "
            "an interaction that raises the risk needs --tail upper, or --tail both when "
            "either direction may be found\n");
  // Pointing the right way, or both ways, says nothing; so does the default tail, both.
  EXPECT_EQ(table({"--ror", "0.5", "--ncases", "500", "--tail", "lower,both"}).err, "");
  EXPECT_EQ(table({"--ror", "0.5", "--ncases", "500", "--two-sided"}).err, "");
  EXPECT_EQ(table({"--ror", "0.5,2", "--ncases", "500"}).err, "");
}

// The planning tool's default is the test an analyst runs: the two-sided Wald test at the
// fixed alternative, level 0.05; the calculator's test, named, gives its figures.
TEST(TestOptions, EveryRowOfCsvAndJsonRecordsItsTestAndTheTextTableStatesAConstantOne) {
  const Outcome csv = table({"--ror", "2", "--power", "0.8,0.9", "--format", "csv"});
  ASSERT_EQ(csv.status, 0);
  const std::vector<std::string> rows = lines_of(csv.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0],
            "k,probg,c,or_e,or_g,ror,ncases,ncontrols,total,target,power,sparse,test,"
            "approximation,tail,alpha,size,status");
  // The target 0.9 is followed by the power reached, of which only the leading digits are matched,
  // so 0.9 and 0.9003 would both pass. The target column is there because --power was given; with
  // --ncases the header goes straight from total to power.
  EXPECT_NE(rows[2].find(",0.9,0.9"), std::string::npos) << rows[2];
  EXPECT_NE(rows[2].find(",wald,fixed,both,0.05,0.05,ok"), std::string::npos) << rows[2];
  const Outcome calculator = table({"--ror", "2", "--power", "0.8,0.9", "--format", "csv", "--test",
                                    "wald-null", "--tail", "upper", "--approximation", "local"});
  const std::vector<std::string> its = lines_of(calculator.out);
  ASSERT_EQ(its.size(), 3u);
  // The 23 characters end inside the number of controls: they fix 1420 cases for the 0.9 target,
  // and the first two digits of the controls.
  EXPECT_EQ(its[2].substr(0, 23), "4,0.3,1,1.5,2,2,1420,14");
  EXPECT_NE(its[2].find(",wald-null,local,upper,0.05,0.025,ok"), std::string::npos) << its[2];

  // JSON writes the approximation even for wald-null, whose words in the text table leave it out.
  const Outcome json =
      table({"--ror", "2", "--ncases", "500", "--format", "json", "--test", "wald-null"});
  EXPECT_NE(json.out.find("\"test\":\"wald-null\",\"approximation\":\"fixed\",\"tail\":\"both\","
                          "\"alpha\":0.05,\"size\":0.05"),
            std::string::npos)
      << json.out;

  const Outcome constant = table({"--ror", "2", "--ncases", "500", "--test", "lrt"});
  const std::vector<std::string> text = lines_of(constant.out);
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(text[0],
            "Test: two-sided likelihood-ratio test (fixed alternative); alpha 0.05, size 0.05");
  EXPECT_EQ(text[1].find("test"), std::string::npos) << text[1];

  // What varies has its columns; the rest stays in the line.
  const Outcome varying = table({"--ror", "2", "--ncases", "500", "--test", "wald-null,wald",
                                 "--alpha", "0.05,0.01", "--tail", "upper"});
  // Two tests by two levels make four rows, and the two lines above them bring the count to six.
  const std::vector<std::string> both = lines_of(varying.out);
  ASSERT_EQ(both.size(), 6u);
  EXPECT_EQ(both[0], "Test: upper-tail (fixed alternative)");
  // Size has a column although no option lists it: it follows alpha, so it varies whenever alpha
  // does.
  EXPECT_EQ(both[1],
            "k  probg  c  or_e  or_g  ror  ncases  ncontrols  total    power  sparse  test       "
            "alpha   size  status");
  // The last 27 characters run from the test's name to the status, which leaves the power figure
  // out of the comparison.
  EXPECT_EQ(both[2].substr(both[2].size() - 27), "wald-null   0.05  0.025  ok");
}

// The approximation has a column in every row of CSV, TSV and JSON, after the test; the
// text table states a constant one after the test's words, but not for wald-null, which
// takes none.
TEST(TestOptions, AnApproximationHasItsColumnOrItsWords) {
  const Outcome csv =
      table({"--ror", "2", "--ncases", "500", "--approximation", "local,fixed", "--format", "csv"});
  ASSERT_EQ(csv.status, 0);
  const std::vector<std::string> rows = lines_of(csv.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0],
            "k,probg,c,or_e,or_g,ror,ncases,ncontrols,total,power,sparse,test,approximation,tail,"
            "alpha,size,status");
  // Rows follow the order in which the values were given, local before fixed. The comparison after
  // these two cuts each row at its sparse field (no), because the approximation's name further on
  // would make the rows differ even with equal power.
  EXPECT_NE(rows[1].find(",wald,local,both,"), std::string::npos) << rows[1];
  EXPECT_NE(rows[2].find(",wald,fixed,both,"), std::string::npos) << rows[2];
  // The two figures of one design differ: the Wald statistic's spread is not 1.
  EXPECT_NE(rows[1].substr(0, rows[1].find(",no,")), rows[2].substr(0, rows[2].find(",no,")));

  const Outcome score = table({"--ror", "2", "--ncases", "500", "--test", "score"});
  EXPECT_EQ(lines_of(score.out)[0],
            "Test: two-sided score test (fixed alternative); alpha 0.05, size 0.05");
  const Outcome calculator =
      table({"--ror", "2", "--ncases", "500", "--test", "wald-null", "--tail", "upper"});
  EXPECT_EQ(lines_of(calculator.out)[0],
            "Test: upper-tail Wald test (the calculator's formula, null variance); alpha 0.05, "
            "size 0.025");
  // With both approximations listed, the words in brackets leave the first line and a column takes
  // their place.
  const Outcome varying =
      table({"--ror", "2", "--ncases", "500", "--test", "lrt", "--approximation", "fixed,local"});
  const std::vector<std::string> text = lines_of(varying.out);
  ASSERT_EQ(text.size(), 4u);
  EXPECT_EQ(text[0], "Test: two-sided likelihood-ratio test; alpha 0.05, size 0.05");
  EXPECT_NE(text[1].find("approximation"), std::string::npos) << text[1];
}

TEST(TestOptions, AnOutputFilesEndingChoosesTheFormatUnlessFormatIsGiven) {
  testing_support::ScratchDir dir;
  // A file that cannot be opened reads as an empty string, so a missing output fails the
  // comparison of its beginning.
  const auto read = [](const std::string& path) {
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  };
  // The upper-case .TSV shows that the ending is matched without regard to case; .txt and a name
  // with no ending both give the text table.
  const std::pair<std::string, std::string> cases[] = {
      {"t.csv", "k,probg,"},        {"t.TSV", "k\tprobg\t"},  {"t.json", "[\n{\"k\":4,"},
      {"t.txt", "Test: two-sided"}, {"t", "Test: two-sided"},
  };
  for (const auto& [name, start] : cases) {
    const std::string path = dir.file(name);
    ASSERT_EQ(table({"--ror", "2", "--ncases", "500", "-o", path}).status, 0);
    // Searching backwards from position 0 can match only at the very beginning, so this asks
    // whether the file starts with the expected text.
    EXPECT_EQ(read(path).rfind(start, 0), 0u) << name << ": " << read(path);
  }
  // The name asks for CSV and the option for JSON; the file must open as a JSON array, so the
  // option wins.
  const std::string path = dir.file("forced.csv");
  ASSERT_EQ(table({"--ror", "2", "--ncases", "500", "-o", path, "--format", "json"}).status, 0);
  EXPECT_EQ(read(path).rfind("[\n", 0), 0u);
}

}  // namespace
}  // namespace gxeplan::table
