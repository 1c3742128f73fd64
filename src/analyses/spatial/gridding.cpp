#include "analyses/spatial/gridding.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "analyses/shared/svdfit.h"
#include "analyses/spatial/stopcheck.h"
#include "graphics/grcontour.h"
#include "graphics/grdrawers.h"
#include "graphics/grhistogram.h"
#include "graphics/grmatrix.h"
#include "graphics/grseries.h"
#include "numerics/binaryscale.h"
#include "numerics/convexhull.h"
#include "numerics/cpudispatch.h"
#include "numerics/descriptive.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/linsolve.h"
#include "numerics/numbers.h"
#include "workbench/cellgrid.h"

namespace gridding {

namespace {

const char* const singularmessage = "Error in Gauss - singular matrix";
// z squared beyond the doubles (values of 1e160) leaves the semivariances no number.
const char* const semivariancemessage = "The semivariances of these values are beyond the range of numbers: give z in a larger unit";

QString g(double x, int digits) { return QString::fromStdString(formatresult(x, digits)); }

bool goon(const KeepGoing& keepgoing, double done) { return !keepgoing || keepgoing(done); }

constexpr int inversepanel = 16;

// L^-1 then U^-1 applied to an n x inversepanel panel (row-major) of the right-hand sides, with
// the unit lower and the upper factors packed in lu (row-major, n x n).
QARN_VECTOR_CLONES
void inversepanelsolve(const double* lu, int n, double* panel)
{
  constexpr int W = inversepanel;
  for (int i = 1; i < n; ++i) {
    const double* li = lu + static_cast<std::size_t>(i) * n;
    double acc[W];
    double* xi = panel + static_cast<std::size_t>(i) * W;
    for (int c = 0; c < W; ++c) acc[c] = xi[c];
    for (int j = 0; j < i; ++j) {
      const double f = li[j];
      if (f == 0) continue;
      const double* xj = panel + static_cast<std::size_t>(j) * W;
      for (int c = 0; c < W; ++c) acc[c] -= f * xj[c];
    }
    for (int c = 0; c < W; ++c) xi[c] = acc[c];
  }
  for (int i = n - 1; i >= 0; --i) {
    const double* ui = lu + static_cast<std::size_t>(i) * n;
    double acc[W];
    double* xi = panel + static_cast<std::size_t>(i) * W;
    for (int c = 0; c < W; ++c) acc[c] = xi[c];
    for (int j = i + 1; j < n; ++j) {
      const double f = ui[j];
      if (f == 0) continue;
      const double* xj = panel + static_cast<std::size_t>(j) * W;
      for (int c = 0; c < W; ++c) acc[c] -= f * xj[c];
    }
    const double d = 1 / ui[i];
    for (int c = 0; c < W; ++c) xi[c] = acc[c] * d;
  }
}

// Nodes whose standard errors one task computes: their vectors g (m x nodeblock, row q holding
// the value of point q for each node) stay in cache while the rows of G^-1 pass once.
constexpr int nodeblock = 64;

// Eight doubles, read from and written to places aligned for one double.
typedef double eight __attribute__((vector_size(64), aligned(8)));

// var[b] := g_b' A g_b for the nodeblock columns g_b of gq, A symmetric (m x m, row-major; only
// its diagonal and upper triangle are read). With the strict upper triangle U the form is
// sum_r g_r (A_rr g_r + 2 (U g)_r); U g goes four rows by eight nodes at a time, in registers.
// False, with var unfinished, when `more` (asked every 512 rows) says stop.
QARN_VECTOR_CLONES
bool quadforms(const double* A, int m, const double* gq, const double* zeros, double* var, const std::function<bool()>& more)
{
  constexpr int R = 4, W = 8, B = nodeblock;
  for (int b = 0; b < B; ++b) var[b] = 0;
  for (int r0 = 0; r0 < m; r0 += R) {
    if (r0 % 512 == 0 && r0 > 0 && !more()) return false;
    const int rows = std::min(R, m - r0), qs = r0 + rows;
    // Rows past the end read zeros and add nothing.
    const double* a[R];
    for (int rr = 0; rr < R; ++rr) a[rr] = rr < rows ? A + static_cast<std::size_t>(r0 + rr) * m : zeros;
    for (int bt = 0; bt < B; bt += W) {
      eight acc0 = {}, acc1 = {}, acc2 = {}, acc3 = {};
      const double* g = gq + bt;
      for (int q = qs; q < m; ++q) {
        const eight gv = *reinterpret_cast<const eight*>(g + static_cast<std::size_t>(q) * B);
        acc0 += a[0][q] * gv;
        acc1 += a[1][q] * gv;
        acc2 += a[2][q] * gv;
        acc3 += a[3][q] * gv;
      }
      eight acc[R] = {acc0, acc1, acc2, acc3};
      // The corner of the triangle inside the block of rows.
      for (int rr = 0; rr < rows; ++rr)
        for (int r2 = rr + 1; r2 < rows; ++r2) {
          const eight gv = *reinterpret_cast<const eight*>(g + static_cast<std::size_t>(r0 + r2) * B);
          acc[rr] += a[rr][r0 + r2] * gv;
        }
      eight sum = *reinterpret_cast<const eight*>(var + bt);
      for (int rr = 0; rr < rows; ++rr) {
        const eight gr = *reinterpret_cast<const eight*>(g + static_cast<std::size_t>(r0 + rr) * B);
        sum += gr * (a[rr][r0 + rr] * gr + 2 * acc[rr]);
      }
      *reinterpret_cast<eight*>(var + bt) = sum;
    }
  }
  return true;
}

// A dense LU factorisation with partial pivoting. The systems here have up to a few thousand
// unknowns; Gauss-Jordan with full pivoting would cost several times as much for the same answer.
class Lu {
public:
  // The elements are left unset: the system's builder writes every one, row by row between asks
  // of keepgoing, so the pages of a system of thousands of unknowns are touched there and not
  // all at once here (seconds for 800 MB on a busy machine).
  explicit Lu(int n) : n(n), a(new double[static_cast<std::size_t>(n) * n]), piv(static_cast<std::size_t>(n)) {}
  double& at(int i, int j) { return a[static_cast<std::size_t>(i) * n + j]; } // 0-based
  // False when a pivot vanishes against the matrix's own scale: the system is singular; false
  // too when keepgoing, asked before every panel, said stop.
  // Blocked by panels of columns: the panel is eliminated first, then the rows of U to its right,
  // then the rows below on threads. Every element sees the same subtractions in the same order as
  // in the plain elimination, so the factors are the same bits.
  bool factor(const KeepGoing& keepgoing = {})
  {
    double scale = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n) * n; ++k) scale = std::max(scale, std::fabs(a[k]));
    if (!(scale > 0) || !std::isfinite(scale)) return false;
    const double tol = scale * n * std::numeric_limits<double>::epsilon();
    constexpr int nb = 64;
    // skip[i * nb + s]: row i was left alone at step K0 + s (its multiplier was 0); travels with
    // the row when rows are exchanged.
    std::vector<char> skip(static_cast<std::size_t>(n) * nb);
    for (int K0 = 0; K0 < n; K0 += nb) {
      const double left = static_cast<double>(n - K0) / n;
      if (!goon(keepgoing, 1 - left * left * left)) return false;
      const int K1 = std::min(n, K0 + nb);
      std::fill(skip.begin(), skip.end(), char(0));
      for (int k = K0; k < K1; ++k) {
        int p = k;
        for (int i = k + 1; i < n; ++i)
          if (std::fabs(at(i, k)) > std::fabs(at(p, k))) p = i;
        piv[static_cast<std::size_t>(k)] = p;
        if (!(std::fabs(at(p, k)) > tol)) return false;
        if (p != k) {
          for (int j = 0; j < n; ++j) std::swap(at(p, j), at(k, j));
          for (int s = 0; s < nb; ++s) std::swap(skip[static_cast<std::size_t>(p) * nb + s], skip[static_cast<std::size_t>(k) * nb + s]);
        }
        const double inv = 1 / at(k, k);
        const double* rowk = &at(k, 0);
        for (int i = k + 1; i < n; ++i) {
          double* rowi = &at(i, 0);
          const double f = rowi[k] * inv;
          if (f == 0) {
            skip[static_cast<std::size_t>(i) * nb + (k - K0)] = 1;
            continue;
          }
          rowi[k] = f;
          for (int j = k + 1; j < K1; ++j) rowi[j] -= f * rowk[j];
        }
      }
      if (K1 == n) break;
      // The rows of U right of the panel, in the order of the steps.
      for (int k = K0 + 1; k < K1; ++k) {
        double* rowk = &at(k, 0);
        for (int s = K0; s < k; ++s) {
          if (skip[static_cast<std::size_t>(k) * nb + (s - K0)]) continue;
          const double f = rowk[s];
          const double* rows = &at(s, 0);
          for (int j = K1; j < n; ++j) rowk[j] -= f * rows[j];
        }
      }
      // The rows below, each on its own; in rounds between which keepgoing is asked, as a panel
      // of thousands of unknowns takes seconds.
      const int round = std::max(256, static_cast<int>(4e8 / (static_cast<double>(K1 - K0) * (n - K1) + 1)));
      for (int r0 = K1; r0 < n; r0 += round) {
        const int r1 = std::min(n, r0 + round);
        if (r0 > K1 && !goon(keepgoing, 1 - left * left * left)) return false;
        parallelranges(
            r0, r1,
            [&](int i0, int i1) {
              for (int i = i0; i < i1; ++i) {
                double* rowi = &at(i, 0);
                for (int s = K0; s < K1; ++s) {
                  if (skip[static_cast<std::size_t>(i) * nb + (s - K0)]) continue;
                  const double f = rowi[s];
                  const double* rows = &at(s, 0);
                  for (int j = K1; j < n; ++j) rowi[j] -= f * rows[j];
                }
              }
            },
            static_cast<double>(K1 - K0) * (n - K1));
      }
    }
    return true;
  }
  // b (0-based, n values) := A^-1 b.
  void solve(double* b) const
  {
    for (int k = 0; k < n; ++k) std::swap(b[k], b[piv[static_cast<std::size_t>(k)]]);
    for (int i = 1; i < n; ++i) {
      const double* row = &a[static_cast<std::size_t>(i) * n];
      double s = b[i];
      for (int j = 0; j < i; ++j) s -= row[j] * b[j];
      b[i] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
      const double* row = &a[static_cast<std::size_t>(i) * n];
      double s = b[i];
      for (int j = i + 1; j < n; ++j) s -= row[j] * b[j];
      b[i] = s / row[i];
    }
  }
  // The inverse, row-major, into x: P I reduced by row operations. The columns go in panels of
  // inversepanel, each panel on one thread in a buffer of its own, so that the rows of the panel
  // stay in cache while the factors pass once; every element sees the same operations in the same
  // order as a plain column-by-column solve. A round of panels per thread goes between the asks
  // of keepgoing; false when it said stop.
  bool inverse(std::vector<double>& x, const KeepGoing& keepgoing = {}) const
  {
    x.assign(static_cast<std::size_t>(n) * n, 0.0);
    std::vector<int> perm(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) perm[static_cast<std::size_t>(k)] = k;
    for (int k = 0; k < n; ++k) std::swap(perm[static_cast<std::size_t>(k)], perm[static_cast<std::size_t>(piv[static_cast<std::size_t>(k)])]);
    const int panels = (n + inversepanel - 1) / inversepanel;
    const int round = std::max(1, workerthreads());
    for (int first = 0; first < panels; first += round) {
      if (!goon(keepgoing, static_cast<double>(first) / panels)) return false;
      parallelfor(std::min(round, panels - first), [&](int t0) {
        const int t = first + t0;
        const int c0 = t * inversepanel, width = std::min(inversepanel, n - c0);
        std::vector<double> panel(static_cast<std::size_t>(n) * inversepanel, 0.0);
        for (int k = 0; k < n; ++k) {
          const int c = perm[static_cast<std::size_t>(k)] - c0;
          if (c >= 0 && c < width) panel[static_cast<std::size_t>(k) * inversepanel + c] = 1;
        }
        inversepanelsolve(a.get(), n, panel.data());
        for (int i = 0; i < n; ++i)
          std::copy_n(&panel[static_cast<std::size_t>(i) * inversepanel], width, &x[static_cast<std::size_t>(i) * n + c0]);
      }, static_cast<double>(n) * n * inversepanel);
    }
    return true;
  }
  int n;

private:
  std::unique_ptr<double[]> a;
  std::vector<int> piv;
};

