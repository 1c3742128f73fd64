#include "numerics/eigen.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "numerics/binaryscale.h"
#include "numerics/cpudispatch.h"
#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/rowmatrix.h"

namespace {

double withsign(double x, double y) { return y < 0 ? -std::fabs(x) : std::fabs(x); }

// Eight doubles as one value of the compiler's vector extension: element-wise operations that
// round exactly as the scalar ones, kept in registers where a plain array would be spilled.
// (Loaded and stored by memcpy in place: a function returning one would warn of its ABI.)
using Lane = double __attribute__((vector_size(64)));

// Rows r[0..R-1] of the reduction's block take the rank-2 update of their columns 1..l,
// r(k) -= f e(k) + g u(k), and the sums pn(k), k = 1..gl, of the next reflection add each
// updated row times its weight w in the order of the rows: four rows are read and written once,
// and pn once per four rows instead of once per row.
template <int R>
inline void updaterows(double* const* r, const double* f, const double* g, const double* e, const double* u, int l,
                       double* pn, const double* w, int gl)
{
  int k = 1;
  for (; k + 7 <= gl; k += 8) {
    Lane ek, uk, x;
    std::memcpy(&ek, e + k, sizeof ek);
    std::memcpy(&uk, u + k, sizeof uk);
    std::memcpy(&x, pn + k, sizeof x);
    for (int q = 0; q < R; ++q) {
      Lane a;
      std::memcpy(&a, r[q] + k, sizeof a);
      a -= f[q] * ek + g[q] * uk;
      std::memcpy(r[q] + k, &a, sizeof a);
      x += a * w[q];
    }
    std::memcpy(pn + k, &x, sizeof x);
  }
  for (; k <= gl; ++k) {
    double x = pn[k];
    for (int q = 0; q < R; ++q) {
      r[q][k] -= f[q] * e[k] + g[q] * u[k];
      x += r[q][k] * w[q];
    }
    pn[k] = x;
  }
  for (; k <= l; ++k)
    for (int q = 0; q < R; ++q) r[q][k] -= f[q] * e[k] + g[q] * u[k];
}

// The accumulation's counterpart: rows r[0..R-1] take r(j) -= p(j) t, j = 1..l, then lose
// their element i (= l + 1), and pn(j), j = 1..i, adds each row times its weight w in order.
template <int R>
inline void accumulaterows(double* const* r, const double* t, const double* p, int l, double* pn, const double* w,
                           bool gather)
{
  const int i = l + 1;
  int j = 1;
  if (gather)
    for (; j + 7 <= l; j += 8) {
      Lane pj, x;
      std::memcpy(&pj, p + j, sizeof pj);
      std::memcpy(&x, pn + j, sizeof x);
      for (int q = 0; q < R; ++q) {
        Lane a;
        std::memcpy(&a, r[q] + j, sizeof a);
        a -= pj * t[q];
        std::memcpy(r[q] + j, &a, sizeof a);
        x += w[q] * a;
      }
      std::memcpy(pn + j, &x, sizeof x);
    }
  for (; j <= l; ++j) {
    double x = gather ? pn[j] : 0;
    for (int q = 0; q < R; ++q) {
      r[q][j] -= p[j] * t[q];
      if (gather) x += w[q] * r[q][j];
    }
    if (gather) pn[j] = x;
  }
  for (int q = 0; q < R; ++q) r[q][i] = 0;
  if (gather)
    for (int q = 0; q < R; ++q) pn[i] += w[q] * r[q][i];
}

// Row i's reflector as the Householder reduction forms it on a(i, 1..l): the row scaled, h, and
// the coupling element (in ei). False when the row needs no reflection (h = 0).
bool reflector(double* ai, int l, double& h, double& ei)
{
  h = 0;
  double scale = 0;
  if (l > 1)
    for (int k = 1; k <= l; ++k) scale += std::fabs(ai[k]);
  if (scale == 0) {
    ei = ai[l];
    return false;
  }
  for (int k = 1; k <= l; ++k) {
    ai[k] /= scale;
    h += ai[k] * ai[k];
  }
  const double f = ai[l];
  const double g = -signtransfer(std::sqrt(h), f);
  ei = scale * g;
  h -= f * g;
  ai[l] = f - g;
  return true;
}

// p(1..l) = sum over k = 1..l of row k of A (columns 1..l) times u(k), the rows in order.
QARN_VECTOR_CLONES
void gather(const RowMatrix& A, int l, const double* u, double* p)
{
  std::fill(p + 1, p + l + 1, 0.0);
  for (int k = 1; k <= l; ++k) {
    const double uk = u[k];
    const double* ak = A[k];
    for (int j = 1; j <= l; ++j) p[j] += ak[j] * uk;
  }
}

// The Householder reduction on the full symmetric matrix A (both triangles kept equal while the
// leading block shrinks), then the accumulation of the transformations into A. Every sum runs
// over the same terms in the same order as the classic lower-triangle loops, taken here row by
// row: the products a(j,k) u(k) of the column part read the mirrored upper triangle, and the
// mirrored update adds its two products in the other order, which rounds alike.
// Each pass reads the block once per step instead of twice: the sums of the next step's
// reflection are gathered from each row as soon as the current step has updated it, which is
// the order the separate loops would add them in.
// `keepgoing` (the share of the reduction done) is asked at every row; false when it stopped it.
QARN_VECTOR_CLONES
bool tridiagonalizeblock(RowMatrix& A, int n, TarrayD& d, TarrayD& e, const Keepgoing& keepgoing = {})
{
  TarrayD p = newvector(n), pn = newvector(n);
  double h = 0, ei = 0;
  bool active = n >= 2 && reflector(A[n], n - 1, h, ei);
  if (active) gather(A, n - 1, A[n], p.data());
  for (int i = n; i >= 2; --i) {
    if (keepgoing) {
      const double left = static_cast<double>(i) / n;
      if (!keepgoing(0.6 * (1 - left * left * left))) return false;
    }
    const int l = i - 1;
    double* ai = A[i];
    e[i] = ei;
    d[i] = h;
    // The next row's reflector is formed once its row is final; its e waits until this step's
    // update, which still reads e(l), is done.
    double hn = 0, en = 0;
    bool next = false;
    if (active) {
      double f = 0;
      for (int j = 1; j <= l; ++j) {
        A[j][i] = ai[j] / h;
        e[j] = p[j] / h;
        f += e[j] * ai[j];
      }
      const double hh = f / (h + h);
      for (int j = 1; j <= l; ++j) e[j] -= hh * ai[j];
      const auto update = [&](int j) {
        const double fj = ai[j], gj = e[j];
        double* aj = A[j];
        for (int k = 1; k <= l; ++k) aj[k] -= fj * e[k] + gj * ai[k];
      };
      update(l);
      if (l >= 2) next = reflector(A[l], l - 1, hn, en);
      const double* un = A[l];
      if (next) std::fill(pn.begin() + 1, pn.begin() + l, 0.0);
      const int gl = next ? l - 1 : 0;
      int j = 1;
      for (; j + 3 < l; j += 4) {
        double* const r[4] = {A[j], A[j + 1], A[j + 2], A[j + 3]};
        updaterows<4>(r, &ai[j], &e[j], e.data(), ai, l, pn.data(), &un[j], gl);
      }
      for (; j < l; ++j) {
        double* const r[1] = {A[j]};
        updaterows<1>(r, &ai[j], &e[j], e.data(), ai, l, pn.data(), &un[j], gl);
      }
    } else if (l >= 2) {
      next = reflector(A[l], l - 1, hn, en);
      if (next) gather(A, l - 1, A[l], pn.data());
    }
    std::swap(p, pn);
    h = hn;
    ei = en;
    active = next;
  }
  if (n >= 1) {
    d[1] = 0;
    e[1] = 0;
  }
  // The accumulation: step i applies reflection i to the leading block, then clears row and
  // column i; the sums of step i + 1 (row i + 1 times the block) are gathered from each row
  // right after its update.
  const auto accumulate = [&](int i) { return i <= n && d[i] != 0; };
  if (accumulate(1)) gather(A, 0, A[1], p.data());
  for (int i = 1; i <= n; ++i) {
    if (keepgoing) {
      const double done = static_cast<double>(i) / n;
      if (!keepgoing(0.6 + 0.4 * done * done * done)) return false;
    }
    const int l = i - 1;
    double* ai = A[i];
    const bool next = accumulate(i + 1);
    const double* un = next ? A[i + 1] : nullptr;
    if (next) std::fill(pn.begin() + 1, pn.begin() + i + 1, 0.0);
    if (d[i] != 0) {
      int k = 1;
      for (; k + 3 <= l; k += 4) {
        double* const r[4] = {A[k], A[k + 1], A[k + 2], A[k + 3]};
        const double t[4] = {r[0][i], r[1][i], r[2][i], r[3][i]};
        accumulaterows<4>(r, t, p.data(), l, pn.data(), next ? &un[k] : nullptr, next);
      }
      for (; k <= l; ++k) {
        double* const r[1] = {A[k]};
        const double t[1] = {r[0][i]};
        accumulaterows<1>(r, t, p.data(), l, pn.data(), next ? &un[k] : nullptr, next);
      }
    } else if (next) {
      for (int k = 1; k <= l; ++k) A[k][i] = 0;
      for (int k = 1; k <= l; ++k) {
        const double aik = un[k];
        const double* ak = A[k];
        for (int j = 1; j <= i; ++j) pn[j] += aik * ak[j];
      }
    }
    d[i] = ai[i];
    ai[i] = 1;
    for (int j = 1; j <= l; ++j) A[j][i] = ai[j] = 0;
    if (next) {
      const double aik = un[i];
      for (int j = 1; j <= i; ++j) pn[j] += aik * ai[j];
    }
    std::swap(p, pn);
  }
  return true;
}

// Rotations of QL chains not yet applied to the vectors. Each chain turns the row pairs
// (i, i + 1) from i = top down to bottom; its (c, s) pairs are kept in that order.
struct PendingRotations {
  struct Chain {
    int top, bottom;
    std::size_t first;
  };
  std::vector<Chain> chains;
  std::vector<double> c, s;
  std::size_t size() const { return c.size(); }
  void clear()
  {
    chains.clear();
    c.clear();
    s.clear();
  }
};


// Applies the pending chains to the columns k0 .. k0 + 8 L - 1 of the rows of zt, the running
// row held in registers instead of being stored and read back between two rotations of a chain.
// Each element gets the very operations of the rotations one at a time.
template <int L>
inline void rotatelanes(RowMatrix& zt, int k0, const PendingRotations& pending)
{
  Lane carry[L];
  for (const auto& chain : pending.chains) {
    const double* cc = pending.c.data() + chain.first;
    const double* ss = pending.s.data() + chain.first;
    for (int q = 0; q < L; ++q) std::memcpy(&carry[q], zt[chain.top + 1] + k0 + 8 * q, sizeof(Lane));
    for (int i = chain.top, r = 0; i >= chain.bottom; --i, ++r) {
      const double c = cc[r], s = ss[r];
      const double* zi = zt[i] + k0;
      double* zi1 = zt[i + 1] + k0;
      for (int q = 0; q < L; ++q) {
        Lane x;
        std::memcpy(&x, zi + 8 * q, sizeof x);
        const Lane turned = s * x + c * carry[q];
        std::memcpy(zi1 + 8 * q, &turned, sizeof turned);
        carry[q] = c * x - s * carry[q];
      }
    }
    for (int q = 0; q < L; ++q) std::memcpy(zt[chain.bottom] + k0 + 8 * q, &carry[q], sizeof(Lane));
  }
}

// The same one column at a time, for the columns the lanes leave.
inline void rotatecolumn(RowMatrix& zt, int k, const PendingRotations& pending)
{
  for (const auto& chain : pending.chains) {
    const double* cc = pending.c.data() + chain.first;
    const double* ss = pending.s.data() + chain.first;
    double carry = zt[chain.top + 1][k];
    for (int i = chain.top, r = 0; i >= chain.bottom; --i, ++r) {
      const double c = cc[r], s = ss[r];
      const double x = zt[i][k];
      zt[i + 1][k] = s * x + c * carry;
      carry = c * x - s * carry;
    }
    zt[chain.bottom][k] = carry;
  }
}

// All pending chains on all columns, a strip of 32 columns at a time (four lanes, enough
// independent work to hide each rotation's latency), so that the strip's rows stay in cache
// from one chain to the next.
QARN_VECTOR_CLONES
void applyrotations(RowMatrix& zt, int n, PendingRotations& pending)
{
  int k0 = 1;
  for (; k0 + 31 <= n; k0 += 32) rotatelanes<4>(zt, k0, pending);
  for (; k0 + 7 <= n; k0 += 8) rotatelanes<1>(zt, k0, pending);
  for (; k0 <= n; ++k0) rotatecolumn(zt, k0, pending);
  pending.clear();
}

// Implicit-shift QL on the tridiagonal (d, e) with the vectors held as the rows of zt (zt[j][k]
// is component k of vector j); without zt only the values are found. The rotations of the
// vectors are gathered chain by chain and applied in batches (before any return): each element
// still sees them in the order the iteration made them.
// `keepgoing` (the share of the eigenvalues found) is asked for each; false also when it stopped.
bool tridiagonalqlrows(TarrayD& d, TarrayD& e, int n, RowMatrix* zt, const Keepgoing& keepgoing = {})
{
  if (n < 1) return true;
  // A non-finite entry never becomes negligible; say so at once instead of iterating to the cap.
  for (int i = 1; i <= n; ++i)
    if (!std::isfinite(d[i]) || !std::isfinite(e[i])) {
      librarymessage("Eigenanalysis did not converge");
      return false;
    }
  PendingRotations pending;
  // A batch of several sweeps' rotations: enough for the strips to pay, little memory.
  const std::size_t batch = static_cast<std::size_t>(16) * n;
  for (int i = 2; i <= n; ++i) e[i - 1] = e[i];
  e[n] = 0;
  // The iteration runs on the matrix brought near unit size (the radii square its elements);
  // every return gives the values back at their own scale.
  double big = 0, least = 0;
  for (int i = 1; i <= n; ++i) {
    big = std::max({big, std::fabs(d[i]), std::fabs(e[i])});
    least = leastnonzero(leastnonzero(least, d[i]), e[i]);
  }
  const double unit = binaryscale(big, least);
  for (int i = 1; i <= n; ++i) {
    d[i] *= unit;
    e[i] *= unit;
  }
  const auto finish = [&] {
    if (zt && pending.size() > 0) applyrotations(*zt, n, pending);
    for (int i = 1; i <= n; ++i) {
      d[i] /= unit;
      e[i] /= unit;
    }
  };
  // A chain is abandoned only where its radius is negligible beside the whole matrix: among the
  // eigenvalues that are zero up to rounding (a centred matrix of low rank) legitimate rotations
  // are tiny, and abandoning them below an absolute size stalled the iteration at some scales.
  double norm = 0;
  for (int i = 1; i <= n; ++i)
    norm = std::max(norm, std::fabs(d[i]) + std::fabs(e[i]) + (i > 1 ? std::fabs(e[i - 1]) : 0.0));
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const double negligible = eps * eps * norm;
  for (int l = 1; l <= n; ++l) {
    if (keepgoing && !keepgoing(static_cast<double>(l - 1) / n)) {
      finish();
      return false;
    }
    int iter = 0;
    int m;
    do {
      for (m = l; m <= n - 1; ++m) {
        const double dd = std::fabs(d[m]) + std::fabs(d[m + 1]);
        if (std::fabs(e[m]) + dd == dd) break;
      }
      if (m == l) break;
      if (iter++ == 100000) {
        finish();
        librarymessage("Eigenanalysis did not converge");
        return false;
      }
      double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = std::sqrt(g * g + 1.0);
      g = d[m] - d[l] + e[l] / (g + withsign(r, g));
      double s = 1, c = 1, p = 0;
      bool abandoned = false;
      const std::size_t first = pending.size();
      int i = m - 1;
      for (; i >= l; --i) {
        const double f = s * e[i];
        const double b = c * e[i];
        r = std::sqrt(f * f + g * g);
        e[i + 1] = r;
        if (r <= negligible) {
          // The matrix splits here: the coupling the chain left is set to zero, and at the
          // chain's first step the coupling above it too (it is no larger than r), so that the
          // next search finds a smaller block instead of starting the same chain again.
          d[i + 1] -= p;
          e[i + 1] = 0;
          if (i == m - 1) e[i] = 0;
          e[m] = 0;
          abandoned = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        if (zt) {
          pending.c.push_back(c);
          pending.s.push_back(s);
        }
      }
      // Rows i + 1 .. m - 1 were turned (an abandoned chain stops above row i).
      if (zt && i + 1 <= m - 1) pending.chains.push_back({m - 1, i + 1, first});
      if (zt && pending.size() >= batch) applyrotations(*zt, n, pending);
      if (abandoned) continue;
      d[l] -= p;
      e[l] = g;
      e[m] = 0;
    } while (true);
  }
  finish();
  return true;
}

// The symmetric matrix of a's lower triangle as a full block, times `unit`: the power of two
// that brings its largest element near 1, so that the reduction's sums of squares neither
// vanish nor overflow.
RowMatrix symmetricblock(const TarrayDD& a, int n, double& unit)
{
  double big = 0, least = 0;
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= i; ++k) {
      big = std::max(big, std::fabs(a[i][k]));
      least = leastnonzero(least, a[i][k]);
    }
  unit = binaryscale(big, least);
  RowMatrix A(n, n);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= i; ++k) A[i][k] = A[k][i] = a[i][k] * unit;
  return A;
}

