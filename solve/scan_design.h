#pragma once
// What a scan's power takes from a row's design, once per design and ROR: the screening
// statistics', the test's and the case-control test's means per subject and the
// covariances of their influences (engine/design/screening.h), and for the empirical-Bayes
// test the estimates and variances of its two estimators with theirs. A row's power at
// any total is then formed from these alone (scan_gaussian, solve/eb_power.h).

#include "engine/design/design_model.h"
#include "engine/design/likelihood_ratio.h"
#include "engine/test_power.h"
#include "solve/scan_power.h"

namespace gxeplan {

// The empirical-Bayes estimator's parts and the screening statistics, in their places.
enum EbPlace {
  kEbCaseControl,  // the case-control estimate b_cc
  kEbCaseOnly,     // the case-only estimate b_co
  kEbVarianceCc,   // its estimated variance per subject
  kEbVarianceCo,   // the case-only's
  kEbMarginal,     // the screening statistics
  kEbCorrelation,
  kEbWald,  // the case-control Wald statistic, the cocktail's test of correlation passers
  kEbPlaces,
};

struct ScanDesign {
  bool built = false;
  // Per subject: a statistic at a total N has mean sqrt(N)·mean, and the covariance of two
  // is cov at every total (the fixed alternative's); the local approximation keeps their
  // correlations and takes unit variances.
  double mean[kScanPlaces] = {};
  double cov[kScanPlaces][kScanPlaces] = {};
  bool separate_case_control = false;
  // The screening statistics' correlation for a SNP without any effect (engine/design/
  // screening.h), which the chisq screening takes; 0 without screening.
  double null_correlation = 0.0;
  // The empirical-Bayes test's: the estimates' limits (kEbCaseControl, kEbCaseOnly), the
  // variances' limits (kEbVarianceCc, kEbVarianceCo), the screening statistics' and the
  // Wald statistic's means, every place's covariance per subject.
  bool empirical_bayes = false;
  double eb_mean[kEbPlaces] = {};
  double eb_cov[kEbPlaces][kEbPlaces] = {};
};

// The parts of a scan of the row's test under screening (screened), or of the empirical-
// Bayes test with or without: false when an influence cannot be formed. The
// likelihood-ratio and score tests take the fit of their null model (ratio).
bool build_scan_design(const DesignModel& model, const RatioStatistic& ratio, TestKind test,
                       bool screened, ScanDesign& scan);

// The normal vector of a scan at total ntot (not for the empirical-Bayes test); the
// calculator's formula's critical value takes scale, sqrt(varint0/varint1).
ScanGaussian scan_gaussian(const ScanDesign& scan, double ntot, Approximation approximation,
                           double wald_null_scale);

}  // namespace gxeplan