bool allfinite(const std::vector<double>& v)
{
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// Runs body(i) for the grid rows 1..M, of about `rowwork` each, on the thread pool, a round of
// rows at a time; between rounds (on the calling thread) asks keepgoing with the share of the rows
// done. False when it said stop.
template <class Body>
bool gridrows(int M, double rowwork, const KeepGoing& keepgoing, Body body)
{
  // Two tasks per thread in a round, and rounds of cheap rows no shorter than that many tasks'
  // work.
  const int tasks = 2 * workerthreads();
  // A grid of fewer rows than tasks is one round (clamp's bounds would cross).
  const int round = static_cast<int>(std::min(std::max(std::ceil(tasks * parallelminimumwork / std::max(rowwork, 1.0)), static_cast<double>(tasks)),
                                              static_cast<double>(std::max(M, 1))));
  for (int first = 1; first <= M; first += round) {
    const int last = std::min(M, first + round - 1);
    parallelfor(last - first + 1, [&](int t) { body(first + t); }, rowwork);
    if (!goon(keepgoing, static_cast<double>(last) / M)) return false;
  }
  return true;
}

double radialkernel(double r, bool thinplate) { return thinplate ? (r > 0 ? r * r * std::log(r) : 0) : r; }

// The splines take the coordinates less the points' means and times a power of two near their
// spread (the splines do not depend on either, up to their linear part): coordinates far from zero
// keep their digits in the system's linear terms, and the kernels of coordinates of any scale
// neither overflow nor vanish.
double splinex(const Points& p, double x) { return (x - p.mx) * p.fxy; }
double spliney(const Points& p, double y) { return (y - p.my) * p.fxy; }

// The spline system of the points `use` (0-based indices into 1..n), in the coordinates above.
// keepgoing is asked every 256 rows (a system of thousands of points takes seconds); after a stop
// the system is left unfinished.
Lu splinesystem(const Points& p, const std::vector<int>& use, bool thinplate, const KeepGoing& keepgoing = {})
{
  const int m = static_cast<int>(use.size());
  Lu lu(m + 3);
  for (int a = 0; a < m; ++a) {
    if (a % 256 == 255 && !goon(keepgoing, 0)) break;
    const double xa = splinex(p, p.x[use[static_cast<std::size_t>(a)]]), ya = spliney(p, p.y[use[static_cast<std::size_t>(a)]]);
    for (int b = 0; b < m; ++b) {
      const double xb = splinex(p, p.x[use[static_cast<std::size_t>(b)]]), yb = spliney(p, p.y[use[static_cast<std::size_t>(b)]]);
      lu.at(a, b) = a == b ? 0 : radialkernel(std::hypot(xa - xb, ya - yb), thinplate);
    }
    lu.at(a, m) = lu.at(m, a) = 1;
    lu.at(a, m + 1) = lu.at(m + 1, a) = xa;
    lu.at(a, m + 2) = lu.at(m + 2, a) = ya;
  }
  for (int i = m; i < m + 3; ++i)
    for (int j = m; j < m + 3; ++j) lu.at(i, j) = 0;
  return lu;
}

// The kriging system borders semivariances (units of z squared) with the row and column of ones
// of the unbiasedness condition. Its semivariances and those of a node's right-hand side are taken
// times this power of two near 1 / sill, so that the blocks are of one size whatever the unit of z
// (the singularity test of the factorisation is relative to the largest element), and exactly:
// the weights are the same bits at any binary scale of z, the multiplier and the variances
// g' G^-1 g come out times the factor.
double krigingfactor(const Variogram& v) { return binaryscale(std::fabs(v.nugget) + std::fabs(v.scale)); }

// False, with the message, when the model's semivariances are no numbers.
bool finitemodel(const Variogram& v)
{
  if (std::isfinite(v.nugget) && std::isfinite(v.scale) && std::isfinite(std::fabs(v.nugget) + std::fabs(v.scale))) return true;
  librarymessage(semivariancemessage);
  return false;
}

double scaledsemi(double h, const Variogram& v, double f) { return semimodel(h, v) * f; }

Lu krigingsystem(const Points& p, const std::vector<int>& use, const Variogram& v, const KeepGoing& keepgoing = {})
{
  const int m = static_cast<int>(use.size());
  const double f = krigingfactor(v);
  Lu lu(m + 1);
  for (int a = 0; a < m; ++a) {
    if (a % 256 == 255 && !goon(keepgoing, 0)) break;
    const int pa = use[static_cast<std::size_t>(a)];
    for (int b = 0; b < m; ++b) {
      const int pb = use[static_cast<std::size_t>(b)];
      lu.at(a, b) = a == b ? 0 : scaledsemi(std::hypot(p.x[pa] - p.x[pb], p.y[pa] - p.y[pb]), v, f);
    }
    lu.at(a, m) = lu.at(m, a) = 1;
  }
  lu.at(m, m) = 0;
  return lu;
}

std::vector<int> allpoints(const Points& p, int except = 0)
{
  std::vector<int> use;
  for (int k = 1; k <= p.n; ++k)
    if (k != except) use.push_back(k);
  return use;
}

// Inverse-distance estimate at (x0, y0) from the points other than `except`.
double idwestimate(const Points& p, int K, double x0, double y0, int except, std::vector<std::pair<double, int>>& work)
{
  work.clear();
  for (int k = 1; k <= p.n; ++k)
    if (k != except) work.emplace_back(std::hypot(x0 - p.x[k], y0 - p.y[k]), k);
  if (work.empty()) return 0;
  const std::size_t need = std::min<std::size_t>(std::max(K, 1), work.size());
  std::partial_sort(work.begin(), work.begin() + static_cast<std::ptrdiff_t>(need), work.end());
  double num = 0, den = 0;
  bool zero = K == 0;
  for (std::size_t l = 0; l < need && K > 0; ++l) {
    if (work[l].first == 0) {
      zero = true;
      break;
    }
    num += p.z[work[l].second] / work[l].first;
    den += 1 / work[l].first;
  }
  return zero ? p.z[work[0].second] : num / den;
}

} // namespace