RowMatrix transposed(const RowMatrix& z, int n)
{
  RowMatrix t(n, n);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) t[k][i] = z[i][k];
  return t;
}

} // namespace

void tridiagonalize(TarrayDD& a, int n, TarrayD& d, TarrayD& e)
{
  double unit = 1;
  RowMatrix A = symmetricblock(a, n, unit);
  tridiagonalizeblock(A, n, d, e);
  for (int i = 1; i <= n; ++i) {
    d[i] /= unit;
    e[i] /= unit;
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = A[i][j];
}

bool tridiagonalql(TarrayD& d, TarrayD& e, int n, TarrayDD& z)
{
  RowMatrix zt(n, n);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) zt[k][i] = z[i][k];
  const bool ok = tridiagonalqlrows(d, e, n, &zt);
  for (int i = 1; i <= n; ++i)
    for (int k = 1; k <= n; ++k) z[i][k] = zt[k][i];
  return ok;
}

bool tridiagonalvalues(TarrayD& d, TarrayD& e, int n) { return tridiagonalqlrows(d, e, n, nullptr); }

bool eigensymmetric(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, const Keepgoing& keepgoing)
{
  d = newvector(n);
  TarrayD e = newvector(n);
  double unit = 1;
  RowMatrix A = symmetricblock(a, n, unit);
  // The reduction about half of the work, the iteration with the vectors the other half.
  bool stopped = false;
  auto share = [&](double from) -> Keepgoing {
    if (!keepgoing) return {};
    return [&keepgoing, &stopped, from](double f) { return !(stopped = !keepgoing(from + 0.5 * f)); };
  };
  if (!tridiagonalizeblock(A, n, d, e, share(0))) return false;
  RowMatrix zt = transposed(A, n);
  const bool ok = tridiagonalqlrows(d, e, n, &zt, share(0.5));
  for (int i = 1; i <= n; ++i) d[i] /= unit;
  if (stopped) return false;
  // a ends as the vectors, as the in-place reduction would leave it.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) v[i][j] = a[i][j] = zt[j][i];
  return ok;
}

