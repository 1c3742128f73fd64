/*
 * Work runs in two stages: the rows of a selection are scaled to unit length and decomposed into
 * an Analysis, and a Factors is then built from it for one chosen factor count. Another count
 * repeats only the second stage, which reads the analysis without changing it. Cross-validation
 * goes back to the scaled rows and repeats decomposition, rotation and calibration for each fold,
 * through the same functions given a shorter list of row numbers. Numeric arrays count from 1 with
 * slot 0 unused, while name lists count from 0. The grids and plots at the end read loadings
 * through one accessor, whether or not they are still stored.
 */
#include "analyses/shared/cabfac.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "graphics/grdrawers.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/varimax.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"
#include "workbench/resulttext.h"

namespace cabfac {

namespace {

QString general(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }

QString fixed2(double x)
{
  // QString::number writes a point whatever the locale, so the replacement below brings in the
  // separator in use: 12.5 becomes "12,50" where that is a comma.
  if (!iscomputable(x)) return QString::fromLatin1(notcomputabletext);
  QString s = QString::number(x, 'f', 2);
  return s.replace(QLatin1Char('.'), QLatin1Char(decimalseparator()));
}

// The identity list 1..M, which lets the functions that work on a subset of rows run on all of
// them.
TarrayI allrows(int M)
{
  TarrayI rows = newivector(M);
  for (int i = 1; i <= M; ++i) rows[i] = i;
  return rows;
}

// The loadings [1..n][1..f] of the listed rows of W on U.
TarrayDD loadingsof(const TarrayDD& W, const TarrayI& rows, int N, const TarrayDD& U, int f)
{
  // Row i of G belongs to row rows[i] of W, so G is compact: later code must index it by 1..n and
  // not by the row numbers of W.
  const int n = highindex(rows);
  TarrayDD G = newmatrix(n, f);
  for (int i = 1; i <= n; ++i) rowloadings(W[rows[i]], N, U, f, G[i]);
  return G;
}

// One refit's factor-score vectors and coefficients from the training rows; false when its
// calibration failed.
bool refit(const Analysis& a, const TarrayI& train, int fwindow, TarrayDD& U, int& f, TarrayD& b)
{
  TarrayD lambda;
  TarrayDD Fpca;
  int R = 0;
  if (!decompose(a.abund, train, a.N, lambda, Fpca, R)) return false;
  // The training rows may carry fewer axes than the window's count, so the caller must go on with
  // the f returned here. With fwindow 4 and R 3, b has 10 coefficients instead of 15.
  f = std::min(fwindow, R);
  if (f < 1) return false;
  U = rotatedscores(a.abund, train, a.N, Fpca, f);
  const TarrayDD G = loadingsof(a.abund, train, a.N, U, f);
  // y is gathered in the order of the training list to match the compact G, which is why calibrate
  // gets the identity list below and not train.
  TarrayD y = newvector(highindex(train));
  for (int i = 1; i <= highindex(train); ++i) y[i] = a.env[train[i]];
  return calibrate(G, allrows(highindex(train)), f, y, b);
}

} // namespace

QString refusal(const Tmyarray& sel, bool hasenv)
{
  const int M = sel.numrows, N = sel.numcolumns - (hasenv ? 1 : 0);
  if (M < 2 || N < 2)
    return hasenv ? QStringLiteral("At least 2 rows and 2 columns besides the environmental column required")
                  : QStringLiteral("At least 2 rows and 2 columns required");
  // Missing cells are looked for before the zero rows, so the test below sees real numbers only.
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= sel.numcolumns; ++j)
      if (ismissing(sel.arr[i][j])) return QStringLiteral("Missing values are not allowed in this analysis");
  // The environmental column is left out of the zero test: a row with nothing but its
  // environmental value has no length to divide by. A negative value counts as nonzero.
  const int first = hasenv ? 2 : 1;
  for (int i = 1; i <= M; ++i) {
    bool nonzero = false;
    for (int j = first; j <= sel.numcolumns; ++j) nonzero = nonzero || sel.arr[i][j] != 0;
    if (!nonzero) return QStringLiteral("A row contains all zeros");
  }
  return {};
}

