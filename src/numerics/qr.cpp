#include "numerics/qr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "numerics/cpudispatch.h"
#include "numerics/eigen.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/svd.h"

namespace {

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

} // namespace

bool householderr(double* const a, int m, int n, TarrayDD& r, const Keepgoing& keepgoing, double* scratch)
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

namespace {

// Row blocks for the triangular factor of a tall m x n matrix: each block's factor comes on a
// thread of its own, then the factor of those factors stacked, which has the singular values and
// vectors of the whole. The sweeps of one factorisation cannot be split without a wait for every
// thread at each of the n steps, which on a busy machine costs more than it saves. Set by the
// shape alone, so the bits do not depend on the threads; only where the stacked factors, mostly
// zeros that the sweeps skip, add a few per cent to the work.
int qrblocks(int m, int n) { return m >= 16 * n && static_cast<double>(m) * n * n >= 2e7 ? 8 : 1; }

} // namespace

bool triangularfactor(double* a, int m, int n, TarrayDD& r, const Keepgoing& keepgoing)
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

namespace {

double sumsquares(const double* a, const double* b, int n)
{
  double s = 0;
  for (int j = 1; j <= n; ++j) s += a[j] * b[j];
  return s;
}

// rightsingular of the R x N matrix a (R >= N), whose values it overwrites; `spare` (when given)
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

// rightsingular on either kind of matrix; `spare` (when given and R >= N) receives the work block,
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

} // namespace

bool rightsingular(const TarrayDD& x, int R, int N, TarrayD& w2, TarrayDD& v, const Keepgoing& keepgoing, RowMatrix* spare)
{
  return decomposerows(x, R, N, w2, v, spare, keepgoing);
}

bool rightsingular(const RowMatrix& x, int R, int N, TarrayD& w2, TarrayDD& v, const Keepgoing& keepgoing, RowMatrix* spare)
{
  return decomposerows(x, R, N, w2, v, spare, keepgoing);
}

bool rightsingulargiven(RowMatrix&& x, int R, int N, TarrayD& w2, TarrayDD& v, RowMatrix* spare)
{
  if (R < N) return decomposerows(x, R, N, w2, v, spare);
  RowMatrix a = std::move(x);
  return decomposeblock(a, R, N, w2, v, spare, {});
}

