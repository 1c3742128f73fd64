/*
 * Computes the correlations between the columns of a table, with p values and optional permutation
 * p values, and shows them as a text grid or a plot. compute fills a Table pair by pair, calling
 * the helpers for moments, ranks and partial correlation; filltable and matrixplot only read that
 * Table. Vectors and matrices are indexed from 1, so element 0 is skipped wherever a raw pointer
 * or iterator is taken. A result that cannot be computed is MISSING_VALUE, while failures return
 * false with an error text. A keepgoing callback that answers false ends the work early, with
 * error left empty.
 */
#include "analyses/association/correlation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numeric>

#include "analyses/association/polyserial.h"
#include "graphics/grbasics.h"
#include "graphics/grdrawers.h"
#include "graphics/grshapes.h"
#include "graphics/grtext.h"
#include "numerics/descriptive.h"
#include "numerics/hotloops.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"
#include "numerics/twosampletests.h"
#include "workbench/cellgrid.h"

namespace correlation {

namespace {

// Compares exactly, without a tolerance, and answers true for n of 0 or 1. Callers test it before
// dividing by a spread, which would be 0 for such a column.
bool constant(const TarrayD& v, int n)
{
  for (int i = 2; i <= n; ++i)
    if (v[i] != v[1]) return false;
  return true;
}

// Both triangles get the value: filltable reads the lower one, matrixplot both.
void setpair(TarrayDD& m, int i, int j, double v) { m[i][j] = m[j][i] = v; }

// The power of two that brings deviations too large or small to be squared and summed to about 1
// (1 for ordinary ones); correlations do not depend on the scale.
double deviationscale(const TarrayD& v, int n, double mean)
{
  double big = 0;
  for (int i = 1; i <= n; ++i) big = std::max(big, std::fabs(v[i] - mean));
  return sumscale(big);
}

// The means of x[1..n] and y[1..n] and the sums of squares and products about them, of the
// deviations times fx and fy.
struct Moments {
  double mx = 0, my = 0, fx = 1, fy = 1, sxx = 0, syy = 0, sxy = 0;
};
Moments moments(const TarrayD& x, const TarrayD& y, int n)
{
  Moments m;
  m.mx = meanof(x.data() + 1, n);
  m.my = meanof(y.data() + 1, n);
  // The two scales may differ. They cancel in sxy / sqrt(sxx * syy), but sxy alone is in scaled
  // units, so anything compared with it must use the same fx and fy, as permutationp does.
  m.fx = deviationscale(x, n, m.mx);
  m.fy = deviationscale(y, n, m.my);
  for (int i = 1; i <= n; ++i) {
    const double dx = (x[i] - m.mx) * m.fx, dy = (y[i] - m.my) * m.fy;
    m.sxx += dx * dx;
    m.syy += dy * dy;
    m.sxy += dx * dy;
  }
  return m;
}

// Mid-ranks of v[1..n] and the sum of t^3 - t over its ties.
TarrayD midranks(const TarrayD& v, int n, double& ties)
{
  std::vector<int> idx(static_cast<std::size_t>(n));
  std::iota(idx.begin(), idx.end(), 1);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) { return v[a] < v[b]; });
  TarrayD r = newvector(n);
  ties = 0;
  // Each turn takes one run of equal values, at sorted positions a to b counted from 0. For 3, 5,
  // 5, 9 the two fives lie at 1 and 2, so both get rank (1 + 2) / 2 + 1 = 2.5 and add 8 - 2 = 6 to
  // ties; a single value adds 0.
  for (int a = 0; a < n;) {
    int b = a;
    while (b + 1 < n && v[idx[b + 1]] == v[idx[a]]) ++b;
    const double t = b - a + 1;
    ties += t * t * t - t;
    for (int k = a; k <= b; ++k) r[idx[k]] = (a + b) / 2.0 + 1;
    a = b + 1;
  }
  return r;
}

