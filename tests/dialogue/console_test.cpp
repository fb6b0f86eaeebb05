/*
 * Drives the console's reads and writes over in-memory streams and pins the exact bytes, values
 * and exit statuses they give. Tables of cases go through check_reads, which presets the variable
 * to a sentinel and, after a success, reads once more to prove that the rest of the line was
 * dropped. Two stream buffers work as a pair to show what had been flushed when the input was
 * first asked for. A stop or an unreadable answer arrives as a thrown ProgramEnd, whose status the
 * tests can check.
 */
#include "dialogue/console/console.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>

namespace gxeplan {
namespace {

// The bytes input_failure writes for an error, with the code and reason it has.
std::string diagnostic(InputError error) {
  // Code and reason are looked up here; their literal values are pinned by the InputFailure test
  // further down.
  const InputErrorInfo info = input_error_info(error);
  return "\r\nrun-time error " + std::to_string(info.code) + ": READ(CON)\r\n- " +
         std::string(info.reason) + "\r\n";
}

// One read of a table: what the input holds and what the read must give. With neither a
// value nor an error the answer is null and the variable keeps its value.
template <typename T>
struct ReadCase {
  const char* name;
  std::string input;
  std::optional<T> value;
  // Decides how the case is checked: when it is set, the read must end the program and value is
  // not looked at.
  std::optional<InputError> error;

