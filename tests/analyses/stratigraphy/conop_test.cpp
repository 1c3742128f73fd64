// Constrained optimization: the penalty of placed sequences, section tables, coexistences, the
// checks of the selection, the neighbour move and the annealing's invariants; the parametric
// range interval against scipy's root and the distribution-free ranks against the binomial.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "analyses/stratigraphy/conop.h"
#include "analyses/stratigraphy/rangeconf.h"
#include "analyses/stratigraphy/rangefree.h"
#include "numerics/random.h"
#include "numerics/specialfunctions.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

#include "../../fixtures/stratigraphy/rangeci.inc"

namespace {

// Sections as rows of (FAD, LAD) pairs per taxon.
conop::Problem problem(const std::vector<std::vector<double>>& rows)
{
  const int M = static_cast<int>(rows.size()), C = static_cast<int>(rows[0].size());
  TarrayDD cells = newmatrix(M, C);
  for (int i = 1; i <= M; ++i)
    for (int j = 1; j <= C; ++j) cells[i][j] = rows[i - 1][j - 1];
  conop::Problem p;
  conop::build(p, cells, M, C);
  return p;
}

Tmyarray selection(const std::vector<std::vector<double>>& rows)
{
  Tmyarray a;
  a.numrows = static_cast<int>(rows.size());
  a.numcolumns = static_cast<int>(rows[0].size());
  a.arr = newmatrix(a.numrows, a.numcolumns);
  for (int i = 1; i <= a.numrows; ++i) {
    a.rownames << QStringLiteral("S%1").arg(i);
    for (int j = 1; j <= a.numcolumns; ++j) a.arr[i][j] = rows[i - 1][j - 1];
  }
  for (int j = 1; j <= a.numcolumns; ++j) a.colnames << QStringLiteral("T%1%2").arg((j + 1) / 2).arg(j % 2 ? "f" : "l");
  return a;
}

// Position vector from the events listed top down (1..n FADs, n+1..2n LADs).
TarrayI topdown(const std::vector<int>& events)
{
  const int n = static_cast<int>(events.size());
  TarrayI perm = newivector(n);
  for (int k = 0; k < n; ++k) perm[events[static_cast<std::size_t>(k)]] = n - k;
  return perm;
}

void expectvalid(const conop::Problem& p, const TarrayI& perm)
{
  std::set<int> positions;
  for (int e = 1; e <= p.TWOSPC; ++e) positions.insert(perm[e]);
  EXPECT_EQ(static_cast<int>(positions.size()), p.TWOSPC);
  EXPECT_EQ(*positions.begin(), 1);
  EXPECT_EQ(*positions.rbegin(), p.TWOSPC);
  for (int t = 1; t <= p.NSPC; ++t) EXPECT_LT(perm[t], perm[p.NSPC + t]) << "taxon " << t;
}

// Random sections of taxa with ranges around hidden true ranges.
std::vector<std::vector<double>> randomsections(int sections, int taxa, unsigned seed)
{
  seedPlatformRandom(seed);
  std::vector<std::vector<double>> rows;
  std::vector<double> lo(static_cast<std::size_t>(taxa)), hi(static_cast<std::size_t>(taxa));
  for (int t = 0; t < taxa; ++t) {
    lo[static_cast<std::size_t>(t)] = platformRandom() * 80;
    hi[static_cast<std::size_t>(t)] = lo[static_cast<std::size_t>(t)] + 5 + platformRandom() * 40;
  }
  for (int s = 0; s < sections; ++s) {
    std::vector<double> row;
    for (int t = 0; t < taxa; ++t) {
      double a = std::round(lo[static_cast<std::size_t>(t)] + platformRandom() * 10) + 1;
      double b = std::round(hi[static_cast<std::size_t>(t)] - platformRandom() * 10) + 1;
      if (b < a) std::swap(a, b);
      const bool seen = s == 0 || platformRandom() > 0.3;
      row.push_back(seen ? a : 0);
      row.push_back(seen ? b : 0);
    }
    rows.push_back(row);
  }
  return rows;
}

} // namespace

