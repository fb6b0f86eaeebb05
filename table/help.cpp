/*
 * Builds the program's help and its shorter usage text from fixed blocks and from the tables of
 * parameters, settings and tests. make_help() joins the pieces in the order shown: entries() gives
 * the option lines of chosen groups, rows_and_columns() the closing paragraphs, and wrapped()
 * breaks generated text into lines. Limits written by hand in the fixed blocks are compared with
 * the program's constants by the static_asserts near the end, so changing one without the other
 * stops the build. help_text() builds the whole once and keeps it, while usage_text() builds its
 * part at each call.
 */
#include "table/help.h"

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "batch/interrupt.h"
#include "batch/parallel_rows.h"
#include "engine/state/study_input.h"
#include "plan/plan_chart.h"
#include "plot/chart_size.h"
#include "plot/layout.h"
#include "solve/parameters.h"
#include "solve/simulate_row.h"
#include "solve/tests.h"
#include "solve/value_list.h"

namespace gxeplan::table {
namespace {

// The parts of the help that are no option of the study: they say how the options go
// together. The options' own lines come from the tables of parameters, settings and tests.
constexpr std::string_view kUsage =
    "Usage: gxeplan-table DESIGN --c LIST --or-e LIST --or-g LIST\n"
    "         (--ncases LIST --ror LIST [--power P] | --power LIST --ror LIST\n"
    "          | --ncases LIST --power LIST)\n"
    "         [--test LIST] [--approximation LIST] [--tail LIST | --two-sided]\n"
    "         [--alpha LIST] [--snps LIST] [--screen LIST --alpha-screen LIST\n"
    "          [--allow-inflated]] [--format text|csv|tsv|json] [-o FILE]\n"
    "         [--plot FILE [--plot-size WxH] [--plot-title T] [--plot-subtitle T]]\n"
    "         [--simulate N [--seed S] [--simulate-size]] [--threads T]\n"
    "       gxeplan-table DESIGN --outcome quantitative [--beta-g LIST]\n"
    "         [--beta-e LIST] [--sd-residual LIST]\n"
    "         (--nsubjects LIST --beta-ge LIST [--power P] | --power LIST\n"
    "          --beta-ge LIST | --nsubjects LIST --power LIST)\n"
    "         [the test, output and simulation options as above]\n";

// How the parameters of the design go together, from the named parameters' tables.
std::string design_usage() {
  // Works in two passes: the usages are first joined with their line breaks as they are, then each
  // break is given its indent. A usage "A" followed by "\nB" becomes "A,\nB", and B then starts
  // under A.
  std::string usage;
  for (const ParamSpec& p : parameters()) {
    // This must come before front(), which is undefined on an empty view. A parameter without a
    // usage is left out of the DESIGN line.
    if (p.usage.empty()) continue;
    // A usage that starts a line of its own ends the line before at the comma.
    const bool own_line = p.usage.front() == '\n';
    usage += (usage.empty() ? "" : own_line ? "," : ", ") + std::string(p.usage);
  }
  std::string out = "DESIGN:  ";
  // The nine blanks are the width of "DESIGN:  ", so that continued lines start under the first
  // usage. They have to change together with that label.
  for (char ch : usage) out += ch == '\n' ? std::string("\n         ") : std::string(1, ch);
  return out + "\n";
}

constexpr std::string_view kAbout =
    "\n"
    "Planning tables for case-control studies of gene-environment interaction: the\n"
    "power and sample size of the gxeplan calculator over a grid of study designs.\n"
    "\n"
    "Each LIST is a number (2), a comma list (1.5,2,3) or an inclusive range\n"
    "FROM:TO:STEP (0.1:0.3:0.1 gives 0.1, 0.2 and 0.3); a comma list may mix numbers\n"
    "and ranges. Frequencies are those among controls, or with --ge-independence\n"
    "population those of the population the controls come from (of the whole sample,\n"
    "for a quantitative outcome).\n"
    "\n";

constexpr std::string_view kSolved =
    "\n"
    "What is solved, by the options given:\n"
    "  --ncases, --ror    the power of the interaction test\n"
    "  --power, --ror     the numbers of cases and controls (the calculator's search)\n"
    "  --ncases, --power  the detectable interaction: the smallest ROR above 1 whose\n"
    "                     power reaches the target (ROR up to 1e6); for the lower\n"
    "                     tail the largest ROR below 1 (down to 1e-6)\n"
    "  --ncases, --ror and one --power with --plot: the power, with the target power\n"
    "                     drawn as a dashed line on the chart\n"
    "  --nsubjects and --beta-ge in place of --ncases and --ror, for a quantitative\n"
    "                     outcome: the same solves; the sample size is the fewest\n"
    "                     subjects whose power reaches the target, the detectable\n"
    "                     interaction the smallest |beta-ge| of the tail's sign\n"
    "                     (negative for the lower tail)\n";

// Ends right after its colon and line break because make_help() puts the entries of the trait
// group directly below it.
constexpr std::string_view kTrait =
    "\n"
    "A quantitative outcome, in place of --c, --or-e, --or-g, --ror and --ncases (the\n"
    "test is the t test of beta-ge, exact given the sample's covariates; lrt its F\n"
    "test, score its score test, joint the F test of beta-g and beta-ge together):\n";

// Laid out by hand and not passed through wrapped(). The static_asserts below search this text for
// exact phrases such as "may vary, with at most ", so rewording or rewrapping one of them needs
// the same change in its assert.
constexpr std::string_view kOutput =
    "\n"
    "Output:\n"
    "  --format F      text (an aligned table), csv, tsv, or json (an array of\n"
    "                  objects, one row per line); by default the ending of -o\n"
    "                  FILE chooses (.csv, .tsv, .json, anything else text), and\n"
    "                  standard output gets text\n"
    "  -o, --output FILE  write the table to FILE instead of standard output\n"
    "  --plot FILE     also draw the table as a chart, SVG, PNG or PDF by the\n"
    "                  ending of FILE (.svg, .png, .pdf): the power (the total\n"
    "                  sample size, the detectable ROR or beta-ge) against the\n"
    "                  number of cases (of subjects), or against the parameter\n"
    "                  that varies when they do not; one curve per value of a\n"
    "                  second parameter that varies; sparse rows shaded. At most\n"
    "                  two parameters may vary, with at most 12 curves and 100000\n"
    "                  rows. Under --simulate a power chart also shows each\n"
    "                  simulated power with its 95% Monte Carlo interval.\n"
    "  --plot-size WxH the chart's size, width x height with a unit: 3.5inx2.6in\n"
    "                  (a journal's column), 89mmx65mm, 10inx5.6in (a slide) or\n"
    "                  1200x800px (a PNG's pixels); each side from 2 to 20 in.\n"
    "                  The text is sized for it, at least 7 pt. Default\n"
    "                  600ptx390pt; a PNG has 300 pixels per inch.\n"
    "  --plot-title T  the chart's title in place of its own; '' for none\n"
    "  --plot-subtitle T  the line under it (the fixed parameters and the test)\n"
    "                  in place of its own; '' for none\n"
    "  -h, --help      print this help and exit\n"
    "  --version       print the version and exit\n"
    "\n";

// The first line and the one with status 130 are also searched by the asserts, the latter across
// its line break: moving the break between "with" and "status" stops the build.
constexpr std::string_view kThreads =
    "  --threads T     compute rows on T threads, 0 to 256 (default 0: one per\n"
    "                  core); the output is the same for every T\n"
    "On a terminal, a run longer than a second shows a progress bar on standard\n"
    "error, counting rows, or studies under --simulate. Ctrl-C stops the run with\n"
    "status 130 and leaves no file of --output or --plot; SIGTERM, SIGHUP,\n"
    "SIGPIPE and the other stop signals do the same, with 128 + the signal.\n"
    "\n";

constexpr std::string_view kEnd =
    "\n"
    "Exit status: 0 the table (and chart) were written; 1 a file or standard output\n"
    "could not be written (a message naming it on standard error), or the memory ran\n"
    "out; 2 the options could not be used, or no row's test can take its design (a\n"
    "message on standard error, nothing written); 128 + the signal that stopped the\n"
    "run: 130 Ctrl-C, 143 SIGTERM, 129 SIGHUP, 141 SIGPIPE.\n";

// Words wrapped greedily into lines of at most kHelpWidth characters, the first after
// first and the others after next (a word longer than a line stands alone).
constexpr std::size_t kHelpWidth = 79;

std::string wrapped(std::string_view first, std::string_view next, std::string_view words,
                    std::size_t width = kHelpWidth) {
  std::string out;
  std::string line(first);
  // True while the line holds only its prefix. The next word then goes in without a blank and
  // without a width test, so a prefix must bring its own trailing blanks, and a word longer than
  // the line is placed once instead of being moved down for ever.
  bool empty = true;
  std::size_t start = 0;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string_view::npos) end = words.size();
    const std::string_view word = words.substr(start, end - start);
    // Steps over the blank. After the last word start is one past the size, which ends the loop.
    // With no words at all the result is the first prefix and a line break.
    start = end + 1;
    // The 1 is the blank before the word. At width 79, a line of 70 characters still takes a word
    // of 8 (70 + 1 + 8 = 79), while one of 9 starts a new line.
    if (!empty && line.size() + 1 + word.size() > width) {
      out += line + '\n';
      line = std::string(next);
      empty = true;
    }
    line += (empty ? "" : " ") + std::string(word);
    empty = false;
  }
  return out + line + '\n';
}

