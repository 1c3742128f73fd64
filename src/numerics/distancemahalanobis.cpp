#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/distanceinternal.h"
#include "numerics/distances.h"
#include "numerics/linsolve.h"

using namespace distanceinternal;

// The covariance matrix is inverted once; each pair then costs m^2 over its common columns, and
// a sum over fewer than m columns is rescaled to m like Euclidean.
void dist_mahalanobis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing)
{
  Poll poll(keepgoing, err);
  // The distance does not change when a column is scaled: each column's deviations from its mean
  // are taken times the power of two that brings the largest of them near 1, so that the
  // covariances of data beyond about 1e154 or below 1e-154 neither overflow nor vanish.
  TarrayD mean = newvector(m), unit = newvector(m);
  for (int k = 1; k <= m; ++k) {
    mean[k] = columnmeanknown(data, k, n);
    double big = 0;
    for (int r = 1; r <= n; ++r)
      if (!ismissing(data[r][k])) big = std::max(big, std::fabs(data[r][k] - mean[k]));
    unit[k] = binaryscale(big);
  }
  TarrayDD inverse = newmatrix(m, m);
  for (int a = 1; a <= m; ++a) {
    // Hundreds of columns over thousands of rows take seconds.
    if (!poll(0)) return;
    for (int b = a; b <= m; ++b) {
      double s = 0;
      int count = 0;
      for (int r = 1; r <= n; ++r) {
        const double x = data[r][a], y = data[r][b];
        if (ismissing(x) || ismissing(y)) continue;
        s += (x - mean[a]) * unit[a] * ((y - mean[b]) * unit[b]);
        ++count;
      }
      // Columns known together in fewer than two rows have no covariance; 0 lets the inversion
      // report the matrix as singular.
      inverse[a][b] = inverse[b][a] = count > 1 ? s / (count - 1) : 0;
    }
  }
  TarrayDD rhs = newmatrix(m, 1);
  int gaussErr = 0;
  Gauss(inverse, m, rhs, 1, gaussErr);
  if (gaussErr != 0) {
    err = 1;
    return;
  }

  out = newmatrix(n, n);
  std::vector<int> common(static_cast<std::size_t>(m));
  TarrayD delta = newvector(m);
  symmetricpairs(out, n, [&](int i, int j, double& d) {
    const TarrayD& x = data[i];
    const TarrayD& y = data[j];
    int count = 0;
    for (int k = 1; k <= m; ++k) {
      if (ismissing(x[k]) || ismissing(y[k])) continue;
      common[static_cast<std::size_t>(count++)] = k;
      delta[k] = (y[k] - x[k]) * unit[k];
    }
    if (count == 0) {
      fail(err, false, kNoCommonValues);
      return false;
    }
    double q = 0;
    for (int a = 0; a < count; ++a) {
      const int k = common[static_cast<std::size_t>(a)];
      double v = 0;
      for (int b = 0; b < count; ++b) {
        const int p = common[static_cast<std::size_t>(b)];
        v += delta[p] * inverse[p][k];
      }
      q += v * delta[k];
    }
    d = std::sqrt(m * q / count);
    return true;
  }, poll);
}

void sim_mahalanobis(const TarrayDD& data, TarrayDD& out, int n, int m, int& err, const Keepgoing& keepgoing)
{
  dist_mahalanobis(data, out, n, m, err, keepgoing);
  if (err == 0) negatecells(out, n, err, keepgoing);
}