TEST(Conop, PenaltyOfPlacedSequences)
{
  // Taxon 1 at 1..3, taxon 2 at 2..4 in one section. Events: 1 FAD1, 2 FAD2, 3 LAD1, 4 LAD2.
  conop::Problem p = problem({{1, 3, 2, 4}});
  struct Case {
    std::vector<int> events;
    double penalty;
  };
  const std::vector<Case> cases = {
      {{4, 3, 2, 1}, 0},  // the observed order
      {{3, 4, 2, 1}, 1},  // the block {LAD 1, LAD 2} lifted to row 4: taxon 1 stretched by 1
      {{4, 3, 1, 2}, 1},  // FAD 2 stretched down to level 1; the lift (77) refused
      {{4, 2, 3, 1}, 77}, // LAD 1 below FAD 2: one of them shrinks by 1
  };
  for (const Case& c : cases) EXPECT_EQ(conop::FNABR(p, topdown(c.events)), c.penalty) << c.events[0] << c.events[1];
  // The placed levels of the last sequence scored.
  conop::FNABR(p, topdown({3, 4, 2, 1}));
  EXPECT_EQ(p.EVENTS[1][6], 4);  // LAD 1 placed at level 4
  EXPECT_EQ(p.EVENTS[2][6], 4);
  EXPECT_EQ(p.EVENTS[3][6], 2);
}

TEST(Conop, TiesAndEventsSeenElsewhereCostNothing)
{
  // Taxa 1 and 2 start at the same level: either order is free.
  conop::Problem p = problem({{1, 5, 1, 6}});
  EXPECT_EQ(conop::FNABR(p, topdown({4, 3, 2, 1})), 0);
  EXPECT_EQ(conop::FNABR(p, topdown({4, 3, 1, 2})), 0);
  // Taxon 3 only in section 2: in section 1 it costs nothing wherever it stands.
  conop::Problem q = problem({{1, 5, 2, 6, 0, 0}, {1, 5, 2, 6, 3, 4}});
  EXPECT_EQ(q.NOBS, 6);
  EXPECT_EQ(q.NSE[1], 4);
  EXPECT_EQ(q.ROWREF[3][1], q.HOFROW[1]);  // its FAD refers to the section's highest FAD row
  EXPECT_EQ(q.ROWREF[3][2], q.LOLROW[1]);
  const TarrayI perm = topdown({5, 6, 4, 3, 2, 1});  // LAD 2, LAD 3, LAD 1, FAD 3, FAD 2, FAD 1
  conop::BVENT(q, perm);
  double pen1 = 0;
  conop::SCTPEN(q, 1, pen1);
  double pen2 = 0;
  conop::SCTPEN(q, 2, pen2);
  EXPECT_EQ(conop::FNABR(q, perm), pen1 + pen2);
  EXPECT_EQ(pen1, 0);
}

TEST(Conop, SectionTablesAndCoexistence)
{
  // Taxa 1 and 2 overlap in section 1; taxon 3 lies wholly above taxon 1 in section 1 and
  // wholly below it in section 2: they must coexist too.
  conop::Problem p = problem({{1, 4, 3, 6, 5, 7}, {5, 8, 3, 6, 1, 2}});
  EXPECT_EQ(p.NSE[1], 6);
  EXPECT_EQ(p.BLDSCT[1][1], 1);  // lowest: FAD of taxon 1
  EXPECT_EQ(p.BLDSCT[1][2], 1);
  EXPECT_EQ(p.BLDSCT[6][3], 7);  // highest level
  EXPECT_EQ(p.LOLROW[1], 3);     // LAD 1 at level 4 is the third row
  EXPECT_EQ(p.HOFROW[1], 4);     // FAD 3 at level 5 is the fourth
  EXPECT_EQ(p.COEXST[1][2], 1);
  EXPECT_EQ(p.COEXST[2][1], 1);
  EXPECT_EQ(p.COEXST[1][3], 1);
  // Taxa 2 and 3: 3 starts at 5 below LAD 2 at 6 in section 1.
  EXPECT_EQ(p.COEXST[2][3], 1);
  conop::Problem apart = problem({{1, 2, 3, 4}});
  EXPECT_EQ(apart.COEXST[1][2], 0);
}

