#include "analyses/shared/pca.h"

#include <QString>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/svd.h"
#include "workbench/cellgrid.h"
#include "workbench/readers.h"
#include "workbench/resulttext.h"
#include "workbench/reportmarkup.h"

namespace pca {

namespace {

QString general(double v, int digits) { return QString::fromStdString(formatresult(v, digits)); }

// The imputation has settled when the root of the summed squared change of the fills, each in
// units of its column's standard deviation, falls below this.
constexpr double settled = 1e-8;

// A message for the user: an error dialog on the UI thread, shown when a background task ends.
void error(const std::string& text) { librarymessage(text); }

// How the working data came from the selection's values: x - mean, with the correlation matrix
// then times f and divided by s, then times `times` (the power of two of Result::f).
struct Standardised {
  std::vector<double> mean, f, s; // [1..N]
  bool correlation = false;
  double times = 1;
};

// t[j] += c0 r0[j], then c1 r1[j], c2 r2[j] and c3 r3[j], for j in [from, to): the terms one
// after the other, as four passes would add them, with one load and store of t.
inline void addfour(double* t, double c0, const double* r0, double c1, const double* r1, double c2, const double* r2,
                    double c3, const double* r3, int from, int to)
{
  for (int j = from; j < to; ++j) {
    double x = t[j];
    x += c0 * r0[j];
    x += c1 * r1[j];
    x += c2 * r2[j];
    x += c3 * r3[j];
    t[j] = x;
  }
}

// One sweep down the rows of the block a (m rows of n values, 0-based) that applies the
// reflection of step k, A -= f v w on columns k+1.. of rows k.. (when `apply`), and gathers
// wn = vn'A on columns k+2.. of rows k+1.., the sums of the next reflection vn (when `gather`),
// each row as soon as it is final. Every element and every sum gets the same operations in the
// same order as two separate passes would give; the matrix is read once instead of twice.
// Rows whose coefficient is 0 are skipped, as the plain passes skip them.
QARN_VECTOR_CLONES
void reflectandgather(double* a, int m, int n, int k, bool apply, const double* v, double f, const double* w, bool gather,
                      const double* vn, double* wn)
{
  const auto row = [&](int i) { return a + static_cast<std::size_t>(i) * n; };
  const int g0 = k + 2; // first column gathered
  if (gather) std::fill(wn + g0, wn + n, 0.0);
  const auto update = [&](int i) {
    if (!apply) return;
    const double vi = f * v[i];
    if (vi == 0) return;
    double* ai = row(i);
    for (int j = k + 1; j < n; ++j) ai[j] -= vi * w[j];
  };
  const auto add = [&](int i) {
    const double u = vn[i];
    if (u == 0) return;
    const double* ai = row(i);
    for (int j = g0; j < n; ++j) wn[j] += u * ai[j];
  };
  if (k >= 0) update(k);
  int i = k + 1;
  // Four rows at a time: updated while in cache, then added to the sums one after the other.
  for (; i + 4 <= m; i += 4) {
    for (int q = i; q < i + 4; ++q) update(q);
    if (!gather) continue;
    if (vn[i] != 0 && vn[i + 1] != 0 && vn[i + 2] != 0 && vn[i + 3] != 0)
      addfour(wn, vn[i], row(i), vn[i + 1], row(i + 1), vn[i + 2], row(i + 2), vn[i + 3], row(i + 3), g0, n);
    else
      for (int q = i; q < i + 4; ++q) add(q);
  }
  for (; i < m; ++i) {
    update(i);
    if (gather) add(i);
  }
}

// Householder QR of the tall matrix a (m rows of n values, row after row in one block,
// overwritten); the n x n triangular factor goes to r. The rows are swept once per reflection:
// the next reflector comes first from its own column, updated on the side, so that its sums can
// be gathered while the current reflection is applied.
// `keepgoing`, when given, hears the share of the reflections done before each; false stops
// (false returned, r unfinished).
// `scratch`, when given, is 2 m zeros the reflectors are worked in (a caller's own memory: the
// blocks' threads would otherwise each keep theirs in their pools once freed).
bool householderr(double* const a, int m, int n, TarrayDD& r, const Keepgoing& keepgoing = {}, double* scratch = nullptr)
{
  r = newmatrix(n, n);
  const auto at = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i) * n + j]; }; // 0-based
  std::vector<double> w(static_cast<std::size_t>(n), 0.0), wn(w), own;
  if (!scratch) {
    own.assign(2 * static_cast<std::size_t>(m), 0.0);
    scratch = own.data();
  }
  double* v = scratch;
  double* vn = scratch + m;
  // Step k = -1 applies nothing and only gathers the sums of the first reflection.
  bool active = false;
  double f = 0, alpha = 0;
  for (int k = -1; k < n; ++k) {
    if (keepgoing && !keepgoing((k + 1.0) / n)) return false;
    // The reflector of column k + 1 from its values after reflection k.
    bool next = false;
    double fn = 0, alphan = 0;
    if (k + 1 < n) {
      const int c = k + 1;
      double norm2 = 0;
      for (int i = c; i < m; ++i) {
        double x = at(i, c);
        if (active) {
          const double vi = f * v[i];
          if (vi != 0) x -= vi * w[c];
        }
        vn[i] = x;
        norm2 += x * x;
      }
      const double norm = std::sqrt(norm2);
      if (norm != 0) {
        const double akk = vn[c];
        alphan = akk > 0 ? -norm : norm;
        vn[c] = akk - alphan;
        const double vnorm2 = norm2 - akk * akk + vn[c] * vn[c];
        fn = 2 / vnorm2;
        next = true;
      }
    }
    // One thread: a split per reflection waits for every thread at each of the n steps, which
    // on a busy machine costs more than it saves.
    reflectandgather(a, m, n, k, active, v, f, w.data(), next, vn, wn.data());
    if (k >= 0) {
      if (active) r[k + 1][k + 1] = alpha;
      for (int j = k + 1; j < n; ++j) r[k + 1][j + 1] = at(k, j);
    }
    if (next) at(k + 1, k + 1) = vn[k + 1]; // the reflector's first element, kept in the block
    std::swap(v, vn);
    std::swap(w, wn);
    active = next;
    f = fn;
    alpha = alphan;
  }
  return true;
}

