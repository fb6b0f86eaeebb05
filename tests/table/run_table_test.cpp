// The program over its options: the messages and status of options that cannot be used,
// the help, the files it writes, and the simulated power, run in process; and the built
// binary once.

#include "table/run_table.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "plot/chart_file.h"
#include "tests/support/scratch_dir.h"
#include "tests/table/in_process_table.h"

namespace gxeplan::table {
namespace {

using Outcome = TableOutcome;

Outcome table(const std::vector<std::string>& args) { return run_in_process(args); }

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
      {{"--c", "1"}, "gxeplan-table: --k is required\n"},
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
      // Half of it underflows to 0, whose quantile is infinite.
      {design({{"--ror", "2"}, {"--ncases", "500"}, {"--alpha", "5e-324"}}),
       "gxeplan-table: --alpha: 5e-324 is not a valid value (alpha too small for a finite "
       "critical value)\n"},
      {design({{"--ror", "2"}, {"--ncases", "500"}, {"--alpha", "0.01,1"}}),
       "gxeplan-table: --alpha: 1 is not a valid value (0 < alpha < 1)\n"},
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

TEST(RunTable, RefusesUnusableChartSimulationAndThreadOptionsWithStatusTwoAndNoOutput) {
  const Args power = {{"--ror", "2"}, {"--ncases", "500"}};
  auto with = [&](const Args& more) {
    Args all = power;
    all.insert(all.end(), more.begin(), more.end());
    return design(all);
  };
  // design() reads an empty value as a flag.
  auto with_empty = [&](const std::string& name, const Args& more) {
    std::vector<std::string> args = with(more);
    args.insert(args.end(), {name, ""});
    return args;
  };
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {with_empty("--output", {}), "gxeplan-table: --output: the file name is empty\n"},
      {with_empty("-o", {{"--plot", "chart.svg"}}),
       "gxeplan-table: --output: the file name is empty\n"},
      {with({{"--plot", "chart.eps"}}),
       "gxeplan-table: --plot: 'chart.eps' does not end in .svg, .png or .pdf\n"},
      {with({{"--plot", "same.svg"}, {"--output", "same.svg"}}),
       "gxeplan-table: --plot and --output name the same file 'same.svg'\n"},
      {with({{"--plot", "chart.svg"}, {"--probg", "0.1,0.2"}, {"--c", "1,2"}, {"--ror", "2,3"}}),
       "gxeplan-table: --plot: a chart shows at most two parameters that vary, one along the x "
       "axis and one as its curves; here --probg, --c and --ror vary\n"},
      {with({{"--plot", "chart.svg"}, {"--power", "0.8,0.9"}}),
       "gxeplan-table: --power with --ncases and --ror is the chart's target power and takes "
       "one value\n"},
      {with({{"--simulate", "0"}}),
       "gxeplan-table: --simulate: 0 is not a valid value (a whole number from 1 to "
       "2147483647)\n"},
      {with({{"--simulate", "1.5"}}),
       "gxeplan-table: --simulate: 1.5 is not a valid value (a whole number from 1 to "
       "2147483647)\n"},
      {with({{"--simulate", "2147483648"}}),
       "gxeplan-table: --simulate: 2147483648 is not a valid value (a whole number from 1 to "
       "2147483647)\n"},
      {with({{"--simulate", "100,200"}}), "gxeplan-table: --simulate takes one value\n"},
      {with({{"--seed", "7"}}), "gxeplan-table: --seed is the seed of --simulate and needs it\n"},
      {with({{"--simulate", "100"}, {"--seed", "-1"}}),
       "gxeplan-table: --seed: '-1' is not a whole number from 0 to 18446744073709551615\n"},
      {with({{"--simulate", "100"}, {"--seed", "18446744073709551616"}}),
       "gxeplan-table: --seed: '18446744073709551616' is not a whole number from 0 to "
       "18446744073709551615\n"},
      {with({{"--threads", "257"}}),
       "gxeplan-table: --threads: 257 is not a valid value (a whole number from 0 to 256)\n"},
      {with({{"--threads", "nan"}}), "gxeplan-table: --threads: 'nan' is not a number\n"},
      {with({{"--plot-size", "3.5inx2.6in"}}),
       "gxeplan-table: --plot-size is the size of the chart of --plot and needs it\n"},
      {with({{"--plot-title", "Power"}}),
       "gxeplan-table: --plot-title is the title of the chart of --plot and needs it\n"},
      {with_empty("--plot-subtitle", {}),
       "gxeplan-table: --plot-subtitle is the subtitle of the chart of --plot and needs it\n"},
      {with({{"--plot", "chart.svg"}, {"--plot-size", "3.5x2.6"}}),
       "gxeplan-table: --plot-size: '3.5x2.6' is not a width x height with a unit, such as "
       "3.5inx2.6in, 89mmx65mm or 1200x800px\n"},
      {with({{"--plot", "chart.svg"}, {"--plot-size", "30inx2in"}}),
       "gxeplan-table: --plot-size: '30inx2in' is out of range: each side from 2 to 20 in (51 "
       "to 508 mm, 600 to 6000 px)\n"},
      // A value that is another option was swallowed by the option before it.
      {with({{"--plot", "chart.svg"}, {"--plot-title", "--two-sided"}}),
       "gxeplan-table: --plot-title needs a value\n"},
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
  EXPECT_NE(o.out.find("ror, ncases, power, alpha, test, tail, approximation, true-genotype,"),
            std::string::npos);
  for (const std::string line :
       {"--two-sided", "--alpha LIST", "--format F", "FROM:TO:STEP", "--plot FILE", "--simulate N",
        "--seed S", "--threads T", "-o, --output FILE", "sim_power sim_se"}) {
    EXPECT_NE(o.out.find(line), std::string::npos) << line;
  }
}

TEST(RunTable, AGoodTableExitsWithStatusZeroAndNothingOnStandardError) {
  const Outcome o = table(design({{"--ror", "1:2:0.5"}, {"--ncases", "500"}, {"--format", "csv"}}));
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 4);
}

using testing_support::read_file;
using testing_support::ScratchDir;
using testing_support::write_plain_file;

// The chart's own title and subtitle give way to those given; an empty one leaves none, its
// room to the plot. The table is the same whatever the chart's look.
TEST(RunTable, ThePlotsTitleSubtitleAndSizeAreThoseGiven) {
  ScratchDir dir;
  const Args args = {{"--ror", "1.5,2"}, {"--ncases", "250,500"}, {"--format", "csv"}};
  Args given = args;
  given.push_back({"--plot", dir.file("given.svg")});
  given.push_back({"--plot-title", "Figure 2 & more"});
  given.push_back({"--plot-size", "89mmx65mm"});
  std::vector<std::string> command = design(given);
  // design() takes an empty value for a flag: the empty subtitle is given as such.
  command.insert(command.end(), {"--plot-subtitle", ""});
  const Outcome o = table(command);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, table(design(args)).out);
  const std::string svg = read_file(dir.file("given.svg"));
  EXPECT_NE(svg.find("<title id=\"chart-title\">Figure 2 &amp; more</title>"), std::string::npos);
  EXPECT_NE(svg.find(">Figure 2 &amp; more</text>"), std::string::npos);
  EXPECT_EQ(svg.find("class=\"subtitle\""), std::string::npos);
  EXPECT_NE(svg.find("width=\"336.38px\" height=\"245.67px\""), std::string::npos);
}