// The --test entry: each test's phrase, "or" before the last.
std::string test_help() {
  // Two tests read "a, or b" and three "a, b, or c"; the comma stays before "or" in both cases.
  std::string words;
  const std::span<const TestSpec> all = tests();
  for (std::size_t n = 0; n < all.size(); ++n) {
    if (n > 0) words += n + 1 == all.size() ? ", or " : ", ";
    words += all[n].help;
  }
  // Both prefixes are 18 characters wide, the column at which the descriptions in the fixed output
  // block start too.
  return wrapped("  --test T        ", "                  ", words);
}

// A setting's lines; the simulation's is one paragraph naming each test's analysis.
std::string setting_help(const SettingSpec& s) {
  if (s.id != Setting::simulate) return s.help;
  std::string analyses;
  std::string trait;
  const std::span<const TestSpec> all = tests();
  for (std::size_t n = 0; n < all.size(); ++n) {
    analyses +=
        (n == 0 ? "" : ", ") + std::string(all[n].simulated) + " for " + std::string(all[n].name);
    // A test without a linear analysis is named only in the first list. As the first tests may be
    // skipped this way, the separator below asks whether trait is still empty, where the list
    // above can go by n == 0.
    if (all[n].linear_analysis == nullptr) continue;
    trait += (trait.empty() ? "" : ", ") + std::string(all[n].linear_simulated) + " for " +
             std::string(all[n].name);
  }
  std::string text = s.help;
  const auto fill = [&](std::string_view mark, const std::string& words) {
    // Replaces the first occurrence of the mark. The mark must be in the text: if find() gives
    // npos, replace() throws std::out_of_range. The simulate setting's help therefore has to keep
    // both marks, spelled as below.
    text.replace(text.find(mark), mark.size(), words);
  };
  // The opening brace is part of the mark, so this search does not hit the end of "{trait
  // analyses}", and the two fills do not depend on their order.
  fill("{analyses}", analyses);
  fill("{trait analyses}", trait);
  constexpr std::string_view kLead = "  --simulate N    ";
  // The lead is cut from the text by its length alone and put back by wrapped() as the first
  // line's prefix. The setting's help must therefore start with exactly this lead: with a longer
  // or shorter one, the first line would lose letters or gain blanks.
  return wrapped(kLead, "                  ", std::string_view(text).substr(kLead.size()));
}

