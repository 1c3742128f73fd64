#include "analyses/outlines/efacac.h"

#include <algorithm>
#include <cmath>

#include "numerics/hooks.h"
#include "numerics/qr.h"

namespace efacac {

bool compute(const Tmyarray& sel, const Options& o, Result& out, const std::function<bool(double)>& keepgoing)
{
  auto step = [&](double done) { return !keepgoing || keepgoing(done); };
  const int M = sel.numrows;
  if (M < 2) {
    librarymessage("At least two rows required");
    return false;
  }
  const int kmax = std::clamp(o.kmax, 1, 40), KM = 4 * kmax;
  Result res;
  res.kmax = kmax;
  Tmyarray table;
  TarrayD size;
  if (!efapca::coefficients(sel, kmax, o.rotinv, table, res.A0, res.C0, &size, [&](double f) { return step(0.3 * f); }))
    return false;
  if (!step(0.3)) return false;
  const TarrayDD& c = table.arr;
  res.meanshape = newvector(KM);
  for (int i = 1; i <= M; ++i)
    for (int k = 1; k <= KM; ++k) res.meanshape[k] += c[i][k];
  for (int k = 1; k <= KM; ++k) res.meanshape[k] /= M;

  // Centred within groups; rows without a group stay 0. Without a group column every row is
  // in one group.
  const int ng = std::max(sel.numgroups1, 1);
  auto groupof = [&](int i) {
    if (sel.numgroups1 < 1) return 1;
    return i < static_cast<int>(sel.group1nums.size()) ? sel.group1nums[i] : MISSING_GROUP;
  };
  TarrayDD G = newmatrix(ng, KM);
  TarrayI count = newivector(ng);
  for (int i = 1; i <= M; ++i) {
    const int g = groupof(i);
    if (g < 1 || g > ng) continue;
    ++count[g];
    for (int k = 1; k <= KM; ++k) G[g][k] += c[i][k];
  }
  RowMatrix X(M, KM);
  for (int i = 1; i <= M; ++i) {
    const int g = groupof(i);
    if (g < 1 || g > ng) continue;
    for (int k = 1; k <= KM; ++k) X[i][k] = c[i][k] - G[g][k] / count[g];
  }
  auto centre = [&](RowMatrix& A) {
    for (int k = 1; k <= KM; ++k) {
      double m = 0;
      for (int i = 1; i <= M; ++i) m += A[i][k];
      m /= M;
      for (int i = 1; i <= M; ++i) A[i][k] -= m;
    }
  };
  centre(X);

  // Regression of the coefficients on log size, through the origin.
  double S = 0, lsmax = 0;
  TarrayD sv = newvector(M);
  for (int i = 1; i <= M; ++i) {
    sv[i] = std::log(size[i]);
    S += sv[i] * sv[i];
    lsmax = std::max(lsmax, std::fabs(sv[i]));
  }
  // Outlines all of size 1 (as rounding leaves them after scaling) carry no size to regress on.
  if (lsmax <= 1e-12) {
    librarymessage("All log sizes are zero: no allometry to compute");
    return false;
  }
  TarrayD a = newvector(KM);
  double len = 0, xmax = 0;
  for (int k = 1; k <= KM; ++k) {
    for (int i = 1; i <= M; ++i) {
      a[k] += X[i][k] * sv[i];
      xmax = std::max(xmax, std::fabs(X[i][k]));
    }
    a[k] /= S;
    len += a[k] * a[k];
  }
  len = std::sqrt(len);
  // The coefficients are normalised to a unit first ellipse: rounding traces are absolute.
  if (xmax <= 1e-12 || len == 0) {
    librarymessage("No shape variation within groups");
    return false;
  }
  for (int k = 1; k <= KM; ++k) a[k] /= len;

  // Residuals: X with the CAC direction projected out.
  for (int i = 1; i <= M; ++i) {
    double p = 0;
    for (int k = 1; k <= KM; ++k) p += X[i][k] * a[k];
    for (int k = 1; k <= KM; ++k) X[i][k] -= p * a[k];
  }
  centre(X);
  if (!step(0.5)) return false;
  TarrayD w2;
  TarrayDD Vr;
  bool stopped = false;
  const bool decomposed = rightsingular(X, M, KM, w2, Vr, [&](double f) { return !(stopped = !step(0.5 + 0.4 * f)); });
  if (stopped) return false;
  if (!decomposed) {
    librarymessage("SVD did not converge");
    return false;
  }
  if (!step(0.9)) return false;
  const int K = std::min(M, KM);
  const int numcomp = std::min(KM, M - 1);
  res.resid = newvector(std::max(numcomp - 1, 0));
  for (int k = 1; k < numcomp; ++k) res.resid[k] = k <= K ? w2[k] / (M - 1) : 0;
  double total = 0;
  for (int k = 1; k < numcomp; ++k) total += std::fabs(res.resid[k]);
  // Unit-sized coefficients: a residual variance at rounding level is none (two outlines have
  // no residual component at all).
  if (total <= 1e-24) {
    librarymessage("Total variance is zero");
    return false;
  }
  for (int k = 1; k <= K; ++k) {
    double sum = 0;
    for (int j = 1; j <= KM; ++j) sum += Vr[j][k];
    if (sum < 0)
      for (int j = 1; j <= KM; ++j) Vr[j][k] = -Vr[j][k];
  }

  pca::Result& pc = res.pc;
  pc.M = M;
  pc.N = KM;
  pc.R = M;
  pc.K = numcomp;
  pc.numcomp = numcomp;
  pc.d = newvector(KM);
  pc.d[1] = 1;
  pc.plainaxes = 1;
  for (int j = 2; j <= numcomp; ++j) pc.d[j] = res.resid[j - 1];
  pc.ncombo = 1;
  while (pc.ncombo < numcomp && pca::listedaxis(pc.d[pc.ncombo + 1], pc.d[2])) ++pc.ncombo;
  pc.V = newmatrix(KM, numcomp);
  for (int k = 1; k <= KM; ++k) {
    pc.V[k][1] = a[k];
    for (int j = 2; j <= numcomp; ++j) pc.V[k][j] = j - 1 <= K ? Vr[k][j - 1] : 0;
  }
  // Scores from the coefficients centred on the grand mean.
  pc.arr = RowMatrix(M, KM);
  pc.scores = RowMatrix(M, numcomp);
  for (int i = 1; i <= M; ++i) {
    // Thousands of outlines on a hundred components take a tenth of a second.
    if (i % 64 == 0 && !step(0.9 + 0.1 * i / M)) return false;
    for (int k = 1; k <= KM; ++k) pc.arr[i][k] = c[i][k] - res.meanshape[k];
    for (int j = 1; j <= numcomp; ++j) {
      double s = 0;
      for (int k = 1; k <= KM; ++k) s += pc.arr[i][k] * pc.V[k][j];
      pc.scores[i][j] = s;
    }
  }
  pc.colvar = newvector(KM);
  pc.total = total;
  out = std::move(res);
  return true;
}

} // namespace efacac
