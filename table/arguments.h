#pragma once
// The command line's arguments checked before CLI11 stores them, so that each fault is said
// in this program's words rather than in the parser's ("The following arguments were not
// expected: 0.3 --prev", "At Most 1 required but received 2"): an unknown option with the
// options it may have meant, a value without its option, an option given twice, a flag
// given a value, an option without its value. Values in the messages are shown escaped and
// cut (engine/shown_text.h).

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gxeplan::table {

// An option of the program as the check sees it.
struct OptionShape {
  std::string long_name;                     // "--output"
  std::string short_name;                    // "-o", or empty
  bool flag = false;                         // takes no value
  bool list = false;                         // takes a comma list: a parameter of the grid
  std::vector<std::string_view> names = {};  // the names it takes, for a named parameter
  // What it takes, for the message of an option without it: "a value", "a file name".
  std::string_view takes = "a value";
};

struct ArgumentCheck {
  enum class Answer {
    go_on,    // nothing wrong: CLI11 stores the values
    help,     // --help or -h was given
    version,  // --version was given
    refuse,   // message says what is wrong
  };
  Answer answer = Answer::go_on;
  std::string message;
};

// The arguments argv[1] to argv[argc - 1] against the program's options, in their order.
// An option written where another's value should be (`-o --two-sided`) is refused first,
// as it may be the value meant; then --version and --help answer whatever else is wrong;
// then the first other fault is refused. The message is without the program's name.
ArgumentCheck check_arguments(int argc, const char* const* argv,
                              std::span<const OptionShape> options);

// The options whose names are closest to name (given without its leading dashes): those it
// names exactly, else those it begins, else those of which it is a trailing part between
// hyphens ("prev" of "exposure-prev"), else those within a small edit distance, else those
// that name begins before a hyphen ("output" of "output-file"); at most three, in the
// order of options, each with its dashes. Empty when none is close.
std::string closest_options(std::string_view name, std::span<const OptionShape> options);

}  // namespace gxeplan::table
