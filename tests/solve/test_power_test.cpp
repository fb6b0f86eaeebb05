// The tests of the interaction and their tails: each test's power (the local
// approximation's) for designs of every genotype model and exposure kind against an
// independent route (tools/design_power_reference.py --tests), the size of every test
// without interaction under both approximations, and the calculator's own test kept bit
// for bit.

#include "engine/test_power.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/normal_tail.h"
#include "solve/solve.h"
#include "solve/tests.h"

namespace gxeplan {
namespace {

using G = GenotypeModel;
using E = ExposureKind;
using T = TestKind;

// One design, one test and the expected powers. The tables below fill it by position, so the field
// order must match their braces: moving or inserting a field would shift the numbers after it,
// mostly without a compile error because nearly all are doubles. The size test reuses it for
// designs alone and leaves power empty.
struct Reference {
  G genotype;
  // One number for two fields of DesignRow: row_of copies it to both probg and maf. A carrier
  // design states the probability of carrying the genotype, while the dominant, additive and
  // recessive ones state an allele frequency, so the same 0.3 means different populations in
  // different rows.
  double probg_or_maf;
  E exposure;
  // Shared in the same way: the number of groups for quantiles (4 in the first row) and the
  // prevalence for a binary exposure (0.2 means 20 percent exposed). The rows with a normal
  // exposure put 0 here as a filler.
  double k_or_prevalence;
  // Odds ratio between genotype and exposure, with 1 for independence. The table has no case-only
  // entry for a design where this differs from 1, since that test answers such a row with a status
  // other than ok.
  double orge;
  double c;
  double oretb;
  double orgtb;
  // The interaction being tested. Above 1 the power gathers in the upper tail, below 1 in the
  // lower: the one design at 0.7 has a Wald power of 1.3e-8 in the upper tail and 0.94975 in the
  // lower. The size test sets it to 1 throughout.
  double orintb;
  std::int32_t ncases;
  T test;
  // Read with the Tail value as the index, so the order here must stay that of the enumerators. A
  // joint entry repeats one number three times because its power does not depend on the tail asked
  // for.
  double power[3];  // upper, lower, both
};

// Turns a table entry into the row the solver takes. The level and the approximation are not set
// here, so they stay at DesignRow's defaults and the tabulated powers hold for those defaults
// only; a caller that wants others sets them on the returned row, as the size test does.
DesignRow row_of(const Reference& r, Tail tail) {
  DesignRow row;
  row.genotype = r.genotype;
  // Both fields get the shared number, so no switch on the genotype model is needed; the model
  // settles which of the two counts.
  row.probg = r.probg_or_maf;
  row.maf = r.probg_or_maf;
  row.exposure = r.exposure;
  row.k = r.k_or_prevalence;
  // For a binary exposure k also holds the prevalence, and for quantiles this field also holds the
  // number of groups. Neither matters as long as the solver reads just the field that belongs to
  // the row's exposure kind.
  row.exposure_prev = r.k_or_prevalence;
  row.orge = r.orge;
  row.c = r.c;
  row.oretb = r.oretb;
  row.orgtb = r.orgtb;
  row.orintb = r.orintb;
  row.ncases = r.ncases;
  // The size test overwrites this with each test of its own loop, so its designs can carry any
  // value here.
  row.test = r.test;
  row.tail = tail;
  return row;
}

// 40-digit sums and adaptive integrals, the null models fitted by their score equations,
// and direct inverses; the engine agrees to 1.2e-14 (the likelihood-ratio test) and
// 2.2e-15 (the others). The bound leaves room for maths libraries whose last bits differ.
constexpr double kReferenceTolerance = 1e-12;

// Solves each entry once per tail and compares it with the tabulated power. The calculator's own
// test, wald_null, has no entries here: its power is pinned further down and its size is checked
// by the next test. For the directional tests the third number is the sum of the first two, as in
// 0.476962 + 0.000056 = 0.477019 for the first entry.
TEST(TestPower, EveryTestAndTailAgreesWithAnIndependentRoute) {
  // clang-format off
  const Reference table[] = {
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 2, 2, 500, T::wald, {0.47696247221972296, 5.6196916477226183e-5, 0.47701866913620018}},
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 2, 2, 500, T::lrt, {0.47851723807067608, 5.5305541518404618e-5, 0.47857254361219448}},
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 2, 2, 500, T::case_only, {0.79009056292581209, 1.1411951846427481e-6, 0.79009170412099673}},
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 2, 2, 500, T::score, {0.47801008253978469, 5.5594805346165124e-5, 0.47806567734513086}},
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 2, 2, 500, T::joint, {0.99999999928477707, 0.99999999928477707, 0.99999999928477707}},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, 800, T::wald, {0.65880155121954312, 7.4852319450605531e-6, 0.65880903645148818}},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, 800, T::lrt, {0.66051389063141283, 7.3280661544409501e-6, 0.66052121869756727}},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, 800, T::case_only, {0.82850996590419197, 5.630355147089209e-7, 0.82851052893970668}},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, 800, T::score, {0.65966843999877854, 7.4053055285931368e-6, 0.65967584530430714}},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1.7, 800, T::joint, {0.99999996140781526, 0.99999996140781526, 0.99999996140781526}},
      {G::recessive, 0.35, E::quantiles, 5, 1, 1, 2, 1.3, 2.5, 1500, T::wald, {0.87290494580934021, 2.0945362384883127e-7, 0.87290515526296406}},
      {G::recessive, 0.35, E::quantiles, 5, 1, 1, 2, 1.3, 2.5, 1500, T::lrt, {0.88022710661573184, 1.7340602918706086e-7, 0.88022728002176102}},
      {G::recessive, 0.35, E::quantiles, 5, 1, 1, 2, 1.3, 2.5, 1500, T::case_only, {0.99860114830905963, 2.4393616402117387e-12, 0.99860114831149899}},
      {G::recessive, 0.35, E::quantiles, 5, 1, 1, 2, 1.3, 2.5, 1500, T::score, {0.87599204622225595, 1.9363598882087818e-7, 0.87599223985824477}},
      {G::recessive, 0.35, E::quantiles, 5, 1, 1, 2, 1.3, 2.5, 1500, T::joint, {0.99999999987383323, 0.99999999987383323, 0.99999999987383323}},
      {G::additive, 0.25, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, 1000, T::wald, {0.75972955009998417, 1.8697341210467085e-6, 0.75973141983410522}},
      {G::additive, 0.25, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, 1000, T::lrt, {0.76369250867072712, 1.7576334635885525e-6, 0.76369426630419071}},
      {G::additive, 0.25, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, 1000, T::case_only, {0.94581803309964713, 1.6425709112832102e-8, 0.94581804952535625}},
      {G::additive, 0.25, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, 1000, T::score, {0.76146295292323096, 1.8200086626385857e-6, 0.76146477293189359}},
      {G::additive, 0.25, E::quantiles, 4, 1, 1.5, 1.5, 1.2, 1.6, 1000, T::joint, {0.99999988730339571, 0.99999988730339571, 0.99999988730339571}},
      {G::carrier, 0.1, E::binary, 0.2, 1, 1, 2, 1.5, 2.5, 600, T::wald, {0.63266722052838014, 1.0273887205091385e-5, 0.63267749441558524}},
      {G::carrier, 0.1, E::binary, 0.2, 1, 1, 2, 1.5, 2.5, 600, T::lrt, {0.66302871202923355, 7.1024066400116527e-6, 0.66303581443587356}},
      {G::carrier, 0.1, E::binary, 0.2, 1, 1, 2, 1.5, 2.5, 600, T::case_only, {0.99290413995418947, 9.310609016076553e-11, 0.99290414004729556}},
      {G::carrier, 0.1, E::binary, 0.2, 1, 1, 2, 1.5, 2.5, 600, T::score, {0.64236502327096134, 9.1486556083154154e-6, 0.64237417192656965}},
      {G::carrier, 0.1, E::binary, 0.2, 1, 1, 2, 1.5, 2.5, 600, T::joint, {0.99228898094982055, 0.99228898094982055, 0.99228898094982055}},
      {G::dominant, 0.3, E::binary, 0.4, 1, 3, 1.5, 1.5, 2, 400, T::wald, {0.78628513440926179, 1.2173358021942239e-6, 0.78628635174506398}},
      {G::dominant, 0.3, E::binary, 0.4, 1, 3, 1.5, 1.5, 2, 400, T::lrt, {0.78686687378568912, 1.2054410251265143e-6, 0.78686807922671425}},
      {G::dominant, 0.3, E::binary, 0.4, 1, 3, 1.5, 1.5, 2, 400, T::case_only, {0.87623575582984525, 1.924264353009867e-7, 0.87623594825628055}},
      {G::dominant, 0.3, E::binary, 0.4, 1, 3, 1.5, 1.5, 2, 400, T::score, {0.7891273440194299, 1.1600982985703803e-6, 0.78912850411772847}},
      {G::dominant, 0.3, E::binary, 0.4, 1, 3, 1.5, 1.5, 2, 400, T::joint, {0.99999791539671957, 0.99999791539671957, 0.99999791539671957}},
      {G::recessive, 0.4, E::binary, 0.3, 1, 1, 1.7, 1.2, 3, 1200, T::wald, {0.99897923394757639, 1.2433284106058976e-12, 0.99897923394881972}},
      {G::recessive, 0.4, E::binary, 0.3, 1, 1, 1.7, 1.2, 3, 1200, T::lrt, {0.99928882136393793, 5.8020102226657865e-13, 0.99928882136451813}},
      {G::recessive, 0.4, E::binary, 0.3, 1, 1, 1.7, 1.2, 3, 1200, T::case_only, {0.99999999979305142, 1.3687613104441393e-24, 0.99999999979305142}},
      {G::recessive, 0.4, E::binary, 0.3, 1, 1, 1.7, 1.2, 3, 1200, T::score, {0.99911484010872318, 9.1928680343205505e-13, 0.99911484010964247}},
      {G::recessive, 0.4, E::binary, 0.3, 1, 1, 1.7, 1.2, 3, 1200, T::joint, {0.99999999893947129, 0.99999999893947129, 0.99999999893947129}},
      {G::additive, 0.2, E::binary, 0.2, 1, 1, 2, 1.3, 1.8, 700, T::wald, {0.80533459829343499, 8.7317062879632678e-7, 0.80533547146406379}},
      {G::additive, 0.2, E::binary, 0.2, 1, 1, 2, 1.3, 1.8, 700, T::lrt, {0.82092664734521868, 6.5302778646678487e-7, 0.82092730037300514}},
      {G::additive, 0.2, E::binary, 0.2, 1, 1, 2, 1.3, 1.8, 700, T::case_only, {0.99826866172264769, 3.8695919123813928e-12, 0.99826866172651728}},
      {G::additive, 0.2, E::binary, 0.2, 1, 1, 2, 1.3, 1.8, 700, T::score, {0.80896031563771716, 8.1744391796548317e-7, 0.80896113308163512}},
      {G::additive, 0.2, E::binary, 0.2, 1, 1, 2, 1.3, 1.8, 700, T::joint, {0.99952712456301419, 0.99952712456301419, 0.99952712456301419}},
      {G::carrier, 0.3, E::binary, 0.25, 1.8, 1, 1.6, 1.4, 2, 600, T::wald, {0.75176298112259444, 2.1126979177589646e-6, 0.7517650938205122}},
      {G::carrier, 0.3, E::binary, 0.25, 1.8, 1, 1.6, 1.4, 2, 600, T::lrt, {0.75576957817828471, 1.9874841283987144e-6, 0.75577156566241311}},
      {G::carrier, 0.3, E::binary, 0.25, 1.8, 1, 1.6, 1.4, 2, 600, T::score, {0.75339677751741812, 2.060884438680138e-6, 0.75339883840185681}},
      {G::carrier, 0.3, E::binary, 0.25, 1.8, 1, 1.6, 1.4, 2, 600, T::joint, {0.9990460026478875, 0.9990460026478875, 0.9990460026478875}},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1.7, 900, T::wald, {0.98503699540363128, 5.6105080195258913e-10, 0.98503699596468208}},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1.7, 900, T::lrt, {0.9861843308070084, 4.6085491818044065e-10, 0.98618433126786332}},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1.7, 900, T::score, {0.98553448335928755, 5.1608980543747385e-10, 0.98553448387537736}},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1.7, 900, T::joint, {0.9999999662012638, 0.9999999662012638, 0.9999999662012638}},
      {G::recessive, 0.3, E::binary, 0.5, 2.5, 1, 2, 1.1, 2.2, 1500, T::wald, {0.78183237063915285, 1.3115219568885108e-6, 0.78183368216110974}},
      {G::recessive, 0.3, E::binary, 0.5, 2.5, 1, 2, 1.1, 2.2, 1500, T::lrt, {0.79132960212522848, 1.1172406490611035e-6, 0.79133071936587755}},
      {G::recessive, 0.3, E::binary, 0.5, 2.5, 1, 2, 1.1, 2.2, 1500, T::score, {0.79056900473676398, 1.1318974307174095e-6, 0.79057013663419469}},
      {G::recessive, 0.3, E::binary, 0.5, 2.5, 1, 2, 1.1, 2.2, 1500, T::joint, {0.99999882320377331, 0.99999882320377331, 0.99999882320377331}},
      {G::carrier, 0.2, E::normal, 0, 1, 1, 1.5, 1.5, 1.5, 500, T::wald, {0.689598773126797, 5.058879439293917e-6, 0.68960383200623629}},
      {G::carrier, 0.2, E::normal, 0, 1, 1, 1.5, 1.5, 1.5, 500, T::lrt, {0.71675093444629264, 3.5089574349639697e-6, 0.7167544434037276}},
      {G::carrier, 0.2, E::normal, 0, 1, 1, 1.5, 1.5, 1.5, 500, T::case_only, {0.98881598059455413, 2.7525098821097884e-10, 0.98881598086980512}},
      {G::carrier, 0.2, E::normal, 0, 1, 1, 1.5, 1.5, 1.5, 500, T::score, {0.69630839937472545, 4.6306086491121486e-6, 0.69631302998337456}},
      {G::carrier, 0.2, E::normal, 0, 1, 1, 1.5, 1.5, 1.5, 500, T::joint, {0.98045155078921707, 0.98045155078921707, 0.98045155078921707}},
      {G::dominant, 0.15, E::normal, 0, 1, 2, 1.3, 1.2, 1.4, 800, T::wald, {0.92679246280534497, 3.8882418766248642e-8, 0.92679250168776374}},
      {G::dominant, 0.15, E::normal, 0, 1, 2, 1.3, 1.2, 1.4, 800, T::lrt, {0.9343316210064403, 2.8370384856985514e-8, 0.93433164937682515}},
      {G::dominant, 0.15, E::normal, 0, 1, 2, 1.3, 1.2, 1.4, 800, T::case_only, {0.99494421120129367, 4.237516713890525e-11, 0.99494421124366884}},
      {G::dominant, 0.15, E::normal, 0, 1, 2, 1.3, 1.2, 1.4, 800, T::score, {0.92894618402153522, 3.5639790261812374e-8, 0.92894621966132548}},
      {G::dominant, 0.15, E::normal, 0, 1, 2, 1.3, 1.2, 1.4, 800, T::joint, {0.98824738769178805, 0.98824738769178805, 0.98824738769178805}},
      {G::recessive, 0.4, E::normal, 0, 1, 1, 1.4, 1.3, 1.6, 1000, T::wald, {0.95721548562847566, 8.5432395911985868e-9, 0.95721549417171525}},
      {G::recessive, 0.4, E::normal, 0, 1, 1, 1.4, 1.3, 1.6, 1000, T::lrt, {0.97003379501214979, 3.2917375097162032e-9, 0.9700337983038873}},
      {G::recessive, 0.4, E::normal, 0, 1, 1, 1.4, 1.3, 1.6, 1000, T::case_only, {0.99999527508605862, 3.4327995890481788e-17, 0.99999527508605865}},
      {G::recessive, 0.4, E::normal, 0, 1, 1, 1.4, 1.3, 1.6, 1000, T::score, {0.96106214973261679, 6.6147121872795136e-9, 0.96106215634732898}},
      {G::recessive, 0.4, E::normal, 0, 1, 1, 1.4, 1.3, 1.6, 1000, T::joint, {0.99843390708118878, 0.99843390708118878, 0.99843390708118878}},
      {G::additive, 0.3, E::normal, 0, 1, 1, 1.3, 1.2, 1.3, 600, T::wald, {0.80081560490030888, 9.4677194735247293e-7, 0.80081655167225624}},
      {G::additive, 0.3, E::normal, 0, 1, 1, 1.3, 1.2, 1.3, 600, T::lrt, {0.81462520087502882, 7.3600644378717759e-7, 0.81462593688147261}},
      {G::additive, 0.3, E::normal, 0, 1, 1, 1.3, 1.2, 1.3, 600, T::case_only, {0.99306969891059794, 8.809190434442838e-11, 0.99306969899868985}},
      {G::additive, 0.3, E::normal, 0, 1, 1, 1.3, 1.2, 1.3, 600, T::score, {0.80491909847043395, 8.7974302820577704e-7, 0.80491997821346216}},
      {G::additive, 0.3, E::normal, 0, 1, 1, 1.3, 1.2, 1.3, 600, T::joint, {0.95629095078884141, 0.95629095078884141, 0.95629095078884141}},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, 700, T::wald, {0.93226631468411223, 3.1021194134780096e-8, 0.93226634570530637}},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, 700, T::lrt, {0.93426783242183615, 2.8449789469213546e-8, 0.93426786087162562}},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, 700, T::score, {0.93484806482564065, 2.7733209491739589e-8, 0.93484809255885014}},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.3, 1.5, 700, T::joint, {0.99797051031153016, 0.99797051031153016, 0.99797051031153016}},
      {G::additive, 0.2, E::normal, 0, 0.7, 1.5, 1.6, 1.1, 1.25, 900, T::wald, {0.74433976182438983, 2.3617170595441478e-6, 0.74434212354144937}},
      {G::additive, 0.2, E::normal, 0, 0.7, 1.5, 1.6, 1.1, 1.25, 900, T::lrt, {0.76277712065480465, 1.7830295383517561e-6, 0.762778903684343}},
      {G::additive, 0.2, E::normal, 0, 0.7, 1.5, 1.6, 1.1, 1.25, 900, T::score, {0.74675755094156056, 2.2781057379307152e-6, 0.74675982904729849}},
      {G::additive, 0.2, E::normal, 0, 0.7, 1.5, 1.6, 1.1, 1.25, 900, T::joint, {0.76292316402076297, 0.76292316402076297, 0.76292316402076297}},
      {G::additive, 0.1, E::normal, 0, 1, 0.5, 2.5, 1.2, 0.7, 2000, T::wald, {1.3303883694374329e-8, 0.94975469483648794, 0.94975470814037164}},
      {G::additive, 0.1, E::normal, 0, 1, 0.5, 2.5, 1.2, 0.7, 2000, T::lrt, {2.2018491819711328e-8, 0.93989810895392815, 0.93989813097241997}},
      {G::additive, 0.1, E::normal, 0, 1, 0.5, 2.5, 1.2, 0.7, 2000, T::case_only, {4.7197388672978214e-18, 0.99999842396480847, 0.99999842396480848}},
      {G::additive, 0.1, E::normal, 0, 1, 0.5, 2.5, 1.2, 0.7, 2000, T::score, {1.0465586129366271e-8, 0.9539280333942668, 0.95392804385985293}},
      {G::additive, 0.1, E::normal, 0, 1, 0.5, 2.5, 1.2, 0.7, 2000, T::joint, {0.92511222056087424, 0.92511222056087424, 0.92511222056087424}},
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 1, 2, 327, T::wald, {0.32986548400558321, 0.00025104085613407464, 0.33011652486171729}},
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 1, 2, 327, T::lrt, {0.33229746775924991, 0.00024482995167633331, 0.33254229771092624}},
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 1, 2, 327, T::case_only, {0.59038214828875939, 1.6736252161017963e-5, 0.59039888454092041}},
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 1, 2, 327, T::score, {0.33075934392655153, 0.00024873907613597654, 0.3310080830026875}},
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 1, 2, 327, T::joint, {0.70123478487516569, 0.70123478487516569, 0.70123478487516569}},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, 207, T::wald, {0.27768376575667291, 0.0004339309288414289, 0.27811769668551434}},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, 207, T::lrt, {0.28044545830933995, 0.00042129771851197213, 0.28086675602785193}},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, 207, T::case_only, {0.43678508713187887, 8.4684494064726472e-5, 0.4368697716259436}},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, 207, T::score, {0.27854229294248271, 0.00042995995315272515, 0.27897225289563543}},
      {G::additive, 0.2, E::binary, 0.3, 1, 2, 1.5, 1.2, 1.5, 207, T::joint, {0.70210964934485105, 0.70210964934485105, 0.70210964934485105}},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.1, 1.4, 405, T::wald, {0.60332614267369944, 1.4454544402158646e-5, 0.6033405972181016}},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.1, 1.4, 405, T::lrt, {0.6075689369854614, 1.3769548961552774e-5, 0.60758270653442295}},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.1, 1.4, 405, T::score, {0.60670839360606326, 1.3906099849478022e-5, 0.60672229970591274}},
      {G::dominant, 0.25, E::normal, 0, 1.5, 1, 1.4, 1.1, 1.4, 405, T::joint, {0.70036717319768884, 0.70036717319768884, 0.70036717319768884}},
  };
  // clang-format on
  for (const Reference& r : table) {
    // The tail is the only thing that changes between the three solves of an entry, so a mismatch
    // in one of them alone points at the tail handling rather than at the design or its variance.
    for (Tail tail : {Tail::upper, Tail::lower, Tail::both}) {
      // The assertions below are the same lines for the whole table, so without this trace a
      // failure would not tell which entry it came from. The genotype-exposure association is
      // included because some designs share their genotype model and exposure kind and differ in
      // it.
      SCOPED_TRACE(testing::Message()
                   << genotype_name(r.genotype) << " " << exposure_name(r.exposure) << " " << r.orge
                   << " " << test_name(r.test) << " " << tail_name(tail));
      const RowResult result = solve_power(row_of(r, tail));
      // An assertion rather than an expectation, because the power of a row that was not solved
      // means nothing. It leaves the whole test, so entries after a failing one are not reached.
      ASSERT_EQ(result.status, RowStatus::ok);
      // The bound is absolute. It fixes about twelve decimals of a power near 1, while for an
      // entry such as 1.37e-24 it only asks that the result stay below about 1e-12.
      EXPECT_NEAR(result.power, r.power[static_cast<int>(tail)], kReferenceTolerance);
    }
  }
}

