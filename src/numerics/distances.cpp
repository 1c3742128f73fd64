#include "numerics/distances.h"

#include <cmath>

#include "numerics/descriptive.h"
#include "numerics/distanceinternal.h"
#include "numerics/hooks.h"
#include "numerics/sorting.h"

using namespace distanceinternal;

namespace distanceinternal {

void fail(int& err, bool quiet, const char* text)
{
  if (!quiet) librarymessage(text);
  err = 1;
}

void negatecells(TarrayDD& out, int n)
{
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = -out[i][j];
}

void oneminuscells(TarrayDD& out, int n)
{
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = 1.0 - out[i][j];
}

} // namespace distanceinternal

namespace {

// The sum of squared or absolute differences over the columns known in both rows, and their
// number.
template <bool Squared>
double differencesum(const TarrayD& x, const TarrayD& y, int m, int& count)
{
  const double* a = x.data();
  const double* b = y.data();
  double s = 0;
  int c = 0;
  for (int k = 1; k <= m; ++k) {
    if (a[k] == MISSING_VALUE || b[k] == MISSING_VALUE) continue;
    const double d = a[k] - b[k];
    s += Squared ? d * d : std::fabs(d);
    ++c;
  }
  count = c;
  return s;
}

// A cell of a user-supplied block; one outside the block reads as missing rather than out of range.
double usercell(const TarrayDD& data, int i, int j)
{
  if (i < 0 || j < 0 || i >= static_cast<int>(data.size()) || j >= static_cast<int>(data[i].size()))
    return MISSING_VALUE;
  return data[i][j];
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Euclidean and Manhattan rescale a sum over fewer than m columns up to m columns.

void dist_euclidean(const TarrayDD& data, TarrayDD& out, int n, int m, int& err)
{
  out = newmatrix(n, n);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    int count = 0;
    const double s = differencesum<true>(data[i], data[j], m, count);
    if (count == 0) {
      fail(err, false, kNoCommonValues);
      return false;
    }
    d = std::sqrt(m * s / count);
    return true;
  });
}

void sim_euclidean(const TarrayDD& data, TarrayDD& out, int n, int m, int& err)
{
  dist_euclidean(data, out, n, m, err);
  if (err == 0) negatecells(out, n);
}

// A pair with nothing in common has no Manhattan distance either: it fails like Euclidean
// instead of dividing 0 by 0.
void dist_manhattan(const TarrayDD& data, TarrayDD& out, int n, int m, int& err)
{
  out = newmatrix(n, n);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    int count = 0;
    const double s = differencesum<false>(data[i], data[j], m, count);
    if (count == 0) {
      fail(err, false, kNoCommonValues);
      return false;
    }
    d = m * s / count;
    return true;
  });
}

void sim_manhattan(const TarrayDD& data, TarrayDD& out, int n, int m, int& err)
{
  dist_manhattan(data, out, n, m, err);
  if (err == 0) negatecells(out, n);
}

// ---------------------------------------------------------------------------------------------
// Gower: mean range-scaled difference over the common columns.

void distanceinternal::gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet, bool keepGoing)
{
  out = newmatrix(n, n);
  TarrayD range = newvector(m);
  for (int k = 1; k <= m; ++k) {
    double lo = 1e10, hi = -1e10;
    for (int r = 1; r <= n; ++r) {
      const double v = data[r][k];
      if (ismissing(v)) continue;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    range[k] = hi - lo;
  }
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double sum = 0;
    int count = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      ++count;
      if (range[k] != 0) sum += std::fabs(x[k] - y[k]) / range[k];
    }
    if (count == 0) {
      if (keepGoing) {
        d = std::nan("");
        return true;
      }
      fail(err, quiet, kNoCommonValues);
      return false;
    }
    d = sum / count;
    return true;
  });
}

void dist_gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet)
{
  gower(data, out, n, m, err, quiet, false);
}

void sim_gower(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet)
{
  dist_gower(data, out, n, m, err, quiet);
  if (err == 0) negatecells(out, n);
}

// ---------------------------------------------------------------------------------------------
// Chord and cosine: norms over the common columns, so they depend on the pair.

