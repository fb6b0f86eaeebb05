#pragma once
// The words for a test, its tail and its size, as the text table and the chart state
// them ("upper-tail Wald test, null variance; size 0.025"), for the planning tool and the
// planner page alike.

#include <optional>
#include <string>

#include "engine/test_power.h"
#include "solve/grid.h"

namespace gxeplan {

// "Wald test, null variance", "Wald test", "likelihood-ratio test", "case-only test".
std::string test_words(TestKind test);
// "upper-tail", "lower-tail", "two-sided".
std::string tail_words(Tail tail);

// What is the same in every row of the grid: the test, the tail and the level, each when
// it does not vary.
struct ConstantTest {
  std::optional<TestKind> test;
  std::optional<Tail> tail;
  std::optional<double> alpha;
  // Only when given: a grid without it has no word for it.
  std::optional<Approximation> approximation;
};
ConstantTest constant_test(const Grid& grid);

// "upper-tail Wald test, null variance; size 0.025" from what does not vary (the size needs
// both the tail and the level); empty when all three vary. With_alpha adds the level
// before the size: "...; alpha 0.05, size 0.025". An approximation given follows the test,
// "two-sided Wald test (fixed alternative); ...", but for wald-null, which takes none.
std::string describe_test(const ConstantTest& constant, bool with_alpha);

}  // namespace gxeplan
