#pragma once
// Elementary functions that give the same bits on every platform the faces run on: formed
// from IEEE arithmetic and the square root alone (each correctly rounded everywhere), in
// the order the code writes them. The standard library's sine, arc sine and complementary
// error function differ in their last bits between glibc, which the planning tool and the
// R and Python faces link, and the page's WebAssembly library (musl's, from FreeBSD's
// msun), and one bit of a power is a figure that is not the planning tool's. exp and log
// need no such care: both libraries take them from the same source (Szabolcs Nagy's
// optimized routines), as the figures the faces already share show.

namespace gxeplan {

// sin(x) for |x| <= 1.6 (a little over pi/2) by its Taylor series to x^27, within 2 ulps
// (the first term left out is below 1e-24); not a number elsewhere.
double portable_sin(double x);

// asin(x) for |x| <= 1: its Taylor series for |x| <= 1/2 (to x^59, within 1e-18), and
// beyond pi/2 - 2·asin(sqrt((1 - x)/2)), 1 - x exact there (Sterbenz); within 3 ulps.
double portable_asin(double x);

}  // namespace gxeplan