void dist_chord(const TarrayDD& data, TarrayDD& out, int n, int m, int&, bool)
{
  out = newmatrix(n, n);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double sx = 0, sy = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      sx += x[k] * x[k];
      sy += y[k] * y[k];
    }
    if (!(sx * sy > 0)) {
      d = 1;
      return true;
    }
    const double nx = std::sqrt(sx), ny = std::sqrt(sy);
    double s = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      const double diff = x[k] / nx - y[k] / ny;
      s += diff * diff;
    }
    d = std::sqrt(s);
    return true;
  });
}

void sim_chord(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet)
{
  dist_chord(data, out, n, m, err, quiet);
  if (err == 0) negatecells(out, n);
}

void dist_cosine(const TarrayDD& data, TarrayDD& out, int n, int m, int&, bool)
{
  out = newmatrix(n, n);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double p = 0, sx = 0, sy = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      p += x[k] * y[k];
      sx += x[k] * x[k];
      sy += y[k] * y[k];
    }
    d = sx * sy > 0 ? 1 - p / std::sqrt(sx * sy) : 1;
    if (d > 1) d = 1;
    return true;
  });
}

void sim_cosine(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet)
{
  dist_cosine(data, out, n, m, err, quiet);
  if (err == 0) oneminuscells(out, n);
}

void dist_braycurtis(const TarrayDD& data, TarrayDD& out, int n, int m, int&, bool)
{
  out = newmatrix(n, n);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double num = 0, den = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      num += std::fabs(x[k] - y[k]);
      den += x[k] + y[k];
    }
    d = den == 0 ? 0 : num / den;
    if (d > 1) d = 1;
    return true;
  });
}

void sim_braycurtis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet)
{
  dist_braycurtis(data, out, n, m, err, quiet);
  if (err == 0) oneminuscells(out, n);
}

// ---------------------------------------------------------------------------------------------
// Overlap indices.

void dist_morisita(const TarrayDD& data, TarrayDD& out, int n, int m, int&, bool)
{
  out = newmatrix(n, n);
  // Totals and lambda of each row over all its own known values, not only the common ones.
  TarrayD total = newvector(n), lambda = newvector(n);
  for (int r = 1; r <= n; ++r) {
    double s = 0, s2 = 0;
    for (int k = 1; k <= m; ++k) {
      const double v = data[r][k];
      if (ismissing(v)) continue;
      s += v;
      s2 += v * v;
    }
    total[r] = s;
    lambda[r] = s * s == 0 ? 0 : s2 / (s * s);
  }
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double p = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      p += x[k] * y[k];
    }
    const double t = total[i] * total[j] * (lambda[i] + lambda[j]);
    d = t == 0 ? 1 : 1 - 2 * p / t;
    return true;
  });
}

void sim_morisita(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet)
{
  dist_morisita(data, out, n, m, err, quiet);
  if (err == 0) oneminuscells(out, n);
}

// Horn's index takes its totals, like everything else, over the columns known in both rows, so
// a missing value never enters as a count; the totals are kept as doubles, so large counts do
// not overflow. With complete rows this is the classic index.
void dist_horn(const TarrayDD& data, TarrayDD& out, int n, int m, int&, bool)
{
  out = newmatrix(n, n);
  auto xlogx = [](double v) { return v * std::log(v); };
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    double ni = 0, nj = 0, hi = 0, hj = 0, hij = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      if (x[k] > 0) {
        ni += std::trunc(x[k]);
        hi += xlogx(x[k]);
      }
      if (y[k] > 0) {
        nj += std::trunc(y[k]);
        hj += xlogx(y[k]);
      }
      const double s = x[k] + y[k];
      if (s > 0) hij += xlogx(s);
    }
    if (ni <= 0 || nj <= 0) {
      d = 1;
      return true;
    }
    const double w = xlogx(ni + nj) - xlogx(ni) - xlogx(nj);
    d = w <= 0 ? 1 : 1 - (hij - hi - hj) / w;
    return true;
  });
}

void sim_horn(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet)
{
  dist_horn(data, out, n, m, err, quiet);
  if (err == 0) oneminuscells(out, n);
}

// ---------------------------------------------------------------------------------------------
// Correlations.