// Kendall's S = concordant - discordant pairs in O(n log n) for one arrangement of y given as
// dense ranks 1..m: the cases in the order of x, each counted against the cases of smaller x
// (earlier blocks of tied x) in a Fenwick tree of ranks.
class KendallS {
public:
  // The order of x is worked out once, because permutations rearrange only y. blockend holds the
  // position after each run of tied x: x = 2, 2, 5 gives 2 and 3. m must be the number of dense
  // ranks, since it sizes the tree.
  KendallS(const TarrayD& x, int n, int m) : n(n), m(m), order(static_cast<std::size_t>(n))
  {
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return x[a] < x[b]; });
    for (int a = 0; a < n;) {
      int b = a;
      while (b + 1 < n && x[order[static_cast<std::size_t>(b + 1)]] == x[order[static_cast<std::size_t>(a)]]) ++b;
      blockend.push_back(b + 1);
      a = b + 1;
    }
  }

  // scratch: 2 (m + 1) entries, the tree and the count of each rank inserted.
  long long operator()(const int* rank, std::vector<int>& scratch) const
  {
    // The object is not changed by a call and all working storage is the caller's, so threads may
    // share one KendallS if each brings its own scratch.
    std::fill(scratch.begin(), scratch.end(), 0);
    int* tree = scratch.data();
    int* equal = tree + m + 1;
    long long S = 0;
    int inserted = 0, start = 0;
    for (int end : blockend) {
      // Cases of tied x are compared only with the cases of smaller x.
      for (int k = start; k < end; ++k) {
        const int r = rank[order[static_cast<std::size_t>(k)]];
        int below = 0;
        // Sums the tree over ranks 1 to r - 1, the earlier cases with a smaller y.
        for (int i = r - 1; i > 0; i -= i & -i) below += tree[i];
        // Adds the cases below less those above, where above = inserted - below - equal. With 5
        // inserted, 2 below and 1 equal, 2 are above and the term is 4 + 1 - 5 = 0.
        S += 2 * below + equal[r] - inserted;
      }
      // Insertion waits until the whole block has been counted; merging the two loops would
      // compare cases of tied x with each other.
      for (int k = start; k < end; ++k) {
        const int r = rank[order[static_cast<std::size_t>(k)]];
        for (int i = r; i <= m; i += i & -i) ++tree[i];
        ++equal[r];
        ++inserted;
      }
      start = end;
    }
    return S;
  }

private:
  int n, m;
  std::vector<int> order;
  std::vector<int> blockend;
};

// Dense ranks 1..m of v[1..n] (equal values one rank).
TarrayI denseranks(const TarrayD& v, int n, int& m)
{
  // The values 7, 3, 7, 10 become 2, 1, 2, 3 with m = 3. Ranks must start at 1: a rank of 0 would
  // keep the update loop of the Fenwick tree from ever advancing.
  std::vector<double> s(v.begin() + 1, v.begin() + n + 1);
  std::sort(s.begin(), s.end());
  s.erase(std::unique(s.begin(), s.end()), s.end());
  m = static_cast<int>(s.size());
  TarrayI r = newivector(n);
  for (int i = 1; i <= n; ++i) r[i] = static_cast<int>(std::lower_bound(s.begin(), s.end(), v[i]) - s.begin()) + 1;
  return r;
}

QString number(double x)
{
  if (ismissing(x)) return QStringLiteral("NA");
  return QString::fromStdString(formatresult(x, 5, decimalseparator(), 2));
}

} // namespace