  static ReadCase gives(const char* name, std::string input, T value) {
    return {name, std::move(input), value, std::nullopt};
  }
  static ReadCase null_answer(const char* name, std::string input) {
    return {name, std::move(input), std::nullopt, std::nullopt};
  }
  static ReadCase fails(const char* name, std::string input, InputError error) {
    return {name, std::move(input), std::nullopt, error};
  }
};

// Runs the read on the case's input, then checks the variable, the streams and the exit
// status. A read that succeeds must leave the rest of its line unread by the next read, so
// its input is followed by a line holding `next`, which a second read must give.
template <typename T>
void check_reads(const ReadCase<T>* begin, const ReadCase<T>* end, void (*read)(Console&, T&),
                 T sentinel, T next, const char* next_line) {
  for (const ReadCase<T>* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    std::string input = c->input;
    // An input that must fail is left as it is: a line added to an empty one would turn the
    // expected end of file into a value.
    if (!c->error) {
      // The case's own line has to end first, or the next line would be glued to it: "0.8" and "7"
      // would read as 0.87. An input ending in '\r' is complete already, since a lone carriage
      // return ends a line too.
      if (input.empty() || (input.back() != '\n' && input.back() != '\r')) input += '\n';
      input = input + next_line + "\n";
    }
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    Console con(in, out, err);
    // The sentinel equals no value in the tables, so a variable left alone can be told from one
    // that was written.
    T v = sentinel;
    std::optional<int> status;
    try {
      read(con, v);
    } catch (const ProgramEnd& e) {
      status = e.status;
    }
    // No line was written before the read, so the read has no line end to add and out must stay
    // empty.
    EXPECT_EQ(out.str(), "");
    if (c->error) {
      EXPECT_EQ(status, std::optional<int>(1));
      EXPECT_EQ(err.str(), diagnostic(*c->error));
      // A failed read must not leave a half-read value behind.
      EXPECT_EQ(v, sentinel);
      continue;
    }
    // On failure this returns from check_reads, so the remaining cases of the table are not run.
    ASSERT_FALSE(status.has_value()) << err.str();
    EXPECT_EQ(v, c->value.value_or(sentinel));
    T second = sentinel;
    // For " 0.8 0.9 " the input is that line and then "7": the first read gives 0.8 and this one
    // must give 7. Getting 0.9 would mean that the rest of the first line had been kept.
    read(con, second);
    EXPECT_EQ(second, next);
  }
}

TEST(ReadReal, ReadsOneValueAndDiscardsTheRestOfItsLine) {
  using C = ReadCase<double>;
  // "1.5+2" is 1.5 times ten to the power 2, hence 150. A repeat count does not repeat the answer
  // for later reads: after "3*0.8" the second read must give 7, not 0.8 again. In "3* 0.8" the
  // blank right after the star makes the answer null, and the 0.8 is discarded with the line.
  const C cases[] = {
      C::gives("plain", "0.8", 0.8),
      C::gives("signed without leading digit", "+.8", 0.8),
      C::gives("E exponent", "8E-1", 0.8),
      C::gives("d exponent", "8d-1", 0.8),
      C::gives("followed by a comma", "0.8,", 0.8),
      C::gives("followed by a slash", "0.8/", 0.8),
      C::gives("second value discarded", " 0.8 0.9 ", 0.8),
      C::gives("tabs around", "\t0.8\t", 0.8),
      C::gives("blank lines passed over", "\n   \n\t\n0.8", 0.8),
      C::gives("cr lf blank lines passed over", "\r\n\r\n0.8\r\n", 0.8),
      C::gives("lone cr line ends", "\r \r0.8\r", 0.8),
      C::gives("repeat prefix", "3*0.8", 0.8),
      C::gives("huge repeat count", "99999999999*5", 5.0),
      C::gives("exponent as a bare sign", "1.5+2", 150.0),
      C::gives("whole number", "3", 3.0),
      C::gives("underflow", "1e-400", 0.0),
      C::gives("ctrl-z inside a line is no end", "0.8 \x1A x", 0.8),
      C::null_answer("comma", ","),
      C::null_answer("comma after blanks", "   ,0.8"),
      C::null_answer("slash", "/"),
      C::null_answer("repeat count alone", "3*"),
      C::null_answer("repeat count before a blank", "3* 0.8"),
  };
  check_reads(std::begin(cases), std::end(cases), &read_real, 42.0, 7.0, "7");
}

TEST(ReadReal, EndsTheProgramOnAnUnreadableAnswer) {
  using C = ReadCase<double>;
  // Ctrl-z counts as the end of the input when it begins a line or directly follows the value.
  // After a blank further along the line it is dropped with the rest, as the table of good answers
  // shows. The last case is one character longer than the limit.
  const C cases[] = {
      C::fails("word", "x", InputError::invalid_real),
      C::fails("infinity", "inf", InputError::invalid_real),
      C::fails("not a number", "nan", InputError::invalid_real),
      C::fails("missing exponent digit", "1.5e", InputError::invalid_real),
      C::fails("overflow", "1e999", InputError::real_overflow),
      C::fails("quoted", "'0.8'", InputError::invalid_number),
      C::fails("pair", "(1,2)", InputError::invalid_number),
      C::fails("zero repeat count", "0*0.8", InputError::repeat_not_positive),
      C::fails("two repeat prefixes", "2*3*4", InputError::repeat_twice),
      C::fails("empty input", "", InputError::end_of_file),
      C::fails("only blank lines", "\n  \r\n\t\n", InputError::end_of_file),
      C::fails("ctrl-z line", "\n\x1A\n0.8\n", InputError::end_of_file),
      C::fails("value ending in ctrl-z", "0.8\x1A", InputError::end_of_file),
      C::fails("too long", std::string(kMaxLineLength + 1, '1'), InputError::line_too_long),
  };
  check_reads(std::begin(cases), std::end(cases), &read_real, 42.0, 7.0, "7");
}

TEST(ReadInteger, ReadsSigned32BitIntegersOnly) {
  using C = ReadCase<std::int32_t>;
  // The range is symmetric: -2147483648 is refused as an overflow although std::int32_t could hold
  // it.
  const C cases[] = {
      C::gives("largest", "2147483647", 2147483647),
      C::gives("smallest", " -2147483647 ", -2147483647),
      C::gives("plus sign", "+5,", 5),
      C::gives("repeat prefix", "2*7 8", 7),
      C::null_answer("comma", ","),
      C::null_answer("slash after blank line", "\n /"),
      C::fails("two to the 31", "2147483648", InputError::integer_overflow),
      C::fails("minus two to the 31", "-2147483648", InputError::integer_overflow),
      C::fails("fraction", "2.5", InputError::invalid_integer),
      C::fails("exponent", "1E2", InputError::invalid_integer),
      C::fails("quoted", "'5'", InputError::invalid_number),
      C::fails("pair", "(1,2)", InputError::invalid_number),
      C::fails("zero repeat count", "0*5", InputError::repeat_not_positive),
      C::fails("empty input", "\n", InputError::end_of_file),
  };
  // The type is spelled out so that the literals -99 and 7 convert to it and take no part in
  // deducing T.
  check_reads<std::int32_t>(std::begin(cases), std::end(cases), &read_integer, -99, 7, "7");
}

TEST(ReadQuotedChar, TakesTheFirstCharacterOfAQuotedString) {
  using C = ReadCase<char>;
  // In "'''s'" the first apostrophe opens the string and the next two stand for one, so the text
  // is 's and its first character an apostrophe. A string with no text, closed or still open, has
  // no first character and is a null answer.
  const C cases[] = {
      C::gives("y", "'y'", 'y'),
      C::gives("word", "'Yes'", 'Y'),
      C::gives("after blanks and a blank line", "\n  'n' 'y'", 'n'),
      C::gives("repeat prefix", "2*'y'", 'y'),
      C::gives("doubled apostrophe", "'''s'", '\''),
      C::gives("open at the line end", "'y", 'y'),
      C::null_answer("empty string", "''"),
      C::null_answer("only an apostrophe", "'"),
      C::null_answer("comma", ","),
      C::fails("unquoted letter", "y", InputError::invalid_string),
      C::fails("number", "1", InputError::invalid_string),
      C::fails("empty input", "", InputError::end_of_file),
  };
  check_reads(std::begin(cases), std::end(cases), &read_quoted_char, '#', 'z', "'z'");
}

TEST(ReadFirstChar, TakesTheFirstCharacterWithoutSkippingAnything) {
  using C = ReadCase<char>;
  // This read takes the line as it stands: a leading blank or tab is itself the answer, and an
  // empty line gives a blank where the other reads would pass over it. That is why the table has
  // no null answer.
  const C cases[] = {
      C::gives("letter", "s", 's'),
      C::gives("word", "power", 'p'),
      C::gives("leading blanks", "  s", ' '),
      C::gives("leading tab", "\ts", '\t'),
      C::gives("empty line", "", ' '),
      C::gives("empty cr lf line", "\r\n", ' '),
      C::gives("apostrophe", "'p'", '\''),
      C::fails("empty input", "", InputError::end_of_file),
      C::fails("ctrl-z", "\x1A\n", InputError::end_of_file),
      C::fails("too long", std::string(kMaxLineLength + 1, 's'), InputError::line_too_long),
  };
  check_reads(std::begin(cases), std::end(cases), &read_first_char, '#', 'z', "z");
}

// An output buffer that holds what is written until it is flushed, as a terminal or a pipe
// does, so that a test can see what had reached the user at a given moment.
class HeldOutput : public std::streambuf {
 public:
  // Makes the whole array the put area, so characters collect there until a flush or until it is
  // full.
  HeldOutput() { setp(held_, held_ + sizeof held_); }
  const std::string& delivered() const { return delivered_; }