// A chart drawn in process leaves Cairo's and fontconfig's caches behind, which the leak
// checker of the sanitizer builds would report.
class ChartResources : public ::testing::Environment {
 public:
  void TearDown() override { release_chart_resources(); }
};
const auto* const kChartResources = ::testing::AddGlobalTestEnvironment(new ChartResources);

// Known before a single row is solved, so that nothing goes to standard output.
TEST(RunTable, AFolderThatDoesNotExistIsReportedAtOnceWithStatusOneAndNoOutput) {
  ScratchDir dir;
  const std::string missing = dir.file("missing/table");
  for (const auto& [option, path] :
       {std::pair<std::string, std::string>{"--plot", missing + ".svg"},
        {"--output", missing + ".csv"}}) {
    const Outcome o = table(design({{"--ror", "2"}, {"--ncases", "500"}, {option, path}}));
    EXPECT_EQ(o.status, kWriteStatus);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "gxeplan-table: cannot write '" + path + "': No such file or directory\n");
  }
  EXPECT_TRUE(dir.names().empty());
}

// Written to both, the second rename would replace the table with the chart.
TEST(RunTable, PlotAndOutputNamingOneFileInTwoWaysAreRefusedWithStatusTwo) {
  ScratchDir dir;
  write_plain_file(dir.file("old.svg"), "old");
  ASSERT_EQ(symlink("old.svg", dir.file("link.svg").c_str()), 0);
  const std::pair<std::string, std::string> cases[] = {
      {dir.file("new.svg"), dir.file("./new.svg")},  // a file still to be made
      {dir.file("old.svg"), dir.file("link.svg")},   // an existing file and a link to it
  };
  for (const auto& [output, plot] : cases) {
    const Outcome o = table(
        design({{"--ror", "2"}, {"--ncases", "500"}, {"--output", output}, {"--plot", plot}}));
    EXPECT_EQ(o.status, kUsageStatus) << plot;
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "gxeplan-table: --plot and --output name the same file '" + plot + "'\n");
  }
  EXPECT_EQ(read_file(dir.file("old.svg")), "old");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.svg", "old.svg"}));
}

TEST(RunTable, OutputAndPlotFilesAreWrittenWholeAndNothingGoesToStandardOutput) {
  ScratchDir dir;
  const Args args = {
      {"--ror", "1.5,2"}, {"--ncases", "250,500"}, {"--power", "0.8"}, {"--format", "csv"}};
  Args to_files = args;
  to_files.push_back({"--output", dir.file("table.csv")});
  to_files.push_back({"--plot", dir.file("chart.svg")});
  const Outcome o = table(design(to_files));
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"chart.svg", "table.csv"}));
  // The target power only marks the chart: the table is the one of --ncases and --ror.
  EXPECT_EQ(read_file(dir.file("table.csv")), table(design({args[0], args[1], args[3]})).out);
  EXPECT_EQ(read_file(dir.file("chart.svg")).rfind("<?xml", 0), 0u);
}