bool jacobieigen(TarrayDD& a, int n, TarrayD& d, TarrayDD& v, int& nrot)
{
  // Matrices with all elements equal (order 1, zero, two perfectly correlated variables) are
  // decomposed like any other: callers rely on getting d and v written.
  if (n < 1) {
    librarymessage("Degenerate input matrix for eigenanalysis - aborting");
    return false;
  }
  // An element that is not a number (or infinite) is no matrix to decompose: on the diagonal
  // with the others zero it would come back as an eigenvalue, off it a rotation would turn it
  // into the eigenvalues -inf and inf, each a success.
  for (int p = 1; p <= n; ++p)
    for (int q = p; q <= n; ++q)
      if (!std::isfinite(a[p][q])) {
        librarymessage("Degenerate input matrix for eigenanalysis - aborting");
        return false;
      }
  // The rotations run on the diagonal and the strict upper triangle brought near unit size,
  // which the return takes back (the diagonal and the lower triangle themselves are not touched).
  double big = 0, least = 0;
  for (int p = 1; p <= n; ++p)
    for (int q = p; q <= n; ++q) {
      big = std::max(big, std::fabs(a[p][q]));
      least = leastnonzero(least, a[p][q]);
    }
  const double unit = binaryscale(big, least);
  for (int p = 1; p <= n; ++p) {
    for (int q = 1; q <= n; ++q) v[p][q] = 0;
    v[p][p] = 1;
    d[p] = a[p][p] * unit;
    for (int q = p + 1; q <= n; ++q) a[p][q] *= unit;
  }
  const auto giveback = [&] {
    for (int p = 1; p <= n; ++p) {
      d[p] /= unit;
      for (int q = p + 1; q <= n; ++q) a[p][q] /= unit;
    }
  };
  nrot = 0;
  auto rotate = [](double& x, double& y, double s, double tau) {
    const double g = x, h = y;
    x = g - s * (h + g * tau);
    y = h + s * (g - h * tau);
  };
  for (int sweep = 1; sweep <= 50; ++sweep) {
    double sm = 0;
    for (int p = 1; p <= n - 1; ++p)
      for (int q = p + 1; q <= n; ++q) sm += std::fabs(a[p][q]);
    if (sm == 0) {
      giveback();
      return true;
    }
    const double tresh = sweep < 4 ? 0.2 * sm / (static_cast<double>(n) * n) : 0.0;
    for (int p = 1; p <= n - 1; ++p) {
      for (int q = p + 1; q <= n; ++q) {
        const double g = 100.0 * std::fabs(a[p][q]);
        if (sweep > 4 && g <= 6e-8 * std::fabs(d[p]) && g <= 6e-8 * std::fabs(d[q])) {
          a[p][q] = 0;
        } else if (std::fabs(a[p][q]) > tresh) {
          double h = d[q] - d[p];
          double t;
          if (g <= 6e-8 * std::fabs(h)) {
            t = a[p][q] / h;
          } else {
            const double theta = h / (2.0 * a[p][q]);
            t = 1.0 / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
            if (theta < 0) t = -t;
          }
          const double c = 1.0 / std::sqrt(t * t + 1.0);
          const double s = t * c;
          const double tau = s / (1.0 + c);
          h = t * a[p][q];
          d[p] -= h;
          d[q] += h;
          a[p][q] = 0;
          for (int j = 1; j < p; ++j) rotate(a[j][p], a[j][q], s, tau);
          for (int j = p + 1; j < q; ++j) rotate(a[p][j], a[j][q], s, tau);
          for (int j = q + 1; j <= n; ++j) rotate(a[p][j], a[q][j], s, tau);
          for (int j = 1; j <= n; ++j) rotate(v[j][p], v[j][q], s, tau);
          ++nrot;
        }
      }
    }
  }
  giveback();
  librarymessage("Jacobi did not converge");
  return false;
}

void sorteigen(TarrayD& d, TarrayDD& v, int n)
{
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    double p = d[i];
    for (int j = i + 1; j <= n; ++j)
      if (d[j] >= p) {
        k = j;
        p = d[j];
      }
    if (k != i) {
      d[k] = d[i];
      d[i] = p;
      for (int r = 1; r <= n; ++r) std::swap(v[r][i], v[r][k]);
    }
  }
}
