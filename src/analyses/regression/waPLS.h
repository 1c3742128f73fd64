#pragma once
// Weighted-averaging partial least squares: components built as weighted averages of taxon scores
// that are weighted averages of the residuals left by the earlier components, the environmental
// variable regressed on them with the sample totals as weights, turned into one coefficient per
// taxon; the fit to all modern samples and the leave-one-out estimates.

#include <QString>
#include <QStringList>
#include <functional>

#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace wapls {

inline constexpr int maxcomponents = 20;

// The selection in the calibration layout; a missing taxon cell counts as absent (0).
struct Data {
  int ntax = 0, nmod = 0, npal = 0;
  TarrayDD Y;     // [1..nmod][1..ntax] abundances of the modern samples
  TarrayDD pal;   // [1..npal][1..ntax] abundances of the downcore samples
  TarrayD x;      // [1..nmod] environmental values
};

// The refusal for the user (the layout's, a modern row or a taxon column with zero total over the
// modern rows), or empty when d holds the data.
QString readdata(const Tmyarray& sel, Data& d);
// The same taking the record's numbers into d, without a copy: the record keeps its names alone.
QString takedata(Tmyarray& sel, Data& d);

// One fitted model.
struct Fit {
  int ncomp = 0;
  TarrayD beta;          // [1..ncomp + 1] intercept, then one coefficient per component
  // [p][i] sample scores, [p][k] taxon scores of component p: orthogonal to the earlier
  // components and of unit norm, both weighted by the sample totals (so without units); a
  // sample score is the weighted average of its taxa's scores.
  TarrayDD allr, allu;
  TarrayD b;             // [1..ntax] taxon coefficients
  double temp_bias = 0;  // the weighted mean of the environmental values
  TarrayD xhat;          // [1..n] fitted values of the training samples (of the fit to all only)
};

enum class Status { Ok, Singular, NoTaxonTotal };

// Fits ncomp components to the modern samples but `leftout` (0: to all of them, with their fitted
// values). Singular when a component vanishes against the scale of the data or the regression
// matrix cannot be inverted; NoTaxonTotal when a taxon has no abundance in the training samples
// (its score is then undefined).
Status fit(const Data& d, int leftout, int ncomp, Fit& f);
// The estimate of a sample with abundances y[1..ntax]; missing when they sum to 0.
double estimate(const Fit& f, const TarrayD& y, int ntax);

struct Result {
  bool fitted = false;   // the fit to all modern samples succeeded
  TarrayD xhat;          // [1..nmod]
  TarrayD xpal;          // [1..npal]
  TarrayD crossval;      // [1..nmod] leave-one-out estimates
  int failed = 0;        // leave-one-out estimates that could not be made
  double rmse = MISSING_VALUE, rmsep = MISSING_VALUE;
  Fit model;
  bool stopped = false;  // keepgoing answered false: nothing of it is a result
};

// crossval 0: the fit to all modern samples into r (xhat, xpal, model); returns 0 or, when that fit
// fails, the missing value. crossval i in 1..nmod: the estimate of modern sample i by the fit to
// the others (missing when it cannot be made).
double computepls(const Data& d, int ncomp, int crossval, Result& r);
// The whole computation: the fit, the leave-one-out estimates and the two errors, the estimates on
// the worker threads. Where the modern samples far outnumber the taxa, a leave-one-out estimate
// comes from sums pooled over all samples less its own (the fit over the others where its sample
// holds nearly all of a sum or a component nearly vanishes), in a time of the taxa alone.
// keepgoing is asked with the share done before every block of that work (a fraction of a second
// at most; from the pooled sums, a twentieth of the samples at most); when it answers false the
// result is `stopped`.
Result compute(const Data& d, int ncomp, const std::function<bool(double)>& keepgoing = {});

// The "Reconstructions" and "Cross validation" tables of r as the calibration windows write them
// (calibration::fillrecon, fillcrossval), each text made when its cell is read from copies of the
// estimates and names that the tables hold: a table of many rows then costs little more than its
// numbers. rownames are those of the selection, env the name of its first column. Any thread.
void filltables(CellGrid& recon, CellGrid& crossval, const Data& d, const Result& r, const QStringList& rownames,
                const QString& env);

} // namespace wapls