// Row blocks for the triangular factor of a tall m x n matrix: each block's factor comes on a
// thread of its own, then the factor of those factors stacked, which has the singular values and
// vectors of the whole. The sweeps of one factorisation cannot be split without a wait for every
// thread at each of the n steps, which on a busy machine costs more than it saves. Set by the
// shape alone, so the bits do not depend on the threads; only where the stacked factors, mostly
// zeros that the sweeps skip, add a few per cent to the work.
int qrblocks(int m, int n) { return m >= 16 * n && static_cast<double>(m) * n * n >= 2e7 ? 8 : 1; }

// The triangular factor of the m x n matrix a (rows in one block, overwritten). `keepgoing` as
// for householderr; the blocks' threads ask it through a lock.
bool triangularfactor(double* a, int m, int n, TarrayDD& r, const Keepgoing& keepgoing = {})
{
  const int blocks = qrblocks(m, n);
  if (blocks == 1) return householderr(a, m, n, r, keepgoing);
  RowMatrix stacked(blocks * n, n);
  // The blocks' reflectors in the calling task's memory: it takes that back for what it makes
  // next (a million rows' scatter plot), where the threads' pools would keep 16 MB of their own.
  std::vector<double> scratch(2 * static_cast<std::size_t>(m), 0.0);
  std::mutex asking;
  std::atomic<bool> stop{false};
  Keepgoing blockgoing;
  if (keepgoing)
    blockgoing = [&](double f) {
      const std::lock_guard lock(asking);
      if (!stop.load() && !keepgoing(0.9 * f)) stop.store(true);
      return !stop.load();
    };
  parallelfor(
      blocks,
      [&](int b) {
        const int i0 = static_cast<int>(static_cast<long long>(m) * b / blocks);
        const int i1 = static_cast<int>(static_cast<long long>(m) * (b + 1) / blocks);
        TarrayDD rb;
        if (!householderr(a + static_cast<std::size_t>(i0) * n, i1 - i0, n, rb, b == 0 ? blockgoing : Keepgoing(),
                          scratch.data() + 2 * static_cast<std::size_t>(i0)) ||
            stop.load())
          return;
        for (int i = 1; i <= n; ++i) std::copy(&rb[i][1], &rb[i][1] + n, stacked[b * n + i] + 1);
      },
      2.0 * n * n * m / blocks);
  if (stop.load()) return false;
  return householderr(stacked.data(), blocks * n, n, r,
                      keepgoing ? Keepgoing([&keepgoing](double f) { return keepgoing(0.9 + 0.1 * f); }) : Keepgoing());
}

// s[k] += sum over j of a[j] V[j][k], k = 1..nc (a and s 1-based).
inline __attribute__((always_inline)) void projectrow(const double* a, const TarrayDD& V, double* s, int N, int nc)
{
  int j = 1;
  // Four columns per sweep of the row's scores while none is skipped; each score still gets
  // its terms in column order.
  for (; j + 3 <= N; j += 4) {
    const double x0 = a[j], x1 = a[j + 1], x2 = a[j + 2], x3 = a[j + 3];
    if (x0 == 0 || x1 == 0 || x2 == 0 || x3 == 0) break;
    addfour(s, x0, V[j].data(), x1, V[j + 1].data(), x2, V[j + 2].data(), x3, V[j + 3].data(), 1, nc + 1);
  }
  for (; j <= N; ++j) {
    const double x = a[j];
    if (x == 0) continue;
    const double* v = V[j].data();
    for (int k = 1; k <= nc; ++k) s[k] += x * v[k];
  }
}

// scores[i] = sum over j of arr[i][j] V[j] for the rows i0..i1-1, the first nc columns of V.
QARN_VECTOR_CLONES
void projectrows(const RowMatrix& arr, const TarrayDD& V, RowMatrix& scores, int N, int nc, int i0, int i1)
{
  for (int i = i0; i < i1; ++i) projectrow(arr[i], V, scores[i], N, nc);
}

// The same for rows standardised from the selection's own values as they are taken, each value
// with the very operations that made the working data (so the scores have the same bits).
QARN_VECTOR_CLONES
void projectstandardised(const TarrayDD& data, const Standardised& form, const TarrayDD& V, RowMatrix& scores, int N,
                         int nc, int i0, int i1)
{
  std::vector<double> row(static_cast<std::size_t>(N) + 1);
  double* a = row.data();
  const double *mean = form.mean.data(), *f = form.f.data(), *s = form.s.data();
  for (int i = i0; i < i1; ++i) {
    const double* x = data[static_cast<std::size_t>(i)].data();
    for (int j = 1; j <= N; ++j) a[j] = x[j] - mean[j];
    if (form.correlation)
      for (int j = 1; j <= N; ++j) a[j] = a[j] * f[j] / s[j];
    if (form.times != 1)
      for (int j = 1; j <= N; ++j) a[j] *= form.times;
    projectrow(a, V, scores[i], N, nc);
  }
}