// Without interaction the alternative is the null model: the Wald tests' and the case-only
// test's points are zalpha up to a rounding or two, and the size is the normal tail
// there. The likelihood-ratio statistic is the deviance of a fit stopped within 1e-12 of
// the maximum, a rounding-level 1e-12 per subject whose square root moves the power by up
// to 1e-7.
constexpr double kSizeTolerance = 1e-12;
// Applies to the likelihood-ratio test alone; the other tests in the loop are held to
// kSizeTolerance, which is 100000 times tighter.
constexpr double kRatioSizeTolerance = 1e-7;

// With an interaction odds ratio of 1, the power of a test is its probability of rejecting a true
// null, so the expected value comes from test_size and no reference table is needed. Both
// approximations must agree with it, since they can differ only where there is an interaction to
// approximate.
TEST(TestPower, WithoutInteractionEveryTestAndTailHasItsSize) {
  // The ninth value, the interaction, is 1 in each design, while the exposure and genotype effects
  // stay away from 1: those belong to the null model of an interaction test and must not change
  // its size. The test kind is a filler that the loop replaces, and the empty braces zero the
  // powers, which are not read.
  const Reference designs[] = {
      {G::carrier, 0.3, E::quantiles, 4, 1, 1, 1.5, 2, 1, 500, T::wald_null, {}},
      {G::dominant, 0.2, E::quantiles, 3, 1, 2, 1.8, 1.4, 1, 800, T::wald_null, {}},
      {G::recessive, 0.4, E::binary, 0.3, 1, 1, 1.7, 1.2, 1, 1200, T::wald_null, {}},
      {G::additive, 0.3, E::binary, 0.35, 0.6, 2, 1.4, 1.2, 1, 900, T::wald_null, {}},
      {G::carrier, 0.2, E::normal, 0, 1, 1, 1.5, 1.5, 1, 500, T::wald_null, {}},
      {G::additive, 0.2, E::normal, 0, 0.7, 1.5, 1.6, 1.1, 1, 900, T::wald_null, {}},
  };
  // The critical value for alpha / 2 grows from 1.96 to 2.58 to 5.45 over these levels, which
  // takes the normal tail from its centre to the far region where its relative error is largest.
  for (const double alpha : {0.05, 0.01, 5e-8}) {
    for (const Reference& d : designs) {
      // The joint test is missing from this list because it needs a design without a genotype
      // effect and has the same size for any tail. It is handled after the loop.
      for (T test : {T::wald_null, T::wald, T::lrt, T::case_only, T::score}) {
        // Leaves out the two designs with an association of 0.6 and 0.7. The case-only test would
        // not return ok for them and the assertion below would end the test. Comparing exactly is
        // fine because 1 is stored exactly. That leaves 28 pairs of design and test, or 168 solves
        // per level over tails and approximations.
        if (test == T::case_only && d.orge != 1.0) continue;
        for (Tail tail : {Tail::upper, Tail::lower, Tail::both}) {
          for (Approximation approximation : {Approximation::local, Approximation::fixed}) {
            // Built anew for each combination, so no setting of an earlier pass is carried over.
            // The assignments must follow row_of, which has already filled in the design's filler
            // test.
            DesignRow row = row_of(d, tail);
            row.test = test;
            row.alpha = alpha;
            row.approximation = approximation;
            SCOPED_TRACE(testing::Message()
                         << genotype_name(d.genotype) << " " << exposure_name(d.exposure) << " "
                         << test_name(test) << " " << tail_name(tail) << " alpha " << alpha
                         << " approximation " << static_cast<int>(approximation));
            const RowResult result = solve_power(row);
            ASSERT_EQ(result.status, RowStatus::ok);
            // The rejection probability expected under the null: at a level of 0.05 this is 0.025
            // for either single tail and 0.05 for both.
            const double size = test_size(tail, alpha);
            const double tolerance = test == T::lrt ? kRatioSizeTolerance : kSizeTolerance;
            // For the likelihood-ratio test at 5e-8 this check alone would say little: the
            // one-sided size of 2.5e-8 is smaller than the bound of 1e-7, so even a power of 0
            // would pass. The ratio that follows decides that case.
            EXPECT_NEAR(result.power, size, tolerance);
            // At a GWAS level the size is far below either bound: relative to it, the
            // normal tail's error there (1.7e-10 at 5.45) stays below 1e-9, and the
            // likelihood-ratio statistic's root moves it by about 2e-6.
            EXPECT_NEAR(result.power / size, 1.0, test == T::lrt ? 1e-5 : 1e-9);
          }
        }
      }
      // The joint test has the level as its size where the genotype has no effect either;
      // its statistic is the deviance of a fit stopped within 1e-12 of the maximum.
      DesignRow row = row_of(d, Tail::both);
      // The joint null covers the genotype effect as well as the interaction. Leaving this at the
      // design's own value, such as 1.4, would make the result a power instead of a size.
      row.orgtb = 1.0;
      row.test = T::joint;
      row.alpha = alpha;
      // Only the approximation changes between the two solves, so one row serves both.
      for (Approximation approximation : {Approximation::local, Approximation::fixed}) {
        row.approximation = approximation;
        const RowResult result = solve_power(row);
        ASSERT_EQ(result.status, RowStatus::ok);
        // Compared with the level itself, not with half of it, and as a ratio, so one bound suits
        // each level: at 5e-8 it allows a difference of 5e-14.
        EXPECT_NEAR(result.power / alpha, 1.0, 1e-6)
            << genotype_name(d.genotype) << " " << exposure_name(d.exposure) << " alpha " << alpha;
      }
    }
  }
}

