// Text from the command line as messages show it: escaped, and cut with "...".

#include "engine/shown_text.h"

#include <gtest/gtest.h>

#include <string>

namespace gxeplan {
namespace {

struct Case {
  std::string text;
  std::size_t limit;
  std::string shown;
};

// The expected texts are written out by hand from the rules in shown_text.h.
TEST(ShownText, EscapesControlsAndCutsLongTextWithAnEllipsis) {
  const std::string forty(40, '7');
  const Case cases[] = {
      {"0.3", 40, "0.3"},
      {"2\n3", 40, "2\\n3"},
      {"a\tb\rc", 40, "a\\tb\\rc"},
      {"\x1b[31mred", 40, "\\x1b[31mred"},
      {"del\x7f", 40, "del\\x7f"},
      {"C:\\temp", 40, "C:\\\\temp"},
      {"caf\xc3\xa9", 40, "caf\xc3\xa9"},    // UTF-8 stays
      {"bad\xff\xc3", 40, "bad\\xff\\xc3"},  // bytes that are not UTF-8
      {"\xc2\x9b"
       "2J",
       40, "\\xc2\\x9b2J"},                     // a C1 control, CSI
      {"\xed\xa0\x80", 40, "\\xed\\xa0\\x80"},  // a surrogate is not UTF-8
      {forty, 40, forty},                       // exactly the limit: whole
      {forty + "8", 40, forty + "..."},
      {std::string(5000, '9'), 40, std::string(40, '9') + "..."},
      {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."},  // cut between characters
      {"ab\ncd", 3, "ab..."},                                  // never inside an escape
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text, c.limit), c.shown) << c.text;
}

TEST(ShownText, WithoutControlsLeavesEverythingElseAsItIs) {
  EXPECT_EQ(without_controls("already 'C:\\\\x' shown\n"), "already 'C:\\\\x' shown\\n");
  EXPECT_EQ(without_controls("\xff\x01"), "\xff\\x01");
}

}  // namespace
}  // namespace gxeplan
