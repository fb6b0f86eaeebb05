#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "r_options.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "plan/plan.h"

namespace gxeplan::r {
namespace {

// Shortest round-trips, so the tool reads back the very doubles R holds. R's missing value
// is written NA and a NaN of either sign nan, texts the tool refuses as it refuses them on
// its command line; infinities go as inf and -inf for the same reason.
std::string number_text(double v) {
  if (R_IsNA(v)) return "NA";
  if (std::isnan(v)) return "nan";
  return shortest(v);
}

// One value of a vector of doubles or integers, read one at a time: a compact sequence
// such as 1:1e8 is never expanded into memory. An integer NA is R's NA.
double number_at(SEXP values, R_xlen_t i) {
  if (TYPEOF(values) == INTSXP) {
    const int v = INTEGER_ELT(values, i);
    return v == NA_INTEGER ? NA_REAL : static_cast<double>(v);
  }
  return REAL_ELT(values, i);
}

// The tool refuses a list of more than kMaxRows numbers while it counts them, before any
// value meets its rule: at the first item among the first kMaxRows + 1 that is not a
// number, or as "more than kMaxRows values". A short text that it refuses in the same
// words, at the same point, stands for such a vector, which as text would take a
// gigabyte per 10^8 values only to be refused.
std::string past_the_limit(SEXP values) {
  for (R_xlen_t i = 0; i <= static_cast<R_xlen_t>(kMaxRows); ++i) {
    const double v = number_at(values, i);
    if (!std::isfinite(v)) return number_text(v);
  }
  // A range of kMaxRows values, and one value more.
  return "0:" + shortest(static_cast<double>(kMaxRows - 1)) + ":1,0";
}

// A string marked "bytes" has no encoding to translate from, and R would stop with an
// error from inside this C++ frame: its bytes go as they are, and a message that refuses
// them shows them escaped.
const char* utf8_text(SEXP s) {
  return Rf_getCharCE(s) == CE_BYTES ? CHAR(s) : Rf_translateCharUTF8(s);
}

// The first count values of a vector as one comma list; an empty vector gives the empty
// text the tool refuses.
std::string list_text(SEXP values, R_xlen_t count) {
  std::string text;
  for (R_xlen_t i = 0; i < count; ++i) {
    if (i > 0) text += ',';
    if (TYPEOF(values) == STRSXP) {
      const SEXP s = STRING_ELT(values, i);
      text += s == NA_STRING ? "NA" : utf8_text(s);
    } else {
      text += number_text(number_at(values, i));
    }
  }
  return text;
}

// A vector as the tool's text. The R functions refuse a vector of more than kMaxRows
// names before they get here.
std::string option_text(SEXP values) {
  const R_xlen_t n = Rf_xlength(values);
  if (TYPEOF(values) != STRSXP && n > static_cast<R_xlen_t>(kMaxRows)) {
    return past_the_limit(values);
  }
  return list_text(values, n);
}

// A seed beyond 2^53 is given as a string; a whole double in range is written with all
// its digits, which shortest would put as 1e+19.
std::string seed_text(SEXP seed) {
  const R_xlen_t n = Rf_xlength(seed);
  if ((TYPEOF(seed) == REALSXP || TYPEOF(seed) == INTSXP) && n == 1) {
    const double v = number_at(seed, 0);
    // 2^64, above the largest seed
    constexpr double kSeedLimit = 18446744073709551616.0;
    if (v >= 0.0 && v < kSeedLimit && v == std::floor(v)) {
      char buffer[24];
      const std::to_chars_result w =
          std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(v));
      return std::string(buffer, w.ptr);
    }
  }
  // More than one value is refused, and its message shows the start of the list: a
  // thousand values, at least 1999 characters, are more than any message shows.
  constexpr R_xlen_t kShownSeedValues = 1000;
  return list_text(seed, std::min(n, kShownSeedValues));
}

}  // namespace

PlanOptions options_of(const Rcpp::List& given, const Rcpp::List& settings) {
  PlanOptions options;
  const Rcpp::CharacterVector names = given.names();
  for (R_xlen_t i = 0; i < given.size(); ++i) {
    const std::string name(names[i]);
    Param p{};
    if (param_of_keyword(name, p)) options.set(p, option_text(given[i]));
  }
  for (const SettingSpec& s : gxeplan::settings()) {
    const std::string keyword(s.keyword);
    if (!settings.containsElementNamed(keyword.c_str())) continue;
    const SEXP value = settings[keyword];
    if (s.flag) {
      // R's side has made it TRUE or FALSE.
      if (Rf_asLogical(value) == TRUE) options.set(s.id, std::string());
    } else if (!Rf_isNull(value)) {
      options.set(s.id, s.id == Setting::seed ? seed_text(value) : option_text(value));
    }
  }
  return options;
}

}  // namespace gxeplan::r
