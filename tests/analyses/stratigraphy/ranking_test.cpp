// Ranking-scaling: superposition frequencies, presort, exchanges with cycle breaking and the
// exchange limit, ranges, the z matrix and the scaling against a second transcription in Python,
// the normal routines against scipy, lines of correlation against numpy and the graphs' points.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "analyses/stratigraphy/ranking.h"
#include "analyses/stratigraphy/scaling.h"
#include "analyses/stratigraphy/scattergrams.h"
#include "graphics/grcontext.h"
#include "graphobjects.h"
#include "numerics/distributions.h"
#include "workbench/cellgrid.h"

#include "../../fixtures/stratigraphy/rasc.inc"

namespace {

using rasc::Data;
using rasc::Ranking;

// Wells as rows of levels (0 absent); events named A, B, C, ...
Data wells(const std::vector<std::vector<double>>& rows)
{
  Data d;
  d.M = static_cast<int>(rows.size());
  d.numcolumns = rows.empty() ? 0 : static_cast<int>(rows[0].size());
  d.cells = newmatrix(d.M, d.numcolumns);
  for (int g = 1; g <= d.M; ++g) {
    d.rownames << QStringLiteral("W%1").arg(g);
    for (int c = 1; c <= d.numcolumns; ++c) d.cells[g][c] = rows[g - 1][c - 1];
  }
  for (int c = 1; c <= d.numcolumns; ++c) d.colnames << QString(QChar('A' + c - 1));
  return d;
}

Ranking rank(const Data& d, int kc = 1, int mc1 = 1, double tol = 0)
{
  Ranking r;
  rasc::chooseevents(d, kc, r);
  rasc::compute_s(r, d.M, mc1);
  rasc::presort(r);
  rasc::haymethod(r, tol);
  rasc::computeranges(r);
  return r;
}

std::vector<int> sequence(const Ranking& r)
{
  std::vector<int> out;
  for (int p = 1; p <= r.N; ++p) out.push_back(static_cast<int>(r.rank[p]));
  return out;
}

// After every ranking s2 is s in the order of rank: broken links are back.
void expectpermuted(const Ranking& r)
{
  for (int p = 1; p <= r.N; ++p)
    for (int q = 1; q <= r.N; ++q)
      ASSERT_EQ(r.s2[p][q], r.s[static_cast<int>(r.rank[p])][static_cast<int>(r.rank[q])]) << p << "," << q;
}

// Events 1..n on a ring: each well holds event i below event i + 1, and the last below the first.
Data ring(int n)
{
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < n; ++i) {
    std::vector<double> row(static_cast<std::size_t>(n), 0.0);
    row[static_cast<std::size_t>(i)] = 10;
    row[static_cast<std::size_t>((i + 1) % n)] = 20;
    rows.push_back(row);
  }
  return wells(rows);
}