// Shuffles y against a fixed x and counts the arrangements at least as extreme as the observed
// one. The observed arrangement counts as one more, so 49 hits in 999 give 50 / 1000 = 0.05 and
// the result is never 0; with nperm of 0 it is 1. Returns MISSING_VALUE for fewer than two cases
// or a constant column, and -1, which no p value can equal, when keepgoing stops it.
double permutationp(const TarrayD& x, const TarrayD& y, int n, Statistic s, int nperm,
                    const std::function<bool(double)>& keepgoing)
{
  if (n < 2 || constant(x, n) || constant(y, n)) return MISSING_VALUE;
  TarrayD yp(y.begin(), y.begin() + n + 1);
  long long count = 0, lower = 0, upper = 0;
  const auto stop = [&](int rep) { return keepgoing && !keepgoing(static_cast<double>(rep) / nperm); };
  switch (s) {
  case Statistic::Pearson: {
    // Shuffling changes neither the means nor the sums of squares, so these are taken once and
    // only the sum of products is recomputed for each replicate.
    const Moments m = moments(x, y, n);
    TarrayD dx = newvector(n);
    for (int i = 1; i <= n; ++i) dx[i] = (x[i] - m.mx) * m.fx;
    // Rearrangements equal to the observed one up to rounding count as extreme.
    const double observed = std::fabs(m.sxy) - 1e-12 * std::sqrt(m.sxx * m.syy);
    for (int rep = 0; rep < nperm; ++rep) {
      if (stop(rep)) return -1;
      shuffle(yp, n, RandomStream::Library);
      double sum = 0;
      for (int i = 1; i <= n; ++i) sum += dx[i] * ((yp[i] - m.my) * m.fy);
      if (std::fabs(sum) >= observed) ++count;
    }
    return (count + 1.0) / (nperm + 1.0);
  }
  case Statistic::SpearmanD:
  case Statistic::SpearmanRs: {
    double sf = 0, sg = 0;
    // Ranking happens once: shuffling the mid-ranks of y is the same as ranking shuffled values,
    // and the tie sums stay as they are.
    const TarrayD rx = midranks(x, n, sf);
    TarrayD ry = midranks(y, n, sg);
    const double en = n, e = en * en * en - en;
    // A factor is 0 only when all values of a column are tied, which the check for constant
    // columns has already excluded, so rs can divide by its root.
    const double fac = (1 - sf / e) * (1 - sg / e);
    auto d = [&](const TarrayD& r) {
      double sum = 0;
      for (int i = 1; i <= n; ++i) sum += (rx[i] - r[i]) * (rx[i] - r[i]);
      return sum;
    };
    // Turns the sum of squared rank differences into the coefficient, corrected for ties. Without
    // ties and with n = 5, e is 120: D = 0 gives 1 and D = 40 gives 1 - 6 / 120 * 40 = -1.
    auto rs = [&](double D) { return (1 - 6 / e * (D + (sf + sg) / 12)) / std::sqrt(fac); };
    const double D = d(ry), tol = 1e-9 * e;
    for (int rep = 0; rep < nperm; ++rep) {
      if (stop(rep)) return -1;
      shuffle(ry, n, RandomStream::Library);
      const double Ds = d(ry);
      // An arrangement that ties with the observed D counts in both tails; tol keeps rounding in
      // the sums from deciding such ties.
      if (Ds <= D + tol) ++lower;
      if (Ds >= D - tol) ++upper;
      if (std::fabs(rs(Ds)) >= std::fabs(rs(D)) - 1e-12) ++count;
    }
    if (s == Statistic::SpearmanRs) return (count + 1.0) / (nperm + 1.0);
    // Two tails from the smaller one, as a probability.
    return std::min(1.0, 2 * (std::min(lower, upper) + 1.0) / (nperm + 1.0));
  }
  case Statistic::Kendall: {
    // The shuffles are drawn in order, a block of replicates at a time; their S values, the
    // costly part, are counted on the thread pool.
    int m = 0;
    TarrayI ry = denseranks(y, n, m);
    const KendallS S(x, n, m);
    std::vector<int> tree(2 * (static_cast<std::size_t>(m) + 1));
    // S is a whole number, so the comparison with it needs no rounding tolerance. Ties within x
    // and within y survive shuffling, so ordering by |S| is the same as ordering by |tau|.
    const long long observed = std::llabs(S(ry.data(), tree));
    const int block = 256;
    // The buffer is no larger than the run needs, and the inner maximum keeps its size positive
    // when nperm is 0 or less.
    std::vector<TarrayI> arrangements(static_cast<std::size_t>(std::min(block, std::max(nperm, 1))));
    std::atomic<long long> hits{0};
    for (int done = 0; done < nperm;) {
      // keepgoing is asked once per block, on the calling thread, so a stop takes effect only
      // after the current block of up to 256 replicates.
      if (stop(done)) return -1;
      const int size = std::min(block, nperm - done);
      for (int r = 0; r < size; ++r) {
        shuffle(ry, n, RandomStream::Library);
        // Each replicate is a copy, because the next shuffle continues from ry. As no random
        // number is drawn inside the parallel part, the result does not depend on how threads are
        // scheduled.
        arrangements[static_cast<std::size_t>(r)] = ry;
      }
      // A count in the tree of the ranks for each of the n values.
      parallelfor(size, [&](int r) {
        // The buffer outlives the call on its thread, and the last pair may have had another m, so
        // it is resized every time; KendallS clears it before use.
        thread_local std::vector<int> scratch;
        scratch.resize(2 * (static_cast<std::size_t>(m) + 1));
        if (std::llabs(S(arrangements[static_cast<std::size_t>(r)].data(), scratch)) >= observed) ++hits;
      }, 10.0 * n * std::log2(m + 2.0));
      done += size;
    }
    return (hits + 1.0) / (nperm + 1.0);
  }
  // Partial and Polyserial have no permutation test here; compute passes Pearson when it treats a
  // Partial request as a plain correlation.
  default:
    return MISSING_VALUE;
  }
}

