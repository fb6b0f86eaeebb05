// The table's copy of the sample-size search against the engine's, with one tail.

#include "table/sided_search.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

#include "engine/cell_model.h"
#include "engine/sample_size_search.h"
#include "tests/table/random_design.h"

namespace gxeplan::table {
namespace {

// Equal bit for bit, so that two NaN left by a failed search compare equal too.
std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

struct Search {
  StudyInput study;
  EngineState state;
  SearchSummary summary;
};

// The entry values of the calculator's sample-size mode.
void start(const DesignRow& row, Search& s) {
  s.study.ans = 's';
  s.study.power0 = row.power0;
  s.study.k = row.k;
  s.study.probg = row.probg;
  s.study.c = row.c;
  s.study.oretb = row.oretb;
  s.study.orgtb = row.orgtb;
  s.study.orintb = row.orintb;
  s.study.ncases = 0;
  s.study.ncontrols = 0;
  s.state.ntot = (row.c + 1.0) * 100;
  s.state.powerprev = row.power0;
  build_cell_model(s.study, s.state.model);
}

TEST(SidedSearch, WithOneTailEqualsTheEnginesSearchBitForBitOnRandomDesigns) {
  testing::DesignDrawer drawer(20261222);
  int converged = 0;
  for (int n = 0; n < 300; ++n) {
    const DesignRow row = drawer.draw().row;
    auto engine = std::make_unique<Search>();
    auto copy = std::make_unique<Search>();
    start(row, *engine);
    start(row, *copy);
    engine->summary = search_sample_size(engine->study, engine->state);
    copy->summary = search_sample_size_sided(Sides::one, copy->study, copy->state);
    SCOPED_TRACE(n);
    EXPECT_EQ(copy->summary.status, engine->summary.status);
    EXPECT_EQ(copy->summary.evaluations, engine->summary.evaluations);
    EXPECT_EQ(copy->study.ncases, engine->study.ncases);
    EXPECT_EQ(copy->study.ncontrols, engine->study.ncontrols);
    EXPECT_EQ(bits(copy->state.values.power), bits(engine->state.values.power));
    EXPECT_EQ(copy->state.sparse, engine->state.sparse);
    EXPECT_EQ(bits(copy->state.ntot), bits(engine->state.ntot));
    EXPECT_EQ(bits(copy->state.ntotprev), bits(engine->state.ntotprev));
    if (engine->summary.status == SearchStatus::converged) ++converged;
  }
  // The designs must exercise the converging path, not only the failures.
  EXPECT_GT(converged, 100);
}

}  // namespace
}  // namespace gxeplan::table
