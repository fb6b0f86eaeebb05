/*
 * Turns the tables of parameters, settings, tests and solves into text for two manuals and an R
 * source: it fills the marks of a groff page and of an Rd page, and writes the R functions whole.
 * The R functions and the Rd usage both take their argument lists from signature(), which merges a
 * solve's pair with arguments(), so what is documented matches what is defined. Pages are copied
 * and their marks replaced one after another by fill(). Nothing is kept between calls; each one
 * reads the tables again.
 */
#include "table/reference.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "solve/parameters.h"
#include "solve/solve.h"
#include "solve/tests.h"
#include "solve/value_list.h"

namespace gxeplan::table {
namespace {

// An option's name as the manual writes it, its hyphens as groff's minus signs.
std::string groff_minus(std::string_view name) {
  // A minus sign takes a backslash in groff, so "a-b" becomes "a\-b"; other characters pass
  // unchanged.
  std::string out;
  for (char ch : name) out += ch == '-' ? std::string("\\-") : std::string(1, ch);
  return out;
}

// Replaces the first occurrence only, and a page without the mark is left as it is, with no error.
// Later calls search the text already put in as well, so no inserted text may contain a mark still
// to be filled.
void fill(std::string& page, std::string_view mark, const std::string& text) {
  const std::size_t at = page.find(mark);
  if (at != std::string::npos) page.replace(at, mark.size(), text);
}

// An argument of the faces: a parameter or a setting, by its rank.
struct Argument {
  int rank;
  std::string keyword;
  std::string r_default;  // "" for none
  std::string doc;
};

// Parameters of rank 0 are left out, while every setting is taken whatever its rank. The sort is
// stable: at equal rank parameters come before settings, and each kind keeps the order of its
// table.
std::vector<Argument> arguments() {
  std::vector<Argument> all;
  for (const ParamSpec& p : parameters()) {
    if (p.argument_rank == 0) continue;
    std::string value = "NULL";
    // The default is written as an R literal: a name in double quotes, a number in its shortest
    // form. Without default_in_faces the argument stays NULL.
    if (p.default_in_faces) {
      value = p.kind == ValueKind::names ? "\"" + std::string(name_of(p.id, p.fallback)) + "\""
                                         : shortest(p.fallback);
    }
    all.push_back({p.argument_rank, std::string(p.keyword), value, doc_of(p)});
  }
  for (const SettingSpec& s : settings()) {
    all.push_back({s.argument_rank, std::string(s.keyword), s.flag ? "FALSE" : "NULL", s.doc});
  }
  std::stable_sort(all.begin(), all.end(),
                   [](const Argument& a, const Argument& b) { return a.rank < b.rank; });
  return all;
}

// "name(a, b, ...)" wrapped at 90 columns under its opening parenthesis.
std::string vector_of(std::string_view name, const std::vector<std::string>& parts) {
  // As wide as the name and its parenthesis, so that continued lines start under the first part:
  // for the name "c" it is two spaces.
  const std::string indent(name.size() + 1, ' ');
  std::string out;
  std::string line = std::string(name) + "(";
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const std::string part = parts[n] + (n + 1 < parts.size() ? "," : ")");
    // The 1 is the space that would go before the part: a line of 80 takes a part of 9, comma
    // included, to reach 90, and breaks before one of 10. A line holding nothing beyond the
    // opening or the indent is never broken, so an overlong part runs past the limit instead of
    // leaving an empty line. The parts must not be empty, since the closing parenthesis comes with
    // the last one.
    if (line.size() + 1 + part.size() > 90 && line.size() > indent.size()) {
      out += line + "\n";
      line = indent;
    } else if (line.back() != '(' && line != indent) {
      line += ' ';
    }
    line += part;
  }
  return out + line;
}

// The keywords of a solve's pair: the binary outcome's two, then the quantitative one's.
std::vector<std::string> pair_keywords(const SolveSpec& solve) {
  std::vector<std::string> keywords;
  for (Param p : solve_arguments(solve)) keywords.emplace_back(parameter(p).keyword);
  return keywords;
}

// "name(a = NULL, b = NULL, c = NULL, ...)": the function's arguments, the binary outcome's
// pair first, where a call by position has always found it, and the quantitative one's
// last, so that no argument moves.
std::string signature(std::string_view name, const SolveSpec& solve) {
  const std::vector<std::string> pair = pair_keywords(solve);
  std::vector<std::string> parts;
  for (std::size_t n = 0; n < 2 && n < pair.size(); ++n) parts.push_back(pair[n] + " = NULL");
  for (const Argument& a : arguments()) parts.push_back(a.keyword + " = " + a.r_default);
  // Starts where the first loop stopped: a solve with four keywords has two before the shared
  // arguments and two after; one with two adds nothing here.
  for (std::size_t n = 2; n < pair.size(); ++n) parts.push_back(pair[n] + " = NULL");
  return vector_of(name, parts);
}

// Code between backquotes as Rd's \code{}; Rd's specials escaped.
std::string rd_text(std::string_view doc) {
  // Each backquote switches between opening and closing, so they must come in pairs or a brace
  // stays open. Specials are escaped inside code too: `a%` becomes \code{a\%}.
  std::string out;
  bool code = false;
  for (char ch : doc) {
    if (ch == '`') {
      out += code ? "}" : "\\code{";
      code = !code;
    } else if (ch == '%' || ch == '{' || ch == '}' || ch == '\\') {
      out += '\\';
      out += ch;
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace

std::string filled_manual(std::string_view page) {
  std::vector<const ParamSpec*> shown;
  for (const ParamSpec& p : parameters()) {
    if (!p.manual.empty()) shown.push_back(&p);
  }
  // Entries follow shown_rank, whereas the usage and the row order below keep the order of the
  // parameter table.
  std::stable_sort(shown.begin(), shown.end(), [](const ParamSpec* a, const ParamSpec* b) {
    return a->shown_rank < b->shown_rank;
  });
  std::string entries;
  for (const ParamSpec* p : shown) entries += ".TP\n" + with_rule(*p, p->manual, true);
  std::string tests_text;
  for (const TestSpec& t : tests()) tests_text += ".TP\n" + std::string(t.manual);
  std::string usage;
  for (const ParamSpec& p : parameters()) {
    if (!p.manual_usage.empty()) usage += (usage.empty() ? "" : "\n") + std::string(p.manual_usage);
  }
  std::string order;
  std::string given;
  std::string always;
  std::string trait;
  NameChoice binary;
  // The choice against which taken() is asked below: a column that applies under a binary outcome
  // is told apart from one that does not.
  binary[index_of(Param::outcome)] = {static_cast<int>(Outcome::binary)};
  for (const ParamSpec& p : parameters())
    order += (order.empty() ? "" : ", ") + groff_minus(p.option);
  // The columns in the order they stand.
  std::vector<const ParamSpec*> by_rank;
  for (const ParamSpec& p : parameters()) by_rank.push_back(&p);
  std::stable_sort(by_rank.begin(), by_rank.end(), [](const ParamSpec* a, const ParamSpec* b) {
    return a->column_rank < b->column_rank;
  });
  for (const ParamSpec* column : by_rank) {
    const ParamSpec& p = *column;
    if (p.column_rank == 0 || p.group == ParamGroup::test) continue;
    // Sorts a column into one of three lists. One that is neither required unconditionally nor
    // marked column_when_taken goes to the given columns; of the rest, those taken with the binary
    // outcome go to the always columns and the others to the trait columns. Rank 0 and the test
    // group were skipped above.
    const bool every_row = (p.need == Need::required && p.takes == nullptr) || p.column_when_taken;
    std::string& list = !every_row ? given : taken(p, binary) ? always : trait;
    list += (list.empty() ? "" : ", ") + std::string(p.keyword);
  }
  std::string out(page);
  fill(out, "%DESIGN_USAGE%", usage);
  fill(out, "%ROW_ORDER%", order);
  fill(out, "%GIVEN_COLUMNS%", given);
  fill(out, "%ALWAYS_COLUMNS%", always);
  fill(out, "%TRAIT_COLUMNS%", trait);
  // The entries end in a newline, where the marks stand on lines of their own.
  if (!entries.empty()) entries.pop_back();
  if (!tests_text.empty()) tests_text.pop_back();
  fill(out, "%PARAMETER_ENTRIES%", entries);
  fill(out, "%TEST_ENTRIES%", tests_text);
  return out;
}

std::string r_functions() {
  std::string out =
      "# Written by gxeplan-reference from the tables of parameters, settings and tests of the\n"
      "# planner: the three solves of gxeplan-table as R functions.\n\n";
  for (const SolveSpec& solve : kSolves) {
    std::vector<std::string> pair;
    for (const std::string& keyword : pair_keywords(solve)) pair.push_back("\"" + keyword + "\"");
    std::vector<std::string> passed;
    for (const SettingSpec& s : settings()) {
      // Passed by name, as "keyword = keyword", so the R list carries the settings' names.
      passed.push_back(std::string(s.keyword) + " = " + std::string(s.keyword));
    }
    // vector_of closes only the innermost call, base::c or list; the text added after it closes
    // given_parameters and finishes the arguments of solve_plan. The outer call is part of the
    // name handed over, so continued lines align under the inner parenthesis.
    out += signature("gxe_" + std::string(solve.name) + " <- function", solve) + " {\n" +
           vector_of("  given <- given_parameters(environment(), base::c", pair) + ")\n" +
           vector_of("  solve_plan(given, list", passed) + ", \"" + std::string(solve.name) +
           "\", sys.call())\n}\n\n";
  }
  // In the order of the rows, as the planning tool reads its options.
  std::vector<std::string> design;
  std::vector<std::string> named;
  for (const ParamSpec& p : parameters()) {
    // The same filter as in arguments(), but without its sort: these vectors keep the table's
    // order, not that of the signature.
    if (p.argument_rank == 0) continue;
    design.push_back("\"" + std::string(p.keyword) + "\"");
    if (p.kind == ValueKind::names) named.push_back("\"" + std::string(p.keyword) + "\"");
  }
  out += "# The parameters of every solve besides its pair; those whose values are names.\n";
  out += vector_of("design_parameters <- c", design) + "\n";
  out += vector_of("named_parameters <- c", named) + "\n";
  std::vector<std::string> flags;
  for (const SettingSpec& s : settings()) {
    if (s.flag) flags.push_back("\"" + std::string(s.keyword) + "\"");
  }
  out += "# The settings that are flags, TRUE or FALSE.\n";
  out += vector_of("flag_settings <- c", flags) + "\n";
  return out;
}

std::string filled_rd(std::string_view page) {
  std::string usage;
  for (const SolveSpec& solve : kSolves) {
    if (!usage.empty()) usage += "\n\n";
    usage += signature("gxe_" + std::string(solve.name), solve);
  }
  std::string items;
  // Written out here, while the usage takes its pairs from kSolves: a parameter of rank 0 added to
  // a solve's pair appears in the usage by itself but gets an item only when it is added to this
  // list. One list for all solves gives a shared parameter a single item.
  for (Param p : {Param::ncases, Param::orintb, Param::power0, Param::nsubjects, Param::beta_ge}) {
    items += "  \\item{" + std::string(parameter(p).keyword) + "}{" +
             rd_text(doc_of(parameter(p))) + "}\n";
  }
  for (const Argument& a : arguments()) {
    items += "  \\item{" + a.keyword + "}{" + rd_text(a.doc) + "}\n";
  }
  if (!items.empty()) items.pop_back();
  std::string out(page);
  fill(out, "%USAGE%", usage);
  fill(out, "%ARGUMENTS%", items);
  return out;
}

}  // namespace gxeplan::table
