#include "numerics/svd.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "numerics/binaryscale.h"
#include "numerics/cpudispatch.h"
#include "numerics/hooks.h"
#include "numerics/hotloops.h"
#include "numerics/rowmatrix.h"

double hypotenuse(double a, double b)
{
  const double A = std::fabs(a), B = std::fabs(b);
  if (A > B) return A * std::sqrt(1.0 + (B / A) * (B / A));
  if (B == 0) return 0;
  return B * std::sqrt(1.0 + (A / B) * (A / B));
}

namespace {

double withsign(double x, double y) { return y < 0 ? -std::fabs(x) : std::fabs(x); }

// (p, q) <- (p c + q s, q c - p s) elementwise over 1..count.
QARN_VECTOR_CLONES
void turn(double* p, double* q, int count, double c, double s)
{
  for (int j = 1; j <= count; ++j) {
    const double y = p[j], z = q[j];
    p[j] = y * c + z * s;
    q[j] = z * c - y * s;
  }
}

void decompose(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, int& err,
               const std::function<bool(double)>& keepgoing = {})
{
  // At the start of each outer step of the four phases the share of the work done (each phase a
  // quarter) is offered to keepgoing, whose false ends the decomposition. The steps of the first
  // three run down columns, a cache line per entry: on thousands of rows one takes tenths of a
  // second, and it asks again every few columns.
  const auto stop = [&](int phase, int step, int steps) {
    if (!keepgoing || keepgoing((phase + static_cast<double>(step) / std::max(steps, 1)) / 4)) return false;
    err = 1;
    return true;
  };
  constexpr int columns = 16;
  if (n < 1 || m < 1) return;
  // The shift squares elements: the matrix is brought near unit size first, and the singular
  // values go back to their own scale on every return.
  double big = 0, least = 0;
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) {
      big = std::max(big, std::fabs(a[i][j]));
      least = leastnonzero(least, a[i][j]);
    }
  const double unit = binaryscale(big, least);
  if (unit != 1)
    for (int i = 1; i <= m; ++i)
      for (int j = 1; j <= n; ++j) a[i][j] *= unit;
  const auto unscaled = [&] {
    for (int j = 1; j <= n; ++j) w[j] /= unit;
  };
  TarrayD rv1 = newvector(n);
  double g = 0, scale = 0, anorm = 0, s = 0, f = 0, h = 0;
  int l = 1;
  for (int i = 1; i <= n; ++i) {
    if (stop(0, i - 1, n)) return;
    l = i + 1;
    rv1[i] = scale * g;
    g = s = scale = 0;
    if (i <= m) {
      for (int k = i; k <= m; ++k) scale += std::fabs(a[k][i]);
      if (scale != 0) {
        for (int k = i; k <= m; ++k) {
          a[k][i] /= scale;
          s += a[k][i] * a[k][i];
        }
        f = a[i][i];
        g = -withsign(std::sqrt(s), f);
        h = f * g - s;
        a[i][i] = f - g;
        for (int j = l; j <= n; ++j) {
          if ((j - l) % columns == columns - 1 && stop(0, i - 1, n)) return;
          s = 0;
          for (int k = i; k <= m; ++k) s += a[k][i] * a[k][j];
          f = s / h;
          for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
        }
        for (int k = i; k <= m; ++k) a[k][i] *= scale;
      }
    }
    w[i] = scale * g;
    g = s = scale = 0;
    if (i <= m && i != n) {
      for (int k = l; k <= n; ++k) scale += std::fabs(a[i][k]);
      if (scale != 0) {
        for (int k = l; k <= n; ++k) {
          a[i][k] /= scale;
          s += a[i][k] * a[i][k];
        }
        f = a[i][l];
        g = -withsign(std::sqrt(s), f);
        h = f * g - s;
        a[i][l] = f - g;
        for (int k = l; k <= n; ++k) rv1[k] = a[i][k] / h;
        for (int j = l; j <= m; ++j) {
          s = 0;
          for (int k = l; k <= n; ++k) s += a[j][k] * a[i][k];
          for (int k = l; k <= n; ++k) a[j][k] += s * rv1[k];
        }
        for (int k = l; k <= n; ++k) a[i][k] *= scale;
      }
    }
    anorm = std::max(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
  }
  for (int i = n; i >= 1; --i) {
    if (stop(1, n - i, n)) return;
    if (i < n) {
      if (g != 0) {
        for (int j = l; j <= n; ++j) v[j][i] = (a[i][j] / a[i][l]) / g;
        for (int j = l; j <= n; ++j) {
          if ((j - l) % columns == columns - 1 && stop(1, n - i, n)) return;
          s = 0;
          for (int k = l; k <= n; ++k) s += a[i][k] * v[k][j];
          for (int k = l; k <= n; ++k) v[k][j] += s * v[k][i];
        }
      }
      for (int j = l; j <= n; ++j) v[i][j] = v[j][i] = 0;
    }
    v[i][i] = 1;
    g = rv1[i];
    l = i;
  }
  for (int i = std::min(m, n); i >= 1; --i) {
    if (stop(2, std::min(m, n) - i, std::min(m, n))) return;
    l = i + 1;
    g = w[i];
    for (int j = l; j <= n; ++j) a[i][j] = 0;
    if (g != 0) {
      g = 1.0 / g;
      for (int j = l; j <= n; ++j) {
        if ((j - l) % columns == columns - 1 && stop(2, std::min(m, n) - i, std::min(m, n))) return;
        s = 0;
        for (int k = l; k <= m; ++k) s += a[k][i] * a[k][j];
        f = (s / a[i][i]) * g;
        for (int k = i; k <= m; ++k) a[k][j] += f * a[k][i];
      }
      for (int j = i; j <= m; ++j) a[j][i] *= g;
    } else {
      for (int j = i; j <= m; ++j) a[j][i] = 0;
    }
    a[i][i] += 1;
  }
  // The iteration turns pairs of columns of a and v: they are held transposed here, so that each
  // turn runs along two contiguous rows (the same operations on the same values).
  // Turned over a block of rows at a time, so that the rows written stay in the cache; the first
  // time asked between blocks (tenths of a second on thousands of rows).
  // Every element is written by the turning over, between checks: zeros first would touch the
  // block of millions unasked.
  RowMatrix at = RowMatrix::uninitialised(n, m), vt = RowMatrix::uninitialised(n, n);
  constexpr int block = 64;
  const auto inblocks = [&](int rows, auto&& copy) {
    for (int r0 = 1; r0 <= rows; r0 += block) {
      if (copy(r0, std::min(rows, r0 + block - 1))) return true;
    }
    return false;
  };
  if (inblocks(m, [&](int r0, int r1) {
        if (stop(3, 0, n)) return true;
        for (int c = 1; c <= n; ++c)
          for (int r = r0; r <= r1; ++r) at[c][r] = a[r][c];
        return false;
      }) ||
      inblocks(n, [&](int r0, int r1) {
        if (stop(3, 0, n)) return true;
        for (int c = 1; c <= n; ++c)
          for (int r = r0; r <= r1; ++r) vt[c][r] = v[r][c];
        return false;
      }))
    return;
  const auto giveback = [&] {
    inblocks(m, [&](int r0, int r1) {
      for (int c = 1; c <= n; ++c)
        for (int r = r0; r <= r1; ++r) a[r][c] = at[c][r];
      return false;
    });
    inblocks(n, [&](int r0, int r1) {
      for (int c = 1; c <= n; ++c)
        for (int r = r0; r <= r1; ++r) v[r][c] = vt[c][r];
      return false;
    });
  };
  for (int k = n; k >= 1; --k) {
    if (stop(3, n - k, n)) return;
    for (int its = 1;; ++its) {
      // An iteration turns every row of both matrices: on thousands, a few take a tenth of a second.
      if (its > 1 && stop(3, n - k, n)) return;
      bool flag = true;
      int nm = 0;
      for (l = k; l >= 1; --l) {
        nm = l - 1;
        if (std::fabs(rv1[l]) + anorm == anorm) {
          flag = false;
          break;
        }
        if (std::fabs(w[nm]) + anorm == anorm) break;
      }
      if (l < 1) l = 1;   // only with non-finite values; rv1[1] is 0 otherwise
      if (flag && l > 1) {
        double c = 0;
        s = 1;
        for (int i = l; i <= k; ++i) {
          f = s * rv1[i];
          rv1[i] = c * rv1[i];
          if (std::fabs(f) + anorm == anorm) break;
          g = w[i];
          h = hypotenuse(f, g);
          w[i] = h;
          h = 1.0 / h;
          c = g * h;
          s = -f * h;
          turn(at[nm], at[i], m, c, s);
        }
      }
      double z = w[k];
      if (l == k) {
        if (z < 0) {
          w[k] = -z;
          for (int j = 1; j <= n; ++j) vt[k][j] = -vt[k][j];
        }
        break;
      }
      if (its >= 100) {
        err = 1;
        giveback();
        unscaled();
        librarymessage("SVD did not converge");
        return;
      }
      double x = w[l];
      nm = k - 1;
      double y = w[nm];
      g = rv1[nm];
      h = rv1[k];
      f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
      g = hypotenuse(f, 1.0);
      f = ((x - z) * (x + z) + h * ((y / (f + withsign(g, f))) - h)) / x;
      double c = 1;
      s = 1;
      for (int j = l; j <= nm; ++j) {
        const int i = j + 1;
        g = rv1[i];
        y = w[i];
        h = s * g;
        g = c * g;
        z = hypotenuse(f, h);
        rv1[j] = z;
        c = f / z;
        s = h / z;
        f = x * c + g * s;
        g = g * c - x * s;
        h = y * s;
        y *= c;
        turn(vt[j], vt[i], n, c, s);
        z = hypotenuse(f, h);
        w[j] = z;
        if (z != 0) {
          z = 1.0 / z;
          c = f * z;
          s = h * z;
        }
        f = c * g + s * y;
        x = c * y - s * g;
        turn(at[j], at[i], m, c, s);
      }
      rv1[l] = 0;
      rv1[k] = f;
      w[k] = x;
    }
  }
  giveback();
  unscaled();
}

} // namespace

