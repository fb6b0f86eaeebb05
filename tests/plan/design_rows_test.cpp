// Designs given one by one, as the Python face broadcasts them: each design solved and
// refused as a table of that design alone.
#include "plan/design_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "plan/plan_options.h"
#include "plan/results.h"
#include "solve/value_list.h"

namespace gxeplan {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Designs of the dominant and additive models with a binary exposure, four tests, two
// tails and both approximations, their numbers varying design by design; the names are
// given per design too.
// Design 5 has the names of design 0, so that it is read without read_plan; design 4 has
// a subnormal ROR, which read_plan reads.
struct Fixture {
  std::vector<double> maf{0.1, 0.2, 0.3, 0.25, 0.4, 0.15};
  std::vector<double> orge{1.0, 1.0, 1.5, 1.0, 0.8, 1.0};
  std::vector<double> ror{1.5, 2.0, 0.6, 2.5, 1e-320, 1.8};
  std::vector<double> ncases{200, 500, 800, 300, 1000, 400};
  double exposure_prev = 0.3;
  double c = 2.0;
  double ore = 1.5;
  double org = 1.2;
  std::vector<std::uint32_t> genotype{0, 1, 1, 0, 1, 0};       // dominant, additive
  std::vector<std::uint32_t> test{0, 1, 2, 3, 0, 0};           // wald, lrt, wald-null, case-only
  std::vector<std::uint32_t> tail{0, 0, 1, 0, 0, 0};           // upper, lower
  std::vector<std::uint32_t> approximation{0, 1, 1, 0, 1, 0};  // local, fixed
  std::uint32_t zero = 0;

