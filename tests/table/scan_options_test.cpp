// The options of a genome-wide scan and of where the frequencies hold: their refusals word
// for word, the columns a scan adds and only a scan has, the rows a screening's test
// cannot take, and the bias a common disease gives the case-only and empirical-Bayes
// estimates.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "table/run_table.h"
#include "tests/table/in_process_table.h"

namespace gxeplan::table {
namespace {

using Outcome = TableOutcome;

// A carrier genotype by a binary exposure, with the options given after it.
Outcome table(const std::vector<std::string>& more) {
  std::vector<std::string> args = {
      "--probg", "0.25", "--exposure", "binary", "--exposure-prev", "0.3", "--c",      "1",
      "--or-e",  "1.3",  "--or-g",     "1.2",    "--ror",           "1.6", "--ncases", "2000"};
  args.insert(args.end(), more.begin(), more.end());
  return run_in_process(args);
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ScanOptions, AreRefusedWithWhatTheyNeed) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--alpha-screen", "1e-3"},
       "--alpha-screen needs --screen marginal, correlation, chisq or cocktail: it is the level "
       "of a screening's first step"},
      {{"--screen", "none,marginal"}, "--alpha-screen is required for --screen none,marginal"},
      {{"--screen", "first", "--alpha-screen", "1e-3"},
       "--screen: 'first' is not one of none, marginal, correlation, chisq, cocktail"},
      {{"--screen", "marginal", "--alpha-screen", "1"},
       "--alpha-screen: 1 is not a valid value (0 < alpha-screen < 1)"},
      {{"--snps", "0.5"},
       "--snps: 0.5 is not a valid value (snps a whole number from 1 to 1000000000)"},
      {{"--allow-inflated"},
       "--allow-inflated computes a screening that does not keep the family-wise level and "
       "needs --screen"},
      {{"--prevalence", "0.1"},
       "--prevalence needs --ge-independence population: with genotype and exposure "
       "independent among controls the case-control data do not depend on the disease's "
       "prevalence"},
      {{"--ge-independence", "controls,population"}, "--ge-independence takes one value"},
      {{"--ge-independence", "population", "--prevalence", "1"},
       "--prevalence: 1 is not a valid value (0 <= prevalence < 1)"},
      // No row keeps the level: refused as a whole, by name.
      {{"--screen", "correlation", "--alpha-screen", "1e-3", "--test", "case-only", "--snps",
        "1e4"},
       "--screen correlation with --test case-only does not keep the family-wise level: a SNP "
       "without interaction passes the screening and the test together (Dai et al. 2012); give "
       "--allow-inflated to compute it anyway"},
      {{"--screen", "cocktail", "--alpha-screen", "1e-3", "--test", "joint"},
       "--test joint tests the genotype's main effect with the interaction, which a screening "
       "looks at too: it takes --screen none only"},
      // Where the other features meet a scan: each refused by name.
      {{"--screen", "marginal", "--alpha-screen", "1e-3", "--exposure-sensitivity", "0.8"},
       "--screen, --test eb and --prevalence are planned for a genotype and an exposure "
       "measured without error and the coding analysed: give the error options at their "
       "defaults, or --screen none, another test and a rare disease"},
      {{"--test", "eb", "--exposure-specificity", "0.9"},
       "--screen, --test eb and --prevalence are planned for a genotype and an exposure "
       "measured without error and the coding analysed: give the error options at their "
       "defaults, or --screen none, another test and a rare disease"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = table(args);
    EXPECT_EQ(r.status, kUsageStatus) << message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "gxeplan-table: " + message + "\n");
  }
}