// The superpositions (per well), the exchanges (every 256) and the scaling (per well, then per
// pass and every few rows within one) ask whether to go on and leave when told; told to go on
// they give the plain results.
TEST(Rasc, StepsStopWhenTold)
{
  // Eleven events on a ring, each pair of neighbours in one well: the exchanges run to the limit.
  std::vector<std::vector<double>> rows;
  for (int i = 0; i < 11; ++i) {
    std::vector<double> row(11, 0);
    row[static_cast<std::size_t>(i)] = 10;
    row[static_cast<std::size_t>((i + 1) % 11)] = 20;
    rows.push_back(row);
  }
  const Data d = wells(rows);
  int asked = 0;
  const auto stopat = [&asked](int n) {
    asked = 0;
    return [&asked, n](double) { return ++asked < n; };
  };
  const auto goon = [](double f) { return f >= 0 && f <= 1; };

  Ranking r;
  rasc::chooseevents(d, 1, r);
  EXPECT_FALSE(rasc::compute_s(r, d.M, 1, stopat(4)));
  EXPECT_EQ(asked, 4) << "one question per well until the stop";
  ASSERT_TRUE(rasc::compute_s(r, d.M, 1, goon));
  rasc::presort(r);
  Ranking stopped = r;
  EXPECT_FALSE(rasc::haymethod(stopped, 0, stopat(3)));
  EXPECT_EQ(asked, 3) << "before the first exchange, the 257th and the 513th";
  ASSERT_TRUE(rasc::haymethod(r, 0, goon));
  rasc::computeranges(r);
  const Ranking plain = rank(d);
  EXPECT_EQ(sequence(r), sequence(plain));
  EXPECT_EQ(r.exchanges, rasc::maxexchanges);

  rasc::Scaling sc, plainsc;
  EXPECT_FALSE(rasc::scale(r, d.M, 1, sc, stopat(d.M + 1)));
  EXPECT_EQ(asked, d.M + 1) << "every well, then the first pass";
  ASSERT_TRUE(rasc::scale(r, d.M, 1, sc, goon));
  rasc::scale(plain, d.M, 1, plainsc);
  EXPECT_EQ(sc.qdar, plainsc.qdar);
  EXPECT_EQ(sc.iterations, plainsc.iterations);

  // A hundred events: the z values and weighted distances of each pass ask every few rows too.
  const Data big = ring(100);
  const Ranking rb = rank(big);
  int questions = 0;
  ASSERT_TRUE(rasc::scale(rb, big.M, 1, sc, [&](double f) {
    ++questions;
    return goon(f);
  }));
  EXPECT_GT(questions, big.M + 2 * sc.iterations + 1);
  EXPECT_FALSE(rasc::scale(rb, big.M, 1, sc, stopat(big.M + 1)));
  EXPECT_EQ(asked, big.M + 1) << "every well, then the first rows of the z values";
}

} // namespace

TEST(RascRanking, SuperpositionsCountTiesHalfMissingAsTopAndThresholdBothWays)
{
  const double missing = MISSING_VALUE;
  // A B C D: B above A in two wells, level with A in one; C missing (present at the top) in well 3.
  const Data d = wells({{1, 2, 3, 0}, {5, 7, 0, 4}, {2, 2, missing, 0}});
  Ranking r;
  rasc::chooseevents(d, 1, r);
  rasc::compute_s(r, d.M, 1);
  EXPECT_EQ(r.s[1][2], 2.5);  // B above A: wells 1, 2, and the tie of well 3
  EXPECT_EQ(r.s[2][1], 0.5);
  EXPECT_EQ(r.s[1][3], 2);    // C above A in well 1 and, missing, in well 3
  EXPECT_EQ(r.s[3][1], 0);
  EXPECT_EQ(r.s[4][1], 1);    // A above D in well 2
  EXPECT_EQ(r.s[1][4], 0);
  // A pair threshold of 2 clears pairs found together in fewer wells, in both directions.
  rasc::compute_s(r, d.M, 2);
  EXPECT_EQ(r.s[1][4] + r.s[4][1], 0);
  EXPECT_EQ(r.s[2][4] + r.s[4][2], 0);
  EXPECT_EQ(r.s[1][2], 2.5);
  EXPECT_EQ(r.s[1][3], 2);
}

TEST(RascRanking, KeptEventsAndPresortScores)
{
  // D occurs in no well: kept only with well threshold 0, scored 0 and placed last.
  const Data d = wells({{3, 1, 2, 0}, {30, 10, 20, 0}, {0, 1, 2, 0}});
  Ranking r;
  rasc::chooseevents(d, 3, r);
  EXPECT_EQ(r.N, 2);  // B and C are in all three wells
  EXPECT_EQ(r.eventindices[1], 2);
  EXPECT_EQ(r.eventindices[2], 3);

  rasc::chooseevents(d, 0, r);
  ASSERT_EQ(r.N, 4);
  rasc::compute_s(r, d.M, 1);
  rasc::presort(r);
  // Scores: A lies above both others (0 of 2 higher than it), B below both, C between.
  // Ai = (number of events lying higher more often) * (N - 1) / b.
  EXPECT_EQ(sequence(r), (std::vector<int>{2, 3, 1, 4}));
  EXPECT_DOUBLE_EQ(r.Ai[1], 2 * 3 / 2.0);
  EXPECT_DOUBLE_EQ(r.Ai[2], 1 * 3 / 2.0);
  EXPECT_DOUBLE_EQ(r.Ai[3], 0);
  EXPECT_DOUBLE_EQ(r.Ai[4], 0);
  rasc::haymethod(r, 0);
  EXPECT_EQ(r.exchanges, 0);
  EXPECT_EQ(sequence(r), (std::vector<int>{2, 3, 1, 4}));
}

