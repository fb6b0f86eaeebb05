#include "table/arguments.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/shown_text.h"

namespace gxeplan::table {
namespace {

// "-o/--output" where the option has a short name, "--ror" otherwise.
std::string display(const OptionShape& o) {
  return o.short_name.empty() ? o.long_name : o.short_name + "/" + o.long_name;
}

std::string quoted(std::string_view arg) { return "'" + shown(arg) + "'"; }

// "-2", "-.5": a number, which a value may be, not an option.
bool numeric(std::string_view arg) {
  return arg.size() > 1 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

// "--name" of "--name=value".
std::string_view long_part(std::string_view arg) {
  return arg.substr(0, std::min(arg.find('='), arg.size()));
}

class Options {
 public:
  explicit Options(std::span<const OptionShape> all) : all_(all) {}

  // The option an argument names: "--name" or "--name=value", "-o" or "-ovalue"; none for
  // a value or an unknown option.
  std::optional<std::size_t> named(std::string_view arg) const {
    if (arg.starts_with("--")) {
      const std::string_view name = long_part(arg);
      for (std::size_t n = 0; n < all_.size(); ++n) {
        if (all_[n].long_name == name) return n;
      }
    } else if (arg.size() >= 2 && arg[0] == '-' && !numeric(arg)) {
      for (std::size_t n = 0; n < all_.size(); ++n) {
        if (!all_[n].short_name.empty() && arg.starts_with(all_[n].short_name)) return n;
      }
    }
    return std::nullopt;
  }

  // Whether an argument is one of the options as it stands alone, "-o" or "--name" or
  // "--name=value": what is refused as the value of another.
  bool is_option(std::string_view arg) const {
    const std::optional<std::size_t> n = named(arg);
    return n && (arg.starts_with("--") || arg == all_[*n].short_name);
  }

  const OptionShape& operator[](std::size_t n) const { return all_[n]; }
  std::size_t size() const { return all_.size(); }

 private:
  std::span<const OptionShape> all_;
};

// The optimal string alignment distance (Damerau's transpositions with Levenshtein's edits,
// no substring edited twice): a swapped pair of letters counts one.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

// Whether name begins one of the parts of option after a hyphen: "prev" and "pre" of
// "exposure-prev", "ge" of "or-ge".
bool begins_a_part(std::string_view option, std::string_view name) {
  for (std::size_t at = option.find('-'); at != std::string_view::npos;
       at = option.find('-', at + 1)) {
    if (option.substr(at + 1).starts_with(name)) return true;
  }
  return false;
}

// Whether a stray argument reads as one more value of the list option o: a number, or one
// of its names.
bool value_of_list(const OptionShape& o, std::string_view arg) {
  if (!o.names.empty()) return std::find(o.names.begin(), o.names.end(), arg) != o.names.end();
  return !arg.empty() && ((arg[0] >= '0' && arg[0] <= '9') || arg[0] == '.' || numeric(arg));
}

// No option's name is this long: a longer argument is no typing slip of one.
constexpr std::size_t kLongestSlip = 40;

// "twice", "3 times".
std::string times(std::size_t n) { return n == 2 ? "twice" : std::to_string(n) + " times"; }

// "a file name" as "one file name".
std::string one_of(std::string_view takes) {
  return "one " + std::string(takes.starts_with("a ") ? takes.substr(2) : takes);
}

// An argument that is no option and no option's value: how it is refused. The values of a
// list written apart ("--ror 1.5 2") get the list they meant.
struct Stray {
  std::size_t at = 0;
  std::size_t count = 0;                  // of the strays on the command line (after --, of those)
  std::optional<std::size_t> after_list;  // the list option whose value precedes it
  std::string list_value;                 // that value
  std::vector<std::string_view> following;  // it and the strays right after it
};

// The first of each kind of fault, by its place among the arguments.
struct Faults {
  std::optional<std::string> swallowed;  // an option given as another's value
  std::size_t first_at = std::numeric_limits<std::size_t>::max();
  std::string first;  // the first other fault

  void add(std::size_t at, std::string message) {
    if (at < first_at) {
      first_at = at;
      first = std::move(message);
    }
  }
};

}  // namespace

std::string closest_options(std::string_view name, std::span<const OptionShape> options) {
  std::string lower(name);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  // The class of each option (0 named, 1 begun, 2 a part begun, 3 + distance close, 6
  // begun by name), the best class kept.
  constexpr std::size_t kFar = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> rank(options.size(), kFar);
  for (std::size_t n = 0; n < options.size(); ++n) {
    const std::string_view option = std::string_view(options[n].long_name).substr(2);
    const std::string_view short_name =
        options[n].short_name.empty() ? "" : std::string_view(options[n].short_name).substr(1);
    if (lower.empty()) continue;
    if (lower == option || lower == short_name) {
      rank[n] = 0;
    } else if (option.starts_with(lower)) {
      rank[n] = 1;
    } else if (begins_a_part(option, lower)) {
      rank[n] = 2;
    } else if (lower.size() <= kLongestSlip) {
      // One slip in a name of three letters, two in a longer one ("alfa"); none in a name
      // of one or two, which is as near to most options as to any.
      const std::size_t limit = lower.size() <= 2 ? 0 : lower.size() == 3 ? 1 : 2;
      const std::size_t distance = edit_distance(lower, option);
      if (distance > 0 && distance <= limit) rank[n] = 3 + distance;
    }
    // Last, an option that name begins and goes on from after a hyphen: "output-file".
    if (rank[n] == kFar && lower.size() > option.size() && lower.starts_with(option) &&
        lower[option.size()] == '-') {
      rank[n] = 3 + 3;
    }
  }
  const std::size_t best = *std::min_element(rank.begin(), rank.end());
  if (best == kFar) return "";
  std::vector<std::string> names;
  for (std::size_t n = 0; n < options.size() && names.size() < 3; ++n) {
    if (rank[n] != best) continue;
    const bool by_short = best == 0 && lower != options[n].long_name.substr(2);
    names.push_back(by_short ? options[n].short_name : options[n].long_name);
  }
  // One option begun ("--prevalence" for "--prev") is no surer a guess than those whose
  // part it begins ("--exposure-prev"): they follow it.
  if (best == 1 && names.size() == 1) {
    for (std::size_t n = 0; n < options.size() && names.size() < 3; ++n) {
      if (rank[n] == 2) names.push_back(options[n].long_name);
    }
  }
  std::string listed;
  for (std::size_t n = 0; n < names.size(); ++n) {
    if (n > 0) listed += n + 1 == names.size() ? " or " : ", ";
    listed += names[n];
  }
  return listed;
}

ArgumentCheck check_arguments(int argc, const char* const* argv,
                              std::span<const OptionShape> shapes) {
  const Options options(shapes);
  Faults faults;
  bool help = false;
  bool version = false;
  // Each option's values in their order, and where it was given a second time.
  std::vector<std::vector<std::string_view>> values(options.size());
  std::vector<std::size_t> repeated_at(options.size(), 0);
  std::optional<Stray> stray;
  std::optional<Stray> after_dashes;
  // The list option whose value the previous argument was.
  std::optional<std::size_t> last_list;

  const auto given = [&](std::size_t option, std::size_t at, std::string_view value) {
    values[option].push_back(value);
    if (values[option].size() == 2) repeated_at[option] = at;
  };
  // A value written apart from its option: the next argument.
  const auto value_after = [&](std::size_t option, int& n) -> bool {
    const OptionShape& o = options[option];
    if (n + 1 >= argc || options.is_option(argv[n + 1])) {
      const std::string message = display(o) + " needs " + std::string(o.takes);
      if (n + 1 < argc) {
        if (!faults.swallowed) faults.swallowed = message;
      } else {
        faults.add(static_cast<std::size_t>(n), message);
      }
      return false;
    }
    ++n;
    given(option, static_cast<std::size_t>(n), argv[n]);
    return true;
  };

  for (int n = 1; n < argc; ++n) {
    const std::string_view arg = argv[n];
    const auto at = static_cast<std::size_t>(n);
    std::optional<std::size_t> list_before = last_list;
    last_list.reset();
    if (arg == "--") {
      // What follows is no option, and the program takes nothing else.
      if (n + 1 < argc) {
        after_dashes = Stray{at + 1, static_cast<std::size_t>(argc - n - 1), {}, {}, {}};
        after_dashes->following.push_back(argv[n + 1]);
      }
      break;
    }
    const std::optional<std::size_t> named = options.named(arg);
    const bool option_like = (arg.size() > 1 && arg[0] == '-' && !numeric(arg));
    if (!named && option_like) {
      const std::string_view shown_name =
          arg.starts_with("--") && long_part(arg) != "--" ? long_part(arg) : arg;
      std::string_view bare = long_part(arg);
      while (bare.starts_with('-')) bare.remove_prefix(1);
      const std::string close = closest_options(bare, shapes);
      faults.add(at, "unknown option " + shown(shown_name) +
                         (close.empty() ? " (gxeplan-table --help lists the options)"
                                        : " (did you mean " + close + "?)"));
      continue;
    }
    if (!named) {
      if (stray) {
        ++stray->count;
        if (stray->following.size() == at - stray->at &&
            (!stray->after_list || value_of_list(options[*stray->after_list], arg))) {
          stray->following.push_back(arg);
        }
        continue;
      }
      stray = Stray{at, 1, std::nullopt, {}, {arg}};
      if (list_before && value_of_list(options[*list_before], arg)) {
        stray->after_list = list_before;
        stray->list_value = values[*list_before].back();
      }
      continue;
    }
    const OptionShape& o = options[*named];
    const bool is_long = arg.starts_with("--");
    const std::size_t equals = arg.find('=');
    if (o.flag) {
      if ((is_long && equals != std::string_view::npos) || (!is_long && arg.size() > 2)) {
        faults.add(at, display(o) + " takes no value");
        continue;
      }
      if (o.long_name == "--help") help = true;
      if (o.long_name == "--version") version = true;
      continue;
    }
    if (is_long && equals != std::string_view::npos) {
      const std::string_view value = arg.substr(equals + 1);
      if (value.empty()) {
        faults.add(at, display(o) + " needs " + std::string(o.takes));
        continue;
      }
      given(*named, at, value);
    } else if (!is_long && arg.size() > 2) {
      given(*named, at, arg.substr(o.short_name.size()));
    } else if (!value_after(*named, n)) {
      continue;
    }
    if (o.list) last_list = named;
  }

  for (std::size_t option = 0; option < options.size(); ++option) {
    const std::vector<std::string_view>& list = values[option];
    if (list.size() < 2) continue;
    const OptionShape& o = options[option];
    std::string message = display(o) + " given " + times(list.size()) + ": give ";
    if (o.list) {
      std::string joined;
      for (std::string_view v : list) joined += (joined.empty() ? "" : ",") + std::string(v);
      message += "a list (" + o.long_name + " " + shown(joined) + ") instead";
    } else {
      message += one_of(o.takes);
    }
    faults.add(repeated_at[option], message);
  }
  if (stray) {
    std::string message;
    if (stray->after_list) {
      const OptionShape& o = options[*stray->after_list];
      std::string typed = o.long_name + " " + std::string(stray->list_value);
      std::string joined(stray->list_value);
      for (std::string_view v : stray->following) {
        typed += " " + std::string(v);
        joined += "," + std::string(v);
      }
      message = shown(typed) + ": give a list (" + o.long_name + " " + shown(joined) + ") instead";
    } else {
      message = (stray->count == 1 ? "unexpected argument " : "unexpected arguments ") +
                quoted(stray->following.front()) +
                (stray->count == 1 ? "" : " and " + std::to_string(stray->count - 1) + " more") +
                ": every value follows its option, as in --ror 2";
    }
    faults.add(stray->at, message);
  }
  if (after_dashes) {
    faults.add(after_dashes->at,
               (after_dashes->count == 1 ? "unexpected argument " : "unexpected arguments ") +
                   quoted(after_dashes->following.front()) +
                   (after_dashes->count == 1
                        ? ""
                        : " and " + std::to_string(after_dashes->count - 1) + " more") +
                   " after --: gxeplan-table takes options only");
  }

  ArgumentCheck check;
  if (faults.swallowed) {
    check.answer = ArgumentCheck::Answer::refuse;
    check.message = *faults.swallowed;
  } else if (version) {
    check.answer = ArgumentCheck::Answer::version;
  } else if (help) {
    check.answer = ArgumentCheck::Answer::help;
  } else if (!faults.first.empty()) {
    check.answer = ArgumentCheck::Answer::refuse;
    check.message = faults.first;
  }
  return check;
}

}  // namespace gxeplan::table