void svd(TarrayDD& a, int m, int n, TarrayD& w, TarrayDD& v, int& err, const std::function<bool(double)>& keepgoing)
{
  decompose(a, m, n, w, v, err, keepgoing);
}

void svdE(TarrayEE& a, int m, int n, TarrayE& w, TarrayEE& v, int& err) { decompose(a, m, n, w, v, err); }

void sortsingular(TarrayD& w, TarrayDD& p, TarrayDD& q, int n, int m)
{
  for (int i = 1; i <= n - 1; ++i) {
    int k = i;
    double cand = w[i];
    for (int j = i + 1; j <= n; ++j)
      if (w[j] >= cand) {
        k = j;
        cand = w[j];
      }
    if (k != i) {
      w[k] = w[i];
      w[i] = cand;
      for (int r = 1; r <= n; ++r) std::swap(p[r][i], p[r][k]);
      for (int r = 1; r <= m; ++r) std::swap(q[r][i], q[r][k]);
    }
  }
}

bool sortsingularshell(TarrayDD& u, TarrayDD& v, TarrayD& w, int m, int n, const std::function<bool(double)>& keepgoing)
{
  const auto going = [&keepgoing](int i, int rows) { return !keepgoing || i % 64 != 0 || keepgoing(static_cast<double>(i) / rows); };
  // The sort moves the columns' numbers; the columns are then moved once and their signs counted
  // and turned a row at a time: a column moved or read entry by entry touches a cache line per
  // entry, seconds on a table of thousands.
  std::vector<int> from(static_cast<std::size_t>(std::max(n, 0)) + 1);
  for (int j = 1; j <= n; ++j) from[j] = j;
  int inc = 1;
  do {
    inc = 3 * inc + 1;
  } while (inc <= n);
  do {
    inc /= 3;
    for (int i = inc + 1; i <= n; ++i) {
      const double sw = w[i];
      const int si = from[i];
      int j = i;
      while (w[j - inc] < sw) {
        w[j] = w[j - inc];
        from[j] = from[j - inc];
        j -= inc;
        if (j <= inc) break;
      }
      w[j] = sw;
      from[j] = si;
    }
  } while (inc > 1);
  std::vector<double> moved(from.size());
  std::vector<int> negative(from.size(), 0);
  const auto reorder = [&](TarrayDD& a, int rows) {
    for (int i = 1; i <= rows; ++i) {
      if (!going(i, rows)) return false;
      TarrayD& row = a[i];
      for (int j = 1; j <= n; ++j) moved[j] = row[from[j]];
      for (int j = 1; j <= n; ++j) {
        row[j] = moved[j];
        if (row[j] < 0) ++negative[j];
      }
    }
    return true;
  };
  if (!reorder(u, m) || !reorder(v, n)) return false;
  const auto turn = [&](TarrayDD& a, int rows) {
    for (int i = 1; i <= rows; ++i) {
      if (!going(i, rows)) return false;
      for (int k = 1; k <= n; ++k)
        if (negative[k] > (m + n) / 2) a[i][k] = -a[i][k];
    }
    return true;
  };
  return turn(u, m) && turn(v, n);
}

