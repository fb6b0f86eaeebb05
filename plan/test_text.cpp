/*
 * Puts the test settings of a planning grid into words. constant_test reduces each setting to one
 * value, or to nothing when the grid varies it, and describe_test joins the words of those that
 * have a value. The level stays a number until then, because the size is worked out from it and
 * the tail.
 */
#include "engine/fp_contract_off.h"  // first: no fused multiply-add below

#include "plan/test_text.h"

#include "solve/tests.h"
#include "solve/value_list.h"

namespace gxeplan {

std::string test_words(TestKind test) { return std::string(test_spec(test).words); }

std::string tail_words(Tail tail) {
  switch (tail) {
    case Tail::upper:
      return "upper-tail";
    case Tail::lower:
      return "lower-tail";
    case Tail::both:
      return "two-sided";
  }
  // Reached only by a value that is none of the enumerators, which the cast from a number in
  // constant_test does not rule out.
  return "";
}

ConstantTest constant_test(const Grid& grid) {
  ConstantTest constant;
  // A setting absent from the grid takes its parameter's fallback; a list of several values gives
  // nothing, so two levels leave alpha and the size unsaid.
  const auto one = [&](Param p) -> std::optional<double> {
    if (!grid.has(p)) return parameter(p).fallback;
    if (grid.values(p).size() == 1) return grid.values(p).front();
    return std::nullopt;
  };
  if (const auto v = one(Param::test)) constant.test = static_cast<TestKind>(static_cast<int>(*v));
  if (const auto v = one(Param::tail)) constant.tail = static_cast<Tail>(static_cast<int>(*v));
  constant.alpha = one(Param::alpha);
  if (const auto v = one(Param::approximation)) {
    constant.approximation = static_cast<Approximation>(static_cast<int>(*v));
  }
  return constant;
}

std::string describe_test(const ConstantTest& constant, bool with_alpha) {
  std::string words;
  if (constant.tail) words = tail_words(*constant.tail);
  if (constant.test) words += (words.empty() ? "" : " ") + test_words(*constant.test);
  // wald-null is the calculator's formula under either approximation: no word for it.
  if (constant.approximation && constant.test != TestKind::wald_null) {
    words += (words.empty() ? "(" : " (") +
             std::string(*constant.approximation == Approximation::fixed ? "fixed" : "local") +
             " alternative)";
  }
  std::string level;
  if (constant.alpha && with_alpha) level = "alpha " + shortest(*constant.alpha);
  if (constant.alpha && constant.tail) {
    level += (level.empty() ? "" : ", ") + std::string("size ") +
             shortest(test_size(*constant.tail, *constant.alpha));
  }
  if (!level.empty()) words += (words.empty() ? "" : "; ") + level;
  return words;
}

}  // namespace gxeplan