void unitrows(TarrayDD& rows, int M, int N)
{
  for (int i = 1; i <= M; ++i) {
    // The length of the row brought near unit size by a power of two: the squares of values beyond
    // about 1e154 or below 1e-154 would overflow or vanish.
    double big = 0;
    for (int p = 1; p <= N; ++p) big = std::max(big, std::fabs(rows[i][p]));
    // A row of zeros, or one holding an infinity, is left as it is, since the division by its
    // length would fill it with NaN.
    if (!(big > 0) || !std::isfinite(big)) continue;
    const double unit = binaryscale(big);
    double s = 0;
    for (int p = 1; p <= N; ++p) s += (rows[i][p] * unit) * (rows[i][p] * unit);
    const double len = std::sqrt(s);
    // The power of two is in both the value and len, so it cancels: a row 3, 4 becomes 0.6, 0.8
    // whatever the unit.
    for (int p = 1; p <= N; ++p) rows[i][p] = rows[i][p] * unit / len;
  }
}

bool decompose(const TarrayDD& W, const TarrayI& rows, int N, TarrayD& lambda, TarrayDD& Fpca, int& R)
{
  // The cross-products are summed for q <= p only and mirrored afterwards, which halves the work.
  // A zero abundance adds nothing to its whole row of S and is skipped.
  TarrayDD S = newmatrix(N, N);
  for (int r = 1; r <= highindex(rows); ++r) {
    const TarrayD& w = W[rows[r]];
    for (int p = 1; p <= N; ++p) {
      const double wp = w[p];
      if (wp == 0) continue;
      for (int q = 1; q <= p; ++q) S[p][q] += wp * w[q];
    }
  }
  for (int p = 1; p <= N; ++p)
    for (int q = 1; q < p; ++q) S[q][p] = S[p][q];
  lambda = newvector(N);
  Fpca = newmatrix(N, N);
  const bool ok = eigensymmetric(S, N, lambda, Fpca);
  sorteigen(lambda, Fpca, N);
  // The count stops at the first small eigenvalue, so it relies on the descending sort just done.
  // Eigenvalues 2.2, 0.79995 and 0.00005 give R = 2. The limit is tested first, which keeps
  // lambda[R + 1] inside the array.
  R = 0;
  while (R < std::min(N, maxaxes) && lambda[R + 1] >= mineigen) ++R;
  return ok;
}

TarrayDD rotatedscores(const TarrayDD& W, const TarrayI& rows, int N, const TarrayDD& Fpca, int f)
{
  TarrayDD E = newmatrix(N, f);
  for (int p = 1; p <= N; ++p)
    for (int k = 1; k <= f; ++k) E[p][k] = Fpca[p][k];
  // The rotation is sought on the loadings of the rows, but what is kept is its matrix T, applied
  // below to the eigenvectors.
  TarrayDD G = loadingsof(W, rows, N, E, f);
  TarrayDD T = newmatrix(f, f);
  TarrayD h = newvector(highindex(rows));
  varimax(f, highindex(rows), G, T, h);
  TarrayDD U = newmatrix(N, f);
  for (int p = 1; p <= N; ++p)
    for (int k = 1; k <= f; ++k) {
      // U is the first f eigenvectors times T, so W times U gives the rotated loadings directly. A
      // row that took no part in the rotation can therefore be projected on U by rowloadings.
      double s = 0;
      for (int l = 1; l <= f; ++l) s += Fpca[p][l] * T[l][k];
      U[p][k] = s;
    }
  return U;
}

void rowloadings(const TarrayD& w, int N, const TarrayDD& U, int f, TarrayD& x)
{
  // x is replaced only when too short, so a caller can reuse one buffer over many rows. It may be
  // longer than f, and entries beyond f are then stale.
  if (highindex(x) < f) x = newvector(f);
  for (int k = 1; k <= f; ++k) {
    double s = 0;
    for (int p = 1; p <= N; ++p) s += w[p] * U[p][k];
    x[k] = s;
  }
}

namespace {

// The rest of prepare once the analysed rows are in a.abund.
bool decomposerows(Analysis& a, QString& error)
{
  unitrows(a.abund, a.M, a.N);
  // A failed iteration has shown its own message.
  if (!decompose(a.abund, allrows(a.M), a.N, a.lambda, a.Fpca, a.eigensretain)) return false;
  // All N eigenvalues are summed, not just the retained ones, so the percentages in the summary
  // refer to the whole variation. With every row of unit length the total is M, apart from
  // rounding.
  for (int k = 1; k <= a.N; ++k) a.eigtotal += a.lambda[k];
  if (a.eigensretain < 2) {
    error = QStringLiteral("Fewer than two factors can be extracted: too few independent rows");
    return false;
  }
  return true;
}

void startanalysis(const Tmyarray& sel, bool hasenv, Analysis& a)
{
  // The reset clears the results of an earlier run, which the summing of eigtotal depends on. It
  // also means that abund must be filled after this call.
  a = Analysis();
  a.M = sel.numrows;
  a.hasenv = hasenv;
  const int first = hasenv ? 2 : 1;
  a.N = sel.numcolumns - first + 1;
  a.env = newvector(a.M);
  // colnames counts from 0: with an environmental column first is 2, so variable 1 takes index 1,
  // the second column.
  for (int p = 1; p <= a.N; ++p) a.varnames << sel.colnames.value(first + p - 2);
}

} // namespace

