// The built program's --simulate as a planner runs it: one design's simulated figures do
// not depend on the table around it or the number of threads, failed analyses have
// their column, every test and tail is simulated, and a huge study finishes at once.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace gxeplan {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The built program with args (each quoted for the shell), its output and errors.
Outcome run(const std::vector<std::string>& args) {
  ScratchDir dir;
  std::string command = std::string("'") + GXEPLAN_TABLE_BINARY + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " >'" + dir.file("out") + "' 2>'" + dir.file("err") + "'";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_file(dir.file("out")),
          read_file(dir.file("err"))};
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

const std::vector<std::string> kDesign = {"--k", "4",      "--probg", "0.3",    "--c",
                                          "1.5", "--or-e", "1.5",     "--or-g", "2"};

// The rows of a CSV table as maps from its header's names to the fields.
std::vector<std::map<std::string, std::string>> csv_rows(const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  std::vector<std::string> names;
  std::istringstream header(line);
  for (std::string name; std::getline(header, name, ',');) names.push_back(name);
  std::vector<std::map<std::string, std::string>> rows;
  while (std::getline(in, line)) {
    std::map<std::string, std::string> row;
    std::istringstream fields(line);
    std::size_t n = 0;
    for (std::string field; std::getline(fields, field, ',') && n < names.size(); ++n) {
      row[names[n]] = field;
    }
    rows.push_back(row);
  }
  return rows;
}

// The simulated figures of the rows of a table, by their design's values.
std::map<std::string, std::string> simulated_by_design(const std::string& csv) {
  std::map<std::string, std::string> figures;
  for (auto& row : csv_rows(csv)) {
    const std::string design = row["ror"] + " " + row["ncases"] + " " + row["test"] + " " +
                               row["tail"] + " " + row["alpha"];
    figures[design] = row["sim_power"] + " " + row["sim_se"] + " " + row["sim_failed"];
  }
  return figures;
}

TEST(SimulationProgram, OneDesignGivesTheSameSimulatedFiguresInAnyTableOrderAndThreads) {
  const Outcome small = run(with(kDesign, {"--ror", "2", "--ncases", "300", "--test", "lrt",
                                           "--simulate", "400", "--format", "csv"}));
  ASSERT_EQ(small.status, 0) << small.err;
  // The same design as the fourth of eight rows, among other RORs, cases, tests and levels,
  // on eight threads.
  const Outcome large =
      run(with(kDesign, {"--ror", "1.5,2", "--ncases", "300,600", "--test", "wald,lrt", "--alpha",
                         "0.05", "--simulate", "400", "--threads", "8", "--format", "csv"}));
  ASSERT_EQ(large.status, 0) << large.err;
  const std::map<std::string, std::string> one = simulated_by_design(small.out);
  const std::map<std::string, std::string> many = simulated_by_design(large.out);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(many.size(), 8u);
  const auto& [design, figures] = *one.begin();
  EXPECT_EQ(design, "2 300 lrt both 0.05");
  ASSERT_EQ(many.count(design), 1u) << large.out;
  EXPECT_EQ(many.at(design), figures);
  // Another design of the table draws other studies.
  EXPECT_NE(many.at("2 600 lrt both 0.05"), figures);
}

// The size of a row's test is the share of studies of its design at ROR 1 that its
// analysis rejects: the same studies as a row of that design at ROR 1 simulates, for every
// solve; without --simulate there are no studies to take.
TEST(SimulationProgram, TheSimulatedSizeIsTheSimulatedPowerOfTheDesignAtRorOne) {
  const Outcome with_size =
      run(with(kDesign, {"--ror", "2", "--ncases", "120", "--test", "score,lrt", "--simulate",
                         "300", "--simulate-size", "--format", "csv"}));
  ASSERT_EQ(with_size.status, 0) << with_size.err;
  const Outcome at_one = run(with(kDesign, {"--ror", "1", "--ncases", "120", "--test", "score,lrt",
                                            "--simulate", "300", "--format", "csv"}));
  ASSERT_EQ(at_one.status, 0) << at_one.err;
  const auto sized = csv_rows(with_size.out);
  const auto nulls = csv_rows(at_one.out);
  ASSERT_EQ(sized.size(), 2u);
  ASSERT_EQ(nulls.size(), 2u);
  for (std::size_t n = 0; n < 2; ++n) {
    EXPECT_EQ(sized[n].at("sim_size"), nulls[n].at("sim_power")) << n;
    EXPECT_EQ(sized[n].at("sim_size_se"), nulls[n].at("sim_se")) << n;
    EXPECT_NE(sized[n].at("sim_power"), sized[n].at("sim_size")) << n;
  }
  const Outcome alone = run(with(kDesign, {"--ror", "2", "--ncases", "120", "--simulate-size"}));
  EXPECT_EQ(alone.status, 2);
  EXPECT_EQ(alone.err,
            "gxeplan-table: --simulate-size simulates the studies of --simulate and needs it\n");
}

