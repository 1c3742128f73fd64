#pragma once
// Principal components analysis of a selection: the variance-covariance or correlation matrix of
// the whole data or of its within-group or between-group structure, missing cells filled by
// column means or by iterative two-component imputation, bootstrapped 95 % limits of the
// percentages of variance and of the loadings, and the three result tables of the window.

#include <functional>

#include "numerics/rowmatrix.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

// What a long computation asks now and then with the share of its work done: false stops it.
using Keepgoing = std::function<bool(double)>;

namespace pca {

enum MatrixType { VarCovar = 0, Correlation = 1 };
enum GroupMode { Disregard = 0, WithinGroup = 1, BetweenGroup = 2 };
enum MissingMode { MeanImputation = 0, IterativeImputation = 1 };

struct Options {
  int matrix = VarCovar;
  int groups = Disregard;
  int missing = MeanImputation;
  int bootn = 0;
  // Result::arr keeps the working data; a window that shows nothing of them leaves them out
  // (the computation then needs less memory).
  bool keeparr = true;
};

struct Result {
  int M = 0, N = 0;
  int R = 0;        // rows of the decomposed matrix (group count for between-group)
  int K = 0;        // eigenvector columns kept: min(N, R); the others span nothing
  int numcomp = 0;  // components reported: min(N, R - 1)
  int ncombo = 0;   // components offered in the axis combos (stops at an eigenvalue below 1e-30)
  RowMatrix arr;    // [1..M][1..N] filled, centred (and standardised) data, times f (empty without keeparr)
  // 1, or for data near the ends of the range a power of two that brings them near 1 (a window
  // that fills the result itself may take any power of two): arr, d, scores, colvar and total
  // are those of the data times f, so that shares, loadings and scalings are taken from values
  // that neither vanish nor overflow; eigenvalue, eigensqrt and score take it back.
  double f = 1;
  // Leading axes that no eigenvalue scales (the allometric component, whose d is a placeholder):
  // with eigenvalue scaling their scores are shown in the data's units.
  int plainaxes = 0;
  TarrayD d;        // [1..N] eigenvalues, descending (0 beyond K)
  TarrayDD V;       // [1..N][1..K] eigenvectors as columns, each with a non-negative sum
  RowMatrix scores; // [1..M][1..numcomp] projections of arr on the axes
  TarrayD colvar;   // [1..N] variances of the columns of arr
  double total = 0; // sum of |d| over the reported components
  int bootn = 0;    // replicates asked for (the summary has limit columns when not 0)
  bool bootlimits = false;        // the limits below were computed
  int bootused = 0, bootfailed = 0; // replicates behind the limits / set aside (no variance)
  TarrayD booteiglo, booteighi;     // [1..numcomp] limits of the percentages
  TarrayDD bootloadlo, bootloadhi;  // [1..N][1..numcomp] limits of the loadings
};

// Fills the missing cells of a[1..M][1..N] with the prediction of a two-component decomposition
// of the (standardised) data, repeated until the fills settle (root of the summed squared change,
// each in units of its column's standard deviation, below 1e-8) or after 101 decompositions.
// False after its one message: "Zero variance in column" or "SVD did not converge"; every column
// must hold a known cell. Also false, without a message, when `keepgoing` (asked before each
// decomposition) answers false.
bool iterate_missing(TarrayDD& a, int M, int N, bool correlation, const Keepgoing& keepgoing = {});

// Pearson's correlation of column un of u and column vn of v over rows 1..n. Where it is
// undefined (a constant column) the cosine of the two columns stands in, so that a constant pair
// of loadings still finds its axis and its sign; 0 when either column is all zero.
double corrvec(const TarrayDD& u, const TarrayDD& v, int n, int un, int vn);

// The whole computation on the selection. On success `out` holds the new results; otherwise
// `out` is untouched and one message has gone to the library's message hook (an error dialog on
// the UI thread, shown when a background task ends). bootreset is set when a bootstrap asked for
// a within- or between-group analysis was refused (its count belongs back to 0). progress
// receives the percentage every 100 bootstrap replicates (a window on the UI thread lets events
// run there). A background task hands `keepgoing`, asked with the share of the work done in the
// imputation, around the decomposition and at every bootstrap replicate: an answer of false
// stops the computation, which returns false without a message.
bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset,
             const std::function<void(int)>& progress = {});
bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset,
             const std::function<void(int)>& progress, const Keepgoing& keepgoing);

// Bootstraps the rows of `from` (filled, before centring) into out's limits: B replicates drawn
// with the platform generator, each decomposed, matched to the data's axes and sign-aligned.
// Replicates without variance are set aside quietly and counted; the limits are taken from the
// others. std::bad_alloc when the replicate loadings do not fit in memory. False when
// `keepgoing` (asked before every replicate) answered false.
bool bootstrap(const TarrayDD& from, bool correlation, int B, Result& out,
               const std::function<void(int)>& progress = {}, const Keepgoing& keepgoing = {});

// Whether an axis of eigenvalue `value` is listed when the largest of its kind is `largest`: a
// positive value not negligible beside the largest (1e-30 of it), at any scale of the data.
inline bool listedaxis(double value, double largest) { return value > 0 && value >= 1e-30 * largest; }

// Positions of the 95 % limits among n sorted values (1-based): trunc(0.025 n) + 1 and
// trunc(0.975 n), the upper kept at 1 or above.
void limitpositions(int n, int& lo, int& hi);

// Scale of component k's working scores (times f) and arrows: 1, or with eigenvalue scaling
// 1 / sqrt(d[k]) (0 when d[k] is 0; 1 / f for the plain axes).
double scalefactor(const Result& r, int k, bool eigscale);
// The share of component k in the total variance, in percent.
double share(const Result& r, int k);
// Eigenvalue k in the data's units (not a number beyond the range of numbers), and row i's score
// on component k as shown: in the data's units, or with eigenvalue scaling without units.
double eigenvalue(const Result& r, int k);
double score(const Result& r, int i, int k, bool eigscale);
// The square root of eigenvalue k in the data's units (0 when it is not positive): finite where
// the eigenvalue itself lies beyond the range of numbers.
double eigensqrt(const Result& r, int k);
// The loading shown for variable j on component k: the coefficient, or its correlation with the
// component.
double loading(const Result& r, int j, int k, bool correlations);

// The broken-stick percentages b[1..n].
TarrayD brokenstick(int n);

void fillsummarygrid(CellGrid& grid, const Result& r);
bool fillscoretable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool eigscale, const Keepgoing& keepgoing = {});
// `keepgoing`, when given, is asked every few rows (hundreds of thousands of texts take a moment);
// false stops the filling (false returned, the table unfinished).
bool filloadtable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool correlations, const Keepgoing& keepgoing = {});

} // namespace pca