bool readpoints(const Tmyarray& arr, Points& p, QString& message, bool withpairs)
{
  if (arr.numcolumns != 3) {
    message = QStringLiteral("Three columns required (x, y, z)");
    return false;
  }
  Points q;
  for (int i = 1; i <= arr.numrows; ++i)
    if (!ismissing(arr.arr[i][1]) && !ismissing(arr.arr[i][2]) && !ismissing(arr.arr[i][3])) ++q.n;
  if (q.n < 3) {
    message = QStringLiteral("At least 3 rows must be selected");
    return false;
  }
  const int n = q.n;
  q.x = newvector(n);
  q.y = newvector(n);
  q.z = newvector(n);
  q.zorg = newvector(n);
  for (int i = 1, k = 0; i <= arr.numrows; ++i)
    if (!ismissing(arr.arr[i][1]) && !ismissing(arr.arr[i][2]) && !ismissing(arr.arr[i][3])) {
      ++k;
      q.x[k] = arr.arr[i][1];
      q.y[k] = arr.arr[i][2];
      q.zorg[k] = q.z[k] = arr.arr[i][3];
      q.names << (i - 1 < arr.rownames.size() ? arr.rownames[i - 1] : QString());
    }
  // The trend plane by its normal equations on the coordinates and values less their means (as
  // meanof takes them), each times a power of two near its size: coordinates far from zero (map
  // coordinates in metres) keep their spread, and the sums of squares neither overflow nor vanish.
  q.mx = meanof(q.x.data() + 1, n);
  q.my = meanof(q.y.data() + 1, n);
  q.mz = meanof(q.z.data() + 1, n);
  double bx = 0, by = 0, bz = 0;
  for (int k = 1; k <= n; ++k) {
    bx = std::max(bx, std::fabs(q.x[k] - q.mx));
    by = std::max(by, std::fabs(q.y[k] - q.my));
    bz = std::max(bz, std::fabs(q.z[k] - q.mz));
  }
  const double fx = binaryscale(bx), fy = binaryscale(by), fz = binaryscale(bz);
  q.fxy = binaryscale(std::max(bx, by));
  TarrayDD a = newmatrix(2, 2), b = newmatrix(2, 1);
  for (int k = 1; k <= n; ++k) {
    const double u = (q.x[k] - q.mx) * fx, v = (q.y[k] - q.my) * fy, w = (q.z[k] - q.mz) * fz;
    a[1][1] += u * u;
    a[1][2] += u * v;
    a[2][2] += v * v;
    b[1][1] += u * w;
    b[2][1] += v * w;
  }
  a[2][1] = a[1][2];
  int err = 0;
  {
    MessageCollector quiet;
    Gauss(a, 2, b, 1, err);
  }
  // Points on one line (or one place) leave the plane undetermined: nothing can be gridded.
  if (err || !std::isfinite(b[1][1]) || !std::isfinite(b[2][1])) {
    message = QString::fromLatin1(singularmessage);
    return false;
  }
  q.b1 = b[1][1] / fz * fx;
  q.b2 = b[2][1] / fz * fy;
  q.b0 = q.mz - q.b1 * q.mx - q.b2 * q.my;
  for (int k = 1; k <= n; ++k) {
    const double u = (q.x[k] - q.mx) * fx, v = (q.y[k] - q.my) * fy, w = (q.zorg[k] - q.mz) * fz;
    q.z[k] = (w - b[1][1] * u - b[2][1] * v) / fz;
  }

  convexhull(q.x, q.y, q.convexx, q.convexy);
  p = std::move(q);
  return !withpairs || makepairs(p);
}

