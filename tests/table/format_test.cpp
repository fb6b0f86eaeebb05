// The output formats: the calculator's power field, the aligned text table, CSV and TSV
// that read back to the same doubles, and JSON.

#include "table/format.h"

#include <gtest/gtest.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace gxeplan::table {
namespace {

// The columns every CSV, TSV and JSON table of the power has, in their order, and those
// --simulate adds after sparse; the text table states a test that does not vary above its
// header instead of its four columns.
constexpr std::size_t kColumnCount = 17;
// The JSON tests compare keys with this list, and the CSV test reads fields by the same positions,
// so a column added or moved here also shifts the literal indexes used there.
constexpr std::array<std::string_view, kColumnCount> kColumns = {
    "k",     "probg",  "c",    "or_e",          "or_g", "ror",   "ncases", "ncontrols", "total",
    "power", "sparse", "test", "approximation", "tail", "alpha", "size",   "status"};
// Index of sparse in kColumns, counted from 0. The simulated columns are inserted right after it,
// so it must move with the list.
constexpr std::size_t kSparseColumn = 10;
constexpr std::array<std::string_view, 3> kSimulationColumns = {"sim_power", "sim_se",
                                                                "sim_failed"};
// Stands for the four columns test, approximation, tail and alpha, whose values the fixture's grid
// leaves at their defaults. The test is two-sided, so the size equals alpha; for one tail it would
// be half of it.
constexpr std::string_view kTestLine =
    "Test: two-sided Wald test (fixed alternative); alpha 0.05, size 0.05\n";

// Expected texts: the calculator's rule, five decimals rounded half up on the exact value,
// no digit before the point below 1. 0.015625 = 1/64 and 0.046875 = 3/64 are exact ties.
TEST(CalculatorPower, WritesFiveDecimalsRoundedHalfUpWithoutALeadingZero) {
  // 0.015625 is 1562.5 units of the fifth decimal and goes up to .01563, where rounding half to
  // even would give .01562; 0.078125 separates the two rules in the same way. 0.999995 has no
  // exact double, and the nearest one lies below the tie, so it stays .99999, while 0.9999951
  // carries over into 1.00000, the case that does get a digit before the point.
  const std::pair<double, std::string> cases[] = {
      {0.8, ".80000"},      {1.0, "1.00000"},        {0.05, ".05000"},      {0.0, ".00000"},
      {0.015625, ".01563"}, {0.046875, ".04688"},    {0.078125, ".07813"},  {0.9999951, "1.00000"},
      {0.999995, ".99999"}, {0.123454999, ".12345"}, {0.4915649, ".49156"}, {2.5e-8, ".00000"},
  };
  for (const auto& [power, text] : cases) EXPECT_EQ(calculator_power(power), text) << power;
}

// A grid of two rows and their results, made by hand so that only the writing is tested.
struct Fixture {
  // The parameter values; the writer takes the columns of the design from it.
  Grid grid;
  // The grid's rows in order. They must be taken from the grid again whenever it is replaced.
  std::vector<DesignRow> rows;
  // Parallel to rows: results[i] belongs to rows[i], and there must be at least as many of them.
  std::vector<RowResult> results;
};

// Builds a power table with one computed row and one that failed. Tests change single results
// afterwards, and the numbers need not agree with each other, because the writer computes nothing
// from them.
Fixture power_fixture() {
  Fixture f;
  f.grid.set(Param::k, {4});
  f.grid.set(Param::probg, {0.3});
  f.grid.set(Param::c, {1.5});
  f.grid.set(Param::oretb, {1.5});
  f.grid.set(Param::orgtb, {2});
  // Two interactions make the two rows. 0.1 + 0.2 is 0.30000000000000004 as a double, which needs
  // all 17 digits to read back unchanged.
  f.grid.set(Param::orintb, {2, 0.1 + 0.2});
  f.grid.set(Param::ncases, {51});
  for (std::size_t i = 0; i < f.grid.rows(); ++i) f.rows.push_back(f.grid.row(i));
  RowResult ok;
  ok.orintb = 2;
  ok.ncases = 51;
  // 1.5 controls for each of 51 cases is 76.5: a power table keeps the fraction and does not round
  // to whole subjects.
  ok.ncontrols = 76.5;
  ok.total = 127.5;
  // Just above 0.8, so that text, which shows .80000, differs from CSV, which must write every
  // digit.
  ok.power = 0.8000000000000004;
  ok.sparse = true;
  // The copy keeps a power and a sparse flag, so they can be missing from the output only because
  // the writer goes by the status. It also keeps orintb 2, while its row has 0.30000000000000004:
  // a power table shows the row's value.
  RowResult failed = ok;
  failed.status = RowStatus::not_computable;
  f.results = {ok, failed};
  return f;
}

// Takes the writer through its order of calls, begin, one write per row, end, and reads the text
// only after end, when the table is complete.
std::string written(const Fixture& f, Format format, Solve solve) {
  std::ostringstream out;
  TableWriter writer(format, f.grid, solve, out);
  writer.begin();
  for (std::size_t i = 0; i < f.rows.size(); ++i) writer.write(f.rows[i], f.results[i]);
  writer.end();
  return out.str();
}

TEST(TableWriter, AlignsTheTextTableAndMarksMissingResults) {
  // Numbers are set to the right, so the 19 characters of 0.30000000000000004 widen the whole ror
  // column. The failed row has a dash for power and sparse but keeps its counts, which are known
  // without the power.
  EXPECT_EQ(written(power_fixture(), Format::text, Solve::power),
            std::string(kTestLine) +
                "k  probg    c  or_e  or_g                  ror  ncases  ncontrols  total    power"
                "  sparse  status\n"
                "4    0.3  1.5   1.5     2                    2      51       76.5  127.5   .80000"
                "     yes  ok\n"
                "4    0.3  1.5   1.5     2  0.30000000000000004      51       76.5  127.5        -"
                "       -  not computable\n");
}

// Cuts a line at every separator and keeps empty fields, which stand for missing results:
// "51,,yes" gives "51", "" and "yes". It knows no quoting, so it suits only tables whose fields
// hold no separator.
std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = line.find(separator, start);
    // Without a further separator the length is npos, which takes the rest of the line as the last
    // field.
    fields.push_back(line.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// Reads a field as a double with from_chars, which ignores the locale and gives the nearest
// double. The pointer must reach the end of the field, so trailing characters such as a unit fail
// the test.
double number(const std::string& s) {
  double v = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_EQ(r.ptr, s.data() + s.size()) << s;
  return v;
}

TEST(TableWriter, CsvAndTsvReadBackToTheSameDoubles) {
  Fixture f = power_fixture();
  // One third and 0.1 * 3 have no short decimal form, so a writer that dropped digits would read
  // back as another double.
  f.results[0].power = 1.0 / 3.0;
  f.results[0].ncontrols = 0.1 * 3;
  for (Format format : {Format::csv, Format::tsv}) {
    const char sep = format == Format::csv ? ',' : '\t';
    std::istringstream in(written(f, format, Solve::power));
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, format == Format::csv
                        ? "k,probg,c,or_e,or_g,ror,ncases,ncontrols,total,power,sparse,test,"
                          "approximation,tail,alpha,size,status"
                        : "k\tprobg\tc\tor_e\tor_g\tror\tncases\tncontrols\ttotal\tpower\tsparse"
                          "\ttest\tapproximation\ttail\talpha\tsize\tstatus");
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) rows.push_back(split(line, sep));
    // These two must hold before fields are taken by index below.
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[0].size(), kColumnCount);
    EXPECT_EQ(number(rows[0][1]), 0.3);
    EXPECT_EQ(number(rows[1][5]), 0.1 + 0.2);
    EXPECT_EQ(number(rows[0][7]), 0.1 * 3);
    EXPECT_EQ(number(rows[0][8]), 127.5);
    EXPECT_EQ(number(rows[0][9]), 1.0 / 3.0);
    EXPECT_EQ(rows[0][10], "yes");
    EXPECT_EQ(rows[0][11], "wald");
    EXPECT_EQ(rows[0][12], "fixed");
    EXPECT_EQ(rows[0][13], "both");
    EXPECT_EQ(number(rows[0][14]), 0.05);
    EXPECT_EQ(number(rows[0][15]), 0.05);
    EXPECT_EQ(rows[0][16], "ok");
    // A missing result is an empty field here, not the dash of the text table and not a zero.
    EXPECT_EQ(rows[1][9], "");
    EXPECT_EQ(rows[1][10], "");
    EXPECT_EQ(rows[1][16], "not computable");
  }
}

