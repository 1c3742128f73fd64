#include "analyses/discriminant/multistats.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numerics/binaryscale.h"
#include "numerics/descriptive.h"
#include "numerics/eigen.h"
#include "numerics/linsolve.h"
#include "workbench/selectionreaders.h"

namespace multistats {

bool hasmissing(const Tmyarray& sel)
{
  for (int i = 1; i <= sel.numrows; ++i)
    for (int j = 1; j <= sel.numcolumns; ++j)
      if (ismissing(sel.arr[i][j])) return true;
  return false;
}

bool groupscatter(const TarrayDD& x, int n, int p, const TarrayI& g, int G, TarrayI& sizes, TarrayDD& means,
                  TarrayDD& W, const std::function<bool()>& stop)
{
  sizes = newivector(G);
  means = newmatrix(G, p);
  W = newmatrix(p, p);
  for (int i = 1; i <= n; ++i) {
    const int k = g[i];
    if (k < 1 || k > G) continue;
    ++sizes[k];
  }
  // Each group's means as meanof takes them (a running sum of values far from zero rounds away
  // their spread).
  std::vector<std::vector<double>> values(static_cast<std::size_t>(G) + 1);
  for (int j = 1; j <= p; ++j) {
    if (stop && stop()) return false;
    for (auto& v : values) v.clear();
    for (int i = 1; i <= n; ++i)
      if (g[i] >= 1 && g[i] <= G) values[static_cast<std::size_t>(g[i])].push_back(x[i][j]);
    for (int k = 1; k <= G; ++k) {
      const auto& v = values[static_cast<std::size_t>(k)];
      means[k][j] = meanof(v.data(), static_cast<int>(v.size()));
    }
  }
  TarrayD d = newvector(p);
  // A hundred thousand rows of two hundred columns are seconds of products.
  const int every = std::max(1, (1 << 22) / std::max(p * p, 1));
  for (int i = 1; i <= n; ++i) {
    if (stop && i % every == 0 && stop()) return false;
    const int k = g[i];
    if (k < 1 || k > G) continue;
    for (int j = 1; j <= p; ++j) d[j] = x[i][j] - means[k][j];
    for (int a = 1; a <= p; ++a)
      for (int b = 1; b <= p; ++b) W[a][b] += d[a] * d[b];
  }
  return true;
}

TarrayD unitcolumns(TarrayDD& x, int n, int p, bool centre)
{
  TarrayD units = newvector(p);
  for (int j = 1; j <= p; ++j) {
    const double mean = centre ? columnmeanknown(x, j, n) : 0;
    double big = 0;
    for (int i = 1; i <= n; ++i) {
      x[i][j] -= mean;
      if (std::isfinite(x[i][j])) big = std::max(big, std::fabs(x[i][j]));
    }
    const double unit = binaryscale(big);
    for (int i = 1; i <= n; ++i) x[i][j] *= unit;
    units[j] = unit;
  }
  return units;
}

bool eigen(TarrayDD a, int p, TarrayD& d, TarrayDD& v)
{
  int nrot = 0;
  d = newvector(p);
  v = newmatrix(p, p);
  if (!jacobieigen(a, p, d, v, nrot)) return false;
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
  logdet = 0;
  for (int j = 1; j <= p; ++j) {
    double s = a[j][j];
    for (int k = 1; k < j; ++k) s -= L[j][k] * L[j][k];
    // The pivot is the variance of variable j left by the variables before it: negligible beside
    // its own variance (a variable that the others determine), not beside the largest variance of
    // all, beside which a variable of a small scale would pass for a constant.
    if (!(s > 1e-12 * a[j][j])) return false;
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

} // namespace multistats