// Rows i0..M in blocks of ten million products each, threaded, with a stop check between blocks.
template <class Rows>
bool projectblocks(int M, int N, int nc, const Keepgoing& keepgoing, const Rows& rows)
{
  const double perrow = std::max(1.0, static_cast<double>(N) * nc);
  const int block = static_cast<int>(std::clamp(1e7 / perrow, 1.0, static_cast<double>(std::max(M, 1))));
  for (int i0 = 1; i0 <= M; i0 += block) {
    if (keepgoing && !keepgoing(static_cast<double>(i0 - 1) / M)) return false;
    const int i1 = std::min(M + 1, i0 + block);
    parallelranges(i0, i1, rows, perrow);
  }
  return true;
}

} // namespace

bool project(const RowMatrix& arr, const TarrayDD& V, RowMatrix& scores, int M, int N, int nc, const Keepgoing& keepgoing)
{
  // Thousands of rows on hundreds of components take seconds.
  return projectblocks(M, N, nc, keepgoing, [&](int a, int b) { projectrows(arr, V, scores, N, nc, a, b); });
}

namespace {

double sumsquares(const double* a, const double* b, int n)
{
  double s = 0;
  for (int j = 1; j <= n; ++j) s += a[j] * b[j];
  return s;
}

// Centres each column of x[1..rows] on its mean (as meanof takes it: a running sum of values far
// from zero rounds away their spread); with correlation also divides it by its standard deviation,
// taken from the deviations times a power of two near their size, so that a column of any scale
// the numbers hold is standardised (its squares would overflow or vanish). False at a column
// without variance (the caller speaks). `form`, when given, keeps the means (when centring) or
// the factors and deviations (with correlation), [1..N].
template <class Matrix>
bool centrescale(Matrix& x, int rows, int N, bool correlation, bool centre = true, Standardised* form = nullptr)
{
  if (form && centre) form->mean.assign(static_cast<std::size_t>(N) + 1, 0.0);
  if (form && correlation) {
    form->f.assign(static_cast<std::size_t>(N) + 1, 1.0);
    form->s.assign(static_cast<std::size_t>(N) + 1, 1.0);
    form->correlation = true;
  }
  std::vector<double> column(static_cast<std::size_t>(std::max(rows, 0)));
  for (int j = 1; j <= N; ++j) {
    for (int i = 1; i <= rows; ++i) column[static_cast<std::size_t>(i - 1)] = x[i][j];
    const double mean = centre ? meanof(column.data(), rows) : 0;
    if (form && centre) form->mean[static_cast<std::size_t>(j)] = mean;
    double big = 0;
    for (int i = 1; i <= rows; ++i) {
      x[i][j] -= mean;
      big = std::max(big, std::fabs(x[i][j]));
    }
    if (!correlation) continue;
    const double f = binaryscale(big);
    double ss = 0;
    for (int i = 1; i <= rows; ++i) ss += (x[i][j] * f) * (x[i][j] * f);
    const double s = std::sqrt(ss / (rows - 1));
    if (!(s > 0)) return false;
    if (form) {
      form->f[static_cast<std::size_t>(j)] = f;
      form->s[static_cast<std::size_t>(j)] = s;
    }
    for (int i = 1; i <= rows; ++i) x[i][j] = x[i][j] * f / s;
  }
  return true;
}

// decompose of the R x N matrix a (R >= N), whose values it overwrites; `spare` (when given)
// receives the block, whose memory the caller may reuse.
bool decomposeblock(RowMatrix& a, int R, int N, TarrayD& w2, TarrayDD& v, RowMatrix* spare, const Keepgoing& keepgoing)
{
  MessageCollector quiet;
  // The singular values of a are those of its triangular factor: an N x N problem.
  TarrayDD r;
  // The factor takes about as long as the decomposition of it.
  const auto part = [&keepgoing](double from, double to) {
    return keepgoing ? Keepgoing([&keepgoing, from, to](double f) { return keepgoing(from + (to - from) * f); }) : Keepgoing();
  };
  if (!triangularfactor(a.data(), R, N, r, part(0, 0.5))) return false;
  if (spare) *spare = std::move(a);
  else a = RowMatrix();
  TarrayD w = newvector(N);
  TarrayDD vv = newmatrix(N, N);
  int err = 0;
  svd(r, N, N, w, vv, err, part(0.5, 1));
  if (err) return false;
  sortsingular(w, vv, r, N, N);
  const int K = std::min(R, N);
  w2 = newvector(K);
  for (int k = 1; k <= K; ++k) w2[k] = w[k] * w[k];
  v = std::move(vv);
  return true;
}

// decompose on either kind of matrix; `spare` (when given and R >= N) receives the work block,
// whose memory the caller may reuse.
template <class Matrix>
bool decomposerows(const Matrix& x, int R, int N, TarrayD& w2, TarrayDD& v, RowMatrix* spare = nullptr,
                   const Keepgoing& keepgoing = {})
{
  const int K = std::min(R, N);
  if (R >= N) {
    RowMatrix a = RowMatrix::uninitialised(R, N);
    // Millions of values take a few hundredths of a second to copy.
    for (int i = 1; i <= R; ++i) {
      if (keepgoing && i % 512 == 0 && !keepgoing(0)) return false;
      std::copy(&x[i][1], &x[i][1] + N, a[i] + 1);
    }
    return decomposeblock(a, R, N, w2, v, spare, keepgoing);
  }
  MessageCollector quiet;
  // Fewer rows than columns: the R x R cross-products of the rows, then v_k = x' u_k / w_k.
  TarrayDD g = newmatrix(R, R);
  for (int i = 1; i <= R; ++i)
    for (int l = 1; l <= i; ++l) g[i][l] = g[l][i] = sumsquares(&x[i][0], &x[l][0], N);
  TarrayD e;
  TarrayDD u = newmatrix(R, R);
  if (!eigensymmetric(g, R, e, u)) {
    // Repeated rows (as a bootstrap draws them) can stall the iteration on the cross-products;
    // zero rows added to reach N change neither the singular values nor the vectors.
    TarrayDD padded = newmatrix(N, N);
    for (int i = 1; i <= R; ++i) std::copy(&x[i][1], &x[i][1] + N, padded[i].begin() + 1);
    TarrayD pw;
    TarrayDD pv;
    if (!decomposerows(padded, N, N, pw, pv)) return false;
    w2 = newvector(K);
    v = newmatrix(N, K);
    for (int k = 1; k <= K; ++k) {
      w2[k] = pw[k];
      for (int j = 1; j <= N; ++j) v[j][k] = pv[j][k];
    }
    return true;
  }
  sorteigen(e, u, R);
  w2 = newvector(K);
  v = newmatrix(N, K);
  const double tiny = 1e-13 * std::max(e[1], 0.0);
  for (int k = 1; k <= K; ++k) {
    // Rounding leaves the null directions a trace of variance; they span nothing.
    if (e[k] <= tiny || e[k] <= 0) continue;
    w2[k] = e[k];
    const double w = std::sqrt(e[k]);
    for (int i = 1; i <= R; ++i) {
      const double f = u[i][k] / w;
      if (f == 0) continue;
      for (int j = 1; j <= N; ++j) v[j][k] += f * x[i][j];
    }
  }
  return true;
}

// decomposerows on a matrix the caller gives up: with R >= N its own block is factored, without
// a copy, and handed to `spare`.
bool decomposegiven(RowMatrix&& x, int R, int N, TarrayD& w2, TarrayDD& v, RowMatrix* spare)
{
  if (R < N) return decomposerows(x, R, N, w2, v, spare);
  RowMatrix a = std::move(x);
  return decomposeblock(a, R, N, w2, v, spare, {});
}

} // namespace

