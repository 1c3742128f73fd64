#pragma once
// CABFAC Q-mode factor analysis: rows scaled to unit length, principal axes of the variables'
// cross-product matrix, varimax rotation of the leading axes; with an environmental first column,
// a quadratic transfer function of the environmental value on the samples' factor loadings, and
// its reconstructions, by the calibration itself or cross-validated.

#include <functional>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "analyses/shared/scatterplot.h"
#include "graphics/grcontext.h"
#include "numerics/types.h"

class CellGrid;
struct Tmyarray;

namespace cabfac {

// Axes whose eigenvalue is below this carry no variation.
inline constexpr double mineigen = 0.0001;
inline constexpr int maxaxes = 10;

// What the eigen-decomposition of a selection gives; a factor count is chosen afterwards.
struct Analysis {
  int M = 0, N = 0;
  bool hasenv = false;
  TarrayD env;        // [1..M] the environmental value of each row
  TarrayDD abund;     // [1..M][1..N] the analysed rows, each of unit length (W)
  TarrayD lambda;     // [1..N] eigenvalues of W'W, descending
  TarrayDD Fpca;      // [1..N][1..N] their unit eigenvectors as columns
  double eigtotal = 0;
  int eigensretain = 0;   // R: leading eigenvalues of at least mineigen, at most maxaxes
  QStringList varnames;   // the analysed columns' names
};

// The rotated solution for one factor count, with its calibration when there is an environment.
struct Factors {
  int factorsn = 0;   // f
  TarrayDD F;         // [1..M][1..f] varimax loadings of the samples (empty once dropped)
  TarrayDD USS;       // [1..N][1..f] rotated factor-score vectors
  TarrayDD A;         // [1..N][1..f] USS * sqrt(N), the scores shown
  bool calibrated = false;   // b and Yhatct hold a calibration
  TarrayD b;          // [1..k] coefficients of the quadratic model
  TarrayD Yhatct;     // [1..M] its fitted values
};

// The refusal text for the selection (missing cells, rows without any value above zero in the
// analysed columns, too few rows or variables), empty when it can be analysed.
QString refusal(const Tmyarray& sel, bool hasenv);
// Scales the rows, decomposes W'W and counts the retained axes. False with a message when fewer
// than two axes carry variation (fewer independent rows than the smallest factor count); false
// with an empty message when the eigen-decomposition failed (it has reported itself).
bool prepare(const Tmyarray& sel, bool hasenv, Analysis& a, QString& error);
// The same on a record that gives its numbers (they become the analysed rows), keeping its names.
bool prepare(Tmyarray&& sel, bool hasenv, Analysis& a, QString& error);
// The factor count a fresh analysis starts with, and the largest it offers.
int defaultfactors(const Analysis& a);
int maxfactors(const Analysis& a);

// Each of rows[i][1..N] divided by its length (a zero row stays zero).
void unitrows(TarrayDD& rows, int M, int N);
// Eigenvalues (descending) and eigenvectors of W'W over the given rows of W; the number of
// leading eigenvalues of at least mineigen, at most maxaxes. False when the iteration failed.
bool decompose(const TarrayDD& W, const TarrayI& rows, int N, TarrayD& lambda, TarrayDD& Fpca, int& R);
// The rotated factor-score vectors U [1..N][1..f]: the first f eigenvectors times the varimax
// rotation of the rows' loadings on them. A reader of a transfer-function file recovers the
// model's vectors with it from the stored eigenvectors and rows.
TarrayDD rotatedscores(const TarrayDD& W, const TarrayI& rows, int N, const TarrayDD& Fpca, int f);
// The loadings of one unit-length row on U.
void rowloadings(const TarrayD& w, int N, const TarrayDD& U, int f, TarrayD& x);

// The quadratic model: k = 1 + f(f + 3)/2 coefficients; the design row (1, squares, products
// x_j x_l for j < l, linear terms) of loadings x[1..f] into t[1..k].
inline int ncoefficients(int f) { return 1 + f * (f + 3) / 2; }
void designrow(const TarrayD& x, int f, TarrayD& t);
double transfer(const TarrayD& b, const TarrayD& x, int f);
// Least-squares coefficients of y on the design rows of the loadings F of the given rows. False
// (after a library message) when the normal matrix cannot be inverted reliably.
bool calibrate(const TarrayDD& F, const TarrayI& rows, int f, const TarrayD& y, TarrayD& b);

// The solution for f factors (f <= R), calibrated when the analysis has an environment.
Factors compute(const Analysis& a, int f);
// The loading of sample i on factor k: F[i][k] where the factors hold the loadings, else the same
// sum over the analysed rows that compute made (the same number).
double loading(const Analysis& a, const Factors& fac, int i, int k);
// Drops the loadings of the samples (M x f), which `loading` then computes when asked: what a
// window of a million rows keeps of its factors.
void droploadings(Factors& fac);

enum class CrossValidation { None, LeaveOneOut, TenFold, FiveFold, TwoFold };
// Reconstructed values [1..M]: the calibration's fit, or each row predicted by a refit without
// its fold; every refit uses the window's factor count, limited to its own retained axes. The
// k-fold modes draw one shuffle from the library stream. False with a message when a refit's
// calibration failed.
// In a background task `keepgoing` is asked before every refit with the share of the folds done:
// false stops the cross-validation (false with an empty message).
bool predict(const Analysis& a, const Factors& fac, CrossValidation cv, TarrayD& yhat, QString& error,
             const std::function<bool(double)>& keepgoing = {});
// r² of observed against reconstructed and the root-mean-square error; false with "Zero variance
// on X" or "Zero variance on Y".
bool fitstatistics(const TarrayD& y, const TarrayD& yhat, int M, double& r2, double& rmse, QString& error);

void fillsummary(CellGrid& grid, const Analysis& a);
// Rows 1..M of a grid of M + 1 rows and cols + 1 columns: names[i - 1] in column 0 and
// values[(i - 1) * cols + j - 1] in column j, the texts made when a cell is read.
void namedrows(CellGrid& grid, int M, int cols, const QStringList& names, std::vector<double> values, int digits);
// The loadings of the samples; the grid shares the analysis and the factors.
void fillfactors(CellGrid& grid, const std::shared_ptr<const Analysis>& a, const std::shared_ptr<const Factors>& fac,
                 const Tmyarray& sel);
void fillscores(CellGrid& grid, const Factors& fac, const Analysis& a);
void fillenv(CellGrid& grid, const Analysis& a, const Factors& fac, const Tmyarray& sel, const QString& envname);

// The graphs add their objects to a cleared context; the window scales and draws.
void scatterplot(grcontextP grc, const Analysis& an, const Factors& fac, const Tmyarray& sel, int a, int c,
                 const ordination::ScatterOverlays& o);
// Bars of values v[1..n] at 1..n in one colour with the names under them; the range 0..n+1.
void variablebars(grcontextP grc, const TarrayD& v, int n, const QStringList& names, TAlphaColor color);
void reconstructionplot(grcontextP grc, const TarrayD& y, const TarrayD& yhat, int M, const Tmyarray& sel,
                        const ordination::ScatterOverlays& o);

} // namespace cabfac