// Pins exact values, so it catches a change in the order of floating-point operations that the
// tolerances elsewhere would let through. Genotype model, exposure kind, test, tail and level are
// left at DesignRow's defaults, and the pinned number depends on them. The design is that of the
// first table entry, whose upper Wald power is 0.47696 rather than 0.49156, because the test there
// is a different one.
TEST(TestPower, TheCalculatorsTestIsItsPowerBitForBitAndBothTailsAreTheirSum) {
  DesignRow row;
  row.k = 4;
  row.probg = 0.3;
  row.c = 1;
  row.oretb = 1.5;
  row.orgtb = 2;
  row.orintb = 2;
  row.ncases = 500;
  const RowResult upper = solve_power(row);
  EXPECT_EQ(upper.power, 0.49156200258627636);  // the calculator's .49156
  // The same row is changed step by step from here on, so the order of the assignments matters:
  // each solve sees the settings of those before it.
  row.tail = Tail::lower;
  const RowResult lower = solve_power(row);
  row.tail = Tail::both;
  const RowResult both = solve_power(row);
  // Comparing bits is stricter than comparing values, which would treat 0.0 and -0.0 as equal. It
  // requires the power for both tails to be the rounded sum of the two one-sided powers; computing
  // it as 1 minus the middle would generally differ in the last bits.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(both.power),
            std::bit_cast<std::uint64_t>(upper.power + lower.power));
  // The same design as another test's cells (the Wald test with the null variance on the
  // design's cells) gives the same bits.
  row.tail = Tail::upper;
  // The tail has to be back at upper first, as the result is compared with the upper power. From
  // here the allele frequency describes the genotype instead of probg.
  row.genotype = G::dominant;
  // Chosen so that the share of people with at least one copy is again 0.3: the frequency is 1 -
  // sqrt(0.7) = 0.16334, and 1 - 0.83666² = 0.3.
  row.maf = 1.0 - std::sqrt(1.0 - 0.3);
  // A small tolerance is needed because the square root and the squaring are rounded, so the
  // carrier probability need not come back as exactly the double 0.3.
  EXPECT_NEAR(solve_power(row).power, upper.power, 1e-12);
}