TEST(TableWriter, JsonIsAnArrayOfOneObjectPerRowWithNullForMissingResults) {
  Fixture f = power_fixture();
  f.results[0].power = 1.0 / 3.0;
  // ordered_json keeps the keys as they were written; the plain json type sorts them, which would
  // make the comparison of the column order below meaningless.
  const nlohmann::ordered_json doc =
      nlohmann::ordered_json::parse(written(f, Format::json, Solve::power));
  ASSERT_TRUE(doc.is_array());
  ASSERT_EQ(doc.size(), 2u);
  std::vector<std::string> keys;
  for (const auto& item : doc[0].items()) keys.push_back(item.key());
  EXPECT_EQ(keys, std::vector<std::string>(kColumns.begin(), kColumns.end()));
  // Whole numbers must be written as 4 and 51, since 4.0 would be read as a floating-point number.
  EXPECT_TRUE(doc[0]["k"].is_number_integer());
  EXPECT_TRUE(doc[0]["ncases"].is_number_integer());
  EXPECT_EQ(doc[0]["power"].get<double>(), 1.0 / 3.0);
  EXPECT_EQ(doc[1]["ror"].get<double>(), 0.1 + 0.2);
  // JSON has a true boolean where the other formats write yes.
  EXPECT_EQ(doc[0]["sparse"], true);
  // The key has to be there with the value null: doc is const, so indexing cannot add a missing
  // key.
  EXPECT_TRUE(doc[1]["power"].is_null());
  EXPECT_TRUE(doc[1]["sparse"].is_null());
  EXPECT_EQ(doc[1]["status"], "not computable");
}

