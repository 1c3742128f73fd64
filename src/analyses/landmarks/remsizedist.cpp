/*
 * Takes the size component out of a specimens-by-distances table in one of two ways. The standard
 * method fits a log-log line of each column against the first and rescales each cell along it. The
 * Burnaby methods pass the values, or their base-10 logarithms, through covar, take the leading
 * eigenvector of the result and project each row onto the space orthogonal to it. The caller's
 * output is assigned only at the end of a successful run, so a refusal leaves it untouched.
 */
#include "analyses/landmarks/remsizedist.h"

#include <QString>

#include <cmath>

#include "numerics/eigen.h"
#include "numerics/twosampletests.h"
#include "workbench/dialogs.h"

namespace remsizedist {

// Column means come first, then each pair of columns is summed once and mirrored. Columns (1, 3)
// and (2, 6) have means 2 and 4, giving (-1)(-2) + (1)(2) = 4, divided by M - 1 = 1.
TarrayDD covar(const TarrayDD& x, int M, int N)
{
  TarrayD mean = newvector(N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) mean[j] += x[i][j];
  for (int j = 1; j <= N; ++j) mean[j] /= M;
  TarrayDD c = newmatrix(N, N);
  for (int j = 1; j <= N; ++j)
    for (int p = 1; p <= j; ++p) {
      double s = 0;
      for (int i = 1; i <= M; ++i) s += (x[i][j] - mean[j]) * (x[i][p] - mean[p]);
      c[j][p] = c[p][j] = M > 1 ? s / (M - 1) : 0;
    }
  return c;
}

bool burnaby(const TarrayDD& x, int M, int N, Method method, TarrayDD& out)
{
  // One specimen has no covariance and no slope (divisor M - 1).
  if (M < 2) {
    dialogs().error(QStringLiteral("At least 2 rows required"));
    return false;
  }
  // Written as !(x > 0) so that NaN is refused along with zero and negatives. The isometric method
  // takes no logarithms and skips the test.
  if (method != IsoBurnaby)
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j)
        if (!(x[i][j] > 0)) {
          dialogs().error(QStringLiteral("Can not log-transform zero or negative values"));
          return false;
        }
  TarrayDD r = newmatrix(M, N);
  if (method == AlloStandard) {
    double m1 = 0;
    for (int i = 1; i <= M; ++i) m1 += x[i][1];
    m1 /= M;
    TarrayD lx = newvector(M), ly = newvector(M), sig = newvector(M);
    for (int i = 1; i <= M; ++i) lx[i] = std::log(x[i][1]);
    for (int p = 1; p <= N; ++p) {
      for (int i = 1; i <= M; ++i) ly[i] = std::log(x[i][p]);
      double a = 0, b = 0, sa = 0, sb = 0, chi2 = 0, q = 0;
      bool err = false;
      linefit(lx, ly, M, sig, false, a, b, sa, sb, chi2, q, false, err);
      // A constant standard has no allometric line: no correction rather than a failed fit's
      // leftover slope. The standard itself has slope 1.
      if (err) b = 0;
      if (p == 1) b = 1;
      // With a mean standard of 4, a specimen whose standard is 1 and a slope of 0.5, a value of 3
      // becomes 3 * 4^0.5 = 6. Slope 1 turns the first column into its own mean throughout.
      for (int i = 1; i <= M; ++i) r[i][p] = x[i][p] * std::pow(m1 / x[i][1], b);
    }
    out = std::move(r);
    return true;
  }
  TarrayDD X = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) X[i][j] = method == AlloBurnaby ? std::log10(x[i][j]) : x[i][j];
  TarrayDD C = covar(X, M, N);
  TarrayD d;
  TarrayDD V = newmatrix(N, N);
  if (!eigensymmetric(C, N, d, V)) return false; // after the library's message
  sorteigen(d, V, N);
  double vv = 0;
  for (int j = 1; j <= N; ++j) vv += V[j][1] * V[j][1];
  TarrayDD P = newmatrix(N, N);
  // P = I - vv'/(v'v) for the first eigenvector v. For v = (1, 1), P is 0.5 on the diagonal and
  // -0.5 off it, so the row (3, 5) becomes (-1, 1).
  for (int q = 1; q <= N; ++q)
    for (int p = 1; p <= N; ++p) P[q][p] = (q == p ? 1.0 : 0.0) - (vv > 0 ? V[q][1] * V[p][1] / vv : 0.0);
  // The projected logarithms are not raised back: allometric Burnaby returns log10 units, unlike
  // the standard method.
  for (int i = 1; i <= M; ++i)
    for (int p = 1; p <= N; ++p) {
      double s = 0;
      for (int q = 1; q <= N; ++q) s += X[i][q] * P[q][p];
      r[i][p] = s;
    }
  out = std::move(r);
  return true;
}

} // namespace remsizedist