// The help lines of the options of the groups, in the order they are shown.
std::string entries(std::initializer_list<ParamGroup> groups) {
  // Each entry with its rank. Parameters and settings share one scale of ranks, so a setting can
  // stand between two parameters of the same call.
  std::vector<std::pair<int, std::string>> lines;
  // The groups only select entries. The order in which a caller lists them has no effect, since
  // the ranks alone decide the order of the lines.
  const auto in = [&](ParamGroup g) {
    return std::find(groups.begin(), groups.end(), g) != groups.end();
  };
  for (const ParamSpec& p : parameters()) {
    if (!in(p.group)) continue;
    lines.emplace_back(p.shown_rank, p.id == Param::test ? test_help() : with_rule(p, p.help));
  }
  for (const SettingSpec& s : settings()) {
    if (in(s.group)) lines.emplace_back(s.shown_rank, setting_help(s));
  }
  // The sort is stable so that entries of equal rank keep the order they were added in: parameters
  // before settings, each in the order of their table.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [rank, text] : lines) out += text;
  return out;
}

// The order of the rows, and the parameters that have a column only when given.
std::string rows_and_columns() {
  // The sentence built from this calls the first option the slowest to vary, so it holds only
  // while parameters() lists them in the order the grid runs through them.
  std::string order;
  for (const ParamSpec& p : parameters())
    order += (order.empty() ? "" : ", ") + std::string(p.option);
  std::string given;
  std::string always;
  // The test's columns are gathered apart because they stand after the power columns in the
  // sentence. A rank of 0 means no column. Pairs sort by rank and then by keyword, so ties do not
  // depend on the table's order.
  std::vector<std::pair<int, std::string_view>> test_ranked;
  for (const ParamSpec& p : parameters()) {
    if (p.column_rank != 0 && p.group == ParamGroup::test) {
      test_ranked.emplace_back(p.column_rank, p.keyword);
    }
  }
  std::sort(test_ranked.begin(), test_ranked.end());
  std::string test_columns;
  for (const auto& [rank, keyword] : test_ranked) {
    test_columns += (test_columns.empty() ? "" : " ") + std::string(keyword);
  }
  // Reasons are listed in three runs: those of the tests for a binary outcome, those for a
  // quantitative one, then the two-term statuses. Nothing removes duplicates, so a reason that two
  // tests share would be listed twice.
  std::string reasons;
  for (const TestSpec& t : tests()) {
    if (!t.inapplicable.empty())
      reasons += (reasons.empty() ? "" : ", ") + std::string(t.inapplicable);
  }
  // Kept out of reasons because the sentence introduces these with "in a scan".
  std::string scan_words;
  for (std::string_view reason : scan_reasons()) {
    scan_words += (scan_words.empty() ? "" : ", ") + std::string(reason);
  }
  for (const TestSpec& t : tests()) {
    if (!t.linear_inapplicable.empty())
      reasons += (reasons.empty() ? "" : ", ") + std::string(t.linear_inapplicable);
  }
  for (std::string_view status : two_terms_statuses()) {
    // The comma is added without asking whether reasons is empty, which relies on at least one
    // test above having given a reason.
    reasons += ", " + std::string(status);
  }
  // The binary outcome's columns of every row, and a quantitative one's.
  std::string trait;
  // A choice of names with the outcome set to binary, used below to ask of each parameter whether
  // a binary study takes it.
  NameChoice binary;
  binary[index_of(Param::outcome)] = {static_cast<int>(Outcome::binary)};
  // The columns in the order they stand.
  std::vector<const ParamSpec*> by_rank;
  // Pointers are sorted, so the table itself keeps its order, on which the sentence about the rows
  // depends. The stable sort leaves columns of equal rank as the table has them.
  for (const ParamSpec& p : parameters()) by_rank.push_back(&p);
  std::stable_sort(by_rank.begin(), by_rank.end(), [](const ParamSpec* a, const ParamSpec* b) {
    return a->column_rank < b->column_rank;
  });
  for (const ParamSpec* column : by_rank) {
    const ParamSpec& p = *column;
    // Parameters without a column are dropped here, and the test's columns are already in
    // test_columns.
    if (p.column_rank == 0 || p.group == ParamGroup::test) continue;
    // Sorts each column into one of three lists. A required parameter with no condition on when it
    // is taken, or one marked column_when_taken, goes to always if a binary study takes it and to
    // trait if not. Any other goes to given, even one that only a quantitative study takes.
    const bool every_row = (p.need == Need::required && p.takes == nullptr) || p.column_when_taken;
    if (every_row && !taken(p, binary)) {
      trait += (trait.empty() ? "" : " ") + std::string(p.keyword);
      continue;
    }
    // A reference, so that the two lines below extend the chosen list itself and not a copy.
    std::string& list = every_row ? always : given;
    list += (list.empty() ? "" : " ") + std::string(p.keyword);
  }
  // Three paragraphs, each wrapped by itself without a prefix. Neighbouring literals join with
  // nothing between them, so the blank at the end of one is what keeps two words apart. The row
  // limit and the inflated status are inserted from their constants and need no assert below.
  return wrapped("", "",
                 "Rows: every combination of the values, the first option varying slowest, in "
                 "the order " +
                     order + "; at most " + std::to_string(kMaxRows) + " rows.") +
         wrapped("", "",
                 "Columns: the design's options as given (" + given + "), then " + always +
                     " ror ncases ncontrols total, target (the power asked for, in sample-size "
                     "and detectable-ROR tables), power sparse, under --simulate sim_power "
                     "sim_se sim_failed, then " +
                     test_columns + " size, and status; for a quantitative outcome " + trait +
                     " beta_ge nsubjects in place of " + always +
                     " ror ncases ncontrols total. The text "
                     "table states a test, approximation, tail and level that do not vary in a "
                     "line above its header and shows only the varying ones as columns. A "
                     "scan (--snps or --screen) adds alpha_snp, alpha/snps, after snps, and a "
                     "screening pass, the SNP's probability of passing step 1, after power; "
                     "--prevalence or --ge-independence adds bias, that of the test's estimate "
                     "of log ROR, after it.") +
         wrapped("", "",
                 "status is ok, not computable, unreachable, too large, or for a row its test "
                 "cannot take the reason (" +
                     reasons + "; in a scan " + scan_words + "), or " +
                     std::string(kInflatedStatus) +
                     " for a scan that does not keep the level computed under --allow-inflated; "
                     "sparse is yes when some cell "
                     "(genotype by exposure level; a genotype, for a normal exposure) is expected "
                     "to hold fewer than 5 cases or 5 controls (5 subjects, for a quantitative "
                     "outcome).");
}

