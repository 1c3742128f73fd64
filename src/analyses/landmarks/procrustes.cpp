#include "analyses/landmarks/procrustes.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "numerics/svd.h"
#include "workbench/dialogs.h"
#include "workbench/selectionreaders.h"
#include "workbench/sheetcommands.h"
#include "workbench/sheetresults.h"

namespace procrustes {

namespace {

void error(const char* text) { dialogs().error(QString::fromLatin1(text)); }

// The orthogonal matrix R (reflections allowed) that best turns configuration x onto target t,
// both k landmarks of d coordinates from index 1, applied to x. The buffers live across calls.
class Rotator {
public:
  explicit Rotator(int d) : d(d), a(newmatrix(d, d)), v(newmatrix(d, d)), w(newvector(d)), r(newmatrix(d, d)), tmp(newvector(d)) {}

  void rotate(double* x, const double* t, int k)
  {
    for (int p = 1; p <= d; ++p)
      for (int q = 1; q <= d; ++q) {
        double s = 0;
        for (int j = 0; j < k; ++j) s += t[j * d + p] * x[j * d + q];
        a[p][q] = s;
      }
    int err = 0;
    svd(a, d, d, w, v, err);
    // R = V U' (a now holds U).
    for (int p = 1; p <= d; ++p)
      for (int q = 1; q <= d; ++q) {
        double s = 0;
        for (int c = 1; c <= d; ++c) s += v[p][c] * a[q][c];
        r[p][q] = s;
      }
    for (int j = 0; j < k; ++j) {
      double* pt = x + j * d;
      for (int q = 1; q <= d; ++q) {
        double s = 0;
        for (int p = 1; p <= d; ++p) s += pt[p] * r[p][q];
        tmp[q] = s;
      }
      for (int q = 1; q <= d; ++q) pt[q] = tmp[q];
    }
  }

private:
  int d;
  TarrayDD a, v;
  TarrayD w;
  TarrayDD r;
  TarrayD tmp;
};

// The stop checks of the loops over the rows: keepgoing is asked every quarter of a million or so
// multiply-adds (rows of n values), with the share of the work done; the rows between cost a count.
class Ask {
public:
  Ask(const Keepgoing& keepgoing, int M, int n) : keepgoing(keepgoing), M(M), chunk(std::max(1, 250000 / std::max(n, 1))) {}
  // Whether this row of a loop is one to ask at: every chunk-th, when there is a keepgoing.
  bool due()
  {
    if (!keepgoing || --countdown > 0) return false;
    countdown = chunk;
    return true;
  }
  // Row i (1..M) of a loop done that takes the share from `from` to `to`.
  bool row(int i, double from, double to) { return !due() || keepgoing(from + (to - from) * i / M); }
  bool at(double share) const { return !keepgoing || keepgoing(share); }

private:
  const Keepgoing& keepgoing;
  int M, chunk, countdown = chunk;
};

// The share of an iterative fit whose number of passes over the rows is not known ahead: pass p
// takes the part from 1 - r^p to 1 - r^(p+1) of the fit's share, so the bar moves on every pass
// and goes to the end where the fit settles.
class Passes {
public:
  Passes(const Keepgoing& keepgoing, int M, int n, double from, double to) : ask(keepgoing, M, n), from(from), to(to), M(M) {}
  // Row i (1..M) of loop `loop` (0..loops - 1) of the current pass done.
  bool row(int i, int loop = 0, int loops = 1)
  {
    if (!ask.due()) return true;
    const double part = left * (1 - ratio) / loops;
    return ask.at(share(done + part * (loop + static_cast<double>(i) / M)));
  }
  // The current pass is over.
  bool next()
  {
    done += left * (1 - ratio);
    left *= ratio;
    return ask.at(share(done));
  }

private:
  static constexpr double ratio = 0.9;
  Ask ask;
  double from, to, done = 0, left = 1;
  int M = 0;
  double share(double part) const { return from + (to - from) * part; }
};

double dot(const TarrayD& a, const TarrayD& b, int n)
{
  double s = 0;
  for (int j = 1; j <= n; ++j) s += a[j] * b[j];
  return s;
}

void meanrows(const TarrayDD& X, int M, int n, TarrayD& Y)
{
  std::fill(Y.begin(), Y.end(), 0.0);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= n; ++j) Y[j] += X[i][j];
  for (int j = 1; j <= n; ++j) Y[j] /= M;
}

// The sum over all pairs of configurations of their squared distance, from the sums of squares
// and the sum of the configurations (M sum |X_i|^2 - |sum X_i|^2), so it costs M k.
double pairsum(const TarrayDD& X, int M, int n, TarrayD& sum)
{
  std::fill(sum.begin(), sum.end(), 0.0);
  double ss = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= n; ++j) {
      sum[j] += X[i][j];
      ss += X[i][j] * X[i][j];
    }
  return std::max(M * ss - dot(sum, sum, n), 0.0);
}

} // namespace

