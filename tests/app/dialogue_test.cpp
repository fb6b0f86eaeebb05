// Whole dialogues run in process: exact bytes of standard output and standard error, and
// the exit status. Inputs that end early stop the program with the end-of-file diagnostic
// right after the prompt they leave unanswered.

#include <gtest/gtest.h>

#include <cerrno>
#include <ios>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "tests/support/transcript.h"

namespace gxeplan::testing {
namespace {

// Feeds scripted answers to the calculator and compares the transcript with one assembled from
// prompt and message texts. Most tests go through run; the last two build their own stream buffers
// and call run_program, because a string stream cannot fail in the middle. The prompt and message
// constants are bare text that line or lines must terminate, while kModeQuestion is already
// complete and is joined as it is. Many inputs stop short on purpose: the last prompt in the
// output then shows how far the dialogue got.
std::string line(std::string_view text) { return lines({text}); }

TEST(ModeQuestion, RejectsAnythingButTheFourLettersAndAsksBothLinesAgain) {
  // The empty line, the blank before s and the x are each refused; sample is accepted for its s,
  // and the input then ends at the power0 prompt.
  const Outcome r = run("\n s\nx\nsample\n");
  EXPECT_EQ(r.out, kModeQuestion + line("This is not a valid entry!") + kModeQuestion +
                       line("This is not a valid entry!") + kModeQuestion +
                       line("This is not a valid entry!") + kModeQuestion + line(kPower0));
  EXPECT_EQ(r.err, kEndOfFile);
  EXPECT_EQ(r.status, 1);
}

TEST(ModeQuestion, TakesOnlyTheFirstCharacterOfTheLine) {
  EXPECT_EQ(run("power\n").out, kModeQuestion + line(kK));
  EXPECT_EQ(run("P\n").out, kModeQuestion + line(kK));
  EXPECT_EQ(run("S\n").out, kModeQuestion + line(kPower0));
  EXPECT_EQ(run(" p\n").out, kModeQuestion + line("This is not a valid entry!") + kModeQuestion);
}

// One rejected value at each entry: its message, then the same prompt again.
struct Rejection {
  std::string accepted;  // the answers before the rejected one
  std::string rejected;
  // The prompts that the accepted answers use up after the mode question, in the order asked and
  // without line ends.
  std::vector<std::string> prompts_before;
  std::string prompt;
  std::string message;
};

class EntryRejection : public ::testing::TestWithParam<Rejection> {};

TEST_P(EntryRejection, WritesTheMessageAndAsksAgain) {
  const Rejection& c = GetParam();
  // Nothing follows the rejected answer, so the repeated prompt meets the end of the input. That
  // is why a correct rejection still ends with status 1.
  const Outcome r = run(c.accepted + c.rejected + "\n");
  std::string expected = kModeQuestion;
  for (const std::string& p : c.prompts_before) expected += line(p);
  expected += line(c.prompt) + line(c.message) + line(c.prompt);
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, kEndOfFile);
  EXPECT_EQ(r.status, 1);
}

const std::string kPowerMsg = "This is not a valid entry !";
// k has two messages: this one for a value that is not a whole number or is below 2, the next for
// a whole number above 100.
const std::string kKMsg = "Not a valid entry (must be integer >1)!";
const std::string kKMaxMsg = "Not a valid entry (must be integer <=100)!";
const std::string kProbgMsg = "This is not a valid entry (0.0<probg< 1.0)!";
const std::string kCMsg = "This is not a valid entry (ccr > 0.0)!";
const std::string kNcasesMsg = "This is not a valid entry (ncases > 1)!";
const std::string kOretbMsg = "This is not a valid entry (oretb > 0.0)!";
const std::string kOrgtbMsg = "This is not a valid entry (orgtb > 0.0)!";
const std::string kOrintbMsg = "This is not a valid entry (orintb > 0.0)!";

// Holds for power mode only. Sample-size mode asks for power0 before k and does not ask for
// ncases, so its rows spell out their own prompts.
const std::vector<std::string> kPowerModeBeforeOretb = {kK, kProbg, kC, kNcases};

// Each row gives the mode letter and the good answers, the bad answer, the prompts already passed,
// then the prompt and message expected. For example, 101 after "p" must show the k prompt, the
// upper-limit message and the k prompt again. 1e300 gets the same message as 101, so a huge real
// must be compared with the limit before any conversion to int.
INSTANTIATE_TEST_SUITE_P(
    EveryEntry, EntryRejection,
    ::testing::Values(
        Rejection{"s\n", "0", {}, kPower0, kPowerMsg},
        Rejection{"s\n", "1", {}, kPower0, kPowerMsg},
        Rejection{"s\n", "-0.2", {}, kPower0, kPowerMsg}, Rejection{"p\n", "1", {}, kK, kKMsg},
        Rejection{"p\n", "1.5", {}, kK, kKMsg}, Rejection{"p\n", "0", {}, kK, kKMsg},
        Rejection{"p\n", "-4", {}, kK, kKMsg}, Rejection{"p\n", "101", {}, kK, kKMaxMsg},
        Rejection{"p\n", "1e300", {}, kK, kKMaxMsg},
        Rejection{"p\n4\n", "0", {kK}, kProbg, kProbgMsg},
        Rejection{"p\n4\n", "1", {kK}, kProbg, kProbgMsg},
        Rejection{"p\n4\n0.3\n", "0", {kK, kProbg}, kC, kCMsg},
        Rejection{"p\n4\n0.3\n1\n", "1", {kK, kProbg, kC}, kNcases, kNcasesMsg},
        Rejection{"p\n4\n0.3\n1\n", "-5", {kK, kProbg, kC}, kNcases, kNcasesMsg},
        Rejection{"p\n4\n0.3\n1\n500\n", "0", kPowerModeBeforeOretb, kOretb, kOretbMsg},
        Rejection{
            "p\n4\n0.3\n1\n500\n1.5\n", "-1", {kK, kProbg, kC, kNcases, kOretb}, kOrgtb, kOrgtbMsg},
        Rejection{"p\n4\n0.3\n1\n500\n1.5\n2\n",
                  "0",
                  {kK, kProbg, kC, kNcases, kOretb, kOrgtb},
                  kOrintb,
                  kOrintbMsg},
        Rejection{"s\n0.8\n4\n0.3\n1\n1.5\n2\n",
                  "-2",
                  {kPower0, kK, kProbg, kC, kOretb, kOrgtb},
                  kOrintb,
                  kOrintbMsg}));

TEST(Entries, AcceptTheBoundaryValues) {
  // k 2 and 100, probg and power0 just inside (0, 1), c 0.01, ncases 2, odds ratios 1.
  const Outcome r = run("s\n0.95\n100\n0.999\n0.01\n1\n1\n1\n");
  // The rejection messages in these tests start with one of these two phrases, so finding neither
  // means that no answer was refused.
  EXPECT_EQ(r.out.find("This is not"), std::string::npos);
  EXPECT_EQ(r.out.find("Not a valid"), std::string::npos);
  const Outcome p = run("p\n2\n1e-9\n0.01\n2\n1\n1\n1\n");
  EXPECT_EQ(p.out.find("valid entry ("), std::string::npos);
}

TEST(Entries, AWholeNumberWrittenAsARealIsAcceptedForK) {
  EXPECT_EQ(run("p\n4.0\n").out, kModeQuestion + line(kK) + line(kProbg));
}

TEST(NullAnswers, AreRejectedAtTheFirstCalculationExceptForPower0) {
  // A comma or a slash leaves the variable as it was. The starting value of k fails its own check,
  // whereas that of power0 passes, so the dialogue moves on to k.
  EXPECT_EQ(run("p\n,\n").out, kModeQuestion + line(kK) + line(kKMsg) + line(kK));
  EXPECT_EQ(run("s\n,\n").out, kModeQuestion + line(kPower0) + line(kK));
  EXPECT_EQ(run("s\n/\n").out, kModeQuestion + line(kPower0) + line(kK));
}

TEST(NullAnswers, KeepTheValuesOfThePreviousCalculation) {
  // The second calculation answers every entry with a null answer: all values are kept,
  // except ncases, which the first calculation's hand-over cleared.
  const Outcome r = run("p\n2\n0.5\n1\n1000\n1\n1\n1\n'y'\np\n,\n,\n,\n,\n");
  const std::string first = kModeQuestion + line(kK) + line(kProbg) + line(kC) + line(kNcases) +
                            line(kOretb) + line(kOrgtb) + line(kOrintb) +
                            line("Power     =     .02500") + line(kAnother);
  EXPECT_EQ(r.out, first + kModeQuestion + line(kK) + line(kProbg) + line(kC) + line(kNcases) +
                       line(kNcasesMsg) + line(kNcases));
  EXPECT_EQ(r.status, 1);
}

TEST(AnotherCalculation, StartsAgainOnYAndStopsOnAnythingElse) {
  const std::string answers = "p\n2\n0.5\n1\n1000\n1\n1\n1\n";
  const std::string one = kModeQuestion + line(kK) + line(kProbg) + line(kC) + line(kNcases) +
                          line(kOretb) + line(kOrgtb) + line(kOrintb) +
                          line("Power     =     .02500") + line(kAnother);
  // The first character inside the quotes decides, in either case. Blanks before the opening quote
  // are skipped, and a second item on the line is ignored.
  for (const char* yes : {"'y'", "'Y'", "'yes'", "  'y' 'n'"}) {
    const Outcome r = run(answers + yes + "\n" + answers + "'n'\n");
    EXPECT_EQ(r.out, one + one + line(kStop)) << yes;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
  // In the last of these the blank is inside the quotes, so it is the first character and the
  // answer is not a yes.
  for (const char* no : {"'n'", "'N'", "'x'", "'no'", "' y'"}) {
    const Outcome r = run(answers + no + "\n");
    EXPECT_EQ(r.out, one + line(kStop)) << no;
    EXPECT_EQ(r.status, 0);
  }
}

TEST(AnotherCalculation, ANullAnswerKeepsThePreviousAnswer) {
  const std::string answers = "p\n2\n0.5\n1\n1000\n1\n1\n1\n";
  // At the first question again is still a zero byte: the program stops.
  EXPECT_EQ(run(answers + ",\n").status, 0);
  // After 'y' a null answer is y again.
  const Outcome r = run(answers + "'y'\n" + answers + ",\n" + answers + "''\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, kEndOfFile);
}

struct Unreadable {
  std::string input;
  int code;
  std::string reason;
};

class UnreadableAnswer : public ::testing::TestWithParam<Unreadable> {};

TEST_P(UnreadableAnswer, EndsTheProgramWithTheDiagnosticAndNothingOnStandardOutput) {
  const Unreadable& c = GetParam();
  const Outcome r = run(c.input);
  // The code and the reason vary together, so both are part of the expected bytes.
  EXPECT_EQ(r.err, diagnostic(c.code, c.reason));
  EXPECT_EQ(r.status, 1);
  // Standard output ends with the complete prompt of the failed question and nothing else.
  ASSERT_GE(r.out.size(), 2u);
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
  EXPECT_EQ(r.out.find("Stop"), std::string::npos);
}

// The type of the entry decides the code: k is read as a real, so four gives 104, while ncases is
// read as an integer, so 2.5 gives 106. The another question needs quotes, so a bare y is an
// error, and a quoted number is one too. In the last row the blank lines are skipped while a
// number is awaited; they are not null answers.
INSTANTIATE_TEST_SUITE_P(
    AtSeveralQuestions, UnreadableAnswer,
    ::testing::Values(Unreadable{"", 101, "end of file"}, Unreadable{"p\n", 101, "end of file"},
                      Unreadable{"p\nfour\n", 104, "invalid real"},
                      Unreadable{"p\n4\n0.3\n1\n2.5\n", 106, "invalid integer"},
                      Unreadable{"p\n4\n0.3\n1\n500\n1.5\n2\n", 101, "end of file"},
                      Unreadable{"p\n2\n0.5\n1\n1000\n1\n1\n1\n", 101, "end of file"},
                      Unreadable{"p\n2\n0.5\n1\n1000\n1\n1\n1\ny\n", 102, "invalid string"},
                      Unreadable{"s\n'0.8'\n", 103, "invalid number"},
                      Unreadable{"s\n0.8\n4\n\n\n", 101, "end of file"}));

TEST(EndOfInput, AtTheLastPromptLeavesItCompleteOnStandardOutput) {
  const Outcome r = run("p\n4\n0.3\n1\n500\n1.5\n2\n");
  EXPECT_EQ(r.out, kModeQuestion + line(kK) + line(kProbg) + line(kC) + line(kNcases) +
                       line(kOretb) + line(kOrgtb) + line(kOrintb));
  EXPECT_EQ(r.err, kEndOfFile);
}

TEST(Input, ReadsCrLfAnswerFilesLikeLfOnes) {
  const std::string unix_answers = "p\n2\n0.5\n1\n1000\n1\n1\n1\n'n'\n";
  std::string dos_answers;
  // Each line feed becomes a carriage return and line feed; other characters are copied unchanged.
  for (char ch : unix_answers) dos_answers += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  const Outcome a = run(unix_answers);
  const Outcome b = run(dos_answers);
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(b.status, 0);
}

// Gives its bytes, then fails as a read of a hung-up terminal does in libstdc++'s file
// buffers: by throwing.
class FailingInput : public std::streambuf {
 public:
  explicit FailingInput(std::string bytes) : bytes_(std::move(bytes)) {
    // The get area points into bytes_, so that string must not change while the buffer is in use.
    setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
  }

 protected:
  // Called only once the get area is used up, so the given bytes are delivered before the failure.
  int_type underflow() override { throw std::ios_base::failure("read error"); }

 private:
  std::string bytes_;
};

TEST(Input, AReadThatFailsEndsWithTheReadErrorDiagnostic) {
  FailingInput source("p\n4\n");
  std::istream in(&source);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(run_program(in, out, err), 1);
  EXPECT_EQ(out.str(), kModeQuestion + line(kK) + line(kProbg));
  // A failed read must stay distinct from a plain end of input, which has code 101.
  EXPECT_EQ(err.str(), diagnostic(111, "read error"));
}

// Takes the first capacity bytes, then fails every write as a full disk does, setting
// errno as a failed write(2) would.
class FullOutput : public std::streambuf {
 public:
  // No put area is set, so each character written goes through overflow and the capacity is exact
  // to the byte.
  explicit FullOutput(std::size_t capacity) : capacity_(capacity) {}
  const std::string& kept() const { return kept_; }

 protected:
  int_type overflow(int_type c) override {
    // An eof argument carries no character to store, so it is answered with success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (kept_.size() == capacity_) {
      // Set before returning eof, because the expected message takes its reason from errno.
      errno = ENOSPC;
      return traits_type::eof();
    }
    kept_.push_back(traits_type::to_char_type(c));
    return c;
  }

 private:
  std::size_t capacity_;
  std::string kept_;
};

// The failure comes ten bytes into the question after the first answer: nothing more is
// written or read, and one line says why.
TEST(Output, AWriteThatFailsStopsTheProgramAtOnceWithStatusOne) {
  const std::string answers = "p\n4\n0.3\n1\n500\n1.5\n2\n2\n'n'\n";
  // Capacity 0 fails on the first byte of the mode question; the other lets that question through
  // and fails inside the k prompt.
  for (const std::size_t capacity : {std::size_t{0}, kModeQuestion.size() + 10}) {
    std::istringstream in(answers);
    FullOutput full(capacity);
    std::ostream out(&full);
    std::ostringstream err;
    EXPECT_EQ(run_program(in, out, err), 1) << capacity;
    EXPECT_EQ(err.str(), "gxeplan: cannot write standard output: No space left on device\n");
    EXPECT_EQ(full.kept(), (kModeQuestion + line(kK)).substr(0, capacity));
    // The position counts the bytes consumed: none if the mode question could not be written, 2
    // for "p\n" if the k prompt failed. A stream in a failed state would give -1.
    EXPECT_EQ(in.tellg(), capacity == 0 ? 0 : 2) << "answers read";
  }
}

}  // namespace
}  // namespace gxeplan::testing