  DesignValues values() const {
    DesignValues v;
    v.count = ror.size();
    v.set_names(Param::genotype, {"dominant", "additive"}, genotype);
    v.set_names(Param::exposure, {"binary"}, {&zero, 1});
    v.set_numbers(Param::exposure_prev, {&exposure_prev, 1});
    v.set_numbers(Param::maf, maf);
    v.set_numbers(Param::orge, orge);
    v.set_numbers(Param::c, {&c, 1});
    v.set_numbers(Param::oretb, {&ore, 1});
    v.set_numbers(Param::orgtb, {&org, 1});
    v.set_numbers(Param::orintb, ror);
    v.set_numbers(Param::ncases, ncases);
    v.set_names(Param::test, {"wald", "lrt", "wald-null", "case-only", "joint"}, test);
    v.set_names(Param::tail, {"upper", "lower"}, tail);
    v.set_names(Param::approximation, {"local", "fixed"}, approximation);
    return v;
  }
};

std::vector<std::string>& names_of(DesignValues& v, Param p) {
  return v.names[static_cast<std::size_t>(p)];
}

// The options of the planning tool for design i alone, written out by hand.
PlanOptions alone(const DesignValues& v, std::size_t i) {
  PlanOptions options;
  for (Param p : kParamOrder) {
    const std::size_t n = static_cast<std::size_t>(p);
    if (!v.given[n]) continue;
    if (is_named(p)) {
      const auto& index = v.name_index[n];
      options.set(p, v.names[n][index.size() == 1 ? index[0] : index[i]]);
    } else {
      const auto& numbers = v.numbers[n];
      options.set(p, shortest(numbers.size() == 1 ? numbers[0] : numbers[i]));
    }
  }
  options.two_sided = v.two_sided;
  options.simulate = v.simulate;
  options.seed = v.seed;
  return options;
}

void expect_rows_of_tables_alone(const DesignValues& values) {
  Designs designs;
  ASSERT_EQ(read_designs(values, designs).message, "");
  // In two calls, so that a second call starts where the first stopped.
  const PlanResults head = solve_designs(designs, 0, 2);
  const PlanResults tail = solve_designs(designs, 2, values.count - 2);
  ASSERT_EQ(head.rows + tail.rows, values.count);
  for (std::size_t i = 0; i < values.count; ++i) {
    Plan plan;
    ASSERT_EQ(read_plan(alone(values, i), plan).message, "") << "design " << i;
    const PlanResults expected = solve_plan(plan);
    const PlanResults& got = i < 2 ? head : tail;
    const std::size_t row = i < 2 ? i : i - 2;
    ASSERT_EQ(got.columns.size(), expected.columns.size());
    for (std::size_t n = 0; n < got.columns.size(); ++n) {
      const ResultColumn& g = got.columns[n];
      const ResultColumn& e = expected.columns[n];
      EXPECT_EQ(g.name, e.name);
      EXPECT_EQ(designs.column_names[n], e.name);
      EXPECT_EQ(g.present[row], e.present[0]) << e.name << " design " << i;
      EXPECT_EQ(g.values[row], e.values[0]) << e.name << " design " << i;
      EXPECT_EQ(g.texts[row], e.texts[0]) << e.name << " design " << i;
    }
  }
}

TEST(DesignRows, EachDesignIsTheRowOfATableOfItAlone) {
  const Fixture f;
  expect_rows_of_tables_alone(f.values());
}

TEST(DesignRows, SimulatedDesignsAreSimulatedAsTablesOfThemAlone) {
  Fixture f;
  f.test.assign(6, 2);  // wald-null
  f.tail.assign(6, 0);  // upper
  DesignValues values = f.values();
  values.simulate = "50";
  values.seed = "7";
  expect_rows_of_tables_alone(values);
}

TEST(DesignRows, RefusedWithTheMessageOfTheFirstDesignRefusedAlone) {
  struct Case {
    std::string what;
    std::function<void(Fixture&, DesignValues&)> change;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a NaN", [](Fixture& f, DesignValues&) { f.ror[5] = kNaN; }, "--ror: 'nan' is not a number"},
      {"an infinity", [](Fixture& f, DesignValues&) { f.ncases[1] = -INFINITY; },
       "--ncases: '-inf' is not a number"},
      {"a rule broken", [](Fixture& f, DesignValues&) { f.maf[5] = 1.0; },
       "--maf: 1 is not a valid value (0 < maf < 1)"},
      {"the first design refused, not the first parameter",
       [](Fixture& f, DesignValues&) {
         f.ncases[1] = 2.5;
         f.maf[4] = 0.0;
       },
       "--ncases: 2.5 is not a valid value (ncases a whole number from 2 to 2147483647)"},
      {"a name that is none",
       [](Fixture&, DesignValues& v) { names_of(v, Param::test)[1] = "bayes"; },
       "--test: 'bayes' is not one of wald-null, wald, lrt, case-only, score, joint, eb"},
      {"a list for a name",
       [](Fixture&, DesignValues& v) { names_of(v, Param::tail)[1] = "upper,both"; },
       "--tail takes one value for each design"},
      {"the joint test with one tail in every design",
       [](Fixture& f, DesignValues&) { f.test.assign(6, 4); },
       "--test joint is two-sided by nature (a 2-df test of the genotype and the interaction "
       "together) and takes --tail both (--two-sided) only"},
      {"a simulation of no study", [](Fixture&, DesignValues& v) { v.simulate = "0"; },
       "--simulate: 0 is not a valid value (a whole number from 1 to 2147483647)"},
      {"a parameter the design does not take",
       [](Fixture&, DesignValues& v) { names_of(v, Param::exposure)[0] = "quantiles"; },
       "--k is required"},
  };
  for (const Case& c : cases) {
    Fixture f;
    DesignValues values = f.values();
    c.change(f, values);
    // The spans see the fixture's vectors; the names are the values' own.
    DesignValues changed = f.values();
    changed.names = values.names;
    changed.simulate = values.simulate;
    Designs designs;
    EXPECT_EQ(read_designs(changed, designs).message, c.message) << c.what;
  }
}

// A design its test cannot take, for a reason of the design, is a row whose status says why,
// as in a table of it alone; the others are solved.
TEST(DesignRows, ADesignItsTestCannotTakeIsARowThatSaysWhy) {
  Fixture f;
  f.test[3] = 4;  // joint, with the upper tail
  f.test[5] = 3;  // case-only, with or-ge other than 1 where design 0 has the same names
  f.orge[5] = 2.0;
  const DesignValues values = f.values();
  Designs designs;
  ASSERT_EQ(read_designs(values, designs).message, "");
  const PlanResults got = solve_designs(designs, 0, values.count);
  const ResultColumn& status = got.columns.back();
  ASSERT_EQ(status.name, "status");
  EXPECT_EQ(status.texts[3], "joint is two-sided");
  EXPECT_EQ(status.texts[5], "case-only needs or-ge 1");
  EXPECT_EQ(status.texts[0], "ok");
}

TEST(DesignRows, NoDesignsStillHaveTheColumnsAndTheFaultsOfTheOptions) {
  Fixture f;
  DesignValues values = f.values();
  values.count = 0;
  for (auto& numbers : values.numbers) {
    if (numbers.size() != 1) numbers = {};
  }
  for (auto& index : values.name_index) {
    if (index.size() != 1) index = {};
  }
  Designs designs;
  ASSERT_EQ(read_designs(values, designs).message, "");
  Plan plan;
  ASSERT_EQ(read_plan(alone(f.values(), 0), plan).message, "");
  EXPECT_EQ(designs.column_names, result_column_names(plan));
  EXPECT_EQ(solve_designs(designs, 0, 0).rows, 0u);

  values.seed = "3";
  EXPECT_EQ(read_designs(values, designs).message, "--seed is the seed of --simulate and needs it");
}

// Random designs against tables of each design alone: the structure that read_designs
// caches its plans by must decide every refusal and every figure that read_plan would.
// The pools hold values that break a rule, names that are none and values that change how
// a plan is read (or-ge 1 or not), in every combination of options given, for either
// outcome.
TEST(DesignRows, RandomDesignsAreReadAndSolvedAsTablesOfThemAlone) {
  std::mt19937_64 rng(20261225);
  const auto pick = [&](auto const& pool) { return pool[rng() % pool.size()]; };
  const std::vector<std::string> genotypes{"carrier",  "dominant",  "recessive", "additive",
                                           "dominant", "recessive", "additive",  "codominant"};
  const std::vector<std::string> exposures{"quantiles", "binary", "normal", "binary"};
  // The case-only test, the one whose refusal depends on a number, most often.
  const std::vector<std::string> test_names{"wald-null", "wald",      "lrt",   "case-only",
                                            "case-only", "case-only", "score", "joint"};
  const std::vector<std::string> tails{"upper", "lower", "both"};
  struct Pool {
    std::vector<double> good;
    std::vector<double> bad;  // each broken rule, a subnormal and a NaN among them
  };
  const Pool shares{{0.1, 0.3, 0.5}, {0.0, 1.0, kNaN}};
  const Pool ratios{{0.7, 1.0, 1.5, 2.0}, {0.0, 1e-320, -1.0}};
  const Pool counts{{2, 3, 4}, {101, 2.5}};
  const Pool cases{{150, 400, 900}, {1, 2.5}};
  const Pool powers{{0.5, 0.8}, {1.0}};
  const Pool subjects{{40, 150, 400}, {4, 2.5}};
  const Pool effects{{-0.2, 0.0, 0.1, 0.5}, {kNaN}};
  const Pool deviations{{0.5, 1.0, 2.0}, {0.0, -1.0}};
  // Independence among controls or not: the case-only test takes only the first.
  const Pool associations{{1.0, 1.0, 1.5}, {0.0}};
  // One value in about thirty is bad, so that most designs are read and some refused.
  const auto value_from = [&](const Pool& pool) {
    return rng() % 30 == 0 ? pick(pool.bad) : pick(pool.good);
  };
  int refused = 0;
  int solved = 0;
  int traits_solved = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const std::size_t count = 1 + rng() % 6;
    // Every list of numbers and indices lives as long as the values that see it.
    std::vector<std::vector<double>> numbers;
    std::vector<std::vector<std::uint32_t>> indices;
    numbers.reserve(kParamCount);
    indices.reserve(kParamCount);
    DesignValues values;
    values.count = count;
    const auto numbers_for = [&](Param p, const Pool& pool) {
      numbers.emplace_back();
      const std::size_t n = rng() % 2 == 0 ? 1 : count;
      for (std::size_t i = 0; i < n; ++i) numbers.back().push_back(value_from(pool));
      values.set_numbers(p, numbers.back());
    };
    const auto names_for = [&](Param p, const std::vector<std::string>& pool) {
      std::vector<std::string> list;
      const std::size_t distinct = 1 + rng() % 2;
      for (std::size_t i = 0; i < distinct; ++i) list.push_back(pick(pool));
      indices.emplace_back();
      const std::size_t n = rng() % 2 == 0 ? 1 : count;
      for (std::size_t i = 0; i < n; ++i) {
        indices.back().push_back(static_cast<std::uint32_t>(rng() % distinct));
      }
      values.set_names(p, std::move(list), indices.back());
    };
    if (rng() % 2 == 0) names_for(Param::genotype, genotypes);
    if (rng() % 2 == 0) names_for(Param::exposure, exposures);
    const GenotypeModel g0 = values.given[index_of(Param::genotype)] &&
                                     values.names[index_of(Param::genotype)][0] != "carrier"
                                 ? GenotypeModel::additive
                                 : GenotypeModel::carrier;
    // Mostly the parameters the first design takes, sometimes one it does not.
    if (g0 == GenotypeModel::carrier || rng() % 5 == 0) numbers_for(Param::probg, shares);
    if (g0 != GenotypeModel::carrier || rng() % 5 == 0) numbers_for(Param::maf, shares);
    const std::string e0 = values.given[index_of(Param::exposure)]
                               ? values.names[index_of(Param::exposure)][0]
                               : "quantiles";
    if (e0 == "quantiles" || rng() % 5 == 0) numbers_for(Param::k, counts);
    if (e0 == "binary" || rng() % 5 == 0) numbers_for(Param::exposure_prev, shares);
    if (rng() % 2 == 0) numbers_for(Param::orge, associations);
    // A quantitative outcome in a third of the trials, with its own parameters and, now and
    // then, one of the binary outcome's that it refuses.
    const bool trait = rng() % 3 == 0;
    if (trait) {
      indices.emplace_back(1, 0);
      values.set_names(Param::outcome, {"quantitative"}, indices.back());
    }
    if (!trait || rng() % 8 == 0) {
      numbers_for(Param::c, ratios);
      numbers_for(Param::oretb, ratios);
      numbers_for(Param::orgtb, ratios);
    }
    if (trait) {
      if (rng() % 2 == 0) numbers_for(Param::beta_g, effects);
      if (rng() % 2 == 0) numbers_for(Param::beta_e, effects);
      if (rng() % 3 == 0) numbers_for(Param::sd_residual, deviations);
    }
    const Param size = trait ? Param::nsubjects : Param::ncases;
    const Param effect = trait ? Param::beta_ge : Param::orintb;
    const Pool& sizes = trait ? subjects : cases;
    const Pool& effect_values = trait ? effects : ratios;
    switch (rng() % 3) {
      case 0:
        numbers_for(size, sizes);
        numbers_for(effect, effect_values);
        break;
      case 1:
        numbers_for(Param::power0, powers);
        numbers_for(effect, effect_values);
        break;
      default:
        numbers_for(size, sizes);
        numbers_for(Param::power0, powers);
        break;
    }
    if (rng() % 4 != 0) names_for(Param::test, test_names);
    if (rng() % 2 == 0) names_for(Param::tail, tails);

    // The first design refused alone refuses them all; so does the first that its test
    // cannot take, when no design's test can take it; the others are rows.
    std::string first_refusal;
    std::string first_inapplicable;
    bool some_applies = false;
    std::vector<PlanResults> alone_results;
    for (std::size_t i = 0; i < count && first_refusal.empty(); ++i) {
      Plan plan;
      const PlanReading reading = read_plan(alone(values, i), plan);
      if (reading.status == PlanReading::Status::refused) {
        first_refusal = reading.message;
        break;
      }
      if (reading.read()) some_applies = true;
      if (!reading.read() && first_inapplicable.empty()) first_inapplicable = reading.message;
      alone_results.push_back(solve_plan(plan));
    }
    if (first_refusal.empty() && !some_applies) first_refusal = first_inapplicable;
    Designs designs;
    const std::string message = read_designs(values, designs).message;
    ASSERT_EQ(message, first_refusal) << "trial " << trial;
    if (!message.empty()) {
      ++refused;
      continue;
    }
    ++solved;
    if (trait) ++traits_solved;
    const PlanResults got = solve_designs(designs, 0, count);
    ASSERT_EQ(got.rows, count);
    for (std::size_t i = 0; i < count; ++i) {
      const PlanResults& expected = alone_results[i];
      ASSERT_EQ(got.columns.size(), expected.columns.size()) << "trial " << trial;
      for (std::size_t n = 0; n < got.columns.size(); ++n) {
        const ResultColumn& g = got.columns[n];
        const ResultColumn& e = expected.columns[n];
        ASSERT_EQ(g.name, e.name);
        EXPECT_EQ(g.present[i], e.present[0]) << e.name << " trial " << trial << " design " << i;
        EXPECT_EQ(g.values[i], e.values[0]) << e.name << " trial " << trial << " design " << i;
        EXPECT_EQ(g.texts[i], e.texts[0]) << e.name << " trial " << trial << " design " << i;
      }
    }
  }
  // Both outcomes were met often enough for the comparison to mean something.
  EXPECT_GT(refused, 200);
  EXPECT_GT(solved, 200);
  EXPECT_GT(traits_solved, 50);
}

}  // namespace
}  // namespace gxeplan