// Correlates what is left of x and y after regressing both on columns 1 to count of z. Returns
// false only when the z columns are constant or linearly dependent. When x or y is itself
// explained by z it returns true with r and prob missing, so callers must check r as well.
bool parscorr(const TarrayD& x, const TarrayD& y, const TarrayDD& z, int n, int count, double& r, double& prob)
{
  r = prob = MISSING_VALUE;
  // A column less its mean, scaled by a power of two when its deviations are too large or small to
  // be squared and summed: the partial correlation depends on neither.
  auto centred = [n](auto value) {
    // Centring takes the place of an intercept column, so the basis q need only hold the z
    // columns.
    TarrayD v = newvector(n);
    for (int i = 1; i <= n; ++i) v[i] = value(i);
    const double m = meanof(v.data() + 1, n), f = deviationscale(v, n, m);
    for (int i = 1; i <= n; ++i) v[i] = (v[i] - m) * f;
    return v;
  };
  auto dot = [n](const TarrayD& a, const TarrayD& b) {
    double s = 0;
    for (int i = 1; i <= n; ++i) s += a[i] * b[i];
    return s;
  };
  // The intercept and z by Gram-Schmidt on the centred columns: a column that its predecessors
  // explain up to rounding (relative to its own size) makes the system singular.
  std::vector<TarrayD> q;
  for (int c = 1; c <= count; ++c) {
    TarrayD v = centred([&](int i) { return z[i][c]; });
    const double size = std::sqrt(dot(v, v));
    // The second pass removes the remainder that rounding leaves in the first when columns are
    // nearly parallel.
    for (int pass = 0; pass < 2; ++pass)
      for (const TarrayD& u : q) {
        const double a = dot(u, v);
        for (int i = 1; i <= n; ++i) v[i] -= a * u[i];
      }
    const double left = std::sqrt(dot(v, v));
    if (size == 0 || left <= 1e-10 * size) return false;
    // Unit length lets the later projections use the plain dot product as their coefficient, with
    // no division.
    for (int i = 1; i <= n; ++i) v[i] /= left;
    q.push_back(std::move(v));
  }
  auto residual = [&](const TarrayD& w) {
    TarrayD e = centred([&](int i) { return w[i]; });
    for (int pass = 0; pass < 2; ++pass)
      for (const TarrayD& u : q) {
        const double a = dot(u, e);
        for (int i = 1; i <= n; ++i) e[i] -= a * u[i];
      }
    return e;
  };
  const TarrayD ex = residual(x), ey = residual(y);
  // These are squared lengths, so the limit of 1e-20 below corresponds to the relative 1e-10
  // applied to the lengths of the z columns.
  const double sxx = dot(ex, ex), syy = dot(ey, ey);
  const TarrayD cx = centred([&](int i) { return x[i]; }), cy = centred([&](int i) { return y[i]; });
  // A variable that the others explain completely has no partial correlation.
  if (sxx <= 1e-20 * dot(cx, cx) || syy <= 1e-20 * dot(cy, cy)) return true;
  r = dot(ex, ey) / std::sqrt(sxx * syy);
  const double df = n - count - 2;
  // Without a degree of freedom left, r is still returned and only prob stays missing.
  if (df >= 1) {
    const double u = 1 - r * r;
    // The last argument is df / (df + t * t) with t * t = r * r * df / u. For df = 7 and r = 0.5,
    // t * t is 2.333 and the argument 7 / 9.333 = 0.75. When r reaches 1 in size, or passes it by
    // rounding, u is not positive and prob is 0.
    prob = u > 0 ? incompletebeta(df / 2, 0.5, df / (df + r * r * df / u)) : 0.0;
  }
  return true;
}

