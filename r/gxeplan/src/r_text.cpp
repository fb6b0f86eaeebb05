#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include <Rcpp.h>

#include <string>

#include "engine/shown_text.h"
#include "solve/value_list.h"

// What the R functions' own checks take from the engine, so that their messages and
// limits are the planning tool's.

// The most rows of a plan, and so values of one parameter.
// [[Rcpp::export(name = ".gxe_max_rows", rng = false)]]
double gxe_max_rows() { return static_cast<double>(gxeplan::kMaxRows); }

// A text as the tool's messages show a value: control characters escaped, cut to a line.
// [[Rcpp::export(name = ".gxe_shown", rng = false)]]
std::string gxe_shown(SEXP text) {
  if (TYPEOF(text) != STRSXP || Rf_xlength(text) != 1 || STRING_ELT(text, 0) == NA_STRING) {
    return "NA";
  }
  const SEXP s = STRING_ELT(text, 0);
  return gxeplan::shown(Rf_getCharCE(s) == CE_BYTES ? CHAR(s) : Rf_translateCharUTF8(s));
}