bool prepare(const Tmyarray& sel, bool hasenv, Analysis& a, QString& error)
{
  startanalysis(sel, hasenv, a);
  const int first = hasenv ? 2 : 1;
  a.abund = newmatrix(a.M, a.N);
  for (int i = 1; i <= a.M; ++i) {
    if (hasenv) a.env[i] = sel.arr[i][1];
    for (int p = 1; p <= a.N; ++p) a.abund[i][p] = sel.arr[i][first + p - 1];
  }
  return decomposerows(a, error);
}

bool prepare(Tmyarray&& sel, bool hasenv, Analysis& a, QString& error)
{
  startanalysis(sel, hasenv, a);
  // The rows of a million-row record become the analysed rows where they are.
  a.abund = std::move(sel.arr);
  // A moved-from vector has no guaranteed content, so the record is given a definite empty array.
  sel.arr = TarrayDD();
  a.abund.resize(static_cast<std::size_t>(a.M) + 1);
  a.abund[0].assign(static_cast<std::size_t>(a.N) + 1, 0.0);
  for (int i = 1; i <= a.M; ++i) {
    TarrayD& row = a.abund[i];
    if (hasenv) {
      a.env[i] = row[1];
      // Removing the environmental value shifts the variables down to 1..N. A row {0, 7.2, 3, 4}
      // gives env 7.2 and leaves {0, 3, 4}; the value must be read before the erase.
      row.erase(row.begin() + 1);
    }
    row.resize(static_cast<std::size_t>(a.N) + 1);
  }
  return decomposerows(a, error);
}

// decompose already holds eigensretain within N and maxaxes, so the retained count decides: 7 axes
// give a start of 4 and a maximum of 7.
int defaultfactors(const Analysis& a) { return std::min({4, a.N, a.eigensretain}); }
int maxfactors(const Analysis& a) { return std::min({a.N, maxaxes, a.eigensretain}); }

// Fitting and prediction both take their terms from here, so the order of the terms is what ties
// each b[c] to its meaning. For f = 2 and loadings 0.6, 0.8 the row is 1, 0.36, 0.64, 0.48, 0.6,
// 0.8.
void designrow(const TarrayD& x, int f, TarrayD& t)
{
  const int k = ncoefficients(f);
  if (highindex(t) < k) t = newvector(k);
  int c = 1;
  t[c] = 1;
  for (int j = 1; j <= f; ++j) t[++c] = x[j] * x[j];
  for (int j = 1; j < f; ++j)
    for (int l = j + 1; l <= f; ++l) t[++c] = x[j] * x[l];
  for (int j = 1; j <= f; ++j) t[++c] = x[j];
}

// f must be the count that b was fitted with, since it sets both the number of terms and their
// positions.
double transfer(const TarrayD& b, const TarrayD& x, int f)
{
  TarrayD t;
  designrow(x, f, t);
  double s = 0;
  for (int c = 1; c <= ncoefficients(f); ++c) s += b[c] * t[c];
  return s;
}