int RohlfSliceLs2D(TarrayDD& Xp, int M, int N2, const Keepgoing& keepgoing)
{
  const int n = 2 * N2;
  Rotator rot(2);
  Passes passes(keepgoing, M, n, 0, 1);
  TarrayD Y = newvector(n);
  // The first pass aims at the first specimen, which stays as it is.
  Y = Xp[1];
  for (int i = 2; i <= M; ++i) {
    rot.rotate(Xp[i].data(), Y.data(), N2);
    if (!passes.row(i)) return 0;
  }
  meanrows(Xp, M, n, Y);
  if (!passes.next()) return 0;
  double Qprev = M * (1 - dot(Y, Y, n));
  int it = 0;
  while (it < 1000) {
    ++it;
    for (int i = 1; i <= M; ++i) {
      rot.rotate(Xp[i].data(), Y.data(), N2);
      if (!passes.row(i, 0, 2)) return 0;
    }
    meanrows(Xp, M, n, Y);
    const double s = dot(Y, Y, n);
    TarrayD beta = newvector(M);
    double bsum = 0;
    for (int i = 1; i <= M; ++i) {
      const double xy = dot(Xp[i], Y, n), xx = dot(Xp[i], Xp[i], n);
      // A specimen orthogonal to the mean keeps its size rather than vanish.
      beta[i] = xy > 0 && xx > 0 && s > 0 ? std::sqrt(xy / (xx * s)) : 1.0;
      for (int j = 1; j <= n; ++j) Xp[i][j] *= beta[i];
      bsum += beta[i];
      if (!passes.row(i, 1, 2)) return 0;
    }
    std::fill(Y.begin(), Y.end(), 0.0);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= n; ++j) Y[j] += beta[i] * Xp[i][j];
    for (int j = 1; j <= n; ++j) Y[j] /= bsum;
    const double Q = M * (1 - dot(Y, Y, n));
    if (std::fabs(Qprev - Q) <= 0.0001) break;
    Qprev = Q;
    if (!passes.next()) return 0;
  }
  return it;
}

