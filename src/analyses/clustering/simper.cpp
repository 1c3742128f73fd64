/*
 * Splits the average dissimilarity between rows of different groups into one term per variable and
 * ranks the variables by it. compute first makes the rows' sums and lengths, the denominators
 * simpdissim needs, then adds up the terms over the pairs of rows, divides by the number of pairs
 * and sorts. Vectors are read from index 1, except rank, which starts at 0 but holds variable
 * numbers from 1.
 */
#include "analyses/clustering/simper.h"

#include <algorithm>
#include <cmath>

#include "numerics/binaryscale.h"
#include "numerics/sorting.h"

namespace simper {

double simpdissim(Measure m, const TarrayDD& x, const TarrayD& S, const TarrayD& L, int j, int k, int i)
{
  const double a = x[j][i], b = x[k][i];
  switch (m) {
  // Two rows that sum to 0 give 0 instead of 0/0. Values 6 and 2 in rows that each sum to 10 give
  // 100 * 4 / 20 = 20.
  case BrayCurtis: return S[j] + S[k] == 0 ? 0.0 : 100 * std::fabs(a - b) / (S[j] + S[k]);
  case Euclidean: return (a - b) * (a - b);
  case Cosine: return !(L[j] > 0) || !(L[k] > 0) ? 0.0 : a / L[j] * (b / L[k]);
  case Chord: {
    if (!(L[j] > 0) || !(L[k] > 0)) return 0.0;
    const double d = a / L[j] - b / L[k];
    return d * d;
  }
  }
  return 0;
}

Result compute(const TarrayDD& x, int m, int n, const TarrayI& groups, int ngroup, Measure measure, bool pool, int g, int h,
               const std::function<bool(double)>& keepgoing)
{
  // The rows' sums and Euclidean lengths, the lengths from the values times a power of two near
  // their size (their squares would overflow or vanish at the ends of the range).
  TarrayD S = newvector(m), L = newvector(m);
  for (int r = 1; r <= m; ++r) {
    double big = 0;
    for (int i = 1; i <= n; ++i) {
      S[r] += x[r][i];
      big = std::max(big, std::fabs(x[r][i]));
    }
    const double f = binaryscale(big);
    double q = 0;
    for (int i = 1; i <= n; ++i) q += (x[r][i] * f) * (x[r][i] * f);
    L[r] = std::sqrt(q) / f;
  }
  Result res;
  res.average = newvector(n);
  double pairs = 0;
  // The share done: rows passed over all the pairs of groups compared.
  const double passes = pool ? ngroup * (ngroup - 1) / 2.0 : 1;
  // Four groups make 6 passes; halfway through the third, the share reported is 2.5 / 6.
  double passed = 0;
  auto between = [&](int gr, int hr) {
    for (int r = 1; r <= m; ++r) {
      // Once stopped, the remaining pairs of groups end here at their first row.
      if (res.stopped) return;
      if (keepgoing && !keepgoing((passed + static_cast<double>(r) / m) / passes)) {
        res.stopped = true;
        return;
      }
      if (groups[r] != gr) continue;
      for (int s = 1; s <= m; ++s) {
        if (groups[s] != hr) continue;
        ++pairs;
        for (int i = 1; i <= n; ++i) res.average[i] += simpdissim(measure, x, S, L, r, s, i);
      }
    }
    passed += 1;
  };
  if (pool) {
    for (int a = 2; a <= ngroup; ++a)
      for (int b = 1; b < a; ++b) between(a, b);
  } else {
    between(g, h);
  }
  // A stopped result has undivided sums in average and an empty rank, so callers must check
  // stopped first.
  if (res.stopped) return res;
  for (int i = 1; i <= n; ++i) {
    if (pairs > 0) res.average[i] /= pairs;
    res.delta += res.average[i];
  }
  TarrayD key = newvector(n), number = newvector(n);
  for (int i = 1; i <= n; ++i) {
    // The sign is turned so that an ascending sort puts the largest average first, with the
    // variable numbers carried along.
    key[i] = -res.average[i];
    number[i] = i;
  }
  sortvector2(n, key, number);
  for (int p = 1; p <= n; ++p) res.rank.push_back(static_cast<int>(number[p]));
  return res;
}

double meanabund(const TarrayDD& x, int m, const TarrayI& groups, int i, int group)
{
  double s = 0;
  int c = 0;
  for (int r = 1; r <= m; ++r)
    if (groups[r] == group) {
      s += x[r][i];
      ++c;
    }
  return c == 0 ? 0.0 : s / c;
}

} // namespace simper
