#pragma once
// The table of a model of the coding given the exposure level, shared by the case-only
// test (engine/design/case_only.cpp) and the association of a scan's correlation
// screening (engine/design/association.cpp): the cells gathered by coding and level, each
// level's shares of the codings and the statistic d of the log-linear model, its
// information, and the central second moments of a normal exposure's regression.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/design/design_model.h"
#include "engine/design/symmetric_solve.h"

namespace gxeplan::coding_table {

using Matrix = double[kMaxSolveTerms][kMaxSolveTerms];

// The table: the cells gathered by coding (j) and exposure level.
struct CaseTable {
  int codings = 0;
  double coding[kMaxGenotypes] = {};
  int lowest = 0;
  int levels = 0;
  std::vector<double> z;      // by level
  std::vector<double> count;  // by level, then coding
  std::vector<int> place;     // each cell's place in count

  double at(int level, int j) const { return count[static_cast<std::size_t>(level * codings + j)]; }
};

inline int coding_of(const CaseTable& t, double x) {
  for (int j = 0; j < t.codings; ++j) {
    if (t.coding[j] == x) return j;
  }
  return -1;
}

inline bool gather(const DesignModel& model, const double* cases, CaseTable& t) {
  if (model.cells < 1) return false;
  for (int m = 0; m < model.cells; ++m) {
    const double x = model.cell[m].x;
    if (coding_of(t, x) < 0) {
      if (t.codings == kMaxGenotypes) return false;
      t.coding[t.codings++] = x;
    }
  }
  std::sort(t.coding, t.coding + t.codings);
  int highest = model.cell[0].level;
  t.lowest = model.cell[0].level;
  for (int m = 0; m < model.cells; ++m) {
    t.lowest = std::min(t.lowest, model.cell[m].level);
    highest = std::max(highest, model.cell[m].level);
  }
  t.levels = highest - t.lowest + 1;
  if (t.codings < 2 || t.levels < 2 || t.levels > kMaxDesignCells) return false;
  t.z.assign(static_cast<std::size_t>(t.levels), 0.0);
  t.count.assign(static_cast<std::size_t>(t.levels * t.codings), 0.0);
  t.place.assign(static_cast<std::size_t>(model.cells), 0);
  for (int m = 0; m < model.cells; ++m) {
    const int level = model.cell[m].level - t.lowest;
    const int at = level * t.codings + coding_of(t, model.cell[m].x);
    t.place[static_cast<std::size_t>(m)] = at;
    t.count[static_cast<std::size_t>(at)] += cases[m];
    t.z[static_cast<std::size_t>(level)] = model.cell[m].z;
  }
  return true;
}

// d_j(z): the codings' indicators (j >= 1), then x_j·z.
inline void statistic_of(const CaseTable& t, int j, double z, double* d) {
  for (int i = 1; i < t.codings; ++i) d[i - 1] = i == j ? 1.0 : 0.0;
  d[t.codings - 1] = t.coding[j] * z;
}

// A level's count, the shares of its codings, and the mean of d over them.
struct Level {
  double n = 0.0;
  double share[kMaxGenotypes] = {};
  double d[kMaxGenotypes][kMaxSolveTerms] = {};
  double mean[kMaxSolveTerms] = {};
};

// The shares are the level's own, which the model fits exactly at the alternative's
// expected data, or, for cells that it does not fit (a design seen with error), the
// model's at the fitted coefficients theta.
inline Level level_of(const CaseTable& t, int level, const double* theta = nullptr) {
  Level l;
  for (int j = 0; j < t.codings; ++j) l.n += t.at(level, j);
  const double z = t.z[static_cast<std::size_t>(level)];
  for (int j = 0; j < t.codings; ++j) statistic_of(t, j, z, l.d[j]);
  if (theta != nullptr) {
    // exp of each coding's predictor less the largest, so that none overflows.
    double eta[kMaxGenotypes];
    double top = -std::numeric_limits<double>::infinity();
    for (int j = 0; j < t.codings; ++j) {
      eta[j] = 0.0;
      for (int r = 0; r < t.codings; ++r) eta[j] += theta[r] * l.d[j][r];
      top = std::max(top, eta[j]);
    }
    double sum = 0.0;
    for (int j = 0; j < t.codings; ++j) {
      l.share[j] = std::exp(eta[j] - top);
      sum += l.share[j];
    }
    for (int j = 0; j < t.codings; ++j) l.share[j] /= sum;
  } else {
    for (int j = 0; j < t.codings; ++j) l.share[j] = l.n > 0.0 ? t.at(level, j) / l.n : 0.0;
  }
  for (int j = 0; j < t.codings; ++j) {
    for (int r = 0; r < t.codings; ++r) l.mean[r] += l.share[j] * l.d[j][r];
  }
  return l;
}

// J = Σ n·Cov(d), factored.
inline bool information(const CaseTable& t, SymmetricSolve& solve, const double* theta = nullptr) {
  Matrix j = {};
  const int k = t.codings;
  for (int level = 0; level < t.levels; ++level) {
    const Level l = level_of(t, level, theta);
    if (!(l.n > 0.0)) continue;
    for (int c = 0; c < k; ++c) {
      for (int r = 0; r < k; ++r) {
        for (int s = 0; s < k; ++s) {
          j[r][s] += l.n * l.share[c] * (l.d[c][r] - l.mean[r]) * (l.d[c][s] - l.mean[s]);
        }
      }
    }
  }
  return solve.factor(k, j);
}

// The slope's place in theta, and e for it.
inline double slope_variance(const CaseTable& t, const SymmetricSolve& solve, double* a) {
  double e[kMaxSolveTerms] = {};
  e[t.codings - 1] = 1.0;
  solve.solve(e, a);
  return a[t.codings - 1];
}

// The central second moments of a table's counts, per subject of it.
struct Moments {
  double sxx = 0.0;
  double szz = 0.0;
  double sxz = 0.0;
  double xbar = 0.0;
  double zbar = 0.0;
  double total = 0.0;
};

inline Moments moments_of(const DesignModel& model, const double* cases) {
  Moments mo;
  for (int m = 0; m < model.cells; ++m) {
    mo.total += cases[m];
    mo.xbar += cases[m] * model.cell[m].x;
    mo.zbar += cases[m] * model.cell[m].z;
  }
  mo.xbar /= mo.total;
  mo.zbar /= mo.total;
  for (int m = 0; m < model.cells; ++m) {
    const double dx = model.cell[m].x - mo.xbar;
    const double dz = model.cell[m].z - mo.zbar;
    mo.sxx += cases[m] * dx * dx;
    mo.szz += cases[m] * dz * dz;
    mo.sxz += cases[m] * dx * dz;
  }
  mo.sxx /= mo.total;
  mo.szz /= mo.total;
  mo.sxz /= mo.total;
  return mo;
}

}  // namespace gxeplan::coding_table
