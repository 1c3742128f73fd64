/*
 * Tests five numerical helpers: varimax rotation, ranking of distance matrices, the ANOSIM rank
 * means, convex hulls and random tables with fixed margins. Results are held against tabulated
 * values where these exist, and otherwise against properties that must hold, such as kept
 * communalities, kept margins or a slow reference walk for the hull. Vectors and matrices are
 * 1-based, which is why the literals begin with a 0 that is not data. The random tests set a seed
 * first, and randomtable carries state between calls in variables owned by the caller.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "numerics/anosimrank.h"
#include "numerics/convexhull.h"
#include "numerics/random.h"
#include "numerics/randomtable.h"
#include "numerics/varimax.h"

#include "numerics/helpers.inc"

namespace {

constexpr double M = MISSING_VALUE;

// Copies a flat row-by-row list into a 1-based m by n matrix; with n = 3, element (2, 1) comes
// from flat[3]. The list must hold at least m * n values.
TarrayDD fromRows(int m, int n, const std::vector<double>& flat)
{
  TarrayDD a = newmatrix(m, n);
  for (int i = 1; i <= m; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = flat[static_cast<size_t>((i - 1) * n + (j - 1))];
  return a;
}

TEST(Varimax, MatchesRUpToSignAndOrder)
{
  for (const auto& c : kVarimax) {
    TarrayDD a = fromRows(c.nv, c.nf, c.a), T = newmatrix(c.nf, c.nf);
    // varimax rotates a in place, so the original loadings are kept for the checks below.
    const TarrayDD a0 = a;
    TarrayD h = newvector(c.nv);
    varimax(c.nf, c.nv, a, T, h);
    const TarrayDD r = fromRows(c.nv, c.nf, c.rotated);
    // Each of our columns matches some column of R's up to sign; the rotation stops within a
    // degree of the optimum, so loadings agree to a few hundredths.
    for (int j = 1; j <= c.nf; ++j) {
      // For each column, worst is the largest difference from one signed reference column and best
      // the smallest of these, so order and sign of the factors do not matter.
      double best = 1e9;
      for (int k = 1; k <= c.nf; ++k)
        for (int sign : {-1, 1}) {
          double worst = 0;
          for (int i = 1; i <= c.nv; ++i) worst = std::max(worst, std::fabs(a[i][j] - sign * r[i][k]));
          best = std::min(best, worst);
        }
      EXPECT_LT(best, 0.03) << "column " << j;
    }
    // a = a0 T and the communalities are kept (to the eight digits of the 1/sqrt(2) constant).
    for (int i = 1; i <= c.nv; ++i) {
      double s0 = 0, s1 = 0;
      for (int j = 1; j <= c.nf; ++j) {
        double v = 0;
        for (int k = 1; k <= c.nf; ++k) v += a0[i][k] * T[k][j];
        EXPECT_NEAR(a[i][j], v, 1e-12);
        s0 += a0[i][j] * a0[i][j];
        s1 += a[i][j] * a[i][j];
      }
      // The communality of a variable is its sum of squared loadings. An orthogonal rotation keeps
      // it, so h is compared with the sum before rotation and s1 with the same sum after it.
      EXPECT_NEAR(h[i], s0, 1e-12);
      EXPECT_NEAR(s1, s0, 1e-7);
    }
  }
}

TEST(Varimax, SingleFactorSimpleLoadingsAndZeroCommunality)
{
  // With a single factor there is nothing to rotate: loadings and sign stay, T is 1 and h is the
  // square, 0.64 for -0.8.
  TarrayDD a = fromRows(3, 1, {0.5, -0.8, 0.3}), T = newmatrix(1, 1);
  TarrayD h = newvector(3);
  varimax(1, 3, a, T, h);
  EXPECT_NEAR(a[2][1], -0.8, 1e-15);
  EXPECT_EQ(T[1][1], 1);
  EXPECT_NEAR(h[2], 0.64, 1e-15);

  a = fromRows(4, 2, {0.9, 0, 0.7, 0, 0, 0.8, 0, 0.6});
  // Each variable loads on one factor only, which is already the simplest structure; the rotation
  // must leave it unchanged to the last bit.
  const TarrayDD simple = a;
  T = newmatrix(2, 2);
  h = newvector(4);
  varimax(2, 4, a, T, h);
  EXPECT_EQ(a, simple);

  // A variable without loadings stays zero and does not spoil the others.
  a = fromRows(4, 2, {0.8, 0.3, 0, 0, 0.2, 0.9, 0.6, 0.5});
  T = newmatrix(2, 2);
  h = newvector(4);
  varimax(2, 4, a, T, h);
  EXPECT_EQ(a[2][1], 0);
  EXPECT_EQ(a[2][2], 0);
  EXPECT_EQ(h[2], 0);
  // A division by the zero communality would give a NaN, which a rotation could spread to the
  // other rows.
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_TRUE(std::isfinite(a[i][j]));
}

TEST(RankMatrix, RanksTheLowerTriangleOnly)
{
  TarrayDD d = fromRows(3, 3, {9, 7, 7, 5, 9, 7, 2, 5, 9});
  rankmatrix(d, 3);
  // Below the diagonal stand 5, 2 and 5. The 2 gets rank 1, and the two fives share ranks 2 and 3
  // as 2.5; the diagonal and the upper triangle keep their distances.
  EXPECT_EQ(d[2][1], 2.5);
  EXPECT_EQ(d[3][1], 1);
  EXPECT_EQ(d[3][2], 2.5);
  EXPECT_EQ(d[1][1], 9);
  EXPECT_EQ(d[1][2], 7);
}

// More distances than one sorted run: the runs merged give every distance the mean rank of its
// ties, as one sort would; a ranking asked to stop answers false.
TEST(RankMatrix, RunsMergedAndStopped)
{
  // 1600 objects give 1,279,200 pairs, more than the 2^20 asserted below. The remainders modulo
  // 1009 make long groups of ties that reach across runs.
  const int n = 1600;
  TarrayDD d = newmatrix(n, n);
  std::vector<double> all;
  for (int k = 2; k <= n; ++k)
    for (int l = 1; l < k; ++l) all.push_back(d[k][l] = (k * 31 + l * 17) % 1009);
  ASSERT_GT(all.size(), std::size_t{1} << 20);
  std::sort(all.begin(), all.end());
  TarrayDD stopped = d;
  // The callback returns true to go on and false to stop. This one works on a copy, since a
  // stopped ranking promises nothing here about the matrix contents.
  EXPECT_FALSE(rankmatrix(stopped, n, [] { return false; }));
  int asked = 0;
  ASSERT_TRUE(rankmatrix(d, n, [&asked] { return ++asked > 0; }));
  EXPECT_GT(asked, 1);
  for (int k = 2; k <= n; k += 97)
    for (int l = 1; l < k; l += 13) {
      const double v = (k * 31 + l * 17) % 1009;
      const auto lo = std::lower_bound(all.begin(), all.end(), v) - all.begin();
      const auto hi = std::upper_bound(all.begin(), all.end(), v) - all.begin();
      // lo values are smaller and hi are smaller or equal, so the ties take ranks lo + 1 to hi and
      // share their mean: lo = 1 and hi = 3 give 2.5.
      EXPECT_EQ(d[k][l], 0.5 * (lo + 1 + hi)) << k << " " << l;
    }
}

TEST(RankMatrix, AnosimMatchesVegan)
{
  const int n = static_cast<int>(kAnosimGroups.size());
  TarrayDD d = newmatrix(n, n);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      d[i][j] = std::hypot(kAnosimPoints[2 * (i - 1)] - kAnosimPoints[2 * (j - 1)],
                           kAnosimPoints[2 * (i - 1) + 1] - kAnosimPoints[2 * (j - 1) + 1]);
  // anosimR works on ranks, so the distances have to be ranked before it is called.
  rankmatrix(d, n);
  TarrayI g = newivector(n);
  for (int i = 1; i <= n; ++i) g[i] = kAnosimGroups[static_cast<size_t>(i - 1)];
  int nw = 0, nb = 0;
  double ranksum = 0;
  for (int j = 2; j <= n; ++j)
    for (int k = 1; k < j; ++k) {
      // Visits each pair once and gathers what anosimR expects from its caller: the sum of the
      // ranks and the numbers of pairs within and between groups.
      ranksum += d[j][k];
      (g[j] == g[k] ? nw : nb)++;
    }
  double rb, rw;
  anosimR(d, g, n, nw, nb, rb, rw, ranksum);
  // There are n(n - 1)/2 pairs, and the difference of the mean ranks is divided by half that
  // number, which bounds R by -1 and 1.
  const double R = (rb - rw) / (n * (n - 1) / 4.0);
  EXPECT_NEAR(R, kAnosimR, 1e-12);
  // Three groups of one object have no pair within a group; the mean over zero pairs must be 0,
  // not a NaN.
  anosimR(d, TarrayI{0, 1, 2, 3}, 3, 0, 3, rb, rw, 6);
  EXPECT_EQ(rw, 0);
}

TEST(ConvexHull, SquareWithCentreDuplicatesAndMissing)
{
  // The points are (1, 1), (1, 0), the centre, (0, 1), one with a missing x, (0, 0) and (1, 1)
  // again. The missing one has the highest y, so it would show if it were not left out.
  const TarrayD x = {0, 1, 1, 0.5, 0, M, 0, 1};
  const TarrayD y = {0, 1, 0, 0.5, 1, 3, 0, 5 * 0 + 1};
  TarrayD hx, hy;
  convexhull(x, y, hx, hy);
  // Lowest point first (the first of the two at y = 0 in input order), then counterclockwise.
  EXPECT_EQ(hx, TarrayD({0, 1, 1, 0, 0}));
  EXPECT_EQ(hy, TarrayD({0, 0, 1, 1, 0}));
}

// The same corners, scaled, in any unit of the coordinates (their cross products leave the doubles
// at 2^+-600).
TEST(ConvexHull, AnyUnitOfTheCoordinates)
{
  const TarrayD x = {0, 0, 1, 1, 0.5, 0, 0.25}, y = {0, 0, 1, 0, 0.5, 1, 0.1};
  TarrayD hx, hy;
  convexhull(x, y, hx, hy);
  // Scaling by a power of two is exact, so the corners can be compared for equality. A product of
  // two coordinates near 2^600 would reach 2^1200, beyond the largest double, and at 2^-600 it
  // would vanish.
  for (int k : {-600, 600}) {
    TarrayD sx = x, sy = y, gx, gy;
    for (double& v : sx) v = std::ldexp(v, k);
    for (double& v : sy) v = std::ldexp(v, k);
    convexhull(sx, sy, gx, gy);
    ASSERT_EQ(gx.size(), hx.size()) << k;
    for (std::size_t i = 1; i < hx.size(); ++i) {
      EXPECT_EQ(gx[i], std::ldexp(hx[i], k)) << k;
      EXPECT_EQ(gy[i], std::ldexp(hy[i], k)) << k;
    }
  }
}

TEST(ConvexHull, CollinearCandidatesTakeTheFirstInInputOrder)
{
  // (2, 0) comes before (1, 0) on the bottom edge, so the walk goes to (2, 0) directly.
  TarrayD x = {0, 0, 2, 1, 1}, y = {0, 0, 0, 0, 2};
  TarrayD hx, hy;
  convexhull(x, y, hx, hy);
  EXPECT_EQ(hx, TarrayD({0, 0, 2, 1}));
  // Listed the other way round, the nearer point comes first and is a corner of the walk.
  x = {0, 0, 1, 2, 1};
  convexhull(x, y, hx, hy);
  EXPECT_EQ(hx, TarrayD({0, 0, 1, 2, 1}));
}

// The walk as defined, cubic: from P the first point Q in input order with no point strictly right.
void referenceHull(const TarrayD& x, const TarrayD& y, std::vector<std::pair<double, double>>& out)
{
  std::vector<std::pair<double, double>> pts;
  for (int i = 1; i <= highindex(x); ++i) {
    if (ismissing(x[i]) || ismissing(y[i])) continue;
    // Duplicates must go: a second copy of P gives a zero direction, for which no point lies to
    // the right, and the walk would stay where it is.
    if (std::find(pts.begin(), pts.end(), std::make_pair(x[i], y[i])) == pts.end()) pts.emplace_back(x[i], y[i]);
  }
  const int k = static_cast<int>(pts.size());
  int start = 0;
  // The strict comparison keeps the first of several lowest points in input order.
  for (int i = 1; i < k; ++i)
    if (pts[i].second < pts[start].second) start = i;
  out.assign(1, pts[start]);
  int p = start;
  // A hull has at most k corners, so the bound ends the walk even if it never came back to the
  // start.
  for (int step = 0; step < k; ++step) {
    int next = -1;
    for (int q = 0; q < k && next < 0; ++q) {
      if (q == p) continue;
      // The candidate fails as soon as a point r gives a negative cross product, that is, lies
      // right of the line from p to q. Collinear points give 0 and do not rule it out.
      bool ok = true;
      for (int r = 0; r < k && ok; ++r)
        if (r != p && r != q &&
            (pts[q].first - pts[p].first) * (pts[r].second - pts[p].second) - (pts[q].second - pts[p].second) * (pts[r].first - pts[p].first) < 0)
          ok = false;
      if (ok) next = q;
    }
    // Either the walk has closed or, with a single distinct point, there is no candidate. The
    // start is not added a second time.
    if (next < 0 || next == start) break;
    out.push_back(pts[next]);
    p = next;
  }
}

TEST(ConvexHull, SameWalkAsTheDefinitionOnGridsWithCollinearPoints)
{
  setrandomseed(-7);
  for (int rep = 0; rep < 30; ++rep) {
    const int n = 5 + rep * 3;
    TarrayD x = newvector(n), y = newvector(n);
    for (int i = 1; i <= n; ++i) {
      // Small whole numbers from 0 to 5 make cross products exact and bring many ties. The grid
      // has 36 places, so samples of more than 36 points must contain duplicates.
      x[i] = static_cast<int>(randomuniform() * 6);
      y[i] = static_cast<int>(randomuniform() * 6);
    }
    TarrayD hx, hy;
    convexhull(x, y, hx, hy);
    std::vector<std::pair<double, double>> expected;
    referenceHull(x, y, expected);
    // An assertion that ends the test, because the loop below indexes expected by the length of
    // hx.
    ASSERT_EQ(highindex(hx), static_cast<int>(expected.size())) << rep;
    for (int i = 1; i <= highindex(hx); ++i) {
      EXPECT_EQ(hx[i], expected[static_cast<size_t>(i - 1)].first) << rep;
      EXPECT_EQ(hy[i], expected[static_cast<size_t>(i - 1)].second) << rep;
    }
  }
}

TEST(ConvexHull, MatchesScipyVertexSet)
{
  const int n = static_cast<int>(kHullPoints.size() / 2);
  TarrayD x = newvector(n), y = newvector(n);
  for (int i = 1; i <= n; ++i) {
    x[i] = kHullPoints[2 * (i - 1)];
    y[i] = kHullPoints[2 * (i - 1) + 1];
  }
  TarrayD hx, hy;
  convexhull(x, y, hx, hy);
  // The hull returns coordinates, so they are traced back to point numbers by exact equality and
  // sorted, as the walk order differs from the order of the table.
  std::vector<int> found;
  for (int k = 1; k <= highindex(hx); ++k)
    for (int i = 1; i <= n; ++i)
      if (x[i] == hx[k] && y[i] == hy[k]) found.push_back(i);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, kHullVertices);
  // Counterclockwise: every turn is to the left.
  const int m = highindex(hx);
  for (int k = 1; k <= m; ++k) {
    // Three successive corners, wrapping at the end: with m = 5, k = 4 gives 4, 5, 1 and k = 5
    // gives 5, 1, 2.
    const int a = k, b = k % m + 1, c = (k + 1) % m + 1;
    EXPECT_GT((hx[b] - hx[a]) * (hy[c] - hy[a]) - (hy[b] - hy[a]) * (hx[c] - hx[a]), 0);
  }
  EXPECT_EQ(hy[1], *std::min_element(y.begin() + 1, y.end()));
}

TEST(RandomTable, MarginsAlwaysKept)
{
  seedPlatformRandom(12345);
  // Row and column sums must have the same total, here 45 each.
  const TarrayI rows = {0, 10, 3, 25, 7}, cols = {0, 12, 1, 20, 9, 3};
  TarrayI work = newivector(5);
  TarrayII table = newimatrix(4, 5);
  TarrayD logfact(30002, 0.0);
  // False on the first call makes randomtable check the margins and fill total, nrowm, ncolm and
  // logfact. The later calls reuse them, so all of these live outside the loop.
  bool initialised = false;
  int fault = -1, total = 0, nrowm = 0, ncolm = 0;
  for (int rep = 0; rep < 500; ++rep) {
    randomtable(4, 5, rows, cols, work, table, initialised, fault, total, nrowm, ncolm, logfact);
    ASSERT_EQ(fault, 0);
    for (int i = 1; i <= 4; ++i) {
      int s = 0;
      for (int j = 1; j <= 5; ++j) {
        ASSERT_GE(table[i][j], 0);
        s += table[i][j];
      }
      ASSERT_EQ(s, rows[i]);
    }
    for (int j = 1; j <= 5; ++j) {
      int s = 0;
      for (int i = 1; i <= 4; ++i) s += table[i][j];
      ASSERT_EQ(s, cols[j]);
    }
  }
  EXPECT_EQ(total, 45);
}

TEST(RandomTable, DistributionOfSmallTables)
{
  seedPlatformRandom(777);
  const TarrayI ones = {0, 1, 1};
  TarrayI work = newivector(2);
  TarrayII table = newimatrix(2, 2);
  TarrayD logfact(10, 0.0);
  bool initialised = false;
  int fault = 0, total = 0, nrowm = 0, ncolm = 0, diagonal = 0;
  const int reps = 4000;
  for (int rep = 0; rep < reps; ++rep) {
    randomtable(2, 2, ones, ones, work, table, initialised, fault, total, nrowm, ncolm, logfact);
    ASSERT_TRUE((table[1][1] == 1 && table[2][2] == 1 && table[1][2] == 0) || (table[1][2] == 1 && table[2][1] == 1 && table[1][1] == 0));
    if (table[1][1] == 1) ++diagonal;
  }
  // Only the two diagonal arrangements exist and both are equally likely. Over 4000 draws the
  // standard error is about 0.008, so the tolerance is five times that.
  EXPECT_NEAR(diagonal / double(reps), 0.5, 0.04);

  // Margins (5, 5) x (5, 5): the top-left cell is hypergeometric, P(k) = C(5,k)^2 / C(10,5).
  const TarrayI fives = {0, 5, 5};
  // New margins need a new initialisation; otherwise the total of 2 saved for the first margins
  // would be used for a table of 10.
  initialised = false;
  std::map<int, int> counts;
  for (int rep = 0; rep < reps; ++rep) {
    randomtable(2, 2, fives, fives, work, table, initialised, fault, total, nrowm, ncolm, logfact);
    ++counts[table[1][1]];
  }
  const double binom[] = {1, 5, 10, 10, 5, 1};
  // For k = 2 the expected share is 10 * 10 / 252, about 0.397. A k that was never drawn reads as
  // 0 from the map.
  for (int k = 0; k <= 5; ++k) EXPECT_NEAR(counts[k] / double(reps), binom[k] * binom[k] / 252.0, 0.03) << k;
}

TEST(RandomTable, Faults)
{
  TarrayI work = newivector(3);
  TarrayII table = newimatrix(3, 3);
  TarrayD logfact(40000, 0.0);
  // One case for each fault code: a single row, a single column, a zero row sum, a zero column
  // sum, and a total of 30001.
  struct Case {
    int nrow, ncol;
    TarrayI rows, cols;
    int fault;
  } cases[] = {{1, 3, {0, 3}, {0, 1, 1, 1}, 1},
               {3, 1, {0, 1, 1, 1}, {0, 3}, 2},
               {3, 3, {0, 1, 0, 2}, {0, 1, 1, 1}, 3},
               {3, 3, {0, 1, 1, 1}, {0, 0, 2, 1}, 4},
               {2, 2, {0, 15001, 15000}, {0, 15000, 15001}, 5}};
  for (const auto& c : cases) {
    bool initialised = false;
    int fault = 0, total = 0, nrowm = 0, ncolm = 0;
    TarrayII before = newimatrix(3, 3);
    // A mark in the table, so that clearing it on a fault would be noticed as well as filling it.
    before[1][1] = 9;
    TarrayII t = before;
    randomtable(c.nrow, c.ncol, c.rows, c.cols, work, t, initialised, fault, total, nrowm, ncolm, logfact);
    EXPECT_EQ(fault, c.fault);
    // The flag is set even after a fault. A caller that tries again with corrected margins has to
    // reset it, or the check is skipped.
    EXPECT_TRUE(initialised);
    EXPECT_EQ(t, before) << "a fault leaves the table untouched";
  }
  // Once initialised, the margins are not checked again and the saved total is used.
  bool initialised = true;
  // State as an earlier call would leave it for a 2 by 2 table with total 4: nrowm and ncolm are
  // one less than the dimensions. The fault starts at 9 to show that it is cleared.
  int fault = 9, total = 4, nrowm = 1, ncolm = 1;
  // Entry i + 1 holds the logarithm of i!, so index 5 has ln 24 for the total of 4; a table for
  // total n needs n + 2 entries.
  TarrayD lf = {0, 0, 0, std::log(2.0), std::log(6.0), std::log(24.0)};
  TarrayII t = newimatrix(2, 2);
  randomtable(2, 2, TarrayI{0, 2, 2}, TarrayI{0, 2, 2}, work, t, initialised, fault, total, nrowm, ncolm, lf);
  EXPECT_EQ(fault, 0);
  EXPECT_EQ(t[1][1] + t[1][2], 2);
  EXPECT_EQ(t[1][1] + t[2][1], 2);
}

} // namespace
