#include "analyses/landmarks/land2dCAC.h"

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/projection.h"
#include "numerics/qr.h"
#include "numerics/twosampletests.h"
#include "numerics/hooks.h"

namespace land2dCAC {

namespace {

// Residual components offered besides the CAC: shape space loses the degrees of freedom of
// position, rotation and size.
int componentcount(int N, int M, int dims) { return std::min(N - (dims == 3 ? 5 : 3), M - 1); }

int groupof(const Tmyarray& sel, int i)
{
  if (sel.numgroups1 < 1) return 1;
  return i < static_cast<int>(sel.group1nums.size()) ? sel.group1nums[i] : MISSING_GROUP;
}

} // namespace

QString checkselection(const Tmyarray& sel, int dims)
{
  const int M = sel.numrows, N = sel.numcolumns - 1;
  if (dims == 3) {
    if (M < 2 || N < 7) return QStringLiteral("At least 2 rows and 7 columns required");
    if (N % 3 != 0) return QStringLiteral("Incorrect number of columns (require size plus x-y-z landmarks)");
  } else {
    if (M < 2 || N < 5) return QStringLiteral("At least 2 rows and 5 columns required");
    if (N % 2 != 0) return QStringLiteral("Odd number of columns required (size plus x-y landmarks)");
  }
  if (N > 10000) return QStringLiteral("PCA handles maximum 10,000 columns");
  double smin = 0, smax = 0;
  for (int i = 1; i <= M; ++i) {
    const double s = sel.arr[i][1];
    // A missing size is no size at all, not the large number that stands for it.
    if (ismissing(s) || !(s > 0) || !std::isfinite(s)) return QStringLiteral("Size values (column 1) must be non-zero, positive");
    smin = i == 1 ? s : std::min(smin, s);
    smax = i == 1 ? s : std::max(smax, s);
  }
  // Equal sizes leave nothing to regress on: the direction would be 0/0.
  if (smax - smin <= 1e-12 * smax) return QStringLiteral("All sizes are equal: the allometric component is undefined");
  for (int j = 2; j <= N + 1; ++j) {
    bool any = false;
    for (int i = 1; i <= M && !any; ++i) any = !ismissing(sel.arr[i][j]);
    if (!any) return QStringLiteral("No values for variable ") + (j - 1 < sel.colnames.size() ? sel.colnames[j - 1] : QString());
  }
  return {};
}

TarrayDD landcoeffs(const Tmyarray& sel)
{
  const int M = sel.numrows, N = sel.numcolumns - 1;
  TarrayDD y = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) y[i][j] = sel.arr[i][j + 1];
  fillmissingmeans(y);
  return y;
}

TarrayDD landcenter(const TarrayDD& coeffs, int M, int N, TarrayD& meanshape)
{
  meanshape = newvector(N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) meanshape[j] += coeffs[i][j];
  for (int j = 1; j <= N; ++j) meanshape[j] /= M;
  TarrayDD c = newmatrix(M, N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) c[i][j] = coeffs[i][j] - meanshape[j];
  return c;
}