 protected:
  int sync() override {
    delivered_.append(pbase(), pptr());
    // Starts the put area afresh; without this the next flush would deliver the same bytes again.
    setp(held_, held_ + sizeof held_);
    return 0;
  }
  // Called when the put area is full: what is held is delivered to make room, then c becomes the
  // first held character. not_eof turns an eof argument into another value, because returning eof
  // would signal failure to the stream.
  int_type overflow(int_type c) override {
    sync();
    if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
    return traits_type::not_eof(c);
  }

 private:
  // The tests write far fewer than 1024 bytes, so what they find delivered got there by a flush
  // and not by overflow.
  char held_[1024];
  std::string delivered_;
};

// An input that hands out its text one character at a time and records what the output
// had delivered when the first character was asked for.
class WatchingInput : public std::streambuf {
 public:
  WatchingInput(std::string text, const HeldOutput& output)
      : text_(std::move(text)), output_(output) {}
  const std::optional<std::string>& seen() const { return seen_; }

 protected:
  // The get area holds a single character, so the stream comes back here for each further one. The
  // first call comes before any input is handed out, which is the moment whose output seen_
  // records.
  int_type underflow() override {
    if (!seen_) seen_ = output_.delivered();
    if (next_ == text_.size()) return traits_type::eof();
    char* c = &text_[next_++];
    setg(c, c, c + 1);
    return traits_type::to_int_type(*c);
  }

 private:
  std::string text_;
  std::size_t next_ = 0;
  // Held by reference, so the output buffer must outlive this one; the test declares it first.
  const HeldOutput& output_;
  // Stays empty if the input is never asked for, so a read that skips the input fails the
  // comparison too.
  std::optional<std::string> seen_;
};

class ConsoleOutput : public ::testing::Test {
 protected:
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  // Declared last because it is built on the three streams above, which must exist before it and
  // outlast it.
  Console con{in, out, err};
};

TEST_F(ConsoleOutput, WritesEachLineEndWhenTheNextLineBegins) {
  write_line(con, "first");
  EXPECT_EQ(out.str(), "first");
  write_line(con, "");
  write_line(con, "third  ");
  // A line's end is owed until something follows it, so three lines show only two "\r\n" and a
  // prompt leaves the cursor right after its text. Trailing blanks are kept.
  EXPECT_EQ(out.str(), "first\r\n\r\nthird  ");
}

TEST_F(ConsoleOutput, StopEndsThePendingLineAndWritesTheStopLine) {
  write_line(con, "Do you wish another calculation (y/n): ");
  try {
    stop_program(con);
    FAIL() << "stop_program returned";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 0);
  }
  // The line end still owed after the prompt comes first; the stop line, being the last, brings
  // its own.
  EXPECT_EQ(out.str(), "Do you wish another calculation (y/n): \r\nStop - Program terminated.\r\n");
  EXPECT_EQ(err.str(), "");
}

TEST_F(ConsoleOutput, StopAfterAReadWritesNoEmptyLine) {
  in.str("'n'\n");
  write_line(con, "question");
  char ch = 0;
  read_quoted_char(con, ch);
  EXPECT_THROW(stop_program(con), ProgramEnd);
  // The read has already written the line end owed after the question, so a single "\r\n" stands
  // between the two texts.
  EXPECT_EQ(out.str(), "question\r\nStop - Program terminated.\r\n");
}

TEST_F(ConsoleOutput, FailureWritesOnlyTheDiagnosticAfterThePrompt) {
  in.str("x\n");
  write_line(con, "Enter the number of quantiles (k)................:");
  double k = 0.0;
  try {
    read_real(con, k);
    FAIL() << "read_real returned";
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 1);
  }
  // The prompt's line end goes to out, while the diagnostic opens with a "\r\n" of its own on err.
  // A terminal showing both streams therefore has an empty line between them.
  EXPECT_EQ(out.str(), "Enter the number of quantiles (k)................:\r\n");
  EXPECT_EQ(err.str(), "\r\nrun-time error 104: READ(CON)\r\n- invalid real\r\n");
}