// The blocks carry their own blank lines: a heading after entries() starts with a line break,
// while "Simulation and long runs" needs none because the output block ends with an empty line. A
// parameter or setting whose group is in none of these calls gets no entry in the help.
std::string make_help() {
  return std::string(kUsage) + design_usage() + std::string(kAbout) +
         "The design (by default the calculator's: carrier genotype, exposure quantiles):\n" +
         entries({ParamGroup::genotype, ParamGroup::exposure}) + "\nStudy parameters:\n" +
         entries({ParamGroup::effects, ParamGroup::sample}) + std::string(kSolved) +
         std::string(kTrait) + entries({ParamGroup::trait}) +
         "\nThe test (each a list of names or values; every combination is a row):\n" +
         entries({ParamGroup::test}) + std::string(kOutput) + "Simulation and long runs:\n" +
         entries({ParamGroup::simulation}) + std::string(kThreads) + rows_and_columns() +
         std::string(kEnd);
}

// Whether text holds words followed at once by the decimal digits of n (and no more
// digits), so that a limit written out in the help is the limit the code applies.
constexpr bool states(std::string_view text, std::string_view words, std::uint64_t n) {
  // Twenty digits are enough for the largest 64-bit value, 18446744073709551615.
  char digits[20] = {};
  std::size_t count = 0;
  // The digits are stored last first, 256 as 6, 5, 2. The body runs before the test so that 0
  // gives one digit instead of none.
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  // Looks at every place where the words occur, since an early one may be followed by something
  // other than the number.
  for (std::size_t at = text.find(words); at != std::string_view::npos;
       at = text.find(words, at + 1)) {
    std::size_t next = at + words.size();
    bool same = true;
    // Reads the stored digits backwards, from the highest, against the text. When all match, next
    // stands just after the number, which is where the check below looks.
    for (std::size_t d = count; d-- > 0 && same; ++next) {
      same = next < text.size() && text[next] == digits[d];
    }
    // A further digit means a longer number: 25 is not found in "0 to 256", as the 6 follows. The
    // size is compared first so that a number at the very end of the text is not read past.
    if (same && (next == text.size() || text[next] < '0' || text[next] > '9')) return true;
  }
  return false;
}