// Exact comparison is sound here: halving a double only lowers its exponent, so half of the double
// 0.05 is the very double written 0.025.
TEST(TestPower, TheSizeIsHalfTheLevelForOneTailAndTheLevelForBoth) {
  EXPECT_EQ(test_size(Tail::upper, 0.05), 0.025);
  EXPECT_EQ(test_size(Tail::lower, 0.05), 0.025);
  EXPECT_EQ(test_size(Tail::both, 0.05), 0.05);
  // At a very small level too, both tails return the level unchanged.
  EXPECT_EQ(test_size(Tail::both, 5e-8), 5e-8);
}

// Checks that each name printed for a test or a tail is accepted when read back and yields the
// same value. The lists are written out by hand, so a new enumerator is covered only once it is
// added here.
TEST(TestPower, NamesReadBackAndUnknownOnesAreRefused) {
  for (T test : {T::wald_null, T::wald, T::lrt, T::case_only, T::score, T::joint}) {
    // The result goes through a reference, so it needs a starting value. Starting from wald means
    // that for the other five kinds the comparison holds only if test_of really wrote its answer.
    T read = T::wald;
    ASSERT_TRUE(test_of(test_name(test), read));
    EXPECT_EQ(read, test);
  }
  for (Tail tail : {Tail::upper, Tail::lower, Tail::both}) {
    // Likewise, upper and lower can match only if tail_of overwrites this starting value.
    Tail read = Tail::both;
    ASSERT_TRUE(tail_of(tail_name(tail), read));
    EXPECT_EQ(read, tail);
  }
  T test = T::wald;
  // An unknown name is reported by the return value. What is left in the output argument is not
  // checked, so a caller should look at the return value before using it.
  EXPECT_FALSE(test_of("bayes", test));
  Tail tail = Tail::upper;
  // The value is named both, and a near synonym is refused like any other unknown word.
  EXPECT_FALSE(tail_of("two", tail));
}

}  // namespace
}  // namespace gxeplan