TEST(RascRanking, ExchangesFollowTheMajorityAndToleranceKeepsThePresort)
{
  // Presort puts A first (it scores like B: each lies above the other in one of its pairs), but
  // A lies above B in 3 wells of 5: exchanges put B below A.
  const Data d = wells({{2, 1, 0}, {2, 1, 0}, {2, 1, 3}, {1, 2, 3}, {1, 2, 0}, {0, 5, 6}});
  Ranking r = rank(d);
  EXPECT_EQ(sequence(r), (std::vector<int>{2, 1, 3}));
  expectpermuted(r);
  // With tolerance 1 the margin 3 - 2 does not count.
  Ranking kept;
  rasc::chooseevents(d, 1, kept);
  rasc::compute_s(kept, d.M, 1);
  rasc::presort(kept);
  const std::vector<int> presorted = sequence(kept);
  rasc::haymethod(kept, 1);
  EXPECT_EQ(sequence(kept), presorted);
  EXPECT_EQ(kept.exchanges, 0);
}

TEST(RascRanking, ThreeCycleIsBrokenOnceAndItsLinkRestored)
{
  const Ranking r = rank(ring(3));
  EXPECT_EQ(r.limit, Ranking::Limit::None);
  EXPECT_EQ(r.cycles, 1);
  EXPECT_GT(r.exchanges, 100);
  EXPECT_LT(r.exchanges, 110);
  expectpermuted(r);
}

TEST(RascRanking, CycleOfElevenRunsIntoTheExchangeLimit)
{
  // Ten remembered events never show a cycle of eleven: only the limit ends it.
  const Ranking r = rank(ring(11));
  EXPECT_EQ(r.limit, Ranking::Limit::Exchanges);
  EXPECT_EQ(r.exchanges, rasc::maxexchanges);
  EXPECT_EQ(r.cycles, 0);
  expectpermuted(r);
}

TEST(RascRanking, RangesAndTheRankingGrid)
{
  // A below B below C in every well; D level with B in its only well and above A.
  const Data d = wells({{1, 2, 3, 0}, {1, 2, 3, 0}, {0, 5, 0, 5}, {1, 0, 0, 4}});
  const Ranking r = rank(d);
  ASSERT_EQ(sequence(r), (std::vector<int>{1, 2, 4, 3}));
  // Position 3 (D): nothing between it and A below; C above it has no common well.
  EXPECT_EQ(r.irange[3][1], 1);
  EXPECT_EQ(r.irange[3][2], 5);
  EXPECT_EQ(rasc::rangetext(r, 3), "-1-1");
  EXPECT_EQ(r.irange[1][2], 2);
  EXPECT_EQ(rasc::rangetext(r, 1), QString());

  CellGrid g;
  rasc::fillranking(g, r, d);
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(g.cell(0, 1), "Range");
  EXPECT_EQ(g.cell(1, 0), "4");  // the last position on top
  EXPECT_EQ(g.cell(1, 2), "C");
  EXPECT_EQ(g.cell(2, 2), "D");
  EXPECT_EQ(g.cell(2, 1), "-1-1");
  EXPECT_EQ(g.cell(4, 2), "A");
}

TEST(RascScaling, NormalRoutinesAgainstScipy)
{
  for (const auto& [z, p] : kNormalCdf) EXPECT_NEAR(rasc::ZTOF(z), p, 7.5e-8) << z;
  // The quantile is refined through the distribution function above, whose absolute error of
  // 7.5e-8 becomes 7.5e-8 / density in z: about 1e-6 in the middle, 2e-5 at p = 0.001.
  for (const auto& [p, z] : kNormalQuantile) {
    const double density = std::exp(-z * z / 2) / std::sqrt(2 * M_PI);
    EXPECT_NEAR(normalquantile(p, NormalQuantileMethod::AbramowitzStegun), z, 1e-6 + 7.5e-8 / density) << p;
  }
}