bool decompose(const TarrayDD& x, int R, int N, TarrayD& w2, TarrayDD& v) { return decomposerows(x, R, N, w2, v); }
bool decompose(const RowMatrix& x, int R, int N, TarrayD& w2, TarrayDD& v, const Keepgoing& keepgoing)
{
  return decomposerows(x, R, N, w2, v, nullptr, keepgoing);
}

bool iterate_missing(TarrayDD& a, int M, int N, bool correlation, const Keepgoing& keepgoing)
{
  struct Cell {
    int i, j;
  };
  std::vector<Cell> missing;
  // Each column is standardised as m[j] + x / k[j]: with the correlation matrix k is the column's
  // reciprocal deviation, with the covariance matrix one power of two for all columns that brings
  // the largest deviation near 1, so that the decompositions neither overflow nor lose digits at
  // any scale of the data. The change of the fills is judged in units of each column's deviation
  // (sd), never in the data's own units.
  TarrayD m = newvector(N), k = newvector(N), sd = newvector(N);
  TarrayD column = newvector(M);
  const auto deviations = [&](int j) {
    for (int i = 1; i <= M; ++i) column[i] = a[i][j];
    return spreadknown(column);
  };
  double big = 0;
  for (int j = 1; j <= N; ++j) {
    const Spread spread = deviations(j);
    m[j] = spread.mean;
    sd[j] = spread.sd;
    if (correlation && !(sd[j] > 0)) {
      error("Zero variance in column");
      return false;
    }
    for (int i = 1; i <= M; ++i)
      if (!ismissing(a[i][j])) big = std::max(big, std::fabs(a[i][j] - m[j]));
  }
  const double f = binaryscale(big);
  for (int j = 1; j <= N; ++j) k[j] = correlation ? 1 / sd[j] : f;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      if (ismissing(a[i][j])) {
        missing.push_back({i, j});
        a[i][j] = 0;
      } else {
        a[i][j] = (a[i][j] - m[j]) * k[j];
      }
    }
  // A column whose known cells are all equal takes its one value; the test below needs a unit.
  for (int j = 1; j <= N; ++j)
    if (!(sd[j] > 0)) sd[j] = 1 / f;
  std::vector<double> p(missing.size(), 0.0);
  for (int c = 0;; ++c) {
    if (keepgoing && !keepgoing(c / 101.0)) return false;
    TarrayD w2;
    TarrayDD v;
    if (!decompose(a, M, N, w2, v)) {
      error("SVD did not converge");
      return false;
    }
    // The two largest components' prediction: U w V' = (a V) V' on those two axes.
    const int K = highindex(w2);
    const int comps = std::min(K, 2);
    // Predictions read the whole row, so they are made before any cell changes.
    std::vector<double> fills(missing.size());
    for (std::size_t q = 0; q < missing.size(); ++q) {
      const Cell& cell = missing[q];
      double fill = 0;
      for (int kk = 1; kk <= comps; ++kk) {
        double score = 0;
        for (int j = 1; j <= N; ++j) score += a[cell.i][j] * v[j][kk];
        fill += score * v[cell.j][kk];
      }
      fills[q] = fill;
    }
    for (std::size_t q = 0; q < missing.size(); ++q) a[missing[q].i][missing[q].j] = fills[q];
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) a[i][j] = a[i][j] / k[j] + m[j];
    double delta = 0;
    for (std::size_t q = 0; q < missing.size(); ++q) {
      const double now = a[missing[q].i][missing[q].j];
      const double change = (p[q] - now) / sd[missing[q].j];
      delta += change * change;
      p[q] = now;
    }
    if (std::sqrt(delta) < settled || c == 100) return true;
    for (int j = 1; j <= N; ++j) {
      const Spread spread = deviations(j);
      m[j] = spread.mean;
      if (correlation) {
        if (!(spread.sd > 0)) {
          error("Zero variance in column");
          return false;
        }
        k[j] = 1 / spread.sd;
      }
    }
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j) a[i][j] = (a[i][j] - m[j]) * k[j];
  }
}

