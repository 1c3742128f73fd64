#include "analyses/clustering/mantel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numerics/binaryscale.h"
#include "numerics/hotloops.h"

namespace mantel {

namespace {
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
bool unit(double r) { return std::fabs(r) >= 1 - 1e-12; }
} // namespace

int findN(const Tmyarray& sel, int startrow, int endrow)
{
  for (int c = sel.numcolumns; c >= 1; --c)
    for (int i = startrow; i <= endrow; ++i)
      if (!ismissing(sel.arr[i][c])) return c;
  return 0;
}

QString readblocks(const Tmyarray& sel, Blocks& out)
{
  out = Blocks();
  const int rows = sel.numrows;
  if (rows < 6) return QStringLiteral("At least 6 rows required");
  if (sel.numgroups != 1) return QStringLiteral("One group column required");
  if (sel.numgroups1 != 2 && sel.numgroups1 != 3) return QStringLiteral("Two or three groups required");
  std::array<int, 4> size{};
  for (int i = 1; i <= rows; ++i)
    if (sel.group1nums[i] >= 1 && sel.group1nums[i] <= 3) ++size[static_cast<std::size_t>(sel.group1nums[i])];
  if (size[1] != size[2] || (size[3] != 0 && size[3] != size[1]))
    return QStringLiteral("The groups must have equal numbers of rows");
  // Group numbers follow first appearance, so consecutive blocks never step down; anything else
  // would pair rows of different groups as one object.
  for (int i = 2; i <= rows; ++i)
    if (sel.group1nums[i] < sel.group1nums[i - 1] || sel.group1nums[i] == MISSING_GROUP)
      return QStringLiteral("The groups must be consecutive blocks of rows");
  out.count = size[3] > 0 ? 3 : 2;
  out.M = size[1];
  for (int k = 0; k < out.count; ++k) {
    const int first = k * out.M + 1, last = (k + 1) * out.M;
    const int N = findN(sel, first, last);
    if (N == 0) return QStringLiteral("Group %1 holds no known values").arg(k + 1);
    out.N[static_cast<std::size_t>(k)] = N;
    TarrayDD& d = out.data[static_cast<std::size_t>(k)];
    d = newmatrix(out.M, N);
    for (int i = 1; i <= out.M; ++i)
      for (int j = 1; j <= N; ++j) d[i][j] = sel.arr[first + i - 1][j];
    out.datatypes[static_cast<std::size_t>(k)] = sel.datatypes.mid(0, N);
  }
  return QString();
}

bool standardize(TarrayDD& c, int M, const std::function<bool(double)>& keepgoing)
{
  const double K = M * (M - 1) / 2.0;
  if (K < 2) return false;
  // The mean as R takes it, the running mean corrected by the mean of the deviations from it (a
  // running sum of values far from zero rounds away their spread), and the deviations times a
  // power of two near their size, whose squares neither overflow nor vanish at any scale. Five
  // passes over the lower triangle, asked every so many rows: thousands of rows are millions of
  // entries a pass.
  constexpr int every = 64, passes = 5;
  const auto going = [&](int pass, int i) {
    return !keepgoing || i % every != 0 || keepgoing((pass + static_cast<double>(i) / M) / passes);
  };
  double mean = 0, scale = 0;
  for (int i = 2; i <= M; ++i) {
    if (!going(0, i)) return false;
    for (int j = 1; j < i; ++j) {
      mean += c[i][j];
      scale = std::max(scale, std::fabs(c[i][j]));
    }
  }
  mean /= K;
  if (!std::isfinite(mean)) {
    mean = 0;
    for (int i = 2; i <= M; ++i) {
      if (!going(0, i)) return false;
      for (int j = 1; j < i; ++j) mean += c[i][j] / K;
    }
  }
  double deviation = 0, big = 0;
  for (int i = 2; i <= M; ++i) {
    if (!going(1, i)) return false;
    for (int j = 1; j < i; ++j) deviation += c[i][j] - mean;
  }
  mean += deviation / K;
  for (int i = 2; i <= M; ++i) {
    if (!going(2, i)) return false;
    for (int j = 1; j < i; ++j) big = std::max(big, std::fabs(c[i][j] - mean));
  }
  const double f = binaryscale(big);
  double ss = 0;
  for (int i = 2; i <= M; ++i) {
    if (!going(3, i)) return false;
    for (int j = 1; j < i; ++j) ss += ((c[i][j] - mean) * f) * ((c[i][j] - mean) * f);
  }
  const double sd = std::sqrt(ss / (K - 1));
  if (!(sd > 1e-12 * scale * f)) return false;
  for (int i = 2; i <= M; ++i) {
    if (!going(4, i)) return false;
    for (int j = 1; j < i; ++j) c[j][i] = c[i][j] = (c[i][j] - mean) * f / sd;
  }
  return true;
}

double matrixcorr(const TarrayDD& c1, const TarrayDD& c2, int M)
{
  double s = 0;
  for (int i = 2; i <= M; ++i)
    for (int j = 1; j < i; ++j) s += c1[i][j] * c2[i][j];
  return s / (M * (M - 1) / 2.0 - 1);
}

double partialcorr(double r12, double r13, double r23)
{
  if (unit(r13) || unit(r23)) return nan;
  return (r12 - r13 * r23) / (std::sqrt(1 - r13 * r13) * std::sqrt(1 - r23 * r23));
}

bool test(const Standardised& s, int P, permtest::Runner& runner, Result& out)
{
  const int M = s.M;
  out = Result();
  out.P = P;
  out.partial = s.partial;
  const double r12 = matrixcorr(s.z1, s.z2, M);
  const double r13 = s.partial ? matrixcorr(s.z1, s.z3, M) : 0;
  const double r23 = s.partial ? matrixcorr(s.z2, s.z3, M) : 0;
  out.R = s.partial ? partialcorr(r12, r13, r23) : r12;
  if (std::isnan(out.R)) {
    out.p = nan;
    return true;
  }
  // Matrix 1 as a full block read through the relabelling; 2 and 3 as their lower triangles in
  // the order the loop visits them.
  // Copies of thousands of rows, asked every so many rows: their pages are first touched here.
  const std::size_t m = static_cast<std::size_t>(M);
  const LargeBlock full = largeblock(std::max<std::size_t>(1, m * m));
  std::vector<double> low2, low3;
  low2.reserve(m * (m - 1) / 2);
  if (s.partial) low3.reserve(m * (m - 1) / 2);
  for (int i = 1; i <= M; ++i) {
    if (i % 64 == 0 && runner.cancelled()) return false;
    for (int j = 1; j <= M; ++j) full[(i - 1) * m + (j - 1)] = i == j ? 0.0 : s.z1[i][j];
    if (i >= 2)
      for (int j = 1; j < i; ++j) {
        low2.push_back(s.z2[i][j]);
        if (s.partial) low3.push_back(s.z3[i][j]);
      }
  }
  const double divisor = M * (M - 1) / 2.0 - 1;
  std::vector<int> at(m);
  TarrayI index = newivector(M);
  for (int i = 1; i <= M; ++i) index[i] = i;
  int count = 0;
  // The product sums of matrix 1, read through the relabelling, with matrices 2 and 3. Four
  // partial sums each, since one running sum would wait on each addition before the next.
  auto products = [&](double& x12, double& x13) {
    double a[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
    const double* z2 = low2.data();
    const double* z3 = s.partial ? low3.data() : nullptr;
    for (std::size_t i = 1; i < m; ++i) {
      const double* row = &full[static_cast<std::size_t>(at[i]) * m];
      std::size_t j = 0;
      if (z3) {
        for (; j + 3 < i; j += 4, z2 += 4, z3 += 4)
          for (int u = 0; u < 4; ++u) {
            const double v = row[at[j + u]];
            a[u] += v * z2[u];
            b[u] += v * z3[u];
          }
        for (; j < i; ++j, ++z2, ++z3) {
          a[0] += row[at[j]] * z2[0];
          b[0] += row[at[j]] * z3[0];
        }
      } else {
        for (; j + 3 < i; j += 4, z2 += 4) {
          a[0] += row[at[j]] * z2[0];
          a[1] += row[at[j + 1]] * z2[1];
          a[2] += row[at[j + 2]] * z2[2];
          a[3] += row[at[j + 3]] * z2[3];
        }
        for (; j < i; ++j, ++z2) a[0] += row[at[j]] * z2[0];
      }
    }
    x12 = ((a[0] + a[1]) + (a[2] + a[3])) / divisor;
    x13 = ((b[0] + b[1]) + (b[2] + b[3])) / divisor;
  };
  const bool whole = runner.run(P, index, M, [&](int, const TarrayI& idx) {
    for (int i = 1; i <= M; ++i) at[static_cast<std::size_t>(i - 1)] = idx[i] - 1;
    double R = 0, r13p = 0;
    products(R, r13p);
    if (s.partial) R = partialcorr(R, r13p, r23);
    if (std::isnan(R) || permtest::atleast(R, out.R)) ++count;
  });
  if (!whole) return false;
  out.p = permtest::pvalue(count, P);
  return true;
}

} // namespace mantel
