#pragma once
// Every floating point operation in the order the code writes it, whatever flags the
// compiler is given: no a·b + c fused into one multiply-add. The calculator's figures, the
// planning tool's CSV and the faces over it are reproduced bit for bit, and a fused
// multiply-add rounds once where the code rounds twice: with -march=native, FMA changes the
// last bits of nearly every power. CMake builds also pass -ffp-contract=off; this header
// carries the rule into builds whose flags the project does not choose (R CMD INSTALL with
// the flags R was built with, which must not be overridden in Makevars).
//
// Each source includes it before any other header: the pragmas cover the functions
// defined after them in the translation unit, those of the standard headers included.
//
// GCC ignores #pragma STDC FP_CONTRACT in C++ and contracts by default in its GNU
// dialects (-std=gnu++20, R's choice); its optimize pragma sets -ffp-contract=off for
// every function that follows, even under an explicit -ffp-contract=fast. Clang honours
// the standard pragma, except under -ffp-contract=fast, which overrides every pragma.
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#elif defined(__GNUC__)
#pragma GCC optimize("fp-contract=off")
#endif
