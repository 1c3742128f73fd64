#include "numerics/anosimrank.h"

#include "numerics/sorting.h"

void rankmatrix(TarrayDD& d, int n)
{
  const int M = n * (n - 1) / 2;
  TarrayD values = newvector(M), position = newvector(M);
  int c = 0;
  for (int k = 2; k <= n; ++k)
    for (int l = 1; l < k; ++l) {
      ++c;
      values[c] = d[k][l];
      position[c] = c;
    }
  sortvector2(M, values, position);
  double ties = 0;
  rankties(M, values, ties);
  // Position p (1-based, row by row) belongs to row k, column l.
  TarrayI rowof = newivector(M), colof = newivector(M);
  c = 0;
  for (int k = 2; k <= n; ++k)
    for (int l = 1; l < k; ++l) {
      ++c;
      rowof[c] = k;
      colof[c] = l;
    }
  for (int i = 1; i <= M; ++i) {
    const int p = static_cast<int>(position[i]);
    d[rowof[p]][colof[p]] = values[i];
  }
}

void anosimR(const TarrayDD& r, const TarrayI& g, int n, int nw, int nb, double& rb, double& rw, double ranksum)
{
  double sw = 0;
  for (int j = 2; j <= n; ++j)
    for (int k = 1; k < j; ++k)
      if (g[j] == g[k]) sw += r[j][k];
  rb = (ranksum - sw) / nb;
  rw = nw == 0 ? 0.0 : sw / nw;
}