// If the thread limit changes, the build stops here until the help says the new number. The other
// asserts do the same for the limits they name.
static_assert(states(kThreads, "compute rows on T threads, 0 to ", kMaxRowThreads));
static_assert(states(kOutput, "may vary, with at most ", kMaxChartCurves));
static_assert(states(kOutput, " curves and ", kMaxChartPoints));
static_assert(states(kOutput, "each side from ", static_cast<std::uint64_t>(kSmallestChartInches)));
// The smallest side is written into this phrase, so a change of that limit needs an edit here as
// well as in the help.
static_assert(states(kOutput, "each side from 2 to ",
                     static_cast<std::uint64_t>(kLargestChartInches)));
static_assert(states(kOutput, "at least ", static_cast<std::uint64_t>(plot::kLeastTextPoints)));
static_assert(states(kOutput, "a PNG has ", static_cast<std::uint64_t>(kPngPixelsPerInch)));
static_assert(states(kThreads, "Ctrl-C stops the run with\nstatus ", kInterruptedStatus));
static_assert(states(kEnd, "\nrun: ", kInterruptedStatus));
// The phrase is what stands before the number, so it names the signal listed before the one being
// checked: "Ctrl-C, " leads to 143, which is 128 + 15 for SIGTERM. Reordering the signals in the
// help means changing these phrases too.
static_assert(states(kEnd, "Ctrl-C, ", 128 + SIGTERM));
static_assert(states(kEnd, "SIGTERM, ", 128 + SIGHUP));
static_assert(states(kEnd, "SIGHUP, ", 128 + SIGPIPE));

}  // namespace

std::string_view help_text() {
  // Built at the first call, which the language makes safe between threads, and kept to the
  // program's end, so the view returned stays valid that long.
  static const std::string help = make_help();
  return help;
}

// The same two pieces that open the full help, so the usage shown alone and the one in the help
// cannot differ.
std::string usage_text() { return std::string(kUsage) + design_usage(); }

}  // namespace gxeplan::table