// The codes are published, so each is pinned here with its reason.
TEST(InputFailure, WritesTheCodeAndReasonOfEachError) {
  // Written out in full and not built with diagnostic(), so that a changed code or reason fails
  // here.
  const std::pair<InputError, const char*> cases[] = {
      {InputError::end_of_file, "\r\nrun-time error 101: READ(CON)\r\n- end of file\r\n"},
      {InputError::invalid_string, "\r\nrun-time error 102: READ(CON)\r\n- invalid string\r\n"},
      {InputError::invalid_number, "\r\nrun-time error 103: READ(CON)\r\n- invalid number\r\n"},
      {InputError::invalid_real, "\r\nrun-time error 104: READ(CON)\r\n- invalid real\r\n"},
      {InputError::real_overflow, "\r\nrun-time error 105: READ(CON)\r\n- real overflow\r\n"},
      {InputError::invalid_integer, "\r\nrun-time error 106: READ(CON)\r\n- invalid integer\r\n"},
      {InputError::integer_overflow, "\r\nrun-time error 107: READ(CON)\r\n- integer overflow\r\n"},
      {InputError::repeat_not_positive,
       "\r\nrun-time error 108: READ(CON)\r\n- repeat count not positive\r\n"},
      {InputError::repeat_twice,
       "\r\nrun-time error 109: READ(CON)\r\n- more than one repeat prefix\r\n"},
      {InputError::line_too_long, "\r\nrun-time error 110: READ(CON)\r\n- line too long\r\n"},
  };
  for (const auto& [error, bytes] : cases) {
    SCOPED_TRACE(bytes);
    std::istringstream in;
    std::ostringstream out;
    HeldOutput held;
    std::ostream err(&held);
    Console con(in, out, err);
    EXPECT_THROW(input_failure(con, error), ProgramEnd);
    EXPECT_EQ(held.delivered(), bytes);  // delivered: the stream was flushed
    EXPECT_EQ(out.str(), "");
  }
}

TEST(ConsoleRead, PromptIsCompleteAndFlushedBeforeTheInputIsTouched) {
  // Each kind of read, with two prompt lines before it.
  void (*const reads[])(Console&) = {
      [](Console& con) {
        char ch;
        read_first_char(con, ch);
      },
      [](Console& con) {
        double x;
        read_real(con, x);
      },
      [](Console& con) {
        std::int32_t n;
        read_integer(con, n);
      },
      [](Console& con) {
        char ch;
        read_quoted_char(con, ch);
      },
  };
  for (auto read : reads) {
    HeldOutput held;
    std::ostream out(&held);
    // The quoted 1 suits the two character reads; the two numeric reads refuse it and throw, which
    // the loop catches.
    WatchingInput watched("'1'\n", held);
    std::istream in(&watched);
    std::ostringstream err;
    Console con(in, out, err);
    write_line(con, "Do you want power or sample size calculations?");
    write_line(con, "(type p for power or s for sample size)");
    try {
      read(con);
    } catch (const ProgramEnd&) {
      // Only the moment of the read matters here, not whether the answer suits it.
    }
    // write_line leaves the second line's end owed, so finding it here shows that the read wrote
    // and flushed it before asking for a character.
    EXPECT_EQ(watched.seen(),
              std::optional<std::string>("Do you want power or sample size calculations?\r\n"
                                         "(type p for power or s for sample size)\r\n"));
  }
}

}  // namespace
}  // namespace gxeplan