// A scan's columns: alpha_snp where it has SNPs or a screening, pass where it screens; a
// table without either has neither.
TEST(ScanOptions, AScanHasItsColumnsAndATableOfOneSnpHasNone) {
  const Outcome scan = table(
      {"--screen", "none,marginal", "--alpha-screen", "1e-3", "--snps", "1e4", "--format", "csv"});
  ASSERT_EQ(scan.status, 0);
  const std::vector<std::string> rows = lines_of(scan.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0],
            "exposure,exposure_prev,probg,c,or_e,or_g,ror,ncases,ncontrols,total,power,pass,sparse,"
            "test,approximation,tail,alpha,snps,alpha_snp,screen,alpha_screen,size,status");
  EXPECT_NE(rows[1].find(",1,no,wald,fixed,both,0.05,10000,5e-06,none,0.001,0.05,ok"),
            std::string::npos)
      << rows[1];
  EXPECT_NE(rows[2].find(",no,wald,fixed,both,0.05,10000,5e-06,marginal,0.001,0.05,ok"),
            std::string::npos)
      << rows[2];
  const Outcome snps = table({"--snps", "1e6", "--format", "csv"});
  EXPECT_EQ(lines_of(snps.out)[0],
            "exposure,exposure_prev,probg,c,or_e,or_g,ror,ncases,ncontrols,total,power,sparse,"
            "test,approximation,tail,alpha,snps,alpha_snp,size,status");
  const Outcome one = table({"--format", "csv"});
  EXPECT_EQ(lines_of(one.out)[0],
            "exposure,exposure_prev,probg,c,or_e,or_g,ror,ncases,ncontrols,total,power,sparse,"
            "test,approximation,tail,alpha,size,status");
  // The text table names a scan's settings given once, as it does the design's: the line
  // above its header names only the test, the tail and the level.
  const Outcome text = table({"--snps", "1e6", "--screen", "marginal", "--alpha-screen", "1e-4"});
  const std::vector<std::string> lines = lines_of(text.out);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(
      lines[1],
      "exposure  exposure_prev  probg  c  or_e  or_g  ror  ncases  ncontrols  total    power  "
      "   pass  sparse   snps  alpha_snp  screen    alpha_screen  status");
}

TEST(ScanOptions, ARowThatDoesNotKeepTheLevelSaysSoAndIsComputedWhenAllowed) {
  const std::vector<std::string> scan = {"--screen",       "marginal,correlation",
                                         "--alpha-screen", "1e-3",
                                         "--snps",         "1e4",
                                         "--test",         "eb",
                                         "--format",       "csv"};
  const Outcome refused = table(scan);
  ASSERT_EQ(refused.status, 0);
  std::vector<std::string> rows = lines_of(refused.out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[1].ends_with(",marginal,0.001,0.05,ok")) << rows[1];
  EXPECT_TRUE(
      rows[2].ends_with(",,,,eb,fixed,both,0.05,10000,5e-06,correlation,0.001,0.05,"
                        "correlation screening inflates eb"))
      << rows[2];
  std::vector<std::string> allowed = scan;
  allowed.push_back("--allow-inflated");
  rows = lines_of(table(allowed).out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[2].ends_with(",correlation,0.001,0.05,level inflated")) << rows[2];
}

// With the frequencies the population's, a common disease biases the case-only estimate
// (its cases' table mixes the controls' association in) and, less, the empirical-Bayes one;
// the case-control estimate keeps none.
TEST(ScanOptions, ACommonDiseaseShowsTheBiasOfTheEstimatesThatRestOnIndependence) {
  const Outcome r = table({"--ge-independence", "population", "--prevalence", "0,0.3", "--test",
                           "wald,case-only,eb", "--format", "csv"});
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> rows = lines_of(r.out);
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].substr(0, 57), "exposure,exposure_prev,probg,ge_independence,prevalence,c");
  const auto bias = [&](std::size_t row) {
    std::vector<std::string> cells;
    std::istringstream in(rows[row]);
    for (std::string cell; std::getline(in, cell, ',');) cells.push_back(cell);
    return std::stod(cells[13]);
  };
  EXPECT_EQ(bias(1), 0.0);  // wald, rare
  EXPECT_EQ(bias(2), 0.0);  // wald, 0.3
  EXPECT_EQ(bias(3), 0.0);  // case-only, rare
  EXPECT_LT(bias(4), -0.1);
  EXPECT_LT(bias(4), bias(6));
  EXPECT_LT(bias(6), -0.01);
  EXPECT_LT(std::fabs(bias(5)), 1e-12);  // eb, rare: by symmetry
}

}  // namespace
}  // namespace gxeplan::table
