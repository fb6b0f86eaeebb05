// Tests of evaluate_power: its results are those of the literal composition of
// expected_counts, information_matrix and interaction_power (literal_power.cpp), bit for
// bit, over a wide random sample of studies and at the limits of the real range.

#include "engine/evaluate_power.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "engine/interaction_power.h"
#include "tests/support/literal_power.h"
#include "tests/support/study_builder.h"

namespace gxeplan {
namespace {

struct Outcome {
  ExpectedCounts counts{};
  PowerValues values{};
  bool computable = false;
};

Outcome fast(const CellModel& model, double ntot) {
  Outcome o;
  o.computable = evaluate_power(model, kZalpha, ntot, o.counts, o.values);
  return o;
}

Outcome literal(const CellModel& model, double ntot) {
  Outcome o;
  o.computable = literal_evaluate_power(model, kZalpha, ntot, o.counts, o.values);
  return o;
}

bool has_non_finite_element(const PowerValues& v) {
  for (int r = 1; r <= 4; ++r) {
    for (int s = 1; s <= 4; ++s) {
      if (!std::isfinite(v.info1(r, s)) || !std::isfinite(v.info0(r, s))) return true;
    }
  }
  return false;
}

// Every count, intercept, matrix element, determinant, variance and the power, compared as
// bytes (the structs hold doubles only, so they have no padding).
void expect_identical(const Outcome& a, const Outcome& b) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a.values.power),
            std::bit_cast<std::uint64_t>(b.values.power));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a.values.varint0),
            std::bit_cast<std::uint64_t>(b.values.varint0));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(a.values.varint1),
            std::bit_cast<std::uint64_t>(b.values.varint1));
  EXPECT_EQ(std::memcmp(&a.values, &b.values, sizeof(PowerValues)), 0);
  EXPECT_EQ(std::memcmp(&a.counts, &b.counts, sizeof(ExpectedCounts)), 0);
  EXPECT_EQ(a.computable, b.computable);
}

TEST(EvaluatePower, AgreesBitForBitWithTheLiteralCompositionOnRandomStudies) {
  std::mt19937_64 rng(20261222);
  std::uniform_int_distribution<int> levels(2, 100);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto decades = [&](double lo, double hi) { return std::pow(10.0, lo + (hi - lo) * unit(rng)); };
  int computable = 0;
  for (int n = 0; n < 4000; ++n) {
    StudyParams s{};
    s.k = levels(rng);
    s.probg = unit(rng);
    if (s.probg == 0.0) s.probg = 0.5;
    s.c = decades(-2, 2);
    s.oretb = decades(-3, 3);
    s.orgtb = decades(-3, 3);
    s.orintb = decades(-3, 3);
    const double ntot = decades(0.3, 8);
    SCOPED_TRACE(testing::Message()
                 << "set " << n << ": k " << s.k << " probg " << s.probg << " c " << s.c << " ORs "
                 << s.oretb << " " << s.orgtb << " " << s.orintb << " ntot " << ntot);
    const CellModel model = make_model(s);
    const Outcome a = fast(model, ntot);
    expect_identical(a, literal(model, ntot));
    computable += a.computable;
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(computable, 3000);  // the sample is mostly ordinary studies
}

TEST(EvaluatePower, AgreesBitForBitAtTheLimitsOfTheRealRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const StudyParams studies[] = {
      {4, 0.3, 1, 1.5, 2, 2},
      {4, 0.3, 1, 1e300, 2, 2},
      {4, 0.3, 1, 1.5, 1e300, 2},
      {4, 0.3, 1, 1.5, 2, 1e300},
      {2, 0.3, 1, 1e-300, 2, 2},
      {4, 0.3, 1e-300, 1.5, 2, 2},
      {4, 0.3, 1e300, 1.5, 2, 2},
      {4, 1e-300, 1, 1.5, 2, 2},
      {100, 0.5, 1, 1e300, 1e-300, 1e300},
      {3, 0.999999999, 1, 1, 1, 1},
      // exp(eta) overflows in the carrier cell of the lowest exposure only, so that the
      // skipped zero terms there would be NaN in the literal sums
      {2, 1e-300, 1e-10, 1, 1e300, 1e-300}};
  const double totals[] = {1e-300, 0.0, -250.0, 1.0, 1e6, 1e300, inf, -inf};
  int non_finite = 0;
  for (const StudyParams& s : studies) {
    const CellModel model = make_model(s);
    for (double ntot : totals) {
      SCOPED_TRACE(testing::Message() << "k " << s.k << " c " << s.c << " ORs " << s.oretb << " "
                                      << s.orgtb << " " << s.orintb << " ntot " << ntot);
      const Outcome b = literal(model, ntot);
      expect_identical(fast(model, ntot), b);
      non_finite += has_non_finite_element(b.values);
    }
  }
  EXPECT_GT(non_finite, 0);  // the fall-back to the literal matrices is exercised
}

TEST(EvaluatePower, ReturnsWhetherThePowerIsComputable) {
  const Outcome ordinary = fast(make_model({4, 0.3, 1, 1.5, 2, 2}), 500);
  EXPECT_TRUE(ordinary.computable);
  EXPECT_EQ(ordinary.computable, power_computable(ordinary.values));
  const Outcome extreme = fast(make_model({4, 0.3, 1e-300, 1.5, 2, 2}), 500);
  EXPECT_FALSE(extreme.computable);
}

}  // namespace
}  // namespace gxeplan
