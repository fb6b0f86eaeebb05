#pragma once
// The tests of a codominant analysis: the genotype coded by two indicators, x1 = 1{g = 1}
// and x2 = 1{g = 2}, the model (1, x1, x2, z, x1·z, x2·z), and the 2-df test of both
// interaction terms together against the model (1, x1, x2, z). The cases follow a model
// of one term (--true-genotype, additive by default), which the codominant model holds
// exactly when nothing is measured with error; the fits are those of the cells the
// analyst sees (engine/design/observed_model.h, engine/design/cell_fit.h) all the same.
//
// Each statistic T is a non-central chi-square with 2 degrees of freedom at local
// alternatives, its non-centrality N·t with t its value at the expected data per subject.
// At a fixed alternative its root moves along the alternative with the first-order
// spread of engine/design/fixed_alternative.h, and across it keeps the chi-square(1) of
// the local theory (as the joint test's, solve/joint_power.h). The roots' influences:
//  - Wald, T = b'·E·b with b the two interaction estimates and E = ((J⁻¹)_II)⁻¹ the
//    information left to them, E = Σ n·w·G·G' over the cells for G their efficient
//    covariates (x1·z and x2·z less their projections on the main covariates in the
//    weights): one more case (control) of cell m moves b by E⁻¹·G_m·r_m and b'·E·b by
//    2·u_m·r_m + w_m·u_m² + r_m·k'·v_m, u = b'·G and k = J⁻¹·Σ n·w·(1 - 2·pi)·u²·v, the
//    1-df Wald test's influence in the direction of b;
//  - the score, T = U'·E⁻¹·U at the fit without the interaction, U the two terms' score:
//    with a = E⁻¹·U the 1-df score's influence in the direction u = a'·G;
//  - the likelihood ratio, T = 2·(l - l~): by the envelope theorem one more case adds
//    2·log(pi_m/pi~_m), one more control 2·log((1 - pi_m)/(1 - pi~_m)).

#include "engine/design/design_model.h"
#include "engine/design/fixed_alternative.h"

namespace gxeplan {

enum class TwoTermsTest { wald, score, lrt };

// The statistic's root per subject (the 2-df statistic at a total N has non-centrality
// N·mean²) and the first-order sd of its root. At a statistic of 0 (a design without
// interaction and without error) the root has no derivative: sd 1, the spreads' limit.
StatisticSpread two_terms_spread(const DesignModel& model, TwoTermsTest test);

}  // namespace gxeplan
