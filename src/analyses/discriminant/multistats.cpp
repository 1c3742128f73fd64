#include "analyses/discriminant/multistats.h"

#include <algorithm>
#include <cmath>

#include "numerics/eigen.h"
#include "numerics/linsolve.h"
#include "workbench/readers.h"

namespace multistats {

bool hasmissing(const Tmyarray& sel)
{
  for (int i = 1; i <= sel.numrows; ++i)
    for (int j = 1; j <= sel.numcolumns; ++j)
      if (ismissing(sel.arr[i][j])) return true;
  return false;
}

void groupscatter(const TarrayDD& x, int n, int p, const TarrayI& g, int G, TarrayI& sizes, TarrayDD& means,
                  TarrayDD& W)
{
  sizes = newivector(G);
  means = newmatrix(G, p);
  W = newmatrix(p, p);
  for (int i = 1; i <= n; ++i) {
    const int k = g[i];
    if (k < 1 || k > G) continue;
    ++sizes[k];
    for (int j = 1; j <= p; ++j) means[k][j] += x[i][j];
  }
  for (int k = 1; k <= G; ++k)
    if (sizes[k] > 0)
      for (int j = 1; j <= p; ++j) means[k][j] /= sizes[k];
  TarrayD d = newvector(p);
  for (int i = 1; i <= n; ++i) {
    const int k = g[i];
    if (k < 1 || k > G) continue;
    for (int j = 1; j <= p; ++j) d[j] = x[i][j] - means[k][j];
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= p; ++b) W[a][b] += d[a] * d[b];
  }
}

bool eigen(TarrayDD a, int p, TarrayD& d, TarrayDD& v)
{
  int nrot = 0;
  d = newvector(p);
  v = newmatrix(p, p);
  if (!jacobieigen(a, p, d, v, nrot, false)) return false;
  sorteigen(d, v, p);
  return true;
}

bool singular(const TarrayD& d, int p)
{
  if (p < 1 || !(d[1] > 0)) return true;
  return d[p] <= 1e-10 * d[1];
}

bool invert(TarrayDD& a, int p)
{
  TarrayDD dummy = newmatrix(p, 1);
  int err = 0;
  Gauss(a, p, dummy, 1, err);
  return err == 0;
}

} // namespace multistats

namespace multistats {

bool cholesky(const TarrayDD& a, int p, TarrayDD& L, double& logdet)
{
  L = newmatrix(p, p);
  double big = 0;
  for (int j = 1; j <= p; ++j) big = std::max(big, a[j][j]);
  if (!(big > 0)) return false;
  logdet = 0;
  for (int j = 1; j <= p; ++j) {
    double s = a[j][j];
    for (int k = 1; k < j; ++k) s -= L[j][k] * L[j][k];
    if (!(s > 1e-12 * big)) return false;
    L[j][j] = std::sqrt(s);
    logdet += std::log(s);
    for (int i = j + 1; i <= p; ++i) {
      double t = a[i][j];
      for (int k = 1; k < j; ++k) t -= L[i][k] * L[j][k];
      L[i][j] = t / L[j][j];
    }
  }
  return true;
}

TarrayDD cholinverse(const TarrayDD& L, int p)
{
  // Columns of L^-1 by forward substitution, then L^-T L^-1.
  TarrayDD Li = newmatrix(p, p);
  for (int c = 1; c <= p; ++c)
    for (int i = c; i <= p; ++i) {
      double s = i == c ? 1 : 0;
      for (int k = c; k < i; ++k) s -= L[i][k] * Li[k][c];
      Li[i][c] = s / L[i][i];
    }
  TarrayDD inv = newmatrix(p, p);
  for (int i = 1; i <= p; ++i)
    for (int j = 1; j <= p; ++j) {
      double s = 0;
      for (int k = std::max(i, j); k <= p; ++k) s += Li[k][i] * Li[k][j];
      inv[i][j] = s;
    }
  return inv;
}

} // namespace multistats
