/*
 * Runs LineReader over in-memory streams and checks the status and text that successive calls
 * give. The table tests go through read_all, which makes one call per expected step, so a repeated
 * kEnd in a table proves that the end stays. The length tests call the reader directly, once with
 * lines around the limit and once with a source that counts the characters taken from it.
 */
#include "dialogue/console/line_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace gxeplan {
namespace {

// What one call of next() gives: a line, or the end of the input.
struct Step {
  LineStatus status;
  std::string line;
};

const Step kEnd{LineStatus::end_of_input, ""};
Step line(std::string text) { return {LineStatus::ok, std::move(text)}; }

struct LineCase {
  const char* name;
  std::string input;
  std::vector<Step> steps;  // the end, once reached, is checked to stay
};

// The loop goes on after end_of_input, so that calls made past the end are compared too.
std::vector<Step> read_all(std::istream& in, std::size_t calls) {
  LineReader reader(in);
  std::vector<Step> steps;
  for (std::size_t i = 0; i < calls; ++i) {
    const LineStatus status = reader.next();
    // The text is read only on ok; any other status is stored with an empty text, which lets an
    // end step equal kEnd.
    steps.push_back({status, status == LineStatus::ok ? std::string(reader.line()) : ""});
  }
  return steps;
}

bool operator==(const Step& a, const Step& b) { return a.status == b.status && a.line == b.line; }

// GoogleTest finds this by argument-dependent lookup and uses it to print steps in a failed
// comparison.
void PrintTo(const Step& step, std::ostream* os) {
  *os << "{" << static_cast<int>(step.status) << ", \"" << step.line << "\"}";
}

TEST(LineReader, SplitsLinesAtLfCrAndCrLfAndStopsAtTheEnd) {
  const LineCase cases[] = {
      {"lf", "a\nb\n", {line("a"), line("b"), kEnd, kEnd}},
      {"lone cr", "a\rb\r", {line("a"), line("b"), kEnd, kEnd}},
      {"cr lf is one line end", "a\r\nb\r\n", {line("a"), line("b"), kEnd, kEnd}},
      {"empty line after cr lf", "x\r\n\r\n", {line("x"), line(""), kEnd, kEnd}},
      {"empty line after lf", "x\n\n", {line("x"), line(""), kEnd, kEnd}},
      {"cr before cr lf", "a\r\r\nb", {line("a"), line(""), line("b"), kEnd}},
      {"lf cr is two line ends", "\n\r", {line(""), line(""), kEnd, kEnd}},
      {"last line without line end", "a\nlast", {line("a"), line("last"), kEnd, kEnd}},
      {"empty stream", "", {kEnd, kEnd}},
      {"blanks are kept", "  s \t\n", {line("  s \t"), kEnd}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    EXPECT_EQ(read_all(in, c.steps.size()), c.steps);
  }
}

TEST(LineReader, LineEndingInCtrlZEndsTheInputForGood) {
  // Text before a closing Ctrl-Z is dropped with it: "0.8\x1A" gives the end, not "0.8". The octal
  // \032 is needed before b, which a hex escape would take as another digit.
  const LineCase cases[] = {
      {"ctrl-z line", "a\n\x1A\nb\n", {line("a"), kEnd, kEnd, kEnd}},
      {"ctrl-z after a value", "0.8\x1A\nb\n", {kEnd, kEnd}},
      {"ctrl-z without line end", "0.8\x1A", {kEnd, kEnd}},
      {"ctrl-z inside a line is a character", "a\032b\n", {line("a\032b"), kEnd}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::istringstream in(c.input);
    EXPECT_EQ(read_all(in, c.steps.size()), c.steps);
  }
}

TEST(LineReader, HoldsALineAsLongAsTheBufferAndRefusesALongerOne) {
  const std::string longest(kMaxLineLength, '7');
  // The line end does not count towards the limit: kMaxLineLength characters and "\r\n" fit, one
  // more character does not.
  std::istringstream in(longest + "\r\n" + longest + "8\r\nnext\n");
  LineReader reader(in);
  ASSERT_EQ(reader.next(), LineStatus::ok);
  EXPECT_EQ(reader.line(), longest);
  EXPECT_EQ(reader.next(), LineStatus::too_long);
}

// A source that never ends its line, like a device read as standard input.
class EndlessLine : public std::streambuf {
 public:
  std::size_t taken = 0;

 protected:
  // With no get area set, peeking comes here and consumes nothing; only uflow advances the count.
  int_type underflow() override { return traits_type::to_int_type('0'); }
  int_type uflow() override {
    ++taken;
    return traits_type::to_int_type('0');
  }
};

TEST(LineReader, RefusesAnEndlessLineWithoutReadingPastTheBuffer) {
  EndlessLine source;
  std::istream in(&source);
  LineReader reader(in);
  EXPECT_EQ(reader.next(), LineStatus::too_long);
  // The one extra character is what shows that the line does not fit.
  EXPECT_EQ(source.taken, kMaxLineLength + 1);
}

}  // namespace
}  // namespace gxeplan