double corrvec(const TarrayDD& u, const TarrayDD& v, int n, int un, int vn)
{
  double su = 0, sv = 0;
  for (int i = 1; i <= n; ++i) {
    su += u[i][un];
    sv += v[i][vn];
  }
  const double mu = su / n, mv = sv / n;
  double suu = 0, svv = 0, suv = 0, quu = 0, qvv = 0, quv = 0;
  for (int i = 1; i <= n; ++i) {
    const double a = u[i][un], b = v[i][vn];
    suu += (a - mu) * (a - mu);
    svv += (b - mv) * (b - mv);
    suv += (a - mu) * (b - mv);
    quu += a * a;
    qvv += b * b;
    quv += a * b;
  }
  if (suu > 0 && svv > 0) return suv / std::sqrt(suu * svv);
  if (quu > 0 && qvv > 0) return quv / std::sqrt(quu * qvv);
  return 0;
}

void limitpositions(int n, int& lo, int& hi)
{
  lo = static_cast<int>(n * 0.025) + 1;
  hi = std::max(static_cast<int>(n * 0.975), 1);
}

bool bootstrap(const TarrayDD& from, bool correlation, int B, Result& out, const std::function<void(int)>& progress,
               const Keepgoing& keepgoing)
{
  const int M = out.M, N = out.N, K = out.K, nc = out.numcomp;
  // Every replicate's percentages and loadings are kept for the percentiles: N x numcomp x B,
  // gigabytes for a million replicates of many variables. Each replicate's values lie together,
  // so that memory is first touched as the replicates fill it, between stop checks, rather than
  // all zeroed before the first (a quantity-major block would touch every page at once).
  const std::size_t Qn = static_cast<std::size_t>(nc) * static_cast<std::size_t>(N + 1);
  const auto block = std::make_unique_for_overwrite<double[]>(std::max<std::size_t>(1, Qn * static_cast<std::size_t>(B)));
  auto pat = [&](int k, int r) -> double& { return block[static_cast<std::size_t>(r - 1) * Qn + (k - 1)]; };
  auto lat = [&](int j, int k, int r) -> double& {
    return block[static_cast<std::size_t>(r - 1) * Qn + nc + static_cast<std::size_t>(k - 1) * N + (j - 1)];
  };
  TarrayDD x = newmatrix(M, N);
  // An eigenvalue at or below what the rounding of the data's values leaves in the centred matrix
  // (in the working units, relative to the values' own size, origin included) is null: its axis is
  // any direction of the null space, and is not matched by its direction.
  double big = 0;
  for (int j = 1; j <= N; ++j) {
    double most = 0, sum = 0, ss = 0;
    for (int i = 1; i <= M; ++i) {
      most = std::max(most, std::fabs(from[i][j]));
      sum += from[i][j];
    }
    if (correlation) {
      for (int i = 1; i <= M; ++i) ss += (from[i][j] - sum / M) * (from[i][j] - sum / M);
      if (ss > 0) most /= std::sqrt(ss / (M - 1));
    }
    big = std::max(big, most);
  }
  const double rounding = 64 * std::numeric_limits<double>::epsilon() * std::sqrt(static_cast<double>(M) * N) * big * out.f;
  const double nulleigen = rounding * rounding / (M - 1);
  int used = 0, failed = 0;
  for (int r = 1; r <= B; ++r) {
    if (r % 100 == 0 && progress) progress((100 * r - 100) / B);
    if (keepgoing && !keepgoing(static_cast<double>(r - 1) / B)) return false;
    for (int i = 1; i <= M; ++i) x[i] = from[1 + platformRandomInt(M)];
    // A replicate of copies of one row has no variance: it is set aside.
    if (!centrescale(x, M, N, correlation)) {
      ++failed;
      continue;
    }
    if (out.f != 1)
      for (int i = 1; i <= M; ++i)
        for (int j = 1; j <= N; ++j) x[i][j] *= out.f;
    TarrayD e;
    TarrayDD Q;
    if (!decompose(x, M, N, e, Q)) {
      ++failed;
      continue;
    }
    for (int k = 1; k <= K; ++k) e[k] /= (M - 1);
    // Match the replicate's axes to the data's, greedily in the data's order, then their signs.
    // A replicate's rows are the data's: its axes with variance lie among the data's, which take
    // them first; the null axes of either take what is left, the largest first.
    for (int c = 1; c <= K; ++c) {
      int best = c;
      double bestr = -1;
      if (out.d[c] > nulleigen)
        for (int k = c; k <= K; ++k) {
          if (!(e[k] > nulleigen)) continue;
          const double rr = std::fabs(corrvec(Q, out.V, N, k, c));
          if (rr > bestr) {
            bestr = rr;
            best = k;
          }
        }
      if (bestr < 0)
        for (int k = c + 1; k <= K; ++k)
          if (e[k] > e[best]) best = k;
      if (best != c) {
        std::swap(e[c], e[best]);
        for (int j = 1; j <= N; ++j) std::swap(Q[j][c], Q[j][best]);
      }
    }
    for (int k = 1; k <= K; ++k)
      if (corrvec(Q, out.V, N, k, k) < 0)
        for (int j = 1; j <= N; ++j) Q[j][k] = -Q[j][k];
    double T = 0;
    for (int k = 1; k <= nc; ++k) T += std::fabs(e[k]);
    if (T == 0) {
      ++failed;
      continue;
    }
    ++used;
    for (int k = 1; k <= nc; ++k) {
      pat(k, used) = 100 * e[k] / T;
      for (int j = 1; j <= N; ++j) lat(j, k, used) = Q[j][k];
    }
  }
  out.bootused = used;
  out.bootfailed = failed;
  out.booteiglo = newvector(nc);
  out.booteighi = newvector(nc);
  out.bootloadlo = newmatrix(N, nc);
  out.bootloadhi = newmatrix(N, nc);
  out.bootlimits = used > 0;
  if (failed > 0) logline("PCA bootstrap: " + std::to_string(failed) + " replicates without variance set aside");
  if (used == 0) return true;
  int lo = 0, hi = 0;
  limitpositions(used, lo, hi);
  // The two order statistics of each quantity, selected rather than sorted: the quantities eight
  // at a time (a cache line of each replicate) gathered into columns, with stop checks in the
  // gathering and before each selection (either takes hundredths of a second over a million
  // replicates).
  constexpr std::size_t width = 8;
  constexpr int gathered = 1 << 18;
  const auto column = std::make_unique_for_overwrite<double[]>(width * static_cast<std::size_t>(used));
  for (std::size_t q0 = 0; q0 < Qn; q0 += width) {
    const std::size_t w = std::min(width, Qn - q0);
    for (int r0 = 0; r0 < used; r0 += gathered) {
      if (keepgoing && !keepgoing(1)) return false;
      for (int r = r0; r < std::min(used, r0 + gathered); ++r) {
        const double* from = &block[static_cast<std::size_t>(r) * Qn + q0];
        for (std::size_t c = 0; c < w; ++c) column[c * used + r] = from[c];
      }
    }
    for (std::size_t c = 0; c < w; ++c) {
      if (keepgoing && !keepgoing(1)) return false;
      double* first = &column[c * used];
      std::nth_element(first, first + (lo - 1), first + used);
      const double l = first[lo - 1];
      std::nth_element(first + (lo - 1), first + (hi - 1), first + used);
      const double h = first[hi - 1];
      const std::size_t q = q0 + c;
      if (q < static_cast<std::size_t>(nc)) {
        out.booteiglo[q + 1] = l;
        out.booteighi[q + 1] = h;
      } else {
        const int j = static_cast<int>((q - nc) % N) + 1, k = static_cast<int>((q - nc) / N) + 1;
        out.bootloadlo[j][k] = l;
        out.bootloadhi[j][k] = h;
      }
    }
  }
  return true;
}

bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset,
             const std::function<void(int)>& progress)
{
  return compute(sel, o, out, bootreset, progress, {});
}

bool compute(const Tmyarray& sel, const Options& o, Result& out, bool& bootreset,
             const std::function<void(int)>& progress, const Keepgoing& keepgoing)
{
  // The imputation, the decomposition and the bootstrap take the first, second and last share of
  // the progress a background task shows.
  const auto share = [&keepgoing](double from, double to) -> Keepgoing {
    if (!keepgoing) return {};
    return [&keepgoing, from, to](double f) { return keepgoing(from + (to - from) * f); };
  };
  const int M = sel.numrows, N = sel.numcolumns;
  const bool correlation = o.matrix == Correlation;
  auto colname = [&](int j) { return onelinetext(sel.colnames.value(j - 1)); };
  Result res;
  res.M = M;
  res.N = N;
  res.arr = RowMatrix::uninitialised(M, N);
  int nmiss = 0;
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      res.arr[i][j] = sel.arr[i][j];
      if (ismissing(res.arr[i][j])) ++nmiss;
    }
  // A column without a known cell has no mean to fill with.
  for (int j = 1; j <= N; ++j) {
    bool known = false;
    for (int i = 1; i <= M && !known; ++i) known = !ismissing(res.arr[i][j]);
    if (!known) {
      error("No values for variable " + colname(j).toStdString());
      return false;
    }
  }
  if (nmiss > 0) {
    TarrayDD holed = res.arr.toarray();
    if (o.missing == IterativeImputation) {
      if (!iterate_missing(holed, M, N, correlation, share(0, 0.2))) return false;
    } else {
      fillmissingmeans(holed);
    }
    res.arr = RowMatrix::fromarray(holed, M, N);
  }
  const int ng = sel.numgroups1;
  const int groupmode = ng > 1 ? o.groups : Disregard;
  const bool bootwanted = o.bootn > 0 && groupmode == Disregard;
  TarrayDD bootfrom;
  if (bootwanted) bootfrom = res.arr.toarray();

  auto groupof = [&](int i) { return i < static_cast<int>(sel.group1nums.size()) ? sel.group1nums[i] : MISSING_GROUP; };
  // Group means of the filled data, G[1..ng][1..N].
  TarrayDD G;
  if (groupmode != Disregard) {
    G = newmatrix(ng, N);
    // Each group's means as meanof takes them: a running sum of values far from zero rounds away
    // their spread.
    std::vector<std::vector<double>> members(static_cast<std::size_t>(ng) + 1);
    for (int j = 1; j <= N; ++j) {
      for (auto& v : members) v.clear();
      for (int i = 1; i <= M; ++i) {
        const int g = groupof(i);
        if (g >= 1 && g <= ng) members[static_cast<std::size_t>(g)].push_back(res.arr[i][j]);
      }
      for (int g = 1; g <= ng; ++g) {
        const auto& v = members[static_cast<std::size_t>(g)];
        if (v.empty()) {
          error("No values for variable " + colname(1).toStdString() + " in group " +
                onelinetext(sel.group1names.value(g - 1)).toStdString());
          return false;
        }
        G[g][j] = meanof(v.data(), static_cast<int>(v.size()));
      }
    }
  }
  RowMatrix W;
  if (groupmode == WithinGroup) {
    W = res.arr;
    for (int i = 1; i <= M; ++i) {
      const int g = groupof(i);
      if (g < 1 || g > ng) continue; // rows without a group keep their values
      for (int j = 1; j <= N; ++j) W[i][j] -= G[g][j];
    }
    G = TarrayDD();
  }
  // How the working data come from the selection's values: with nothing filled in and no groups,
  // the decomposition may then take their own block (no copy) and the scores remake them row by
  // row from the selection.
  Standardised form;
  centrescale(res.arr, M, N, false, true, &form);
  if (correlation) {
    bool ok = centrescale(res.arr, M, N, true, false, &form);
    if (ok && groupmode == WithinGroup) ok = centrescale(W, M, N, true);
    if (ok && groupmode == BetweenGroup) {
      centrescale(G, ng, N, false);
      ok = centrescale(G, ng, N, true, false);
    }
    if (!ok) {
      error("Zero variance in column");
      return false;
    }
  } else {
    if (groupmode == WithinGroup) centrescale(W, M, N, false);
    if (groupmode == BetweenGroup) centrescale(G, ng, N, false);
  }
  // Data near the ends of the range (whose squares would overflow or vanish in the decomposition)
  // are decomposed times a power of two; the eigenvalues and scores shown take it back.
  {
    double big = 0;
    const auto largest = [&big, N](const auto& m, int rows) {
      for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= N; ++j)
          if (std::isfinite(m[i][j])) big = std::max(big, std::fabs(m[i][j]));
    };
    largest(res.arr, M);
    if (groupmode == WithinGroup) largest(W, M);
    if (groupmode == BetweenGroup) largest(G, ng);
    res.f = sumscale(big);
    if (res.f != 1) {
      const auto times = [&res, N](auto& m, int rows) {
        for (int i = 1; i <= rows; ++i)
          for (int j = 1; j <= N; ++j) m[i][j] *= res.f;
      };
      times(res.arr, M);
      if (groupmode == WithinGroup) times(W, M);
      if (groupmode == BetweenGroup) times(G, ng);
    }
    form.times = res.f;
  }
  // Variances of the working columns, for the loadings as correlations: the rows in order, so
  // each column's sums run as they would column by column.
  res.colvar = newvector(N);
  {
    TarrayD mean = newvector(N), ss = newvector(N);
    for (int i = 1; i <= M; ++i) {
      const double* a = res.arr[i];
      for (int j = 1; j <= N; ++j) mean[j] += a[j];
    }
    for (int j = 1; j <= N; ++j) mean[j] /= M;
    for (int i = 1; i <= M; ++i) {
      const double* a = res.arr[i];
      for (int j = 1; j <= N; ++j) ss[j] += (a[j] - mean[j]) * (a[j] - mean[j]);
    }
    for (int j = 1; j <= N; ++j) res.colvar[j] = ss[j] / (M - 1);
  }
  res.R = groupmode == BetweenGroup ? ng : M;
  const int R = res.R;
  // Without the working data kept, a plain analysis of the selection's own values decomposes
  // their block itself: a million rows would otherwise hold it twice beside the selection.
  const bool remake = !o.keeparr && groupmode == Disregard && nmiss == 0 && R >= N;
  TarrayD w2;
  RowMatrix spare;
  if (keepgoing && !keepgoing(0.2)) return false;
  const bool decomposed = groupmode == BetweenGroup ? decomposerows(G, R, N, w2, res.V, &spare)
                          : groupmode == WithinGroup ? decomposegiven(std::move(W), R, N, w2, res.V, &spare)
                          : remake                   ? decomposegiven(std::move(res.arr), R, N, w2, res.V, &spare)
                                                     : decomposerows(res.arr, R, N, w2, res.V, &spare);
  if (keepgoing && !keepgoing(0.3)) return false;
  if (!decomposed) {
    error("SVD did not converge");
    return false;
  }
  W = RowMatrix();
  G = TarrayDD();
  res.K = std::min(R, N);
  res.d = newvector(N);
  for (int k = 1; k <= res.K; ++k) res.d[k] = w2[k] / (R - 1);
  res.numcomp = std::min(N, R - 1);
  res.ncombo = 0;
  while (res.ncombo < res.numcomp && listedaxis(res.d[res.ncombo + 1], res.d[1])) ++res.ncombo;
  for (int k = 1; k <= res.numcomp; ++k) res.total += std::fabs(res.d[k]);
  if (res.total == 0) {
    error("Total variance is zero");
    return false;
  }
  for (int k = 1; k <= res.K; ++k) {
    double sum = 0;
    for (int j = 1; j <= N; ++j) sum += res.V[j][k];
    if (sum < 0)
      for (int j = 1; j <= N; ++j) res.V[j][k] = -res.V[j][k];
  }
  res.scores = std::move(spare).reshaped(M, res.numcomp);
  const int nc = res.numcomp;
  if (remake) {
    if (!projectblocks(M, N, nc, share(0.3, 0.35),
                       [&](int a, int b) { projectstandardised(sel.arr, form, res.V, res.scores, N, nc, a, b); }))
      return false;
  } else if (!project(res.arr, res.V, res.scores, M, N, nc, share(0.3, 0.35))) {
    return false;
  }
  if (!o.keeparr) res.arr = RowMatrix();
  res.bootn = o.bootn;
  if (o.bootn > 0 && !bootwanted) {
    error("Bootstrapping not yet supported for within- or between-group PCA");
    res.bootn = 0;
    bootreset = true;
  }
  if (bootwanted) {
    try {
      if (!bootstrap(bootfrom, correlation, o.bootn, res, progress, share(0.35, 1))) return false;
    } catch (const std::bad_alloc&) {
      // The analysis stands without limits.
      res.bootlimits = false;
      error("Out of memory");
    }
  }
  out = std::move(res);
  return true;
}

