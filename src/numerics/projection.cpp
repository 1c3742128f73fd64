#include "numerics/projection.h"

#include <algorithm>
#include <vector>

#include "numerics/cpudispatch.h"
#include "numerics/hotloops.h"

namespace {

// s[k] += sum over j of a[j] V[j][k], k = 1..nc (a and s 1-based).
inline __attribute__((always_inline)) void projectrow(const double* a, const TarrayDD& V, double* s, int N, int nc)
{
  int j = 1;
  // Four columns per sweep of the row's scores while none is skipped; each score still gets
  // its terms in column order.
  for (; j + 3 <= N; j += 4) {
    const double x0 = a[j], x1 = a[j + 1], x2 = a[j + 2], x3 = a[j + 3];
    if (x0 == 0 || x1 == 0 || x2 == 0 || x3 == 0) break;
    addfour(s, x0, V[j].data(), x1, V[j + 1].data(), x2, V[j + 2].data(), x3, V[j + 3].data(), 1, nc + 1);
  }
  for (; j <= N; ++j) {
    const double x = a[j];
    if (x == 0) continue;
    const double* v = V[j].data();
    for (int k = 1; k <= nc; ++k) s[k] += x * v[k];
  }
}

// scores[i] = sum over j of arr[i][j] V[j] for the rows i0..i1-1, the first nc columns of V.
QARN_VECTOR_CLONES
void projectrows(const RowMatrix& arr, const TarrayDD& V, RowMatrix& scores, int N, int nc, int i0, int i1)
{
  for (int i = i0; i < i1; ++i) projectrow(arr[i], V, scores[i], N, nc);
}

// The same for rows standardised from the selection's own values as they are taken, each value
// with the very operations that made the working data (so the scores have the same bits).
QARN_VECTOR_CLONES
void standardisedrows(const TarrayDD& data, const Standardised& form, const TarrayDD& V, RowMatrix& scores, int N, int nc,
                      int i0, int i1)
{
  std::vector<double> row(static_cast<std::size_t>(N) + 1);
  double* a = row.data();
  const double *mean = form.mean.data(), *f = form.f.data(), *s = form.s.data();
  for (int i = i0; i < i1; ++i) {
    const double* x = data[static_cast<std::size_t>(i)].data();
    for (int j = 1; j <= N; ++j) a[j] = x[j] - mean[j];
    if (form.correlation)
      for (int j = 1; j <= N; ++j) a[j] = a[j] * f[j] / s[j];
    if (form.times != 1)
      for (int j = 1; j <= N; ++j) a[j] *= form.times;
    projectrow(a, V, scores[i], N, nc);
  }
}

// Rows i0..M in blocks of ten million products each, threaded, with a stop check between blocks.
template <class Rows>
bool projectblocks(int M, int N, int nc, const Keepgoing& keepgoing, const Rows& rows)
{
  const double perrow = std::max(1.0, static_cast<double>(N) * nc);
  const int block = static_cast<int>(std::clamp(1e7 / perrow, 1.0, static_cast<double>(std::max(M, 1))));
  for (int i0 = 1; i0 <= M; i0 += block) {
    if (keepgoing && !keepgoing(static_cast<double>(i0 - 1) / M)) return false;
    const int i1 = std::min(M + 1, i0 + block);
    parallelranges(i0, i1, rows, perrow);
  }
  return true;
}

} // namespace

bool projectscores(const RowMatrix& arr, const TarrayDD& V, RowMatrix& scores, int M, int N, int nc, const Keepgoing& keepgoing)
{
  // Thousands of rows on hundreds of components take seconds.
  return projectblocks(M, N, nc, keepgoing, [&](int a, int b) { projectrows(arr, V, scores, N, nc, a, b); });
}

bool projectstandardised(const TarrayDD& data, const Standardised& form, const TarrayDD& V, RowMatrix& scores, int M, int N,
                         int nc, const Keepgoing& keepgoing)
{
  return projectblocks(M, N, nc, keepgoing, [&](int a, int b) { standardisedrows(data, form, V, scores, N, nc, a, b); });
}