TEST(Conop, IndexSortOrdersAndKeepsDistinctKeysAsTheInverse)
{
  const TarrayD X{0, 3, 1, 2, 1, 5, 0, 4, 1};
  TarrayI L;
  conop::ASORT(X, L, 8);
  for (int i = 1; i < 8; ++i) EXPECT_LE(X[L[i]], X[L[i + 1]]);
  const TarrayI perm{0, 4, 2, 5, 1, 3};
  conop::IASORT(perm, L, 5);
  for (int e = 1; e <= 5; ++e) EXPECT_EQ(L[perm[e]], e);
}

TEST(Conop, SelectionChecks)
{
  struct Case {
    std::vector<std::vector<double>> rows;
    QString message;
  };
  const std::vector<Case> cases = {
      {{{1}}, "At least two columns are needed: the first and the last appearance of each taxon"},
      {{{1, 2, 3}}, "The columns must come in pairs: the first and the last appearance of each taxon"},
      {{{1, 2, 3, 4}, {0, 0, 0, 0}}, "Section S2 holds no observed event"},
      {{{1, 2, 0, 4}, {1, 2, 0, 5}}, "The first appearance of taxon T2f is observed in no section"},
      {{{3, 2, 1, 4}}, "In section S1 the first appearance of taxon T1f lies above its last appearance"},
      {{{1, 2, 3, 4}, {0, 2, 3, 0}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(conop::checkselection(selection(c.rows)), c.message);
}

TEST(Conop, StartKeepsSectionOrderAndPutsAbsentEventsAtTheEnds)
{
  seedPlatformRandom(3);
  // Section 1 lacks taxon 3; section 2 holds it.
  conop::Problem p = problem({{1, 4, 2, 6, 0, 0}, {1, 4, 2, 6, 3, 5}});
  TarrayI perm;
  conop::START(p, 1, 1, perm);
  expectvalid(p, perm);
  EXPECT_EQ(perm[3], 1);  // the absent FAD at the bottom
  EXPECT_EQ(perm[6], 6);  // the absent LAD at the top
  EXPECT_LT(perm[1], perm[2]);
  EXPECT_LT(perm[4], perm[5]);
}

TEST(Conop, NeighbourMovesKeepRangesAndCoexistence)
{
  seedPlatformRandom(9);
  conop::Problem p = problem(randomsections(5, 8, 9));
  TarrayI perm;
  conop::START(p, 1, 1, perm);
  ASSERT_EQ(conop::violations(p, perm), 0);
  TarrayI next;
  for (int k = 0; k < 2000; ++k) {
    ASSERT_TRUE(conop::NABR(p, perm, 0, next));
    expectvalid(p, next);
    ASSERT_EQ(conop::violations(p, next), 0);
    int moved = 0;
    for (int e = 1; e <= p.TWOSPC; ++e) moved += std::abs(next[e] - perm[e]) > 1;
    ASSERT_LE(moved, 1);  // one event moves, the others shift by one at most
    perm = next;
  }
}

TEST(Conop, NoPossibleMoveEndsTheRun)
{
  // One taxon: its FAD must stay at 1 and its LAD at 2.
  conop::Problem p = problem({{1, 2}});
  TarrayI perm{0, 1, 2}, next;
  EXPECT_FALSE(conop::NABR(p, perm, 0, next, 1000));
  conop::Run run;
  conop::Options o;
  o.steps = 20;
  conop::simana(p, o, run);
  EXPECT_TRUE(run.stuck);
  EXPECT_EQ(run.stepsdone, 0);
  EXPECT_EQ(run.BSTPRM, perm);
}

TEST(Conop, AnnealingInvariants)
{
  conop::Problem p = problem(randomsections(6, 10, 4));
  seedPlatformRandom(17);
  conop::Options o;
  o.steps = 40;
  o.trials = 30;
  conop::Run run;
  std::vector<double> seen;
  EXPECT_TRUE(conop::simana(p, o, run, [&](double share) {
    seen.push_back(share);
    return true;
  }));
  // Asked before every tenth trial of every cooling step, with the share of the steps done.
  ASSERT_EQ(seen.size(), 3u * 40);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.front(), 0);
  EXPECT_NEAR(seen.back(), (39 + 20.0 / 30) / 40, 1e-15);
  EXPECT_FALSE(run.stuck);
  expectvalid(p, run.BSTPRM);
  EXPECT_EQ(conop::violations(p, run.BSTPRM), 0);
  EXPECT_EQ(conop::FNABR(p, run.BSTPRM), run.best);
  for (int s = 1; s <= o.steps; ++s) {
    EXPECT_NEAR(run.Thistory[s], 400 * std::pow(0.95, s), 1e-9 * 400) << s;
    if (s > 1) {
      EXPECT_LE(run.Phistory[s], run.Phistory[s - 1]);
    }
  }
  EXPECT_NEAR(run.Thistory[10], 239.5, 0.01);
  EXPECT_EQ(run.Phistory[o.steps], run.best);
  // The best is no worse than the start.
  TarrayI start;
  seedPlatformRandom(17);
  conop::START(p, 1, 1, start);
  EXPECT_LE(run.best, conop::FNABR(p, start));
}

// A stop ends the annealing at the question that says so, also during a random start.
TEST(Conop, AStopEndsTheRun)
{
  conop::Problem p = problem(randomsections(6, 10, 4));
  conop::Options o;
  o.steps = 40;
  o.trials = 30;
  for (bool randomstart : {false, true})
    for (int stop : {1, 2, 50}) {
      conop::Run run;
      int asked = 0;
      EXPECT_FALSE(conop::simana(p, o, run, [&](double) { return ++asked < stop; }, randomstart)) << stop;
      EXPECT_EQ(asked, stop);
    }
}

TEST(Conop, GridAndSectionGraph)
{
  conop::Problem p = problem({{1, 3, 2, 4}, {1, 2.5, 2, 4}});
  conop::Run run;
  run.BSTPRM = topdown({4, 3, 2, 1});
  run.best = conop::FNABR(p, run.BSTPRM);
  CellGrid g;
  conop::fillrangegrid(g, p, run, {"a", "a2", "b", "b2"});
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(g.cell(0, 1), "FAD");
  EXPECT_EQ(g.cell(2, 0), "b");
  EXPECT_EQ(g.cell(2, 2), "4");
  grcontextP grc = grcreate(QImage(), nullptr);
  conop::sectionsplot(grc, p, 2, {"a", "a2", "b", "b2"});
  EXPECT_EQ(grc->xlabelstringlist, (QStringList{"a", "b"}));
  int lines = 0;
  for (const auto& o : grc->grobjects) lines += o->otyp == otype::Line;
  EXPECT_EQ(lines, 2);  // taxon 1 from 1 to 2.5, taxon 2 from 2 to 4
  EXPECT_EQ(grc->xscaleend, 3);
  grfree(grc);
}

TEST(RangeConf, RootsAgainstBrentqAndTheReport)
{
  for (const RootCase& c : kRoots) {
    const double hi = c.C == 0.8 ? 7 : c.C == 0.95 ? 29 : 150;
    EXPECT_NEAR(rangeconf::rtbis(0, hi, 5e-05, c.H, c.C), c.root, 5e-05) << c.H << " " << c.C;
  }
  EXPECT_DOUBLE_EQ(rangeconf::oneend(2, 0.8), 4);
  EXPECT_NEAR(rangeconf::oneend(2, 0.99), 99, 1e-9);
  EXPECT_EQ(rangeconf::rtbis(1, 2, 5e-05, 5, 0.8), 0);  // no root in the bracket
  EXPECT_EQ(rangeconf::report(5, 0, 1),
            "<b>Oldest occurrence</b><br>80% conf: (-0.49535, 0)<br>95% conf: (-1.1147, 0)<br>99% conf: (-2.1623, 0)<br><br>"
            "<b>Youngest occurrence</b><br>80% conf: (1, 1.4953)<br>95% conf: (1, 2.1147)<br>99% conf: (1, 3.1623)<br><br>"
            "<b>Total range:</b><br>80% conf: (-0.72068, 1.7207)<br>95% conf: (-1.4647, 2.4647)<br>99% conf: (-2.707, 3.707)<br>");
}

TEST(RangeFree, RanksAgainstTheBinomialAndLnGamma)
{
  const double gamma = (1 - 0.95) * 0.5;
  for (const RankCase& c : kRanks) {
    int xlow = 0, xup = 0;
    rangefree::computeranks(c.C, gamma, c.N, xlow, xup);
    EXPECT_EQ(xlow, c.xlow) << c.N << " " << c.C;
    EXPECT_EQ(xup, c.xup) << c.N << " " << c.C;
  }
  for (const auto& [x, v] : kLnGamma) EXPECT_NEAR(lngamma9(x), v, 1e-10 * std::max(1.0, std::fabs(v))) << x;
  // Thousands of levels (R's qbinom): the binomial coefficients overflowed and their powers vanished.
  struct Big {
    double C;
    int xlow, xup;
  };
  for (const Big b : {Big{0.5, 955, 1044}, Big{0.8, 1564, 1635}, Big{0.95, 1879, 1919}}) {
    int xlow = 0, xup = 0;
    rangefree::computeranks(b.C, gamma, 2000, xlow, xup);
    EXPECT_EQ(xlow, b.xlow) << b.C;
    EXPECT_EQ(xup, b.xup) << b.C;
  }
}

TEST(RangeFree, GridOfTheWorkedColumns)
{
  std::vector<rangefree::Column> cols = {{"tri", {21, 0, 1, 3, 6, 10, 15}}, {"flat", {1, 2, 3, 4, 5, 6}}};
  CellGrid g;
  rangefree::Result r;
  int failed = 0;
  ASSERT_TRUE(rangefree::compute(cols, g, r, failed));
  const std::vector<QString> tri = {"1", "6", "1", "6", "3", "*", "3", "*", "4", "*", "4", "*"};
  const std::vector<QString> flat = {"*", "*", "0", "*", "2", "*", "1", "*", "4", "*", "1", "*"};
  for (int row = 1; row <= 12; ++row) {
    EXPECT_EQ(g.cell(row, 2), tri[static_cast<std::size_t>(row - 1)]) << row;
    EXPECT_EQ(g.cell(row, 3), flat[static_cast<std::size_t>(row - 1)]) << row;
  }
  EXPECT_EQ(g.cell(5, 0), "C=0.8");
  EXPECT_EQ(g.cell(8, 1), "Upper bound");
  EXPECT_EQ(r.hi[1][1], -1);
  cols.push_back({"short", {1, 2, 3, 4, 5}});
  EXPECT_FALSE(rangefree::compute(cols, g, r, failed));
  EXPECT_EQ(failed, 3);
}

namespace {
std::size_t ix(int i) { return static_cast<std::size_t>(i); }

// The placement event by event, each lift rewriting the rows of the block: the reference for the
// placement by runs.
void literalplaces(conop::Problem& p, int a, double& pen)
{
  const int accol = 3 * p.NSCT + 1, n = p.NSE[ix(a)];
  for (int r = 1; r <= p.TWOSPC; ++r) p.BLDSCT[ix(r)][ix(accol)] = 0;
  auto acc = [&](int r) -> double& { return p.BLDSCT[ix(r)][ix(accol)]; };
  int cur = n;
  for (int d = 1; d <= p.NOBS; ++d) {
    TarrayD& row = p.EVENTS[ix(d)];
    const int home = static_cast<int>(row[4]);
    if (home <= cur) {
      row[5] = home;
      cur = home;
      continue;
    }
    row[5] = cur;
    acc(cur) += conop::EPEN(p, d, p.BLDSCT[ix(cur)][ix(3 * a)], a);
    // Lift the block while the row above costs no more.
    while (true) {
      const int nxt = cur + 1;
      if (nxt > n) break;
      const double G = conop::DPPEN(p, d, cur, nxt, a);
      if (acc(cur) < G) break;
      for (int j = d; j >= 1 && p.EVENTS[ix(j)][5] == cur; --j) p.EVENTS[ix(j)][5] = nxt;
      acc(nxt) += G;
      acc(cur) = 0;
      cur = nxt;
    }
  }
  for (int j = 1; j <= p.NOBS; ++j) {
    TarrayD& row = p.EVENTS[ix(j)];
    row[ix(5 + a)] = p.BLDSCT[ix(static_cast<int>(row[5]))][ix(3 * a)];
  }
  pen = 0;
  for (int r = 1; r <= n; ++r) pen += acc(r);
}

}
TEST(Conop, PlacementByRunsMatchesRowByRow)
{
  conop::Problem p = problem(randomsections(20, 100, 3));
  seedPlatformRandom(1);
  TarrayI perm, next;
  conop::START(p, 1, 1, perm);
  for (int k = 0; k < 200; ++k) {
    conop::BVENT(p, perm);
    for (int a = 1; a <= p.NSCT; ++a) {
      conop::BTGT(p, a);
      double pen1 = 0, pen2 = 0;
      conop::Problem q = p;
      conop::PLACES(p, a, pen1);
      literalplaces(q, a, pen2);
      ASSERT_EQ(pen1, pen2) << k << " " << a;
      for (int d = 1; d <= p.NOBS; ++d) {
        ASSERT_EQ(p.EVENTS[d][5], q.EVENTS[d][5]) << k << " " << a << " " << d;
        ASSERT_EQ(p.EVENTS[d][5 + a], q.EVENTS[d][5 + a]);
      }
    }
    ASSERT_TRUE(conop::NABR(p, perm, 0, next));
    perm = next;
  }
}

TEST(Conop, AnnealingFollowsTheAcceptanceRule)
{
  // The annealing against a loop written out from the rule, from the same generator state: the
  // same moves, draws, acceptances and best sequence.
  conop::Problem p = problem(randomsections(8, 15, 6));
  conop::Options o;
  o.steps = 30;
  o.trials = 40;
  o.T = 50;
  seedPlatformRandom(21);
  conop::Run run;
  conop::simana(p, o, run);

  seedPlatformRandom(21);
  TarrayI perm, trial, best;
  conop::START(p, 1, 1, perm);
  double cur = conop::FNABR(p, perm), bestpen = cur, T = o.T;
  best = perm;
  std::vector<double> history;
  for (int s = 1; s <= o.steps; ++s) {
    for (int k = 0; k < o.trials; ++k) {
      ASSERT_TRUE(conop::NABR(p, perm, 0, trial));
      const double fresh = conop::FNABR(p, trial), delta = fresh - cur;
      if (!(delta <= 0 || std::exp(-delta / T) > conop::UNIF())) continue;
      cur = fresh;
      perm = trial;
      if (fresh < bestpen) {
        bestpen = fresh;
        best = perm;
      }
    }
    T *= o.R;
    history.push_back(bestpen);
  }
  EXPECT_EQ(run.BSTPRM, best);
  EXPECT_EQ(run.best, bestpen);
  for (int s = 1; s <= o.steps; ++s) EXPECT_EQ(run.Phistory[s], history[static_cast<std::size_t>(s - 1)]) << s;
}
