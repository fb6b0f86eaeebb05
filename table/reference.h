#pragma once
// The texts written from the tables of parameters, settings and tests for the manual and
// the R package (table/reference_main.cpp runs them at build time).

#include <string>
#include <string_view>

namespace gxeplan::table {

// The manual's template with %PARAMETER_ENTRIES% (an entry of each study parameter, in
// the order of the help) and %TEST_ENTRIES% (one of each test) filled in.
std::string filled_manual(std::string_view page);

// The R code of gxe_power(), gxe_sample_size() and gxe_detectable_ror(), with the
// arguments of every parameter and setting, and the vectors of the parameters' names.
std::string r_functions();

// The help page's template with %USAGE% and %ARGUMENTS% filled in, as R's check compares
// them with the functions.
std::string filled_rd(std::string_view page);

}  // namespace gxeplan::table
