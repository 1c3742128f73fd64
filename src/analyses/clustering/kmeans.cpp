#include "analyses/clustering/kmeans.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <vector>

namespace kmeans {

int distinctnonzero(const TarrayDD& data, int n, int d)
{
  std::set<std::vector<double>> rows;
  for (int i = 1; i <= n; ++i) {
    std::vector<double> row(data[static_cast<std::size_t>(i)].begin() + 1,
                            data[static_cast<std::size_t>(i)].begin() + 1 + d);
    if (std::any_of(row.begin(), row.end(), [](double v) { return v != 0; })) rows.insert(std::move(row));
  }
  return static_cast<int>(rows.size());
}

Result compute(const TarrayDD& data, int n, int d, int nc, const std::function<int(int)>& seed)
{
  Result res;
  const auto D = static_cast<std::size_t>(d), K = static_cast<std::size_t>(nc), Nn = static_cast<std::size_t>(n);
  auto sqdist = [&](std::size_t i, const std::vector<double>& centre) {
    double s = 0;
    const TarrayD& row = data[i];
    for (std::size_t j = 1; j <= D; ++j) {
      const double t = row[j] - centre[j];
      s += t * t;
    }
    return s;
  };
  // Centres as rows (nc x d) while computing.
  std::vector<std::vector<double>> z(K + 1, std::vector<double>(D + 1, 0.0)), zold = z;
  for (std::size_t k = 1; k <= K; ++k) {
    for (;;) {
      const auto r = static_cast<std::size_t>(seed(n)) + 1;
      double nearest = 1e300;
      for (std::size_t u = 1; u <= K; ++u) nearest = std::min(nearest, sqdist(r, z[u]));
      if (nearest != 0) {
        for (std::size_t j = 1; j <= D; ++j) z[k][j] = data[r][j];
        break;
      }
    }
  }
  std::vector<std::vector<double>> dist(K + 1, std::vector<double>(Nn + 1, 0.0));
  std::vector<int> c(Nn + 1, 0), cnew(Nn + 1, 0);
  std::vector<double> nr(K + 1);
  bool first = true;
  while (res.iterations < maxiterations) {
    ++res.iterations;
    for (std::size_t u = 1; u <= K; ++u)
      if (first || z[u] != zold[u])
        for (std::size_t i = 1; i <= Nn; ++i) dist[u][i] = sqdist(i, z[u]);
    first = false;
    zold = z;
    int changed = 0;
    for (std::size_t i = 1; i <= Nn; ++i) {
      double best = 1e40;
      int bu = 1;
      for (std::size_t u = 1; u <= K; ++u)
        if (dist[u][i] < best) {
          best = dist[u][i];
          bu = static_cast<int>(u);
        }
      cnew[i] = bu;
      if (bu != c[i]) ++changed;
    }
    c = cnew;
    // The centres move to the means of their rows; an emptied cluster keeps its centre.
    std::vector<std::vector<double>> sum(K + 1, std::vector<double>(D + 1, 0.0));
    std::fill(nr.begin(), nr.end(), 0.0);
    for (std::size_t i = 1; i <= Nn; ++i) {
      const auto u = static_cast<std::size_t>(c[i]);
      nr[u] += 1;
      for (std::size_t j = 1; j <= D; ++j) sum[u][j] += data[i][j];
    }
    for (std::size_t u = 1; u <= K; ++u)
      if (nr[u] > 0)
        for (std::size_t j = 1; j <= D; ++j) z[u][j] = sum[u][j] / nr[u];
    if (changed == 0) {
      res.converged = true;
      break;
    }
  }
  res.c = newivector(n);
  for (std::size_t i = 1; i <= Nn; ++i) res.c[i] = c[i];
  res.z = newmatrix(d, nc);
  for (std::size_t u = 1; u <= K; ++u)
    for (std::size_t j = 1; j <= D; ++j) res.z[j][u] = z[u][j];
  return res;
}

} // namespace kmeans
