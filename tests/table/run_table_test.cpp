// The program over its options: the messages and status of options that cannot be used,
// and the help, run in process; and the built binary once.

#include "table/run_table.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gxeplan::table {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome table(const std::vector<std::string>& args) {
  std::vector<const char*> argv = {"gxeplan-table"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_table(static_cast<int>(argv.size()), argv.data(), out, err);
  return {status, out.str(), err.str()};
}

using Args = std::vector<std::pair<std::string, std::string>>;

// A valid design of every parameter but the three that choose the solve, with the options
// given replacing its own or added after them; an option with an empty value is a flag.
std::vector<std::string> design(const Args& more) {
  Args options = {
      {"--k", "4"}, {"--probg", "0.3"}, {"--c", "1"}, {"--or-e", "1.5"}, {"--or-g", "2"}};
  for (const auto& option : more) {
    auto same = std::find_if(options.begin(), options.end(),
                             [&](const auto& o) { return o.first == option.first; });
    if (same != options.end()) {
      same->second = option.second;
    } else {
      options.push_back(option);
    }
  }
  std::vector<std::string> args;
  for (const auto& [name, value] : options) {
    args.push_back(name);
    if (!value.empty()) args.push_back(value);
  }
  return args;
}

TEST(RunTable, RefusesBadValuesWithStatusTwoAMessageNamingTheRuleAndNoOutput) {
  const std::string two_of =
      "gxeplan-table: give two of --ncases, --power and --ror: --ncases and --ror for the "
      "power, --power and --ror for the sample size, --ncases and --power for the detectable "
      "ROR\n";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "gxeplan-table: --k is required\n"},
      {{"--k", "4", "--probg", "0.3", "--c", "1", "--or-e", "1.5", "--ror", "2", "--ncases", "5"},
       "gxeplan-table: --or-g is required\n"},
      {design({}), two_of},
      {design({{"--ror", "2"}}), two_of},
      {design({{"--ror", "2"}, {"--ncases", "500"}, {"--power", "0.8"}}), two_of},
      {design({{"--probg", "1.5"}, {"--ror", "2"}, {"--ncases", "500"}}),
       "gxeplan-table: --probg: 1.5 is not a valid value (0 < probg < 1)\n"},
      {design({{"--k", "2:4:0.5"}, {"--ror", "2"}, {"--ncases", "500"}}),
       "gxeplan-table: --k: 2.5 is not a valid value (k a whole number from 2 to 100)\n"},
      {design({{"--k", "101"}, {"--ror", "2"}, {"--ncases", "500"}}),
       "gxeplan-table: --k: 101 is not a valid value (k a whole number from 2 to 100)\n"},
      {design({{"--c", "0"}, {"--ror", "2"}, {"--ncases", "500"}}),
       "gxeplan-table: --c: 0 is not a valid value (c > 0)\n"},
      {design({{"--or-e", "1,0"}, {"--ror", "2"}, {"--ncases", "500"}}),
       "gxeplan-table: --or-e: 0 is not a valid value (or-e > 0)\n"},
      {design({{"--or-g", "-2"}, {"--ror", "2"}, {"--ncases", "500"}}),
       "gxeplan-table: --or-g: -2 is not a valid value (or-g > 0)\n"},
      {design({{"--ror", "0"}, {"--ncases", "500"}}),
       "gxeplan-table: --ror: 0 is not a valid value (ror > 0)\n"},
      {design({{"--ror", "2"}, {"--ncases", "1"}}),
       "gxeplan-table: --ncases: 1 is not a valid value (ncases a whole number from 2 to "
       "2147483647)\n"},
      {design({{"--ror", "2"}, {"--ncases", "2147483648"}}),
       "gxeplan-table: --ncases: 2147483648 is not a valid value (ncases a whole number from 2 "
       "to 2147483647)\n"},
      {design({{"--ror", "2"}, {"--power", "1"}}),
       "gxeplan-table: --power: 1 is not a valid value (0 < power < 1)\n"},
      {design({{"--ror", "2"}, {"--ncases", "500"}, {"--alpha", "0"}}),
       "gxeplan-table: --alpha: 0 is not a valid value (0 < alpha < 1)\n"},
      {design({{"--ror", "2"}, {"--ncases", "500"}, {"--alpha", "0.01,0.05"}}),
       "gxeplan-table: --alpha takes one value\n"},
      {design({{"--ror", "2"}, {"--ncases", "abc"}}),
       "gxeplan-table: --ncases: 'abc' is not a number\n"},
      {design({{"--ror", "3:1:1"}, {"--ncases", "500"}}),
       "gxeplan-table: --ror: range '3:1:1' runs backwards (TO is below FROM)\n"},
      {design({{"--ror", "2"}, {"--ncases", "500"}, {"--format", "xml"}}),
       "gxeplan-table: --format: 'xml' is not one of text, csv, tsv, json\n"},
      {{"--k", "2:100:1", "--probg", "0.01:0.99:0.01", "--c", "0.1:10:0.1", "--or-e", "1:10:0.1",
        "--or-g", "2", "--ror", "2", "--ncases", "500"},
       "gxeplan-table: the grid has more than 10000000 rows; give fewer values\n"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome o = table(args);
    EXPECT_EQ(o.status, kUsageStatus) << message;
    EXPECT_EQ(o.out, "") << message;
    EXPECT_EQ(o.err, message);
  }
}