bool compute(const Tmyarray& sel, const Options& o, Result& out, const std::function<bool(double)>& keepgoing)
{
  auto step = [&](double done) { return !keepgoing || keepgoing(done); };
  const int M = sel.numrows, N = sel.numcolumns - 1;
  Result res;
  const TarrayDD y = landcoeffs(sel);
  // Thousands of specimens of hundreds of landmarks take a tenth of a second a pass: asked between
  // the passes.
  if (!step(0.02)) return false;
  // Coordinates near the ends of the range times a power of two (exact), so that their products
  // and squares neither vanish nor overflow: the components carry it as pca's results do (f), the
  // residual eigenvalues and the mean shape go back to the data's units at the end. The sizes
  // only set a direction and a share, and are taken near unit size.
  double biggest = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) biggest = std::max(biggest, std::fabs(y[i][j]));
  const double unit = sumscale(biggest);
  TarrayDD ys = y;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) ys[i][j] *= unit;
  if (!step(0.05)) return false;
  TarrayD meanshape;
  const TarrayDD c = landcenter(ys, M, N, meanshape);
  if (!step(0.08)) return false;
  TarrayD s = newvector(M);
  {
    // Only the sizes' differences count: their logarithms are taken of the sizes in a unit near the
    // largest, which leaves out the logarithm of the unit (the rounding of 415.9 at 2^600).
    double largest = 0;
    for (int i = 1; i <= M; ++i) largest = std::max(largest, sel.arr[i][1]);
    const double unitsize = binaryscale(largest);
    for (int i = 1; i <= M; ++i) s[i] = o.logsize ? std::log(sel.arr[i][1] * unitsize) : sel.arr[i][1];
  }
  {
    double big = 0;
    for (int i = 1; i <= M; ++i) big = std::max(big, std::fabs(s[i]));
    const double f = binaryscale(big);
    for (int i = 1; i <= M; ++i) s[i] *= f;
  }

  // Centred within the groups of the first group column (rows without a group stay 0), then
  // over all rows.
  const int ng = std::max(sel.numgroups1, 1);
  TarrayDD G = newmatrix(ng, N);
  TarrayI count = newivector(ng);
  for (int i = 1; i <= M; ++i) {
    const int g = groupof(sel, i);
    if (g < 1 || g > ng) continue;
    ++count[g];
    for (int j = 1; j <= N; ++j) G[g][j] += ys[i][j];
  }
  if (!step(0.1)) return false;
  RowMatrix X(M, N);
  for (int i = 1; i <= M; ++i) {
    if (i % 256 == 0 && !step(0.1 + 0.05 * i / M)) return false;
    const int g = groupof(sel, i);
    if (g < 1 || g > ng) continue;
    for (int j = 1; j <= N; ++j) X[i][j] = ys[i][j] - G[g][j] / count[g];
  }
  auto centre = [&](RowMatrix& A) {
    for (int j = 1; j <= N; ++j) {
      double m = 0;
      for (int i = 1; i <= M; ++i) m += A[i][j];
      m /= M;
      for (int i = 1; i <= M; ++i) A[i][j] -= m;
    }
  };
  if (!step(0.15)) return false;
  centre(X);
  if (!step(0.2)) return false;

  // The CAC: the regression of X on s through the origin, normalised (the divisor cancels). X sums
  // to 0 in every group, so s is taken from its group's mean: the same direction, without the
  // rounding of X's sums times the sizes' level (the logarithm of sizes in another unit moves them).
  TarrayD sc = s;
  {
    TarrayD smean = newvector(ng);
    for (int i = 1; i <= M; ++i)
      if (const int g = groupof(sel, i); g >= 1 && g <= ng) smean[g] += s[i];
    for (int i = 1; i <= M; ++i)
      if (const int g = groupof(sel, i); g >= 1 && g <= ng) sc[i] -= smean[g] / count[g];
  }
  double scale = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) scale = std::max(scale, std::fabs(c[i][j]));
  TarrayD a = newvector(N);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) a[j] += X[i][j] * sc[i];
  double len = 0, xmax = 0;
  for (int j = 1; j <= N; ++j) len += a[j] * a[j];
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) xmax = std::max(xmax, std::fabs(X[i][j]));
  len = std::sqrt(len);
  // Identical configurations within every group leave rounding traces only, relative to the
  // coordinates' magnitude.
  if (!(xmax > 1e-12 * scale) || !(len > 0)) {
    librarymessage("No shape variation within groups: the allometric component is undefined");
    return false;
  }
  for (int j = 1; j <= N; ++j) a[j] /= len;

  if (!step(0.25)) return false;
  // CAC R2: per coordinate the line of X on s with intercept; the share of the sums of squares
  // that the lines carry.
  {
    TarrayD col = newvector(M), sig = newvector(M);
    double F = 0, E = 0;
    for (int j = 1; j <= N; ++j) {
      if (j % 32 == 0 && !step(0.25 + 0.05 * j / N)) return false;
      for (int i = 1; i <= M; ++i) col[i] = X[i][j];
      double b0 = 0, b1 = 0, sa = 0, sb = 0, chi2 = 0, q = 0;
      bool err = false;
      linefit(s, col, M, sig, false, b0, b1, sa, sb, chi2, q, false, err);
      for (int i = 1; i <= M; ++i) {
        const double f = b0 + b1 * s[i];
        F += f * f;
        E += (X[i][j] - f) * (X[i][j] - f);
      }
    }
    res.R2 = E + F > 0 ? F / (E + F) : 0;
  }

  if (!step(0.3)) return false;
  // Residuals R = X (I - a a'), centred again.
  for (int i = 1; i <= M; ++i) {
    double pr = 0;
    for (int j = 1; j <= N; ++j) pr += X[i][j] * a[j];
    for (int j = 1; j <= N; ++j) X[i][j] -= pr * a[j];
  }
  if (!step(0.35)) return false;
  centre(X);
  if (!step(0.4)) return false;
  TarrayD w2;
  TarrayDD Vr;
  bool stopped = false;
  const bool decomposed = rightsingular(X, M, N, w2, Vr, [&](double f) { return !(stopped = !step(0.4 + 0.4 * f)); });
  if (stopped) return false;
  if (!decomposed) {
    librarymessage("SVD did not converge");
    return false;
  }
  if (!step(0.8)) return false;
  const int K = std::min(M, N);
  const int numcomp = std::max(componentcount(N, M, o.dims), 1);
  res.resid = newvector(numcomp - 1);
  double total = 0;
  for (int k = 1; k < numcomp; ++k) {
    res.resid[k] = k <= K ? w2[k] / (M - 1) : 0;
    total += std::fabs(res.resid[k]);
  }
  // Projected residuals of rounding size are no variation: relative to the coordinates' scale.
  if (!(total > 1e-24 * scale * scale)) {
    librarymessage("Total variance is zero");
    return false;
  }
  for (int k = 1; k <= K; ++k) {
    double sum = 0;
    for (int j = 1; j <= N; ++j) sum += Vr[j][k];
    if (sum < 0)
      for (int j = 1; j <= N; ++j) Vr[j][k] = -Vr[j][k];
  }

  pca::Result& pc = res.pc;
  pc.M = M;
  pc.N = N;
  pc.R = M;
  pc.K = numcomp;
  pc.numcomp = numcomp;
  pc.d = newvector(N);
  pc.d[1] = 1;
  pc.plainaxes = 1;
  for (int j = 2; j <= numcomp; ++j) pc.d[j] = res.resid[j - 1];
  pc.ncombo = 1;
  while (pc.ncombo < numcomp && pca::listedaxis(pc.d[pc.ncombo + 1], pc.d[2])) ++pc.ncombo;
  pc.V = newmatrix(N, numcomp);
  for (int j = 1; j <= N; ++j) {
    pc.V[j][1] = a[j];
    for (int k = 2; k <= numcomp; ++k) pc.V[j][k] = k - 1 <= K ? Vr[j][k - 1] : 0;
  }
  if (!step(0.8)) return false;
  pc.arr = RowMatrix(M, N);
  pc.scores = RowMatrix(M, numcomp);
  for (int i = 1; i <= M; ++i) {
    if (i % 256 == 0 && !step(0.8)) return false;
    for (int j = 1; j <= N; ++j) pc.arr[i][j] = c[i][j];
  }
  if (!projectscores(pc.arr, pc.V, pc.scores, M, N, numcomp, [&](double f) { return step(0.8 + 0.2 * f); })) return false;
  pc.colvar = newvector(N);
  pc.total = total;
  pc.f = unit;
  for (int k = 1; k < static_cast<int>(res.resid.size()); ++k) res.resid[k] = unscaled(res.resid[k], unit, 2);
  for (int j = 1; j <= N; ++j) meanshape[j] /= unit;
  res.meanshape = std::move(meanshape);

  // The coordinates as a selection of their own, for the tables and the scatter plot.
  Tmyarray& t = res.table;
  t = sel;
  if (!step(1)) return false;
  t.numcolumns = N;
  t.arr = newmatrix(M, N);
  for (int i = 1; i <= M; ++i) {
    if (i % 256 == 0 && !step(1)) return false;
    for (int j = 1; j <= N; ++j) t.arr[i][j] = y[i][j];
  }
  if (!t.colnames.isEmpty()) t.colnames.removeFirst();
  if (!t.datatypes.isEmpty()) t.datatypes.removeFirst();
  if (t.datacolnums.size() > 1) t.datacolnums.erase(t.datacolnums.begin() + 1);
  out = std::move(res);
  return true;
}

} // namespace land2dCAC
