#pragma once
// The bivariate line: ordinary least squares, reduced major axis, major axis, least trimmed
// squares and Prais-Winsten fits of y on x, with the correlation and its permutation test, the
// bootstrap of slope and intercept, the residual statistics (Durbin-Watson with Pan's
// probability, Breusch-Pagan), the comparison of slopes of several pairs, the reports, the
// residual grid and the two graphs of the bivariate regression window.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>

#include "graphics/grcontext.h"
#include "numerics/types.h"
#include "workbench/selectionreaders.h"

class CellGrid;

namespace linmod {

enum class Method { OLS = 0, RMA, MA, Robust, Prais };

struct Options {
  Method method = Method::OLS;
  bool zero = false;   // line through the origin
  bool loglog = false; // log10 y on log10 x
};

// Results of every pair, entries 1..numreg. A pair whose regression failed has ok[k] false and
// its entries missing, so nothing of an earlier fit is shown for it.
struct Results {
  int numreg = 0;
  TarrayD bvec, avec, sigbvec, sigavec, atvec, apvec, blovec, bhivec, alovec, ahivec, rvec, tvec, pvec,
      ppermutvec, minxvec, maxxvec, meanxvec, meanyvec, sxvec, s2vec, sxxvec, rhovec, SEEvec, durbinvec,
      durbinpvec, breuschvec, breuschpvec;
  TarrayI n1vec;
  std::vector<char> ok;
  void allocate(int numreg);
  void clearpair(int k);
};

// The moments of each regression that the comparison of slopes reads: the sums of squares and
// products of pair k's values times the powers of two fx[k] and fy[k] that brought them near 1,
// about their means (about 0 with a zero intercept), so that pairs of any scale and origin compare
// as at unit scale.
struct Moments {
  TarrayD fx, fy, ssx, ssy, spxy;
  TarrayI n;
  void allocate(int numreg);
};

// Asked by the bootstrap and the permutation test with the fraction done (0 to 1) at least every
// few hundred replicates; false stops them. An empty function never stops.
using Keepgoing = std::function<bool(double fraction)>;

// The pairs of regression k (1-based) of a selection: one column gives y = its values and x = the
// position in the column; 2k columns give pairs k = 1..numreg, paired by sheet row. Only rows
// with both values.
void gatherpair(const Tcolumns& columns, int k, TarrayD& x, TarrayD& y, int& n);
// The number of regressions of a selection, or 0 after the refusal's message.
int numregressions(const Tcolumns& columns);

// One regression of pair k on x[1..n], y[1..n]; messages through the dialogs. Returns false when
// the pair was refused or its estimator failed (its results then are cleared), or, without a
// message, when keepgoing answered false.
bool oneregress(const TarrayD& x, const TarrayD& y, int n, int k, const Options& o, Results& r, Moments& m,
                const Keepgoing& keepgoing);

// 95 % limits of intercept and slope from 1999 resampled refits (reflected about the estimates).
// False after "Bootstrapping failed", or without a message when keepgoing answered false; the
// limits are then missing.
bool bootstrap(const TarrayD& x, const TarrayD& y, int n, const Options& o, double obsa, double obsb, double& alo,
               double& ahi, double& blo, double& bhi, const Keepgoing& keepgoing);

// Prais-Winsten: intercept a, slope b and their errors; rho the final autocorrelation. err := 1 on
// failure.
void praiswinsten(const TarrayD& x, const TarrayD& y, int n, bool zero, double& a, double& b, double& sa, double& sb,
                  double& rho, int& err);
// One refit on the transformed pairs: intercept, slope, their errors and their covariance.
void praislinreg(const TarrayD& xvec, const TarrayD& yvec, int n, bool zero, double& beta0, double& beta1,
                 double& sig0, double& sig1, double& cov01, double rho, int& err);

// Standard error of estimate, Durbin-Watson with its probability and Breusch-Pagan of pair k.
void residualstats(const TarrayD& x, const TarrayD& y, int n, double slope, double intercept, int k, Results& r);
// Pan's probability P(sum A[j] z_j^2 ... ) that the ratio of quadratic forms lies below A[0];
// A[1..M] the eigenvalues in either monotone order.
double GRADSOL(const TarrayD& A, int M, double C, int N);

// Least trimmed squares line (FAST-LTS for one regressor). Returns the error flag: true when a
// column has no spread or there are too few rows (the latter with a message unless quiet).
bool fastlts(const TarrayD& xdata, const TarrayD& ydata, int n, double& slope, double& interc, bool zeroInter,
             bool quiet);
// While alive, fastlts in this thread draws its random starts from a private generator seeded with
// `seed` instead of the platform's, so that refits can run side by side and still repeat when the
// seeds come from a seeded platform generator.
class PrivateLtsStream {
public:
  explicit PrivateLtsStream(std::uint32_t seed);
  ~PrivateLtsStream();
  PrivateLtsStream(const PrivateLtsStream&) = delete;
  PrivateLtsStream& operator=(const PrivateLtsStream&) = delete;

private:
  std::mt19937 generator;
  std::mt19937* outer;
};
// Univariate LTS of the sorted w[1..N] with coverage c: the location and the start of the first
// optimal block.
void mcduni(const double* w, int N, int c, double& location, int& start);

// Reports.
QString fillstats(const Results& r, int k, const Options& o, const QString& pairname);
QString fillresidualstats(const Results& r, int k);
QString comparison(const Results& r, const Moments& m, const Options& o);

// The residual grid: numreg * 4 columns, header row from the column names.
void preparegrid(CellGrid& g, const Tcolumns& columns, int numreg);
// Pair k's rows: x and y as the regression used them (log10 in log-log mode), the fitted value
// and the residual (empty for a pair that could not be fitted).
void fillgridpair(CellGrid& g, int k, const TarrayD& x, const TarrayD& y, int n, const Results& r, bool loglog);

// The graphs. Both clear the graph and leave it autoscaled.
struct PlotOptions {
  bool confidence = false, labels = false;
};
void columnsplot(grcontextP grc, const Tcolumns& columns, const Results& r, const Options& o, const PlotOptions& p);
struct ResidualPlotOptions {
  bool histogram = false, normal = false, kernel = false, labels = false;
};
void columnsplot2(grcontextP grc, const Tcolumns& columns, const Results& r, int k, const Options& o,
                  const ResidualPlotOptions& p);

// General format with 5 significant digits; a missing or non-finite value reads "not computable".
QString num(double x);

} // namespace linmod