TEST(TableWriter, ASearchThatFailsLeavesItsCountsOutAndOneThatConvergesWritesIntegers) {
  Fixture f = power_fixture();
  // A new grid is needed because the old one has ncases set; here the target power takes its place
  // and the numbers of cases are what is solved for.
  f.grid = Grid();
  f.grid.set(Param::k, {4});
  f.grid.set(Param::probg, {0.3});
  f.grid.set(Param::c, {1.5});
  f.grid.set(Param::oretb, {1.5});
  f.grid.set(Param::orgtb, {2});
  f.grid.set(Param::orintb, {2, 0.5});
  f.grid.set(Param::power0, {0.8});
  // The rows of the fixture came from the old grid and are made again from this one.
  f.rows = {f.grid.row(0), f.grid.row(1)};
  f.results[0].ncases = 869;
  // 1.5 times 869 is 1303.5, of which the whole part is kept; the total is then 869 + 1303 = 2172.
  f.results[0].ncontrols = 1303;
  f.results[0].total = 2172;
  // This result still carries the fixture's counts and power, so the nulls and empty fields
  // expected below follow from the status alone.
  f.results[1].status = RowStatus::unreachable;
  const nlohmann::json doc = nlohmann::json::parse(written(f, Format::json, Solve::sample_size));
  // dump gives the number as JSON text, which tells 1303 from 1303.0; comparing values would not.
  EXPECT_EQ(doc[0]["ncontrols"].dump(), "1303");
  EXPECT_EQ(doc[0]["total"].dump(), "2172");
  EXPECT_TRUE(doc[1]["ncases"].is_null());
  // The target stays on the row that could not reach it.
  EXPECT_EQ(written(f, Format::csv, Solve::sample_size),
            "k,probg,c,or_e,or_g,ror,ncases,ncontrols,total,target,power,sparse,test,"
            "approximation,tail,alpha,size,status\n"
            "4,0.3,1.5,1.5,2,2,869,1303,2172,0.8,0.8000000000000004,yes,wald,fixed,both,0.05,"
            "0.05,ok\n"
            "4,0.3,1.5,1.5,2,0.5,,,,0.8,,,wald,fixed,both,0.05,0.05,unreachable\n");
}

// c = 1e300 with 2^31 - 1 cases: the controls and the total overflow.
TEST(TableWriter, AnOverflowingCountIsLeftOutAndNeverWrittenAsInf) {
  Fixture f = power_fixture();
  // Set by hand, as nothing is computed here. The product would be about 2.1e309, above the
  // largest double of about 1.8e308.
  f.results[1].ncontrols = std::numeric_limits<double>::infinity();
  f.results[1].total = std::numeric_limits<double>::infinity();
  for (Format format : {Format::text, Format::csv, Format::tsv, Format::json}) {
    const std::string out = written(f, format, Solve::power);
    // No column name, status or test line contains these letters, so a match can come only from a
    // number.
    EXPECT_EQ(out.find("inf"), std::string::npos) << out;
  }
  // After the 51 cases come four empty fields: ncontrols, total, power and sparse.
  EXPECT_NE(written(f, Format::csv, Solve::power)
                .find("0.30000000000000004,51,,,,,wald,fixed,both,0.05,0.05,not computable"),
            std::string::npos);
  const nlohmann::json doc = nlohmann::json::parse(written(f, Format::json, Solve::power));
  EXPECT_TRUE(doc[1]["ncontrols"].is_null());
}

