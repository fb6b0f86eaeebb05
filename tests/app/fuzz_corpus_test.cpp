// Every input kept for the fuzz target (the seed dialogues in fuzz/corpus) also runs in the
// ordinary suite, through the same soundness check.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/output_checks.h"
#include "tests/support/transcript.h"

namespace gxeplan::testing {
namespace {

TEST(FuzzCorpus, EveryKeptInputRunsSoundly) {
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GXEPLAN_FUZZ_CORPUS)) {
    std::ifstream f(entry.path(), std::ios::binary);
    const std::string input{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    const Outcome r = run(input);
    EXPECT_EQ(check_run(r.status, r.out, r.err), "") << entry.path();
    ++inputs;
  }
  EXPECT_GT(inputs, 0);
}

}  // namespace
}  // namespace gxeplan::testing