TEST(RascScaling, ZMatrixCapsUnanimousPairsAndKeepsTheWellCount)
{
  TarrayDD z = newmatrix(3, 3);
  z[1][2] = 4;    // 4 of 4 wells
  z[1][3] = 0;    // none of 3
  z[3][1] = 3;
  z[2][3] = 1.5;  // 1.5 of 2
  z[3][2] = 0.5;
  rasc::compute_z(z, 3, rasc::AAA);
  EXPECT_EQ(z[1][2], rasc::AAA);
  EXPECT_EQ(z[1][3], -rasc::AAA);
  EXPECT_NEAR(z[2][3], normalquantile(0.75, NormalQuantileMethod::AbramowitzStegun), 1e-15);
  EXPECT_NEAR(z[2][1] / (1 - rasc::ZTOF(z[1][2])), 4, 1e-12);
  EXPECT_NEAR(z[3][1] / (1 - rasc::ZTOF(z[1][3])), 3, 1e-12);
  TarrayDD none = newmatrix(2, 2);
  rasc::compute_z(none, 2, rasc::AAA);
  EXPECT_EQ(none[1][2], rasc::nopair);
}

TEST(RascScaling, UnanimousPairGetsTheQuantileOfItsCorrectedShare)
{
  // Two events, B above A in all four wells: the one interval is the quantile of 3.5/4, with no
  // other pair to estimate its spread.
  const Data d = wells({{1, 2}, {1, 2}, {1, 2}, {1, 2}});
  const Ranking r = rank(d);
  rasc::Scaling sc;
  rasc::scale(r, d.M, 1, sc);
  EXPECT_NEAR(sc.qdar[2], normalquantile(0.875, NormalQuantileMethod::AbramowitzStegun), 1e-12);
  EXPECT_EQ(sc.ssize[1], 1);
  EXPECT_EQ(sc.st[1], rasc::undefinedvariance);
  EXPECT_EQ(sc.iterations, 1);
}

TEST(RascScaling, AgreesWithTheSecondTranscription)
{
  for (std::size_t k = 0; k < kScaling.size(); ++k) {
    const ScalingCase& c = kScaling[k];
    Data d = wells(c.levels);
    // The ranked order given to the scaling is the column order, as in the reference.
    Ranking r;
    rasc::chooseevents(d, 0, r);
    r.rank = newvector(r.N);
    for (int p = 1; p <= r.N; ++p) r.rank[p] = p;
    rasc::Scaling sc;
    rasc::scale(r, d.M, c.mc2, sc);
    SCOPED_TRACE(k);
    EXPECT_EQ(sc.iterations, c.iterations);
    for (int i = 1; i <= c.N; ++i) {
      EXPECT_NEAR(sc.qdar[i], c.qdar[i - 1], 1e-10);
      EXPECT_EQ(sc.ircode[i], c.ircode[i - 1]);
    }
    for (int i = 1; i < c.N; ++i) {
      EXPECT_NEAR(sc.st[i], c.st[i - 1], 1e-10 * std::max(1.0, std::fabs(c.st[i - 1])));
      EXPECT_NEAR(sc.wgt[i], c.wgt[i - 1], 1e-10 * std::max(1.0, c.wgt[i - 1]));
      EXPECT_EQ(sc.ssize[i], c.ssize[i - 1]);
    }
  }
}

TEST(RascScaling, GridAndDendrogram)
{
  const Data d = wells({{1, 2, 3}, {1, 3, 2}, {1, 2, 3}, {2, 1, 3}});
  const Ranking r = rank(d);
  rasc::Scaling sc;
  rasc::scale(r, d.M, 1, sc);
  CellGrid g;
  rasc::fillscaling(g, sc, r, d);
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cell(0, 6), "Stdev");
  EXPECT_EQ(g.cell(1, 0), "3");
  EXPECT_EQ(g.cell(1, 2), QString());  // the last position has no interval
  EXPECT_FALSE(g.cell(3, 2).isEmpty());

  grcontextP grc = grcreate(QImage(), nullptr);
  rasc::plotdendro(grc, sc, r, d);
  EXPECT_EQ(countkind(grc, otype::Line), 4);  // two lines for each of the two merges
  EXPECT_EQ(countkind(grc, otype::Txt), 3 + 2);
  EXPECT_EQ(grc->yscaleend, 4);
  grfree(grc);
}