bool calibrate(const TarrayDD& F, const TarrayI& rows, int f, const TarrayD& y, TarrayD& b)
{
  // The normal equations: C sums the products of the design terms and Dy their products with y.
  // Fewer rows than k make C singular, so 4 factors need at least 15 rows.
  const int k = ncoefficients(f), n = highindex(rows);
  TarrayDD C = newmatrix(k, k);
  TarrayD Dy = newvector(k), t;
  for (int r = 1; r <= n; ++r) {
    designrow(F[rows[r]], f, t);
    const double yi = y[rows[r]];
    for (int p = 1; p <= k; ++p) {
      Dy[p] += t[p] * yi;
      for (int q = 1; q <= k; ++q) C[p][q] += t[p] * t[q];
    }
  }
  // Gauss leaves the inverse in C, so the original is copied for the check below. The zero
  // right-hand side only fills the argument; its solution is not read.
  const TarrayDD C0 = C;
  TarrayDD rhs = newmatrix(k, 1);
  int err = 0;
  Gauss(C, k, rhs, 1, err);
  if (err != 0) return false;
  // Full pivoting lets a rank-deficient matrix through with a rounding-sized pivot; its inverse
  // must still give back the identity.
  double worst = 0;
  for (int p = 1; p <= k; ++p)
    for (int q = 1; q <= k; ++q) {
      double s = 0;
      for (int r = 1; r <= k; ++r) s += C0[p][r] * C[r][q];
      worst = std::max(worst, std::fabs(s - (p == q ? 1.0 : 0.0)));
    }
  // Besides too few rows, factors that span the unit rows completely end here or at the error
  // above: the squared loadings of each row then sum to 1, which repeats the constant term. b is
  // untouched on failure.
  if (!(worst < 1e-6)) {
    librarymessage("Error in Gauss - singular matrix");
    return false;
  }
  b = newvector(k);
  for (int p = 1; p <= k; ++p) {
    double s = 0;
    for (int q = 1; q <= k; ++q) s += C[p][q] * Dy[q];
    b[p] = s;
  }
  return true;
}

Factors compute(const Analysis& a, int f)
{
  Factors r;
  r.factorsn = f;
  r.USS = rotatedscores(a.abund, allrows(a.M), a.N, a.Fpca, f);
  r.A = newmatrix(a.N, f);
  // The columns of USS have unit length, so this factor gives the shown scores a mean square of 1:
  // with 25 variables, 0.2 is shown as 1.
  const double rootN = std::sqrt(static_cast<double>(a.N));
  for (int p = 1; p <= a.N; ++p)
    for (int k = 1; k <= f; ++k) r.A[p][k] = r.USS[p][k] * rootN;
  r.F = loadingsof(a.abund, allrows(a.M), a.N, r.USS, f);
  // A failed calibration does not spoil the factors: the loadings and scores stay valid, and
  // calibrated remains false with b and Yhatct empty.
  if (a.hasenv && calibrate(r.F, allrows(a.M), f, a.env, r.b)) {
    r.calibrated = true;
    r.Yhatct = newvector(a.M);
    for (int i = 1; i <= a.M; ++i) r.Yhatct[i] = transfer(r.b, r.F[i], f);
  }
  return r;
}