namespace {

// Calls f(distance, semivariance) for every pair in the order (2,1), (3,1), (3,2), (4,1), ...,
// asking keepgoing every 64 points with the share of the pairs done; false when it said stop.
template <class F>
bool eachpair(const Points& q, const std::function<bool(double)>& keepgoing, F f)
{
  const int n = q.n;
  for (int a2 = 2; a2 <= n; ++a2) {
    if (keepgoing && a2 % 64 == 2 && !keepgoing(double(a2 - 1) * (a2 - 1) / (double(n) * n))) return false;
    for (int b2 = 1; b2 < a2; ++b2) {
      const double d = q.z[a2] - q.z[b2];
      f(std::hypot(q.x[a2] - q.x[b2], q.y[a2] - q.y[b2]), 0.5 * d * d);
    }
  }
  return true;
}

} // namespace

bool makepairs(Points& q, const std::function<bool(double)>& keepgoing)
{
  q.pairsN = static_cast<long long>(q.n) * (q.n - 1) / 2;
  double top = 0;
  if (!eachpair(q, keepgoing, [&top](double d, double) { top = std::max(top, d); })) return false;
  q.maxdist = top;
  return true;
}

TarrayD pairdistances(const Points& p)
{
  TarrayD d(1);
  d.reserve(static_cast<std::size_t>(p.pairsN) + 1);
  eachpair(p, {}, [&d](double h, double) { d.push_back(h); });
  return d;
}