// Sets the largest file this process may write for the life of the object. A write beyond
// it fails with EFBIG as on a full disk, once SIGXFSZ no longer ends the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool set() const { return set_; }

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = SIG_DFL;
  bool set_ = false;
};

// The files hand their bytes to the disk 64 KiB at a time, the last part only once the
// table is complete. Limited to one such part, the chart fails only at the end, after the
// table was written whole: neither may be left in place.
TEST(RunTable, AChartThatFailsAtTheEndLeavesNeitherFileBehind) {
  constexpr std::uintmax_t kBufferBytes = 65536;
  ScratchDir dir;
  const Args args = {{"--ror", "1.5,2"}, {"--ncases", "250,500"}, {"--format", "csv"}};
  Args to_files = args;
  to_files.push_back({"--output", dir.file("table.csv")});
  to_files.push_back({"--plot", dir.file("chart.png")});
  ASSERT_EQ(table(design(to_files)).status, 0);
  const std::uintmax_t table_size = std::filesystem::file_size(dir.file("table.csv"));
  const std::uintmax_t chart_size = std::filesystem::file_size(dir.file("chart.png"));
  // Beyond two parts the chart would fail while it is drawn, before the table is done.
  ASSERT_LE(table_size, kBufferBytes);
  ASSERT_GT(chart_size, kBufferBytes);
  ASSERT_LE(chart_size, 2 * kBufferBytes);
  std::filesystem::remove(dir.file("table.csv"));
  std::filesystem::remove(dir.file("chart.png"));

  Outcome o{};
  {
    const FileSizeLimit limit(kBufferBytes);
    ASSERT_TRUE(limit.set());
    o = table(design(to_files));
  }
  EXPECT_EQ(o.status, kWriteStatus);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "gxeplan-table: cannot write '" + dir.file("chart.png") + "': File too large\n");
  EXPECT_TRUE(dir.names().empty());
}

TEST(RunTable, OutputIsTheSameForOneThreadAndForFour) {
  const Args args = {{"--c", "1,2"},
                     {"--ror", "1.5,2"},
                     {"--ncases", "200,400"},
                     {"--simulate", "300"},
                     {"--seed", "99"}};
  Args one = args;
  one.push_back({"--threads", "1"});
  Args four = args;
  four.push_back({"--threads", "4"});
  const Outcome single = table(design(one));
  const Outcome pooled = table(design(four));
  EXPECT_EQ(single.status, 0) << single.err;
  // The line of the test, the header and eight rows.
  EXPECT_EQ(std::count(single.out.begin(), single.out.end(), '\n'), 10);
  EXPECT_EQ(pooled.out, single.out);
  // A different seed gives other studies.
  Args reseeded = four;
  reseeded[4].second = "100";
  EXPECT_NE(table(design(reseeded)).out, single.out);
}

double number(const std::string& s) {
  double v = std::nan("");
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// The fields of each line of a CSV table, its header first.
std::vector<std::vector<std::string>> csv_lines(const std::string& csv) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

// A design of the simulation's own tests, whose expected counts are all 22 or more, so
// that the finite-sample bias of the estimates stays below one standard error, and whose
// main effects are mild enough for the score test to have the calculator's power (see
// tests/solve/simulated_analysis_test.cpp); at 4000 studies a standard error is about
// 0.007. Every test, one tail and both, in one table.
TEST(RunTable, SimulatedPowerOfEveryTestAndTailAgreesWithTheAsymptoticPower) {
  constexpr double kStandardErrors = 4.0;
  const Outcome o = table(design({{"--k", "2"},
                                  {"--probg", "0.3"},
                                  {"--c", "1"},
                                  {"--or-e", "1.5"},
                                  {"--or-g", "1.5"},
                                  {"--ror", "1.6"},
                                  {"--ncases", "1000"},
                                  {"--test", "wald-null,wald,lrt,case-only"},
                                  {"--tail", "upper,both"},
                                  {"--simulate", "4000"},
                                  {"--format", "csv"}}));
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::vector<std::string>> lines = csv_lines(o.out);
  ASSERT_EQ(lines.size(), 9u) << o.out;
  const auto column = [&](std::string_view name) {
    return static_cast<std::size_t>(std::find(lines[0].begin(), lines[0].end(), name) -
                                    lines[0].begin());
  };
  for (std::size_t n = 1; n < lines.size(); ++n) {
    const std::vector<std::string>& row = lines[n];
    ASSERT_EQ(row.size(), lines[0].size()) << o.out;
    const double power = number(row[column("power")]);
    const double simulated = number(row[column("sim_power")]);
    const double se = number(row[column("sim_se")]);
    EXPECT_GT(se, 0.0);
    EXPECT_LT(std::fabs(simulated - power), kStandardErrors * se) << o.out;
    EXPECT_EQ(row[column("sim_failed")], "0");
  }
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