TEST(SimulationProgram, OneThreadAndEightWriteTheSameBytes) {
  const std::vector<std::string> args =
      with(kDesign, {"--ror", "0.6,1.5,2", "--ncases", "200:400:100", "--test",
                     "wald-null,wald,lrt,case-only", "--tail", "upper,lower,both", "--simulate",
                     "200", "--seed", "77"});
  const Outcome one = run(with(args, {"--threads", "1"}));
  const Outcome eight = run(with(args, {"--threads", "8"}));
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(eight.status, 0) << eight.err;
  EXPECT_EQ(eight.out, one.out);
  // The line of the test's level, the header and 3 x 3 x 4 x 3 rows.
  EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 2 + 108);
  // Every row simulated: no simulated cell of the text table left empty (the case-only
  // rows leave only their controls out, which that test does not use).
  for (const auto& row : csv_rows(run(with(args, {"--threads", "1", "--format", "csv"})).out)) {
    EXPECT_NE(row.at("sim_power"), "") << row.at("test");
    EXPECT_EQ(row.at("ncontrols") == "", row.at("test") == "case-only") << row.at("test");
  }
}

// A strong protective interaction at a rare exposure leaves many studies whose fit with
// the interaction has no maximum (tests/solve/simulated_analysis_test.cpp).
TEST(SimulationProgram, CountsTheStudiesWhoseAnalysisFailedInEveryFormat) {
  const std::vector<std::string> args = {
      "--exposure", "binary", "--exposure-prev", "0.2",  "--probg",    "0.2",    "--c",      "1",
      "--or-e",     "1",      "--or-g",          "1",    "--ror",      "0.1667", "--ncases", "295",
      "--test",     "lrt",    "--tail",          "both", "--simulate", "1000"};
  const Outcome csv = run(with(args, {"--format", "csv"}));
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = csv_rows(csv.out);
  ASSERT_EQ(rows.size(), 1u);
  const int failed = std::stoi(rows[0].at("sim_failed"));
  EXPECT_GT(failed, 50);
  EXPECT_LT(failed, 1000);
  const Outcome json = run(with(args, {"--format", "json"}));
  EXPECT_NE(json.out.find("\"sim_failed\":" + std::to_string(failed) + ","), std::string::npos)
      << json.out;
  const Outcome text = run(args);
  EXPECT_NE(text.out.find("sim_failed"), std::string::npos);
  EXPECT_NE(text.out.find("  " + std::to_string(failed) + "  "), std::string::npos) << text.out;
}

// 10^8 cases and as many controls: the cells' counts pass 2^31, and ten studies take
// milliseconds, sanitizers or not. A normal exposure is drawn subject by subject, and a
// study of 2·10^8 of them is not: the row says nothing, the program says why.
TEST(SimulationProgram, AHundredMillionCasesFinishAtOnceAndANormalExposureSaysWhyItIsNot) {
  const Outcome cells = run(with(
      kDesign, {"--ror", "1.2", "--ncases", "100000000", "--simulate", "10", "--format", "csv"}));
  ASSERT_EQ(cells.status, 0) << cells.err;
  EXPECT_EQ(cells.err, "");
  auto rows = csv_rows(cells.out);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].at("sim_power"), "1");
  EXPECT_EQ(rows[0].at("sim_failed"), "0");

  const Outcome normal =
      run({"--exposure", "normal", "--probg", "0.3", "--c", "1", "--or-e", "1.5", "--or-g", "2",
           "--ror", "1.2", "--ncases", "100,100000000", "--simulate", "10", "--format", "csv"});
  ASSERT_EQ(normal.status, 0) << normal.err;
  EXPECT_EQ(normal.err,
            "gxeplan-table: rows of a normal exposure with more than 1000000 subjects per study "
            "were not simulated, their subjects being drawn one by one: their sim_power, sim_se "
            "and sim_failed are empty\n");
  rows = csv_rows(normal.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].at("sim_power"), "");
  EXPECT_EQ(rows[1].at("sim_power"), "");
  EXPECT_EQ(rows[1].at("status"), "ok");
}

// More than 2^53 controls are more than a binomial draw takes: such a row's simulated
// columns were left empty with status ok and not a word. Each reason is said once, after
// the table, in this order.
TEST(SimulationProgram, RowsTooLargeToDrawAreSaidOnceEachAfterTheTable) {
  const std::string controls =
      "gxeplan-table: rows with more than 9007199254740992 controls per study were not "
      "simulated, the binomial draws taking at most 2^53 trials: their sim_power, sim_se and "
      "sim_failed are empty\n";
  const std::string subjects =
      "gxeplan-table: rows of a normal exposure with more than 1000000 subjects per study were "
      "not simulated, their subjects being drawn one by one: their sim_power, sim_se and "
      "sim_failed are empty\n";
  const std::vector<std::string> normal = {"--exposure", "normal", "--probg", "0.3",
                                           "--or-e",     "1.5",    "--or-g",  "2"};
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--k", "4", "--probg", "0.3", "--c", "1,1e7", "--or-e", "1.5", "--or-g", "2", "--ror", "2",
        "--ncases", "2000000000"},
       controls},
      {{"--k", "4", "--probg", "0.3", "--c", "1e300", "--or-e", "1.5", "--or-g", "2", "--power",
        "0.8", "--ncases", "500"},
       controls},
      {with(normal, {"--c", "1e20,1", "--ror", "2", "--ncases", "100,100000000"}),
       subjects + controls},
  };
  for (const auto& [args, err] : cases) {
    const Outcome o = run(with(args, {"--simulate", "10", "--format", "csv"}));
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, err);
    for (const auto& row : csv_rows(o.out)) EXPECT_EQ(row.at("status"), "ok");
  }
}

}  // namespace
}  // namespace gxeplan