Extent boundgridding(const Points& p)
{
  double x0 = p.x[1], x1 = p.x[1], y0 = p.y[1], y1 = p.y[1];
  for (int k = 2; k <= p.n; ++k) {
    x0 = std::min(x0, p.x[k]);
    x1 = std::max(x1, p.x[k]);
    y0 = std::min(y0, p.y[k]);
    y1 = std::max(y1, p.y[k]);
  }
  const double s = std::max(1.05 * (x1 - x0), 1.05 * (y1 - y0));
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  return Extent{cx - s / 2, cx + s / 2, cy - s / 2, cy + s / 2};
}

double shape(double u, int model)
{
  switch (model) {
  case Spherical:
    return u <= 1 ? 1.5 * u - 0.5 * u * u * u : 1;
  case Exponential:
    return 1 - std::exp(-u);
  case Gaussian:
    return 1 - std::exp(-u * u);
  case Cubic:
    return u <= 1 ? 7 * u * u - 8.75 * std::pow(u, 3) + 3.5 * std::pow(u, 5) - 0.75 * std::pow(u, 7) : 1;
  default:
    return 0;
  }
}

double semimodel(double h, const Variogram& v)
{
  if (v.model < 0 || v.model > 3) return 0;
  return v.nugget + v.scale * shape(h / v.range, v.model);
}

bool calcbins(const Points& p, int numbins, Bins& b, const std::function<bool(double)>& keepgoing)
{
  b.maxxsemi = p.maxdist;
  b.bindvec = newvector(numbins);
  b.binsvec = newvector(numbins);
  b.counts = newivector(numbins);
  const double w = b.maxxsemi / numbins;
  if (!eachpair(p, keepgoing, [&](double d, double s) {
        int j = w > 0 ? static_cast<int>(d / w) + 1 : 1;
        j = std::clamp(j, 1, numbins);
        b.bindvec[j] += d;
        b.binsvec[j] += s;
        ++b.counts[j];
      }))
    return false;
  for (int j = 1; j <= numbins; ++j)
    if (b.counts[j] > 0) {
      b.bindvec[j] /= b.counts[j];
      b.binsvec[j] /= b.counts[j];
    }
  return true;
}

bool svdfit(const Bins& b, int model, double range, bool nonnegative, double& nugget, double& scale, double& chisq)
{
  std::vector<double> xs, ys;
  for (int j = 1; j <= highindex(b.counts); ++j)
    if (b.counts[j] > 0) {
      xs.push_back(shape(b.bindvec[j] / range, model));
      ys.push_back(b.binsvec[j]);
    }
  const int m = static_cast<int>(xs.size());
  if (m == 0) return false;
  TarrayD x = newvector(m), y = newvector(m), coef = newvector(2), w = newvector(2);
  for (int i = 1; i <= m; ++i) {
    x[i] = xs[static_cast<std::size_t>(i - 1)];
    y[i] = ys[static_cast<std::size_t>(i - 1)];
  }
  TarrayDD u = newmatrix(m, 2), v = newmatrix(2, 2);
  double fitchisq = 0, r2 = 0, F = 0;
  int err = 0;
  {
    // A failed decomposition only rules this range out.
    MessageCollector quiet;
    curvefit::svdfit(x, y, m, coef, 2, u, v, w, fitchisq, r2, F,
                     [](double s, TarrayD& p) {
                       p[1] = 1;
                       p[2] = s;
                     },
                     err);
  }
  if (err) return false;
  auto sse = [&](double c0, double c) {
    double s = 0;
    for (int i = 0; i < m; ++i) {
      const double e = ys[static_cast<std::size_t>(i)] - c0 - c * xs[static_cast<std::size_t>(i)];
      s += e * e;
    }
    return s;
  };
  double c0 = coef[1], c = coef[2];
  if (nonnegative && (c0 < 0 || c < 0)) {
    // The best non-negative pair lies on an edge of the quadrant: no nugget, or no scale.
    double sxx = 0, sxy = 0, sy = 0;
    for (int i = 0; i < m; ++i) {
      sxx += xs[static_cast<std::size_t>(i)] * xs[static_cast<std::size_t>(i)];
      sxy += xs[static_cast<std::size_t>(i)] * ys[static_cast<std::size_t>(i)];
      sy += ys[static_cast<std::size_t>(i)];
    }
    const double cOnly = sxx > 0 ? std::max(0.0, sxy / sxx) : 0;
    const double c0Only = std::max(0.0, sy / m);
    if (sse(0, cOnly) <= sse(c0Only, 0)) {
      c0 = 0;
      c = cOnly;
    } else {
      c0 = c0Only;
      c = 0;
    }
  }
  nugget = c0;
  scale = c;
  chisq = sse(c0, c);
  return std::isfinite(chisq);
}

bool optimize(const Bins& b, Variogram& best)
{
  double bestchi = std::numeric_limits<double>::infinity();
  bool found = false;
  Variogram result;
  for (int model = 0; model <= 3; ++model)
    for (int j = 0; j <= 1000; ++j) {
      const double range = b.maxxsemi / 2 + j * b.maxxsemi / 1000;
      if (!(range > 0)) continue;
      double c0 = 0, c = 0, chisq = 0;
      if (!svdfit(b, model, range, true, c0, c, chisq)) continue;
      if (chisq < bestchi) {
        bestchi = chisq;
        result = Variogram{model, c0, c, range};
        found = true;
      }
    }
  if (found) best = result;
  return found;
}

double sserror(const Bins& b, const Variogram& v)
{
  double s = 0;
  for (int j = 1; j <= highindex(b.counts); ++j)
    if (b.counts[j] > 0) {
      const double e = b.binsvec[j] - semimodel(b.bindvec[j], v);
      s += e * e;
    }
  return s;
}