// Takes one of three routes. Partial with three or more columns fills gaps with column means and
// controls each pair for all other columns; Polyserial accepts exactly two columns; the rest drop
// incomplete rows separately for each pair. After a false return the Table may be partly filled
// and should not be shown.
bool compute(const TarrayDD& a, int M, int N, Statistic s, bool permutation, Table& t, std::string& error,
             const std::function<bool(double)>& keepgoing)
{
  t = Table();
  t.N = N;
  t.rvals = t.pvals = newmatrix(N, N);
  // Starting from missing makes pairs without a permutation test show as NA.
  t.ppvals = TarrayDD(static_cast<std::size_t>(N) + 1, TarrayD(static_cast<std::size_t>(N) + 1, MISSING_VALUE));
  error.clear();
  // The pairs in the order visited: the share done within the pair of index `done` (0-based).
  const double pairs = N * (N - 1.0) / 2;
  int pair = 0;
  // Maps the progress of one pair to that of the table: with 4 columns there are 6 pairs, and half
  // way through the third the share is (2 + 0.5) / 6 = 0.417. An empty function is passed on when
  // there is no callback, so callees can test for it.
  const auto inpair = [&keepgoing, pairs](int done) -> std::function<bool(double)> {
    if (!keepgoing) return {};
    return [&keepgoing, pairs, done](double f) { return keepgoing((done + f) / pairs); };
  };

  if (s == Statistic::Partial && N >= 3) {
    // Works on a copy, so the imputed means never reach the caller's data.
    TarrayDD m = newmatrix(M, N);
    for (int c = 1; c <= N; ++c) {
      int known = 0;
      for (int i = 1; i <= M; ++i) {
        m[i][c] = a[i][c];
        if (ismissing(a[i][c])) t.imputed = true;
        else ++known;
      }
      // A column with no known value has no mean to fill in, so the whole table fails.
      if (known == 0) {
        error = "Some pair of columns contains too many missing values";
        return false;
      }
    }
    fillmissingmeans(m);
    TarrayD x = newvector(M), y = newvector(M);
    TarrayDD z = newmatrix(M, N - 2);
    for (int i = 1; i <= N; ++i)
      for (int j = 1; j < i; ++j) {
        if (keepgoing && !keepgoing(pair++ / pairs)) return false;
        for (int row = 1; row <= M; ++row) {
          x[row] = m[row][i];
          y[row] = m[row][j];
          // k numbers the remaining columns without gaps, filling z from 1 to N - 2.
          for (int c = 1, k = 0; c <= N; ++c)
            if (c != i && c != j) z[row][++k] = m[row][c];
        }
        double r = 0, p = 0;
        if (!parscorr(x, y, z, M, N - 2, r, p)) {
          // One message for the table, however many pairs it concerns.
          t.warning = "Error in Gauss - singular matrix";
          r = p = MISSING_VALUE;
        }
        setpair(t.rvals, i, j, r);
        setpair(t.pvals, i, j, p);
      }
    return true;
  }

  if (s == Statistic::Polyserial) {
    if (N != 2) {
      error = "Polyserial correlation supported for two columns only";
      return false;
    }
    // The vectors start with a placeholder at index 0, so the pushed values begin at 1 and
    // highindex gives their number.
    TarrayD x(1, 0.0), y(1, 0.0);
    for (int row = 1; row <= M; ++row)
      if (!ismissing(a[row][1]) && !ismissing(a[row][2])) {
        x.push_back(a[row][1]);
        y.push_back(a[row][2]);
      }
    const int n = highindex(x);
    if (n < 3) {
      error = "The columns contain too few non-missing values";
      return false;
    }
    double rho = 0, p = 0;
    // A failed estimate is shown as NA and is not an error of the table.
    if (!polyserial::estimate(x, y, n, rho, p)) rho = p = MISSING_VALUE;
    setpair(t.rvals, 2, 1, rho);
    setpair(t.pvals, 2, 1, p);
    return true;
  }

  // Partial gets this far only with fewer than three columns, where there is nothing to control
  // for and it equals Pearson.
  const bool pearson = s == Statistic::Pearson || s == Statistic::Partial;
  TarrayD x = newvector(M), y = newvector(M);
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j < i; ++j) {
      const std::function<bool(double)> within = inpair(pair++);
      if (within && !within(0)) return false;
      // The share done within this pair: Kendall's pairs of cases, then the permutations.
      const auto part = [&within](double from, double to) -> std::function<bool(double)> {
        // Captures within by reference, so the returned function must not outlive this turn of the
        // loop. A stretch from 0.5 to 1 turns a share of 0.5 into 0.75.
        if (!within) return {};
        return [&within, from, to](double f) { return within(from + (to - from) * f); };
      };
      int n = 0;
      for (int row = 1; row <= M; ++row)
        if (!ismissing(a[row][i]) && !ismissing(a[row][j])) {
          ++n;
          x[n] = a[row][i];
          y[n] = a[row][j];
        }
      // A pair with too few complete rows fails the whole table, unlike a constant column, which
      // only leaves its own pair missing.
      if (n < 3) {
        error = "Some pair of columns contains too many missing values";
        return false;
      }
      double stat = MISSING_VALUE, p = MISSING_VALUE;
      // A constant column correlates with nothing: not computable rather than r = 0.
      if (!constant(x, n) && !constant(y, n)) {
        // x and y are buffers of M rows reused for every pair, with old values beyond n, so the
        // callees get copies cut to n.
        TarrayD xs(x.begin(), x.begin() + n + 1), ys(y.begin(), y.begin() + n + 1);
        if (pearson) {
          const Moments m = moments(x, y, n);
          stat = m.sxy / std::sqrt(m.sxx * m.syy);
          const double df = n - 2;
          // The added 1e-10 keeps the denominator from being 0 at a correlation of exactly 1 or
          // -1, and the maximum keeps the square root below from a negative argument.
          const double f = std::max(0.0, df / ((1.0000000001 - stat) * (stat + 1.0000000001)));
          const double tt = stat * std::sqrt(f);
          p = incompletebeta(df / 2, 0.5, df / (df + tt * tt));
        } else if (s == Statistic::Kendall) {
          double z = 0;
          if (!kendallcorrelation(xs, ys, n, stat, z, p, part(0, permutation ? 0.5 : 1))) return false;
        } else {
          double D = 0, zd = 0, probd = 0, rs = 0, probrs = 0;
          spearman(xs, ys, n, D, zd, probd, rs, probrs);
          if (s == Statistic::SpearmanD) {
            stat = D;
            p = probd;
          } else {
            stat = rs;
            p = probrs;
            if (n <= 9) spearmanexact(xs, ys, n, p);
          }
        }
        if (permutation) {
          const double q = permutationp(xs, ys, n, pearson ? Statistic::Pearson : s, permutations,
                                        part(s == Statistic::Kendall ? 0.5 : 0, 1));
          // Only a stop by keepgoing yields exactly -1, so the comparison is exact.
          if (q == -1) return false;
          setpair(t.ppvals, i, j, q);
          t.haveperm = true;
        }
      }
      setpair(t.rvals, i, j, stat);
      setpair(t.pvals, i, j, p);
    }
  return true;
}