// The first row simulated, the second (not computable) without a simulated power.
std::string written_simulated(const Fixture& f, Format format) {
  RowSimulation simulated;
  simulated.done = true;
  simulated.power = 0.8125;
  // About 0.0052083, which the text table rounds to .00521 and CSV writes in full.
  simulated.power_se = 1.0 / 3.0 / 64.0;
  simulated.failed = 17;
  std::ostringstream out;
  // The last argument adds the simulated columns, for all rows alike, so a row without a
  // simulation still has to fill them.
  TableWriter writer(format, f.grid, Solve::power, out, true);
  writer.begin();
  writer.write(f.rows[0], f.results[0], simulated);
  // A default RowSimulation stands for a row that was not simulated; its cells must come out
  // empty, not as zeros.
  writer.write(f.rows[1], f.results[1], RowSimulation{});
  writer.end();
  return out.str();
}

TEST(TableWriter, SimulatedColumnsStandBeforeTheStatusAndAreEmptyWithoutASimulation) {
  const Fixture f = power_fixture();
  EXPECT_EQ(written_simulated(f, Format::text),
            std::string(kTestLine) +
                "k  probg    c  or_e  or_g                  ror  ncases  ncontrols  total    power"
                "  sparse  sim_power   sim_se  sim_failed  status\n"
                "4    0.3  1.5   1.5     2                    2      51       76.5  127.5   .80000"
                "     yes     .81250   .00521          17  ok\n"
                "4    0.3  1.5   1.5     2  0.30000000000000004      51       76.5  127.5        -"
                "       -          -        -           -  not computable\n");
  // In the second row five fields are empty after the total: power, sparse and the three simulated
  // ones.
  EXPECT_EQ(
      written_simulated(f, Format::csv),
      "k,probg,c,or_e,or_g,ror,ncases,ncontrols,total,power,sparse,sim_power,sim_se,sim_failed,"
      "test,approximation,tail,alpha,size,status\n"
      "4,0.3,1.5,1.5,2,2,51,76.5,127.5,0.8000000000000004,yes,0.8125,0.005208333333333333,17,"
      "wald,fixed,both,0.05,0.05,ok\n"
      "4,0.3,1.5,1.5,2,0.30000000000000004,51,76.5,127.5,,,,,,wald,fixed,both,0.05,0.05,not "
      "computable\n");
  const nlohmann::ordered_json doc =
      nlohmann::ordered_json::parse(written_simulated(f, Format::json));
  std::vector<std::string> keys;
  for (const auto& item : doc[0].items()) keys.push_back(item.key());
  // The end of a range is exclusive, so + 1 takes sparse in. That gives 11 names, then the 3
  // simulated ones, then the remaining 6 from test to status.
  std::vector<std::string> expected(kColumns.begin(), kColumns.begin() + kSparseColumn + 1);
  expected.insert(expected.end(), kSimulationColumns.begin(), kSimulationColumns.end());
  expected.insert(expected.end(), kColumns.begin() + kSparseColumn + 1, kColumns.end());
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(doc[0]["sim_se"].get<double>(), 1.0 / 3.0 / 64.0);
  EXPECT_EQ(doc[0]["sim_failed"].get<int>(), 17);
  EXPECT_TRUE(doc[1]["sim_power"].is_null());
  EXPECT_TRUE(doc[1]["sim_se"].is_null());
  EXPECT_TRUE(doc[1]["sim_failed"].is_null());
}

TEST(ParseFormat, KnowsTheFourFormatsAndNothingElse) {
  // The format comes back through this argument, and the return value says whether the name was
  // known.
  Format f = Format::text;
  EXPECT_TRUE(parse_format("csv", f));
  EXPECT_EQ(f, Format::csv);
  EXPECT_TRUE(parse_format("json", f));
  EXPECT_EQ(f, Format::json);
  // Names are compared by case, and an empty name is refused rather than taken as a default.
  EXPECT_FALSE(parse_format("CSV", f));
  EXPECT_FALSE(parse_format("", f));
}

}  // namespace
}  // namespace gxeplan::table