double loading(const Analysis& a, const Factors& fac, int i, int k)
{
  if (!fac.F.empty()) return fac.F[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
  // As rowloadings sums.
  const TarrayD& w = a.abund[static_cast<std::size_t>(i)];
  double s = 0;
  for (int p = 1; p <= a.N; ++p) s += w[p] * fac.USS[p][k];
  return s;
}

// Swapping with an empty temporary releases the memory, which clear() need not do. The empty F is
// also what tells loading to sum instead.
void droploadings(Factors& fac) { TarrayDD().swap(fac.F); }

bool predict(const Analysis& a, const Factors& fac, CrossValidation cv, TarrayD& yhat, QString& error,
             const std::function<bool(double)>& keepgoing)
{
  const int M = a.M;
  if (!fac.calibrated) {
    error = QStringLiteral("No calibration");
    return false;
  }
  if (cv == CrossValidation::None) {
    yhat = fac.Yhatct;
    return true;
  }
  yhat = newvector(M);
  TarrayI order = allrows(M);
  int K = M;
  // Leave-one-out keeps the rows in order and draws no random numbers, so it leaves the library
  // stream where it was.
  if (cv != CrossValidation::LeaveOneOut) {
    K = cv == CrossValidation::TenFold ? 10 : cv == CrossValidation::FiveFold ? 5 : 2;
    shuffle(order, M, RandomStream::Library);
  }
  TarrayI start = newivector(K + 1);
  // Folds differ in size by at most one row. For M = 23 and K = 5 they start at 1, 5, 10, 14 and
  // 19, and the end mark is 24.
  for (int j = 1; j <= K; ++j) start[j] = static_cast<int>((j - 1) * (static_cast<double>(M) / K) + 1);
  start[K + 1] = M + 1;
  // A refit that fails reports once, for the whole cross-validation, not once per fold.
  MessageCollector quiet;
  int failed = 0;
  TarrayD x;
  for (int j = 1; j <= K; ++j) {
    if (keepgoing && !keepgoing(static_cast<double>(j - 1) / K)) {
      // The empty text tells the caller that the run was stopped and did not fail. yhat is then
      // filled only in part.
      error.clear();
      return false;
    }
    const int s = start[j], e = start[j + 1];
    // With fewer rows than folds some folds are empty: 6 rows in 10 folds give the first two the
    // start 1. Each row still falls in exactly one fold.
    if (e <= s) continue;
    // The training rows need no new scaling, because the length of a row depends on that row alone
    // and carries nothing over from the fold left out.
    TarrayI train = newivector(0);
    for (int q = 1; q <= M; ++q)
      if (q < s || q >= e) train.push_back(order[q]);
    TarrayDD U;
    TarrayD b;
    int f = 0;
    if (!refit(a, train, fac.factorsn, U, f, b)) {
      // The loop goes on after a failure so that the message can give the number of failed folds;
      // yhat has no estimates for their rows.
      ++failed;
      continue;
    }
    for (int q = s; q < e; ++q) {
      const int i = order[q];
      rowloadings(a.abund[i], a.N, U, f, x);
      yhat[i] = transfer(b, x, f);
    }
  }
  if (failed > 0) {
    error = QStringLiteral("Cross validation failed: the calibration of %1 of the folds could not be computed "
                           "(too few rows for %2 factors)")
                .arg(failed)
                .arg(fac.factorsn);
    return false;
  }
  return true;
}

bool fitstatistics(const TarrayD& y, const TarrayD& yhat, int M, double& r2, double& rmse, QString& error)
{
  // The copies are cut to slots 0..M because spreadknown is given no count and sees the whole
  // array.
  TarrayD a(y.begin(), y.begin() + M + 1), b(yhat.begin(), yhat.begin() + M + 1);
  // Spreads of the values brought near unit size: a deviation in the data's units may vanish.
  if (!(spreadknown(a).scaledsd > 0)) {
    error = QStringLiteral("Zero variance on X");
    return false;
  }
  if (!(spreadknown(b).scaledsd > 0)) {
    error = QStringLiteral("Zero variance on Y");
    return false;
  }
  const double r = correlationknown(a, b, M);
  // The squared correlation ignores a constant offset, which the error below does show: observed
  // 1, 2, 3 against 2, 3, 4 gives r2 = 1 and rmse = 1.
  r2 = r * r;
  double ss = 0;
  for (int i = 1; i <= M; ++i) ss += (yhat[i] - y[i]) * (yhat[i] - y[i]);
  rmse = std::sqrt(ss / M);
  return true;
}

void fillsummary(CellGrid& grid, const Analysis& a)
{
  CellGridUpdate update(grid);
  grid.setSize(a.eigensretain + 1, 3);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("PC"));
  grid.setCell(0, 1, QStringLiteral("Eigenvalue"));
  grid.setCell(0, 2, QStringLiteral("% variance"));
  for (int k = 1; k <= a.eigensretain; ++k) {
    grid.setCell(k, 0, QString::number(k));
    grid.setCell(k, 1, general(a.lambda[k], 5));
    grid.setCell(k, 2, fixed2(100 * a.lambda[k] / a.eigtotal));
  }
}

void namedrows(CellGrid& grid, int M, int cols, const QStringList& names, std::vector<double> values, int digits)
{
  // One block of a grid is made into texts when another is set: the names and the numbers are
  // one block, read where they are held and formatted when shown.
  auto v = std::make_shared<const std::vector<double>>(std::move(values));
  // i and j count from 0 within the block, and column 0 holds the name. With 3 value columns, i =
  // 1 and j = 2 read element 4. The product is formed in size_t so that many rows cannot overflow
  // an int.
  grid.setTexts(1, 0, M, cols + 1, [names, v, cols, digits](int i, int j, char separator) {
    if (j == 0) return names.value(i);
    return resulttextin((*v)[static_cast<std::size_t>(i) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(j - 1)],
                        digits, separator);
  });
}

void fillfactors(CellGrid& grid, const std::shared_ptr<const Analysis>& a, const std::shared_ptr<const Factors>& fac,
                 const Tmyarray& sel)
{
  CellGridUpdate update(grid);
  const int f = fac->factorsn, M = a->M;
  grid.setSize(M + 1, f + 1);
  grid.clear();
  for (int k = 1; k <= f; ++k) grid.setCell(0, k, QStringLiteral("Factor %1").arg(k));
  // The loadings are read, or summed, where the analysis and the factors hold them.
  grid.setTexts(1, 0, M, f + 1, [names = sel.rownames, a, fac](int i, int j, char separator) {
    if (j == 0) return names.value(i);
    return resulttextin(loading(*a, *fac, i + 1, j), 5, separator);
  });
}