bool procrustes3d(TarrayDD& X, int M, int k, const Keepgoing& keepgoing)
{
  const int n = 3 * k;
  Rotator rot(3);
  // Every sweep of rotations and every step of the power iteration is a pass.
  Passes passes(keepgoing, M, n, 0, 1);
  TarrayD sum = newvector(n), T = newvector(n);
  double Gouter = MISSING_VALUE;
  for (;;) {
    double Gprev = MISSING_VALUE;
    for (;;) {
      pairsum(X, M, n, sum);
      for (int i = 1; i <= M; ++i) {
        // The mean of the others as they stand now: earlier ones of this sweep already turned.
        for (int j = 1; j <= n; ++j) T[j] = (sum[j] - X[i][j]) / (M - 1);
        for (int j = 1; j <= n; ++j) sum[j] -= X[i][j];
        rot.rotate(X[i].data(), T.data(), k);
        for (int j = 1; j <= n; ++j) sum[j] += X[i][j];
        if (!passes.row(i)) return false;
      }
      if (!passes.next()) return false;
      const double G = pairsum(X, M, n, sum);
      // Written so that a sum that is not a number also ends the sweeps.
      const bool done = !(Gprev - G >= 0.1);
      Gprev = G;
      if (done) break;
    }
    // Ten Berge's scale: the first eigenvector of the configurations' correlation matrix, by power
    // iteration on C v = Z'(Z v) / (n - 1) with Z the standardised configurations.
    TarrayD m = newvector(M), sd = newvector(M), ss = newvector(M);
    double sdmax = 0;
    for (int i = 1; i <= M; ++i) {
      double s = 0;
      for (int j = 1; j <= n; ++j) s += X[i][j];
      m[i] = s / n;
      double q = 0;
      for (int j = 1; j <= n; ++j) q += (X[i][j] - m[i]) * (X[i][j] - m[i]);
      sd[i] = std::sqrt(q / (n - 1));
      sdmax = std::max(sdmax, sd[i]);
    }
    for (int i = 1; i <= M; ++i)
      if (!(sd[i] > 1e-13 * sdmax)) {
        error("Zero variance in column");
        return false;
      }
    TarrayD v(static_cast<std::size_t>(M) + 1, std::sqrt(1.0 / M)), w = newvector(M), zv = newvector(n);
    for (int it = 0; it < 100; ++it) {
      std::fill(zv.begin(), zv.end(), 0.0);
      for (int i = 1; i <= M; ++i) {
        const double f = v[i] / sd[i];
        for (int j = 1; j <= n; ++j) zv[j] += (X[i][j] - m[i]) * f;
        if (!passes.row(i, 0, 2)) return false;
      }
      double norm = 0;
      for (int i = 1; i <= M; ++i) {
        double s = 0;
        for (int j = 1; j <= n; ++j) s += (X[i][j] - m[i]) * zv[j];
        w[i] = s / sd[i] / (n - 1);
        norm += w[i] * w[i];
        if (!passes.row(i, 1, 2)) return false;
      }
      norm = std::sqrt(norm);
      double e = 0;
      for (int i = 1; i <= M; ++i) {
        w[i] /= norm;
        e += (v[i] - w[i]) * (v[i] - w[i]);
      }
      v.swap(w);
      if (std::sqrt(e) < 0.01) break;
      if (!passes.next()) return false;
    }
    double total = 0;
    for (int i = 1; i <= M; ++i) {
      ss[i] = dot(X[i], X[i], n);
      total += ss[i];
    }
    for (int i = 1; i <= M; ++i) {
      const double beta = std::sqrt(total / ss[i]) * v[i];
      for (int j = 1; j <= n; ++j) X[i][j] *= beta;
    }
    const double G = pairsum(X, M, n, sum);
    const bool done = !(Gouter - G >= 0.1);
    Gouter = G;
    if (done) return true;
  }
}