void dist_correlation(const TarrayDD& data, TarrayDD& out, int n, int m, int&, bool)
{
  out = newmatrix(n, n);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    d = 1;
    if (i == j) {
      d = 0;
      return true;
    }
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    int count = 0;
    double sx = 0, sy = 0, sxy = 0;
    bool xvaries = false, yvaries = false;
    double x0 = 0, y0 = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      if (count == 0) {
        x0 = x[k];
        y0 = y[k];
      } else {
        xvaries = xvaries || x[k] != x0;
        yvaries = yvaries || y[k] != y0;
      }
      ++count;
      sx += x[k];
      sy += y[k];
      sxy += x[k] * y[k];
    }
    // A constant row has no correlation; tested exactly, since the rounded mean of equal values
    // can leave a spurious tiny deviation.
    if (count < 2 || !xvaries || !yvaries) return true;
    const double mx = sx / count, my = sy / count;
    double vx = 0, vy = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      vx += (x[k] - mx) * (x[k] - mx);
      vy += (y[k] - my) * (y[k] - my);
    }
    const double sdx = std::sqrt(vx / (count - 1)), sdy = std::sqrt(vy / (count - 1));
    const double cov = (count * sxy - sx * sy) / (static_cast<double>(count) * (count - 1));
    if (sdx == 0 || sdy == 0) return true;
    d = 1 - cov / (sdx * sdy);
    return true;
  });
}

void sim_correlation(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet)
{
  dist_correlation(data, out, n, m, err, quiet);
  if (err == 0) oneminuscells(out, n);
}

// Spearman's coefficient with tie corrections. A row's ranks do not depend on the row it is
// compared with (missing values take the row's mean, no pairwise skipping), so each row is ranked
// once; the rank differences are multiples of 1/2, so the sum of their squares is exact and the
// coefficient equals a pair-by-pair computation.
void dist_rho(const TarrayDD& data, TarrayDD& out, int n, int m, int&, bool)
{
  out = newmatrix(n, n);
  TarrayDD ranks = newmatrix(n, m);
  TarrayD ties = newvector(n);
  TarrayD values = newvector(m), index = newvector(m);
  for (int r = 1; r <= n; ++r) {
    TarrayD row = newvector(m);
    for (int k = 1; k <= m; ++k) row[k] = data[r][k];
    const double mean = meanknown(row);   // 0 for a row without known values: it ranks as constant
    for (int k = 1; k <= m; ++k) {
      values[k] = ismissing(row[k]) ? mean : row[k];
      index[k] = k;
    }
    sortvector2(m, values, index);
    double s = 0;
    rankties(m, values, s);
    for (int k = 1; k <= m; ++k) ranks[r][static_cast<int>(index[k])] = values[k];
    ties[r] = s;
  }
  const double e = static_cast<double>(m) * m * m - m;
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    double dsum = 0;
    for (int k = 1; k <= m; ++k) {
      const double diff = ranks[i][k] - ranks[j][k];
      dsum += diff * diff;
    }
    double rs = 0;
    if (e > 0) {
      const double fac = (1 - ties[i] / e) * (1 - ties[j] / e);
      if (fac != 0) rs = (1 - 6 / e * (dsum + (ties[i] + ties[j]) / 12)) / std::sqrt(fac);
    }
    d = 1 - rs;
    return true;
  });
}

void sim_rho(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, bool quiet)
{
  dist_rho(data, out, n, m, err, quiet);
  if (err == 0) oneminuscells(out, n);
}

// ---------------------------------------------------------------------------------------------
// Matrices the user supplies.

void dist_userdist(const TarrayDD& data, TarrayDD& out, int n, int)
{
  out = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = usercell(data, i, j);
}

void sim_userdist(const TarrayDD& data, TarrayDD& out, int n, int)
{
  out = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = -usercell(data, i, j);
}

void dist_usersim(const TarrayDD& data, TarrayDD& out, int n, int)
{
  out = newmatrix(n, n);
  const double top = usercell(data, 1, 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = top - usercell(data, i, j);
}

void sim_usersim(const TarrayDD& data, TarrayDD& out, int n, int)
{
  out = newmatrix(n, n);
  const double top = usercell(data, 1, 1);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out[i][j] = usercell(data, i, j) - top;
}
