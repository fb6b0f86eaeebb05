#pragma once
// Boost.Math as every face uses it: the one place the faces include it from, so that its
// functions compute the same bits in every build.
//
// Boost computes a double's function in long double by default: 80 bits natively, IEEE
// quadruple precision in WebAssembly, whose results can round to doubles an ulp apart.
// Under InDouble every build runs the same operations in double.
//
// Where the C library has log1p and expm1, Boost's own call them, and glibc's and musl's
// (the page's) round some arguments differently in the last bit; a 2-df power moved with
// them. Without BOOST_HAS_LOG1P and BOOST_HAS_EXPM1, Boost's series and rational forms
// stand in: the four operations, exp and log, the same in every build.

#include <boost/config.hpp>
#undef BOOST_HAS_LOG1P
#undef BOOST_HAS_EXPM1

#include <boost/math/tools/big_constant.hpp>
#undef BOOST_MATH_BIG_CONSTANT
#define BOOST_MATH_BIG_CONSTANT(T, D, x) static_cast<T>(x)

#include <boost/math/distributions/non_central_f.hpp>
#include <boost/math/distributions/non_central_t.hpp>
#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>
#include <boost/math/policies/policy.hpp>
#include <boost/math/quadrature/gauss.hpp>
#include <boost/math/special_functions/erf.hpp>
#include <boost/math/special_functions/expm1.hpp>
#include <boost/math/tools/toms748_solve.hpp>

namespace gxeplan {

using InDouble = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

}  // namespace gxeplan