bool movingaverage(const Points& p, int K, const Extent& e, TarrayDD& grd, int M, int N, const KeepGoing& keepgoing)
{
  // Each node measures its distance to every point and sorts the nearest.
  return gridrows(M, 40.0 * N * p.n, keepgoing, [&](int i) {
    std::vector<std::pair<double, int>> work;
    const double y0 = nodey(e, i, M);
    for (int j = 1; j <= N; ++j) grd[i][j] = idwestimate(p, K, nodex(e, j, N), y0, 0, work);
  });
}

bool gridspline(const Points& p, bool thinplate, const Extent& e, TarrayDD& grd, int M, int N, const KeepGoing& keepgoing)
{
  const int n = p.n;
  StopCheck stop(keepgoing);
  // The shares of the factorisation and of the grid rows in the whole.
  const double factorwork = std::pow(n + 3.0, 3) / 3, rowswork = 40.0 * M * N * n;
  const double factored = factorwork / (factorwork + rowswork);
  Lu lu = splinesystem(p, allpoints(p), thinplate, stop.part(0, 0));
  if (stop.said()) return false;
  std::vector<double> w(static_cast<std::size_t>(n) + 3, 0.0);
  for (int k = 1; k <= n; ++k) w[static_cast<std::size_t>(k - 1)] = p.z[k];
  const bool solved = lu.factor(stop.part(0, factored));
  if (stop.said()) return false;
  if (!solved || (lu.solve(w.data()), !allfinite(w))) {
    librarymessage(singularmessage);
    return false;
  }
  std::vector<double> px(static_cast<std::size_t>(n)), py(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    px[static_cast<std::size_t>(k - 1)] = splinex(p, p.x[k]);
    py[static_cast<std::size_t>(k - 1)] = spliney(p, p.y[k]);
  }
  const double c = w[static_cast<std::size_t>(n)], d = w[static_cast<std::size_t>(n) + 1], f = w[static_cast<std::size_t>(n) + 2];
  return gridrows(M, 40.0 * N * n, stop.part(factored, 1), [&](int i) {
    const double Y = spliney(p, nodey(e, i, M));
    for (int j = 1; j <= N; ++j) {
      const double X = splinex(p, nodex(e, j, N));
      double s = c + d * X + f * Y;
      for (int k = 0; k < n; ++k)
        s += w[static_cast<std::size_t>(k)] * radialkernel(std::hypot(X - px[static_cast<std::size_t>(k)], Y - py[static_cast<std::size_t>(k)]), thinplate);
      grd[i][j] = s;
    }
  });
}

bool kriging(const Points& p, const Variogram& v, const Extent& e, TarrayDD& grd, TarrayDD& varians, int M, int N,
             const KeepGoing& keepgoing)
{
  const int n = p.n, m = n + 1;
  const long long total = static_cast<long long>(M) * N;
  // A node's semivariances to the points, then its quadratic form over half of G^-1.
  const double nodework = 30.0 * n + 0.5 * m * m;
  // The shares of the factorisation, the inverse and the nodes in the whole.
  const double factorwork = std::pow(m, 3) / 3, inversework = std::pow(m, 3), nodeswork = nodework * static_cast<double>(total);
  const double factored = factorwork / (factorwork + inversework + nodeswork);
  const double inverted = (factorwork + inversework) / (factorwork + inversework + nodeswork);
  if (!finitemodel(v)) return false;
  StopCheck stop(keepgoing);
  const double f = krigingfactor(v);
  Lu lu = krigingsystem(p, allpoints(p), v, stop.part(0, 0));
  if (stop.said()) return false;
  const bool factors = lu.factor(stop.part(0, factored));
  if (stop.said()) return false;
  if (!factors) {
    librarymessage(singularmessage);
    return false;
  }
  // The estimate is g' G^-1 (r, 0) and the variance g' G^-1 g (G symmetric).
  std::vector<double> a(static_cast<std::size_t>(m), 0.0);
  for (int k = 1; k <= n; ++k) a[static_cast<std::size_t>(k - 1)] = p.z[k];
  lu.solve(a.data());
  std::vector<double> inv;
  if (!lu.inverse(inv, stop.part(factored, inverted))) return false;
  if (!allfinite(a) || !allfinite(inv)) {
    librarymessage(singularmessage);
    return false;
  }
  // The nodes go in blocks, one block per task and a round of tasks, each of a fraction of a
  // second, between the asks whether to go on; a block of many points asks within its quadratic
  // form too. Every node's sums run in the same order whatever the number of threads.
  const int blocks = static_cast<int>((total + nodeblock - 1) / nodeblock);
  const double blockwork = nodeblock * nodework;
  const int threads = std::max(1, workerthreads());
  const int round = static_cast<int>(std::clamp(std::ceil(threads * 2e8 / blockwork), 1.0 * threads, 4.0 * threads));
  const std::vector<double> zeros(static_cast<std::size_t>(m), 0.0);
  for (int firstblock = 0; firstblock < blocks; firstblock += round) {
    const double done = inverted + (1 - inverted) * firstblock / blocks;
    if (!stop(done)) return false;
    parallelfor(std::min(round, blocks - firstblock), [&](int t) {
      const long long first = static_cast<long long>(firstblock + t) * nodeblock;
      const int B = static_cast<int>(std::min<long long>(nodeblock, total - first));
      std::vector<double> gq(static_cast<std::size_t>(m) * nodeblock, 0.0), gv(static_cast<std::size_t>(m));
      double var[nodeblock];
      for (int b = 0; b < B; ++b) {
        const int i = static_cast<int>((first + b) / N) + 1, j = static_cast<int>((first + b) % N) + 1;
        const double x0 = nodex(e, j, N), y0 = nodey(e, i, M);
        for (int k = 1; k <= n; ++k) gv[static_cast<std::size_t>(k - 1)] = scaledsemi(std::hypot(p.x[k] - x0, p.y[k] - y0), v, f);
        gv[static_cast<std::size_t>(n)] = 1;
        double est = 0;
        for (int q = 0; q < m; ++q) {
          est += a[static_cast<std::size_t>(q)] * gv[static_cast<std::size_t>(q)];
          gq[static_cast<std::size_t>(q) * nodeblock + b] = gv[static_cast<std::size_t>(q)];
        }
        grd[i][j] = est;
      }
      if (!quadforms(inv.data(), m, gq.data(), zeros.data(), var, [&] { return stop(done); })) return;
      for (int b = 0; b < B; ++b) {
        const int i = static_cast<int>((first + b) / N) + 1, j = static_cast<int>((first + b) % N) + 1;
        varians[i][j] = var[b] < 0 ? 0 : std::sqrt(var[b] / f);
      }
    }, blockwork);
  }
  return !stop.said();
}

