#pragma once
// The study options of a plan from the arguments of an R function: every value turned into
// the text the planning tool's command line would give, so that plan/plan_options.h reads
// it with the tool's rules and messages.

#include <Rcpp.h>

#include "plan/plan.h"

namespace gxeplan::r {

// given: a named list, one element per parameter given, named as the option with
// underscores (or_e for --or-e); numbers as doubles, names as character vectors.
// settings: a named list of the settings (solve/parameters.h) by their keywords, a flag as
// TRUE or FALSE, another as NULL when not given (a seed a double or a character string).
PlanOptions options_of(const Rcpp::List& given, const Rcpp::List& settings);

}  // namespace gxeplan::r