TEST(RascScattergrams, LinesOfCorrelationAgainstNumpy)
{
  for (std::size_t k = 0; k < kLines.size(); ++k) {
    const LineCase& c = kLines[k];
    const int n = static_cast<int>(c.x.size());
    TarrayD x = newvector(n), y = newvector(n), a;
    for (int i = 1; i <= n; ++i) {
      x[i] = c.x[i - 1];
      y[i] = c.y[i - 1];
    }
    ASSERT_TRUE(rasc::fitquad(x, y, a, n));
    const double scale = std::max({1.0, std::fabs(c.a1), std::fabs(c.a2)});
    EXPECT_NEAR(a[1], c.a1, 1e-9 * scale) << k;
    EXPECT_NEAR(a[2], c.a2, 1e-9 * scale) << k;
    EXPECT_NEAR(a[3], c.a3, 1e-9 * scale) << k;
  }
}

TEST(RascScattergrams, FewPointsGiveALineOrNone)
{
  TarrayD a;
  TarrayD x{0, 1, 3}, y{0, 5, 9};
  ASSERT_TRUE(rasc::fitquad(x, y, a, 2));  // a straight line through both
  EXPECT_NEAR(a[1], 3, 1e-12);
  EXPECT_NEAR(a[2], 2, 1e-12);
  EXPECT_EQ(a[3], 0);
  EXPECT_FALSE(rasc::fitquad(x, y, a, 1));
  TarrayD same{0, 0.1, 0.1, 0.1}, depth{0, 1, 2, 3};
  EXPECT_FALSE(rasc::fitquad(same, depth, a, 3));  // one x: no line
  // Three points on a monotonic quadratic lie on it.
  TarrayD x3{0, 1, 2, 4}, y3{0, 2, 5, 17};
  ASSERT_TRUE(rasc::fitquad(x3, y3, a, 3));
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(a[1] + a[2] * x3[i] + a[3] * x3[i] * x3[i], y3[i], 1e-9);
}

TEST(RascScattergrams, WellPointsRankedAndScaled)
{
  const Data d = wells({{10, 10, 25, 40}, {1, 2, 3, 4}});
  const Ranking r = rank(d);
  rasc::Scaling sc;
  rasc::scale(r, d.M, 1, sc);
  const rasc::WellPoints plain = rasc::wellpoints(d, r, sc, 1, false, false);
  ASSERT_EQ(plain.n, 4);
  const rasc::WellPoints ranked = rasc::wellpoints(d, r, sc, 1, false, true);
  std::vector<double> ranks;
  for (int i = 1; i <= 4; ++i) ranks.push_back(ranked.depth[i]);
  std::sort(ranks.begin(), ranks.end());
  EXPECT_EQ(ranks, (std::vector<double>{1, 1, 2, 3}));
  const rasc::WellPoints scaled = rasc::wellpoints(d, r, sc, 1, true, false);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(scaled.x[i], sc.qdar[i]);

  // A well with one kept event draws no deviation; absent events no bar.
  const Data sparse = wells({{1, 2, 3}, {1, 2, 3}, {0, 7, 0}});
  const Ranking rs = rank(sparse);
  rasc::Scaling ss;
  rasc::scale(rs, sparse.M, 1, ss);
  grcontextP grc = grcreate(QImage(), nullptr);
  rasc::plotvariance(grc, sparse, rs, ss, 2, false, false);
  EXPECT_EQ(countkind(grc, otype::Rec), 2);
  EXPECT_EQ(grc->xlabelstringlist.size(), 3);
  rasc::plotscatter(grc, sparse, rs, ss, 3, {false, false, true, true});
  EXPECT_EQ(countkind(grc, otype::Polyline), 0);  // one point: no line
  rasc::plotscatter(grc, sparse, rs, ss, 1, {false, false, true, true});
  EXPECT_EQ(countkind(grc, otype::Polyline), 3);  // the line and its two bands
  rasc::plotevdistrib(grc, sparse);
  EXPECT_EQ(countkind(grc, otype::Line), 2);  // counts 3, 3, 1 joined
  grfree(grc);
}