double trend(const Points& p, double x, double y) { return p.mz + p.b1 * (x - p.mx) + p.b2 * (y - p.my); }

void restoretrend(const Points& p, const Extent& e, TarrayDD& grd, int M, int N)
{
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) grd[i][j] += trend(p, nodex(e, j, N), nodey(e, i, M));
}

double jackdirect(const Points& p, int method, int K, const Variogram& v, int L)
{
  if (method == InverseDistance) {
    std::vector<std::pair<double, int>> work;
    return idwestimate(p, std::min(K, p.n - 1), p.x[L], p.y[L], L, work);
  }
  const std::vector<int> use = allpoints(p, L);
  const int m = static_cast<int>(use.size());
  if (method == Kriging) {
    const double f = krigingfactor(v);
    Lu lu = krigingsystem(p, use, v);
    if (!lu.factor()) return MISSING_VALUE;
    std::vector<double> gv(static_cast<std::size_t>(m) + 1);
    for (int k = 0; k < m; ++k)
      gv[static_cast<std::size_t>(k)] = scaledsemi(std::hypot(p.x[use[static_cast<std::size_t>(k)]] - p.x[L], p.y[use[static_cast<std::size_t>(k)]] - p.y[L]), v, f);
    gv[static_cast<std::size_t>(m)] = 1;
    lu.solve(gv.data());
    double s = 0;
    for (int k = 0; k < m; ++k) s += gv[static_cast<std::size_t>(k)] * p.z[use[static_cast<std::size_t>(k)]];
    return s;
  }
  const bool thinplate = method == ThinPlate;
  Lu lu = splinesystem(p, use, thinplate);
  if (!lu.factor()) return MISSING_VALUE;
  std::vector<double> w(static_cast<std::size_t>(m) + 3, 0.0);
  for (int k = 0; k < m; ++k) w[static_cast<std::size_t>(k)] = p.z[use[static_cast<std::size_t>(k)]];
  lu.solve(w.data());
  const double X = splinex(p, p.x[L]), Y = spliney(p, p.y[L]);
  double s = w[static_cast<std::size_t>(m)] + w[static_cast<std::size_t>(m) + 1] * X + w[static_cast<std::size_t>(m) + 2] * Y;
  for (int k = 0; k < m; ++k) {
    const int q = use[static_cast<std::size_t>(k)];
    s += w[static_cast<std::size_t>(k)] * radialkernel(std::hypot(X - splinex(p, p.x[q]), Y - spliney(p, p.y[q])), thinplate);
  }
  return s;
}

bool crossvalidate(const Points& p, int method, int K, const Variogram& v, TarrayD& jack, const KeepGoing& keepgoing)
{
  const int n = p.n;
  jack = newvector(n);
  if (method == Kriging && !finitemodel(v)) return false;
  StopCheck stop(keepgoing);
  // The points go to the threads in ranges; each point asks whether to go on.
  std::atomic<int> done{0};
  if (method == InverseDistance) {
    parallelranges(1, n + 1, [&](int L0, int L1) {
      for (int L = L0; L < L1; ++L) {
        if (!stop(static_cast<double>(done++) / n)) return;
        jack[L] = jackdirect(p, method, K, v, L);
      }
    }, 40.0 * n);
    if (stop.said()) return false;
  } else {
    // One factorisation serves every point: with a = A^-1 b for the whole system, the estimate
    // of point L from the others is r_L - a_L / (A^-1)_LL (block inversion of A about L).
    Lu lu = method == Kriging ? krigingsystem(p, allpoints(p), v, stop.part(0, 0))
                              : splinesystem(p, allpoints(p), method == ThinPlate, stop.part(0, 0));
    if (stop.said()) return false;
    // The factorisation costs about a sixth of the solutions that follow.
    const double factored = 1.0 / 7;
    const bool factors = lu.factor(stop.part(0, factored));
    if (stop.said()) return false;
    if (!factors) {
      librarymessage(singularmessage);
      return false;
    }
    std::vector<double> a(static_cast<std::size_t>(lu.n), 0.0);
    for (int k = 1; k <= n; ++k) a[static_cast<std::size_t>(k - 1)] = p.z[k];
    lu.solve(a.data());
    std::atomic<bool> singular{false};
    parallelranges(1, n + 1, [&](int L0, int L1) {
      std::vector<double> col(static_cast<std::size_t>(lu.n));
      for (int L = L0; L < L1; ++L) {
        if (singular.load(std::memory_order_relaxed) || !stop(factored + (1 - factored) * done++ / n)) return;
        std::fill(col.begin(), col.end(), 0.0);
        col[static_cast<std::size_t>(L - 1)] = 1;
        lu.solve(col.data());
        double rowmax = 0;
        for (double c : col) rowmax = std::max(rowmax, std::fabs(c));
        const double d = col[static_cast<std::size_t>(L - 1)];
        // The other points alone leave the system singular (the spline of three points without one).
        if (!(std::fabs(d) > 1e-10 * rowmax) || !std::isfinite(a[static_cast<std::size_t>(L - 1)] / d)) {
          singular.store(true);
          return;
        }
        jack[L] = p.z[L] - a[static_cast<std::size_t>(L - 1)] / d;
      }
    }, 2.0 * lu.n * lu.n);
    if (stop.said()) return false;
    if (singular.load()) {
      librarymessage(singularmessage);
      return false;
    }
  }
  for (int L = 1; L <= n; ++L) jack[L] += trend(p, p.x[L], p.y[L]);
  return true;
}

