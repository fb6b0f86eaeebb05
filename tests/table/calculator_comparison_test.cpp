// The default table against the calculator itself: for random designs, the calculator run
// in process on the equivalent dialogue and the table's text output for the same design
// must show the same digits, warnings and failures, in both modes.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "table/run_table.h"
#include "tests/support/random_design.h"

namespace gxeplan::table {
namespace {

// What the calculator printed for one calculation, its lines without CR LF.
struct CalculatorAnswer {
  std::string power, ncases, ncontrols, total;
  bool sparse = false;
  std::string status = "ok";
};

std::string after(const std::string& line, const std::string& label) {
  std::string field = line.substr(label.size());
  field.erase(0, field.find_first_not_of(' '));
  return field;
}

CalculatorAnswer calculator(const std::string& answers) {
  std::istringstream in(answers);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_program(in, out, err), 0);
  CalculatorAnswer a;
  std::istringstream lines(out.str());
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == "Power or sample-size estimate may not be valid !") a.sparse = true;
    if (line == "Power cannot be computed for these values !") a.status = "not computable";
    if (line == "The power to be achieved cannot be reached with these values !") {
      a.status = "unreachable";
    }
    if (line == "The sample size is too large to compute !") a.status = "too large";
    if (line.rfind("Power     = ", 0) == 0) a.power = after(line, "Power     = ");
    if (line.rfind("ncases    = ", 0) == 0) a.ncases = after(line, "ncases    = ");
    if (line.rfind("ncontrols = ", 0) == 0) a.ncontrols = after(line, "ncontrols = ");
    if (line.rfind("Total   = ", 0) == 0) a.total = after(line, "Total   = ");
  }
  return a;
}

// The fields of the one row of a text table by their column's name; the status, last,
// may hold a blank. The line that states the test comes first and is passed over.
std::map<std::string, std::string> table_row(const std::vector<std::string>& options) {
  std::vector<const char*> argv = {"gxeplan-table"};
  for (const std::string& o : options) argv.push_back(o.c_str());
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_table(static_cast<int>(argv.size()), argv.data(), out, err), 0) << err.str();
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("Test: ", 0), 0u) << line;
  std::string header;
  std::string row;
  std::getline(lines, header);
  std::getline(lines, row);
  const auto split = [](const std::string& text) {
    std::istringstream words(text);
    std::vector<std::string> fields;
    std::string word;
    while (words >> word) fields.push_back(word);
    return fields;
  };
  const std::vector<std::string> names = split(header);
  std::vector<std::string> fields = split(row);
  while (fields.size() > names.size()) {
    fields[fields.size() - 2] += " " + fields.back();
    fields.pop_back();
  }
  std::map<std::string, std::string> by_name;
  for (std::size_t n = 0; n < names.size() && n < fields.size(); ++n) by_name[names[n]] = fields[n];
  EXPECT_EQ(by_name.size(), names.size()) << row;
  return by_name;
}

// The calculator's test, named: the planning tool's default is the two-sided Wald test.
TEST(CalculatorComparison, TheCalculatorsTestShowsTheCalculatorsDigitsOnRandomDesigns) {
  testing::DesignDrawer drawer(1959963984);
  int ok_power = 0;
  int ok_sample = 0;
  int sparse = 0;
  int failed = 0;
  for (int n = 0; n < 300; ++n) {
    const testing::RandomDesign d = drawer.draw();
    const std::vector<std::string> common = {
        "--k",    d.k,      "--probg",         d.probg, "--c",    d.c,      "--or-e",
        d.oretb,  "--or-g", d.orgtb,           "--ror", d.orintb, "--test", "wald-null",
        "--tail", "upper",  "--approximation", "local"};
    const std::string description = "k=" + d.k + " probg=" + d.probg + " c=" + d.c +
                                    " or-e=" + d.oretb + " or-g=" + d.orgtb + " ror=" + d.orintb;

    const CalculatorAnswer p =
        calculator("p\n" + d.k + "\n" + d.probg + "\n" + d.c + "\n" + d.ncases + "\n" + d.oretb +
                   "\n" + d.orgtb + "\n" + d.orintb + "\n'n'\n");
    std::vector<std::string> options = common;
    options.insert(options.end(), {"--ncases", d.ncases});
    std::map<std::string, std::string> row = table_row(options);
    EXPECT_EQ(row["status"], p.status) << description << " ncases=" << d.ncases;
    if (p.status == "ok") {
      EXPECT_EQ(row["power"], p.power) << description << " ncases=" << d.ncases;
      EXPECT_EQ(row["sparse"], p.sparse ? "yes" : "no") << description << " ncases=" << d.ncases;
      ++ok_power;
    }

    const CalculatorAnswer s =
        calculator("s\n" + d.power0 + "\n" + d.k + "\n" + d.probg + "\n" + d.c + "\n" + d.oretb +
                   "\n" + d.orgtb + "\n" + d.orintb + "\n'n'\n");
    options = common;
    options.insert(options.end(), {"--power", d.power0});
    row = table_row(options);
    EXPECT_EQ(row["status"], s.status) << description << " power=" << d.power0;
    if (s.status == "ok") {
      EXPECT_EQ(row["power"], s.power) << description << " power=" << d.power0;
      EXPECT_EQ(row["ncases"], s.ncases) << description << " power=" << d.power0;
      EXPECT_EQ(row["ncontrols"], s.ncontrols) << description << " power=" << d.power0;
      EXPECT_EQ(row["total"], s.total) << description << " power=" << d.power0;
      EXPECT_EQ(row["sparse"], s.sparse ? "yes" : "no") << description << " power=" << d.power0;
      ++ok_sample;
    } else {
      ++failed;
    }
    if (p.sparse || s.sparse) ++sparse;
  }
  // The designs must reach every kind of answer, not only the easy ones.
  EXPECT_GT(ok_power, 250);
  EXPECT_GT(ok_sample, 100);
  EXPECT_GT(sparse, 20);
  EXPECT_GT(failed, 20);
}

}  // namespace
}  // namespace gxeplan::table
