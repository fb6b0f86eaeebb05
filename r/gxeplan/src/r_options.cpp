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

// A vector as one comma list; an empty vector gives the empty text the tool refuses.
std::string list_text(SEXP values) {
  std::string text;
  const R_xlen_t n = Rf_xlength(values);
  for (R_xlen_t i = 0; i < n; ++i) {
    if (i > 0) text += ',';
    if (TYPEOF(values) == STRSXP) {
      const SEXP s = STRING_ELT(values, i);
      text += s == NA_STRING ? "NA" : Rf_translateCharUTF8(s);
    } else {
      text += number_text(REAL(values)[i]);
    }
  }
  return text;
}

// A seed beyond 2^53 is given as a string; a whole double in range is written with all
// its digits, which shortest would put as 1e+19.
std::string seed_text(SEXP seed) {
  if (TYPEOF(seed) == REALSXP && Rf_xlength(seed) == 1) {
    const double v = REAL(seed)[0];
    // 2^64, above the largest seed
    constexpr double kSeedLimit = 18446744073709551616.0;
    if (v >= 0.0 && v < kSeedLimit && v == std::floor(v)) {
      char buffer[24];
      const std::to_chars_result w =
          std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint64_t>(v));
      return std::string(buffer, w.ptr);
    }
  }
  return list_text(seed);
}

}  // namespace

PlanOptions options_of(const Rcpp::List& given, bool two_sided, SEXP simulate, SEXP seed) {
  PlanOptions options;
  const Rcpp::CharacterVector names = given.names();
  for (R_xlen_t i = 0; i < given.size(); ++i) {
    const std::string name(names[i]);
    Param p{};
    if (param_of_keyword(name, p)) options.set(p, list_text(given[i]));
  }
  options.two_sided = two_sided;
  if (!Rf_isNull(simulate)) options.simulate = list_text(simulate);
  if (!Rf_isNull(seed)) options.seed = seed_text(seed);
  return options;
}

}  // namespace gxeplan::r