void fillnumbers(CellGrid& grid, const TarrayDD& values, const Extent& e, int M, int N, bool crop, const Points& p)
{
  CellGridUpdate update(grid);
  grid.clear();
  grid.setSize(M + 1, N + 1);
  // Headings and values both refer to the grid's nodes.
  for (int j = 1; j <= N; ++j) grid.setCell(0, j, g(nodex(e, j, N), 15));
  for (int i = 1; i <= M; ++i) {
    const double y0 = nodey(e, i, M);
    grid.setCell(i, 0, g(y0, 15));
    for (int j = 1; j <= N; ++j) {
      const bool outside = crop && !insideconvex(nodex(e, j, N), y0, p.convexx, p.convexy);
      grid.setCell(i, j, g(outside ? 0 : values[i][j], 15));
    }
  }
}

void fillcrossval(CellGrid& grid, const Points& p, const TarrayD& jack, QString& mse)
{
  CellGridUpdate update(grid);
  grid.clear();
  grid.setSize(p.n + 1, 6);
  const char* heads[] = {"x", "y", "z", "Cross val", "Difference"};
  for (int c = 1; c <= 5; ++c) grid.setCell(0, c, QString::fromLatin1(heads[c - 1]));
  double sum = 0;
  for (int k = 1; k <= p.n; ++k) {
    const double diff = p.zorg[k] - jack[k];
    sum += diff * diff;
    grid.setCell(k, 0, p.names.value(k - 1));
    grid.setCell(k, 1, g(p.x[k], 15));
    grid.setCell(k, 2, g(p.y[k], 15));
    grid.setCell(k, 3, g(p.zorg[k], 15));
    grid.setCell(k, 4, g(jack[k], 15));
    grid.setCell(k, 5, g(diff, 15));
  }
  mse = g(sum / p.n, 5);
}

void mapplot(grcontextP grc, const TarrayDD& values, const Extent& e, int M, int N, const Points& p, const MapOptions& o)
{
  grclear(grc);
  grsetscale(grc);
  grc->xlabels = false;
  double zmin = values[1][1], zmax = values[1][1];
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= N; ++j) {
      zmin = std::min(zmin, values[i][j]);
      zmax = std::max(zmax, values[i][j]);
    }
  TarrayDD display = values;
  display.resize(static_cast<std::size_t>(M) + 1);
  for (auto& row : display) row.resize(static_cast<std::size_t>(N) + 1);
  if (o.crop)
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= N; ++j)
        if (!insideconvex(nodex(e, j, N), nodey(e, i, M), p.convexx, p.convexy)) display[i][j] = MISSING_VALUE;
  // Each cell is centred on its node, so the picture and the Numbers table show the same places.
  const double hx = (e.maxx - e.minx) / (N - 1) / 2, hy = (e.maxy - e.miny) / (M - 1) / 2;
  const double x1 = e.minx - hx, x2 = e.maxx + hx, y1 = e.miny - hy, y2 = e.maxy + hy;
  if (o.contours) {
    const TAlphaColor color = grc->colorscheme == 0 ? 0xFF000000u : 0xFF0000FFu;
    grcontourplot(grc, values, x1, y1, x2, y2, o.crop, p.convexx, p.convexy, 10, MISSING_VALUE, MISSING_VALUE, color);
  }
  graddmatrix(grc, display, x1, y1, x2, y2, 0, 0, true);
  grc->colorscale = true;
  grc->colorscalemin = zmin;
  grc->colorscalemax = zmax;
  const TAlphaColor pointcolor = grc->colorscheme == 1 ? 0xFFFF0000u : 0xFF000000u;
  if (o.data) {
    grdotpairs(grc, p.x, p.y, pointcolor, false);
    graddlabels(grc, p.x, p.y, pointcolor, p.names, o.labels, false);
  } else if (o.labels) {
    graddlabels(grc, p.x, p.y, pointcolor, p.names, true, false);
  }
  grc->xscalestart = x1;
  grc->xscaleend = x2;
  grc->yscalestart = y1;
  grc->yscaleend = y2;
  grsetscale(grc);
}

void semiplot(grcontextP grc, const Points& p, const Bins& b, const Variogram& v, int numbins, bool counts)
{
  grclear(grc);
  grc->axes = true;
  grc->xlabels = false;
  grc->xlabeltext = QStringLiteral("Distance");
  grc->ylabeltext = counts ? QStringLiteral("Number of point pairs") : QStringLiteral("Variance");
  grsetscale(grc);
  if (!counts) {
    double prev = semimodel(0, v);
    for (int k = 1; k <= 100; ++k) {
      const double h0 = (k - 1) * b.maxxsemi / 100, h1 = k * b.maxxsemi / 100;
      const double cur = semimodel(h1, v);
      graddline(grc, h0, prev, h1, cur, 1, 0xFFFF0000u, TStrokeDash::Solid, -1);
      prev = cur;
    }
    // Empty bins hold no estimate and are not drawn.
    for (int j = 1; j <= numbins; ++j)
      if (b.counts[j] > 0) gradddot(grc, b.bindvec[j], b.binsvec[j], 2, 0xFF0000FFu);
  } else {
    double start = 0, finish = b.maxxsemi;
    grhistogram(grc, pairdistances(p), 1, 1, 0xFF0000FFu, numbins, start, finish, false, false, false, false, false, true);
  }
  grautoscale(grc, true, true);
  grc->xscalestart = 0;
  grc->yscalestart = 0;
  grsetscale(grc);
}

} // namespace gridding