void fillscores(CellGrid& grid, const Factors& fac, const Analysis& a)
{
  CellGridUpdate update(grid);
  const int f = fac.factorsn;
  grid.setSize(a.N + 1, f + 1);
  grid.clear();
  for (int k = 1; k <= f; ++k) grid.setCell(0, k, QStringLiteral("Factor %1").arg(k));
  for (int p = 1; p <= a.N; ++p) {
    grid.setCell(p, 0, a.varnames.value(p - 1));
    for (int k = 1; k <= f; ++k) grid.setCell(p, k, general(fac.A[p][k], 5));
  }
}

void fillenv(CellGrid& grid, const Analysis& a, const Factors& fac, const Tmyarray& sel, const QString& envname)
{
  CellGridUpdate update(grid);
  grid.setSize(a.M + 1, 4);
  grid.clear();
  grid.setCell(0, 1, envname);
  grid.setCell(0, 2, QStringLiteral("Reconstructed"));
  grid.setCell(0, 3, QStringLiteral("Residual"));
  // Without a calibration only the observed values.
  const int cols = fac.calibrated ? 3 : 1;
  // The values are laid row by row as namedrows reads them, so the number pushed for each row must
  // equal cols. The residual is reconstructed minus observed: 13.5 for an observed 12 gives 1.5.
  std::vector<double> v;
  v.reserve(static_cast<std::size_t>(a.M) * static_cast<std::size_t>(cols));
  for (int i = 1; i <= a.M; ++i) {
    v.push_back(a.env[i]);
    if (!fac.calibrated) continue;
    v.push_back(fac.Yhatct[i]);
    v.push_back(fac.Yhatct[i] - a.env[i]);
  }
  namedrows(grid, a.M, cols, sel.rownames, std::move(v), 5);
}

void scatterplot(grcontextP grc, const Analysis& an, const Factors& fac, const Tmyarray& sel, int a, int c,
                 const ordination::ScatterOverlays& o)
{
  grsetscale(grc);
  grc->xlabeltext = QStringLiteral("Factor %1").arg(a);
  grc->ylabeltext = QStringLiteral("Factor %1").arg(c);
  const int M = an.M;
  TarrayD x = newvector(M), y = newvector(M);
  for (int i = 1; i <= M; ++i) {
    x[i] = loading(an, fac, i, a);
    y[i] = loading(an, fac, i, c);
  }
  ordination::scattermarkers(grc, x, y, sel);
  ordination::scatterlabels(grc, x, y, sel, o);
  ordination::scattergroups(grc, x, y, M, sel, o, ordination::OverlayOrder::HullsEllipsesTreeLabels);
  grautoscale(grc, true, true);
}

void variablebars(grcontextP grc, const TarrayD& v, int n, const QStringList& names, TAlphaColor color)
{
  grsetscale(grc);
  grc->xlabels = true;
  grc->xlabelstringlist = names.mid(0, n);
  grc->M = n;
  grbarseries(grc, v, 1.0, 1, 1, TarrayCol(static_cast<std::size_t>(n) + 1, color), false);
  grautoscale(grc, true, true);
  // The x range is set after the automatic scaling, which would otherwise replace it, and the
  // scale is then set again from the new limits. Five bars get the range 0 to 6.
  grc->xscalestart = 0;
  grc->xscaleend = n + 1;
  grsetscale(grc);
}

void reconstructionplot(grcontextP grc, const TarrayD& y, const TarrayD& yhat, int M, const Tmyarray& sel,
                        const ordination::ScatterOverlays& o)
{
  grsetscale(grc);
  double lo = std::numeric_limits<double>::infinity(), hi = -std::numeric_limits<double>::infinity();
  for (int i = 1; i <= M; ++i) {
    lo = std::min(lo, y[i]);
    hi = std::max(hi, y[i]);
  }
  // The line of equality, drawn over the range of the observed values: a point above it is a
  // sample whose value is overestimated.
  graddline(grc, lo, lo, hi, hi, 1, 0xFFFF0000u, TStrokeDash::Solid, -1);
  ordination::scattermarkers(grc, y, yhat, sel);
  ordination::scatterlabels(grc, y, yhat, sel, o);
  // The spanning tree is switched off in a copy, so the caller's overlay choices stay as they
  // were.
  ordination::ScatterOverlays groups = o;
  groups.spantree = false;
  ordination::scattergroups(grc, y, yhat, M, sel, groups, ordination::OverlayOrder::HullsEllipsesTreeLabels);
  grautoscale(grc, true, true);
}

} // namespace cabfac