double share(const Result& r, int k) { return 100 * r.d[k] / r.total; }

double eigenvalue(const Result& r, int k) { return unscaled(r.d[k], r.f, 2); }

double eigensqrt(const Result& r, int k)
{
  if (k >= 1 && k <= r.plainaxes) return 1;
  if (k < 1 || k >= static_cast<int>(r.d.size()) || !(r.d[k] > 0)) return 0;
  return unscaled(std::sqrt(r.d[k]), r.f);
}

double score(const Result& r, int i, int k, bool eigscale)
{
  return eigscale ? r.scores[i][k] * scalefactor(r, k, true) : unscaled(r.scores[i][k], r.f);
}

double scalefactor(const Result& r, int k, bool eigscale)
{
  if (!eigscale) return 1;
  if (k >= 1 && k <= r.plainaxes) return 1 / r.f;
  const double d = k >= 1 && k < static_cast<int>(r.d.size()) ? r.d[k] : 0;
  return d > 0 ? 1 / std::sqrt(d) : 0;
}

double loading(const Result& r, int j, int k, bool correlations)
{
  const double v = k <= r.K ? r.V[j][k] : 0;
  if (!correlations) return v;
  const double var = r.colvar[j];
  if (var == 0) return 0;
  const double c = std::sqrt(v * v * std::max(r.d[k], 0.0) / var);
  return v < 0 ? -c : c;
}