void filltable(CellGrid& grid, const Table& t, const QStringList& names, Format f, bool bonferroni)
{
  const int N = t.N;
  CellGridUpdate update(grid);
  labelsquaregrid(grid, names.mid(0, N));
  // The number of pairs is the Bonferroni factor: 5 columns give 10, so p = 0.03 becomes 0.3 and p
  // = 0.2 is capped at 1.
  const double factor = N * (N - 1) / 2.0;
  for (int i = 1; i <= N; ++i)
    for (int j = 1; j < i; ++j) {
      const double s = t.rvals[i][j];
      double p = t.pvals[i][j], q = t.ppvals[i][j];
      if (bonferroni) {
        // Missing values are tested before scaling so that they still reach number unchanged and
        // print as NA.
        if (!ismissing(p)) p = std::min(1.0, p * factor);
        if (!ismissing(q)) q = std::min(1.0, q * factor);
      }
      QString below, above;
      // A missing statistic makes both cells NA, whatever the format asks for.
      if (ismissing(s)) {
        below = above = QStringLiteral("NA");
      } else {
        switch (f) {
        case Format::StatAndP:
          below = number(s);
          above = number(p);
          break;
        case Format::Stat:
          below = above = number(s);
          break;
        case Format::P:
          below = above = number(p);
          break;
        case Format::Permutation:
          below = above = number(q);
          break;
        }
      }
      // Row i, column j lies below the diagonal, since j is less than i. Only StatAndP puts
      // different texts in the two triangles.
      grid.setCell(i, j, below);
      grid.setCell(j, i, above);
    }
}