TEST(RunTable, OptionsTheParserCannotReadAlsoGiveStatusTwoAndNoOutput) {
  const std::vector<std::string> cases[] = {
      {"--bogus"},
      design({{"--ror", "2"}, {"--ncases", ""}}),
      design({{"--ror", "2"}, {"--ncases", "500"}, {"extra", ""}}),
      {"--k", "4", "--k", "3"},
      design({{"--ror", "2"}, {"--ncases", "500"}, {"--two-sided=maybe", ""}}),
  };
  for (const std::vector<std::string>& args : cases) {
    const Outcome o = table(args);
    EXPECT_EQ(o.status, kUsageStatus) << args.back();
    EXPECT_EQ(o.out, "") << args.back();
    EXPECT_EQ(o.err.rfind("gxeplan-table: ", 0), 0u) << o.err;
  }
}

TEST(RunTable, HelpDocumentsTheRowOrderAndWritesToStandardOutput) {
  const Outcome o = table({"--help"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out.rfind("Usage: gxeplan-table ", 0), 0u);
  EXPECT_NE(o.out.find("order k, probg, c, or-e, or-g, ror, ncases, power"), std::string::npos);
  for (const std::string line : {"--two-sided", "--alpha A", "--format F", "FROM:TO:STEP"}) {
    EXPECT_NE(o.out.find(line), std::string::npos) << line;
  }
}

TEST(RunTable, AGoodTableExitsWithStatusZeroAndNothingOnStandardError) {
  const Outcome o = table(design({{"--ror", "1:2:0.5"}, {"--ncases", "500"}, {"--format", "csv"}}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 4);
}

std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The entry binds run_table to the standard streams and returns its status.
TEST(Binary, WritesTheSameBytesAsInProcessAndNothingToStandardOutputOnBadOptions) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("gxeplan-table-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto run = [&](const std::string& args) {
    const std::string cmd = std::string("'") + GXEPLAN_TABLE_BINARY + "' " + args + " >'" +
                            (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int raw = std::system(cmd.c_str());
    return Outcome{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out"), slurp(dir / "err")};
  };
  const std::string good = "--k 4 --probg 0.3 --c 1 --or-e 1.5 --or-g 2 --ror 1.5,2 --ncases 500";
  const Outcome ok = run(good);
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.out, table(design({{"--ror", "1.5,2"}, {"--ncases", "500"}})).out);
  EXPECT_EQ(ok.err, "");
  const Outcome bad = run("--k 4 --probg 0.3 --c 0 --or-e 1.5 --or-g 2 --ror 2 --ncases 500");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "gxeplan-table: --c: 0 is not a valid value (c > 0)\n");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gxeplan::table
