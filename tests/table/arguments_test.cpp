// The command line's faults in the program's own words, as exact bytes with status 2 and
// nothing on standard output: no argument at all, an unknown option and what it may have
// meant, an option given twice, the values of a list written apart, a flag given a value,
// an option without its value, arguments after --. Each of these was one of CLI11's
// messages ("The following arguments were not expected: 0.3 --prev", "At Most 1 required
// but received 2", "1 required TEXT missing", "Could not convert: --two-sided = abc").

#include "table/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gxeplan/version.h"
#include "table/help.h"
#include "table/options.h"
#include "tests/table/in_process_table.h"

namespace gxeplan::table {
namespace {

std::vector<std::string> design(const std::vector<std::string>& more) {
  std::vector<std::string> args = {"--k", "4",      "--probg", "0.3",    "--c",
                                   "1",   "--or-e", "1.5",     "--or-g", "2"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The usage is the help's first lines, whose bytes the help's test pins.
TEST(Arguments, NoneGetTheUsageAndWhereToReadMore) {
  const TableOutcome o = run_in_process({});
  EXPECT_EQ(o.status, kUsageStatus);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, usage_text() + "gxeplan-table --help for more\n");
  EXPECT_EQ(std::string(help_text()).rfind(usage_text(), 0), 0u);
  EXPECT_EQ(usage_text().rfind("Usage: gxeplan-table DESIGN --c LIST --or-e LIST --or-g LIST\n", 0),
            0u);
  // The synopsis and the design's, up to the help's first paragraph.
  EXPECT_EQ(std::string(help_text()).substr(usage_text().size(), 2), "\nP");
}

TEST(Arguments, EachFaultIsOneLineInTheProgramsWords) {
  const std::string lists = " (gxeplan-table --help lists the options)";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      // Unknown options, and those they may have meant: a part of a name, the beginning
      // of one or two, a slip of a letter or two, a case, a dash too many or too few.
      {design({"--prev", "0.3", "--ror", "2", "--ncases", "100"}),
       "unknown option --prev (did you mean --prevalence or --exposure-prev?)"},
      {design({"--reliability", "0.8", "--ror", "2", "--ncases", "100"}),
       "unknown option --reliability (did you mean --exposure-reliability?)"},
      {design({"--ror", "2", "--nc", "100"}), "unknown option --nc (did you mean --ncases?)"},
      {design({"--exp", "binary", "--ror", "2", "--ncases", "100"}),
       "unknown option --exp (did you mean --exposure, --exposure-prev or "
       "--exposure-reliability?)"},
      {design({"--ror", "2", "--ncases", "100", "--tial", "both"}),
       "unknown option --tial (did you mean --tail?)"},
      {design({"--ror", "2", "--ncases", "100", "--alfa", "0.01"}),
       "unknown option --alfa (did you mean --alpha?)"},
      {design({"--ROR", "2", "--ncases", "100"}), "unknown option --ROR (did you mean --ror?)"},
      {design({"--ror", "2", "--ncases", "100", "-k", "4"}),
       "unknown option -k (did you mean --k?)"},
      {design({"--ror", "2", "--ncases", "100", "---k", "4"}),
       "unknown option ---k (did you mean --k?)"},
      {design({"--ror", "2", "--ncases", "100", "--output-file=t.csv"}),
       "unknown option --output-file (did you mean --output?)"},
      {design({"--ror", "2", "--ncases", "100", "-p", "0.8"}),
       "unknown option -p (did you mean --probg, --power or --prevalence?)"},
      {design({"--ror", "2", "--ncases", "100", "--bogus"}), "unknown option --bogus" + lists},
      {design({"--ror", "2", "--ncases", "100", "-x"}), "unknown option -x" + lists},
      {design({"--ror", "2", "--ncases", "100", "--=3"}), "unknown option --=3" + lists},
      // An option given more than once.
      {design({"--ror", "1.5", "--ror", "2", "--ncases", "100"}),
       "--ror given twice: give a list (--ror 1.5,2) instead"},
      {design({"--ror", "2", "--ncases=100", "--ncases", "200", "--ncases", "300:400:100"}),
       "--ncases given 3 times: give a list (--ncases 100,200,300:400:100) instead"},
      {design({"--ror", "2", "--ncases", "100", "--test", "wald", "--test", "lrt"}),
       "--test given twice: give a list (--test wald,lrt) instead"},
      {design({"--ror", "2", "--ncases", "100", "--exposure", "binary", "--exposure", "normal"}),
       "--exposure given twice: give one value"},
      {design({"--ror", "2", "--ncases", "100", "-o", "a.csv", "--output", "b.csv"}),
       "-o/--output given twice: give one file name"},
      {design({"--ror", "2", "--ncases", "100", "--simulate", "10", "--seed", "1", "--seed", "2"}),
       "--seed given twice: give one value"},
      // A list written apart, and other arguments that no option takes.
      {design({"--ror", "1.5", "2", "--ncases", "100"}),
       "--ror 1.5 2: give a list (--ror 1.5,2) instead"},
      {design({"--ror", "2", "--ncases", "100", "200", "300", "x"}),
       "--ncases 100 200 300: give a list (--ncases 100,200,300) instead"},
      {design({"--ror", "2", "--ncases", "100", "--test", "wald", "lrt"}),
       "--test wald lrt: give a list (--test wald,lrt) instead"},
      {design({"--ror", "2", "--ncases", "100", "extra"}),
       "unexpected argument 'extra': every value follows its option, as in --ror 2"},
      {design({"--ror", "2", "--ncases", "100", "--format", "csv", "json", "x"}),
       "unexpected arguments 'json' and 1 more: every value follows its option, as in --ror 2"},
      {design({"--ror", "2", "--ncases", "100", "-"}),
       "unexpected argument '-': every value follows its option, as in --ror 2"},
      {design({"--ror", "2", "--", "--ncases", "100"}),
       "unexpected arguments '--ncases' and 1 more after --: gxeplan-table takes options only"},
      // A flag given a value; an option without its value.
      {design({"--ror", "2", "--ncases", "100", "--two-sided=yes"}), "--two-sided takes no value"},
      {design({"--ror", "2", "--ncases", "100", "--two-sided=no"}), "--two-sided takes no value"},
      {design({"--ror", "2", "--ncases", "100", "--help=3"}), "-h/--help takes no value"},
      {design({"--ror", "2", "--ncases", "100", "--alpha"}), "--alpha needs a value"},
      {design({"--ror=", "--ncases", "100"}), "--ror needs a value"},
      {design({"--ror", "2", "--ncases", "100", "-o"}), "-o/--output needs a file name"},
      {design({"--ror", "2", "--ncases", "100", "--plot"}), "--plot needs a file name"},
      {design({"--ror", "2", "--tail", "--two-sided", "--ncases", "100"}), "--tail needs a value"},
      // The first fault in the order of the arguments.
      {design({"extra", "--ror", "2", "--ror", "3", "--bogus"}),
       "unexpected argument 'extra': every value follows its option, as in --ror 2"},
      {design({"--bogus", "--ror", "2", "--ror", "3"}), "unknown option --bogus" + lists},
      {design({"--ror", "2", "--ror", "3", "--bogus"}),
       "--ror given twice: give a list (--ror 2,3) instead"},
  };
  for (const auto& [args, message] : cases) {
    const TableOutcome o = run_in_process(args);
    EXPECT_EQ(o.status, kUsageStatus) << message;
    EXPECT_EQ(o.out, "") << message;
    EXPECT_EQ(o.err, "gxeplan-table: " + message + "\n");
  }
}

// As CLI11 answered: the help or the version whatever else is wrong, but an option given
// as another's value first, as the value it may have been meant for.
TEST(Arguments, HelpAndVersionAnswerOtherFaultsButNotAMissingValue) {
  const std::pair<std::vector<std::string>, std::string> printed[] = {
      {{"--bogus", "--help"}, std::string(help_text())},
      {{"extra", "-h", "--ror", "1", "--ror", "2"}, std::string(help_text())},
      {{"--version", "--bogus"}, "gxeplan-table " + std::string(kVersion) + "\n"},
      {{"--help", "--version"}, "gxeplan-table " + std::string(kVersion) + "\n"},
  };
  for (const auto& [args, out] : printed) {
    const TableOutcome o = run_in_process(args);
    EXPECT_EQ(o.status, 0) << args.front();
    EXPECT_EQ(o.out, out) << args.front();
    EXPECT_EQ(o.err, "");
  }
  const TableOutcome o = run_in_process({"--alpha", "--help"});
  EXPECT_EQ(o.status, kUsageStatus);
  EXPECT_EQ(o.err, "gxeplan-table: --alpha needs a value\n");
}

TEST(Arguments, ARepeatedFlagAndATrailingDoubleDashAreNoFault) {
  const TableOutcome once =
      run_in_process(design({"--ror", "2", "--ncases", "100", "--two-sided"}));
  ASSERT_EQ(once.status, 0) << once.err;
  for (const std::vector<std::string>& args :
       {design({"--ror", "2", "--ncases", "100", "--two-sided", "--two-sided"}),
        design({"--ror", "2", "--ncases", "100", "--two-sided", "--"})}) {
    const TableOutcome o = run_in_process(args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, once.out);
  }
}

}  // namespace
}  // namespace gxeplan::table