// Draws each pair in a unit cell, with column i from x = i - 1 to i and row k from y = N - k to N
// - k + 1, so that row 1 is at the top. Cells above the diagonal are always considered, while
// o.lower and o.diagonal switch on the others.
void matrixplot(grcontextP grc, const Table& t, const QStringList& names, const PlotOptions& o)
{
  grclear(grc);
  grc->axes = true;
  const int N = t.N;
  for (int i = 1; i <= N; ++i) graddtoplabel(grc, i - 0.5, N - 1, 10, 0xFF000000, names.value(i - 1));
  grc->xlabels = true;
  grc->M = 0;
  grc->ylabels = true;
  grc->N = N;
  grc->xlabeloffset = N - 0.5;
  grc->ylabelstringlist = names.mid(0, N);
  grc->colorscale = true;
  grc->colorscalemin = -1;
  grc->colorscalemax = 1;
  grc->colorscheme = 4;
  grc->filledpoly = true;
  grc->grid = true;
  grsetscale(grc);
  const double factor = N * (N - 1) / 2.0;
  for (int i = 1; i <= N; ++i)
    for (int k = 1; k <= N; ++k) {
      // The diagonal is set to 1 here, because compute stores no value for it.
      const double v = k == i ? 1.0 : t.rvals[i][k];
      if (ismissing(v) || (k == i && !o.diagonal) || (k > i && !o.lower)) continue;
      double b = k == i ? 0.0 : t.pvals[i][k];
      // A missing p counts as 1 and so as not significant: the cell is crossed out, left empty or
      // left without a grey background, depending on the mode.
      if (ismissing(b)) b = 1;
      if (o.bonferroni) b = std::min(1.0, b * factor);
      const double cx = i - 0.5, cy = N - k + 0.5;
      // Mode 3 puts grey behind cells under 0.05, mode 1 crosses out those above it and mode 2
      // skips them. The marks are added before the circle or ellipse of the cell.
      if (o.significance == 3 && b < 0.05) {
        graddrect(grc, i - 0.95, N - k + 0.05, i - 0.05, N - k + 0.95, 1, 0xFFD3D3D3, false);
      } else if (o.significance == 1 && b > 0.05) {
        graddline(grc, i - 0.8, N - k + 0.2, i - 0.2, N - k + 0.8, 3, 0xFF000000, TStrokeDash::Solid, -1);
        graddline(grc, i - 0.8, N - k + 0.8, i - 0.2, N - k + 0.2, 3, 0xFF000000, TStrokeDash::Solid, -1);
      } else if (o.significance == 2 && b > 0.05) {
        continue;
      }
      if (!o.ellipses) {
        // Spearman's D lies far outside -1..1: its circles follow the raw value beyond their cells.
        graddcolcircle(grc, cx, cy, 0.45 * std::fabs(v), v, 2, false);
      } else if (v > 0.9999) {
        graddline(grc, i - 0.8, N - k + 0.2, i - 0.2, N - k + 0.8, 2, grcolormap(grc, 1), TStrokeDash::Solid, 2);
      } else if (v < -0.9999) {
        graddline(grc, i - 0.8, N - k + 0.8, i - 0.2, N - k + 0.2, 2, grcolormap(grc, -1), TStrokeDash::Solid, 2);
      } else if (v >= 0) {
        // The second axis narrows as the correlation grows: v = 0 gives a circle, and v = 0.6
        // gives 0.45 * sqrt(0.4 / 1.6) = 0.225, half the first axis. Negative values mirror this
        // with the opposite tilt.
        graddellipse(grc, cx, cy, 0.45, 0.45 * std::sqrt((1 - v) / (1 + v)), M_PI / 4, 1, grcolormap(grc, v), TStrokeDash::Solid, 0,
                     false, false);
      } else {
        graddellipse(grc, cx, cy, 0.45, 0.45 * std::sqrt((1 + v) / (1 - v)), -M_PI / 4, 1, grcolormap(grc, v), TStrokeDash::Solid, 0,
                     false, false);
      }
    }
  // Sets the limits to exactly 0 to N on both axes once all shapes are in, so that the cells fill
  // the plot, and then rescales.
  grc->xscalestart = grc->yscalestart = 0;
  grc->xscaleend = grc->yscaleend = N;
  grsetscale(grc);
}

} // namespace correlation