bool fit(const Tmyarray& sel, const Options& o, TarrayDD& fitted, TarrayD& S, const Keepgoing& keepgoing)
{
  const int d = o.dims == 3 ? 3 : 2;
  const int M = sel.numrows, N = sel.numcolumns;
  if (M < 2 || N < 4) {
    error("At least 2 rows and 4 columns required");
    return false;
  }
  if (N % d != 0) {
    error("Wrong number of columns");
    return false;
  }
  const int k = N / d;
  // The checks and the centring take the first tenth of the work, the fit the next eight tenths.
  Ask ask(keepgoing, M, N);
  double scale = 0;
  for (int i = 1; i <= M; ++i) {
    for (int j = 1; j <= N; ++j) {
      if (ismissing(sel.arr[i][j])) {
        // A missing coordinate would be fitted as a number and written back as one.
        error("Missing values are not allowed in Procrustes fitting");
        return false;
      }
      scale = std::max(scale, std::fabs(sel.arr[i][j]));
    }
    if (!ask.row(i, 0, 0.05)) return false;
  }
  TarrayDD X = newmatrix(M, N);
  S = newvector(M);
  // Each specimen is centred and sized in units of a power of two near its largest coordinate:
  // that changes no bit of the fit, but keeps the sums of huge or tiny coordinates and of their
  // squares within the range of numbers. size[i] and unit[i]: the centroid size in those units.
  TarrayD size = newvector(M);
  std::vector<int> unit(static_cast<std::size_t>(M) + 1, 0);
  for (int i = 1; i <= M; ++i) {
    double big = 0;
    for (int j = 1; j <= N; ++j) big = std::max(big, std::fabs(sel.arr[i][j]));
    int e = 0;
    std::frexp(big, &e);
    for (int c = 1; c <= d; ++c) {
      double mean = 0;
      for (int j = 0; j < k; ++j) mean += std::ldexp(sel.arr[i][j * d + c], -e);
      mean /= k;
      for (int j = 0; j < k; ++j) X[i][j * d + c] = std::ldexp(sel.arr[i][j * d + c], -e) - mean;
    }
    size[i] = std::sqrt(dot(X[i], X[i], N));
    unit[static_cast<std::size_t>(i)] = e;
    S[i] = std::ldexp(size[i], e);
    // All landmarks at one point: no size to divide by (rounding leaves a trace of one).
    if (!(size[i] > std::ldexp(1e-12 * scale, -e))) {
      dialogs().error(QStringLiteral("Specimen %1 has all its landmarks at one point (centroid size 0)").arg(i));
      return false;
    }
    for (int j = 1; j <= N; ++j) X[i][j] /= size[i];
    if (!ask.row(i, 0.05, 0.1)) return false;
  }
  const Keepgoing fitting = keepgoing ? Keepgoing([&keepgoing](double f) { return keepgoing(0.1 + 0.8 * f); }) : Keepgoing();
  if (d == 2) {
    if (RohlfSliceLs2D(X, M, k, fitting) == 0) return false;
  } else if (!procrustes3d(X, M, k, fitting)) {
    return false;
  }
  if (!ask.at(0.9)) return false;
  if (o.major) {
    const int n = M * k;
    TarrayD px = newvector(n), py = newvector(n), pz = newvector(n);
    TarrayD* axes[] = {nullptr, &px, &py, &pz};
    for (int i = 1, p = 1; i <= M; ++i)
      for (int j = 0; j < k; ++j, ++p)
        for (int c = 1; c <= d; ++c) (*axes[c])[p] = X[i][j * d + c];
    if (d == 2)
      rotateprincipal2d(px, py, n);
    else
      rotateprincipal3d(px, py, pz, n);
    for (int i = 1, p = 1; i <= M; ++i)
      for (int j = 0; j < k; ++j, ++p)
        for (int c = 1; c <= d; ++c) X[i][j * d + c] = (*axes[c])[p];
    if (!ask.at(0.95)) return false;
  }
  if (o.rescale) {
    for (int i = 1; i <= M; ++i) {
      const double c = std::sqrt(dot(X[i], X[i], N));
      if (c > 0)
        for (int j = 1; j <= N; ++j) X[i][j] = std::ldexp(X[i][j] * (size[i] / c), unit[static_cast<std::size_t>(i)]);
    }
  }
  fitted = std::move(X);
  return true;
}

bool writeback(SheetResults& results, const Tmyarray& sel, const Options& o, const TarrayDD& fitted, const TarrayD& S)
{
  return putresults(results, sel, o, fitted, S) && results.commit();
}

bool putresults(SheetResults& results, const Tmyarray& sel, const Options& o, const TarrayDD& fitted, const TarrayD& S,
                const Keepgoing& keepgoing)
{
  SheetGrid& g = results.grid();
  int shift = 0;
  if (o.addsize) {
    if (!sheetcanhold(g.rowcount(), static_cast<long long>(g.colcount()) + 1)) return false;
    if (g.colcount() < 4) g.resize(g.rowcount(), 4);
    g.insertcolumns(4, 1);
    g.setcell(1, 4, "-");
    g.setcell(2, 4, "Size");
    for (int i = 1; i <= sel.numrows; ++i) results.put(sheetrowof(sel, sel.firstrow + i - 1), 4, S[i], 7, 2);
    shift = 1;
  }
  // A number's text costs some fifty multiply-adds.
  Ask ask(keepgoing, sel.numrows, 50 * sel.numcolumns);
  for (int i = 1; i <= sel.numrows; ++i) {
    for (int c = 1; c <= sel.numcolumns; ++c)
      results.put(sheetrowof(sel, sel.firstrow + i - 1), sel.datacolnums[c] + shift, fitted[i][c], 7, 2);
    if (!ask.row(i, 0, 1)) return false;
  }
  return true;
}

} // namespace procrustes