TarrayD brokenstick(int n)
{
  TarrayD b = newvector(n);
  double sum = 0;
  for (int k = n; k >= 1; --k) {
    sum += 1.0 / k;
    b[k] = 100.0 / n * sum;
  }
  return b;
}

void fillsummarygrid(CellGrid& grid, const Result& r)
{
  CellGridUpdate update(grid);
  grid.setSize(r.numcomp + 1, r.bootn > 0 ? 5 : 3);
  grid.clear();
  grid.setCell(0, 0, QStringLiteral("PC"));
  grid.setCell(0, 1, QStringLiteral("Eigenvalue"));
  grid.setCell(0, 2, QStringLiteral("% variance"));
  const bool limits = r.bootn > 0 && r.bootlimits;
  if (limits) {
    grid.setCell(0, 3, QStringLiteral("Eig 2.5%"));
    grid.setCell(0, 4, QStringLiteral("Eig 97.5%"));
  }
  // Each eigenvalue and its limits in the digits that tell them apart, and the eigenvalue from
  // the others.
  std::vector<double> rows;
  rows.reserve(3 * static_cast<std::size_t>(std::max(r.numcomp, 0)));
  for (int k = 1; k <= r.numcomp; ++k) {
    const double e = eigenvalue(r, k);
    rows.insert(rows.end(), {e, limits ? r.booteiglo[k] : e, limits ? r.booteighi[k] : e});
  }
  const std::vector<int> digits = columndigits(rows.data(), r.numcomp, 3, limits ? 5 : 6);
  for (int k = 1; k <= r.numcomp; ++k) {
    const int d = digits[static_cast<std::size_t>(k - 1)];
    grid.setCell(k, 0, QString::number(k));
    grid.setCell(k, 1, general(eigenvalue(r, k), std::max(d, 6)));
    grid.setCell(k, 2, general(share(r, k), 5));
    if (limits) {
      grid.setCell(k, 3, general(r.booteiglo[k], d));
      grid.setCell(k, 4, general(r.booteighi[k], d));
    }
  }
}

bool fillscoretable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool eigscale, const Keepgoing& keepgoing)
{
  CellGridUpdate update(grid);
  if (keepgoing) {
    if (!grid.setSize(r.M + 1, r.numcomp + 1, [&](double f) { return keepgoing(0.5 * f); })) return false;
  } else {
    grid.setSize(r.M + 1, r.numcomp + 1);
  }
  grid.clear();
  if (keepgoing && !keepgoing(0.5)) return false;
  for (int k = 1; k <= r.numcomp; ++k) grid.setCell(0, k, QStringLiteral("PC %1").arg(k));
  // The names and scores are read where they are held and formatted when shown: a large table
  // would otherwise be millions of texts, or a second copy of the scores.
  const int nc = r.numcomp;
  std::vector<double> factor(static_cast<std::size_t>(nc) + 1, 1.0);
  for (int k = 1; k <= nc; ++k) factor[static_cast<std::size_t>(k)] = scalefactor(r, k, true);
  const std::shared_ptr<const double> scores = r.scores.shared();
  const std::size_t stride = static_cast<std::size_t>(r.scores.cols());
  const QStringList names = sel.rownames;
  const double f = r.f;
  grid.setTexts(1, 0, r.M, nc + 1, [=](int i, int j, char separator) {
    if (j == 0) return i < names.size() ? names[i] : QString();
    // As score() takes them.
    const double x = scores.get()[static_cast<std::size_t>(i) * stride + j];
    const double v = eigscale ? x * factor[static_cast<std::size_t>(j)] : unscaled(x, f);
    return resulttextin(v, 5, separator);
  });
  return true;
}

bool filloadtable(CellGrid& grid, const Result& r, const Tmyarray& sel, bool correlations, const Keepgoing& keepgoing)
{
  CellGridUpdate update(grid);
  grid.setSize(r.N + 1, r.numcomp + 1);
  grid.clear();
  for (int k = 1; k <= r.numcomp; ++k) grid.setCell(0, k, QStringLiteral("PC %1").arg(k));
  for (int j = 1; j <= r.N; ++j) {
    if (keepgoing && j % 16 == 0 && !keepgoing(static_cast<double>(j) / r.N)) return false;
    grid.setCell(j, 0, j - 1 < sel.colnames.size() ? sel.colnames[j - 1] : QString());
    for (int k = 1; k <= r.numcomp; ++k) grid.setCell(j, k, general(loading(r, j, k, correlations), 5));
  }
  return true;
}

} // namespace pca