void svdsolve(const TarrayDD& u, const TarrayD& w, const TarrayDD& v, int m, int n, int /*mp*/, int np,
              const TarrayD& b, TarrayD& x)
{
  TarrayD t = newvector(std::max(np, n));
  for (int j = 1; j <= n; ++j) {
    double s = 0;
    if (w[j] != 0) {
      for (int i = 1; i <= m; ++i) s += u[i][j] * b[i];
      s /= w[j];
    }
    t[j] = s;
  }
  for (int j = 1; j <= n; ++j) {
    double s = 0;
    for (int k = 1; k <= n; ++k) s += v[j][k] * t[k];
    x[j] = s;
  }
}

void svdsolveE(const TarrayEE& u, const TarrayE& w, const TarrayEE& v, int m, int n, int mp, int np,
               const TarrayE& b, TarrayE& x)
{
  svdsolve(u, w, v, m, n, mp, np, b, x);
}

void pseudoinverse(TarrayDD& a, int n, TarrayDD& ainv, int& rank)
{
  ainv = newmatrix(n, n);
  TarrayD w = newvector(n);
  TarrayDD V = newmatrix(n, n);
  int err = 0;
  svd(a, n, n, w, V, err);
  if (err > 0) {
    librarymessage("SVD failed");
    ainv.clear();
    return;
  }
  double wmax = 0;
  for (int i = 1; i <= n; ++i) wmax = std::max(wmax, w[i]);
  const double bound = 1e-20 * wmax;
  int r = 0;
  for (int i = 1; i <= n; ++i) {
    if (w[i] < bound) w[i] = 0;
    if (w[i] != 0) ++r;
  }
  rank = r;
  for (int k = 1; k <= n; ++k)
    for (int i = 1; i <= n; ++i) V[i][k] = w[k] != 0 ? V[i][k] / w[k] : 0.0;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      double s = 0;
      for (int k = 1; k <= n; ++k) s += V[i][k] * a[j][k];
      ainv[i][j] = s;
    }
}
