// The unitary-associations computation on small data sets worked out by hand, the invariants of
// the clique and cycle steps on random data, and the longest path against networkx.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "ScriptedDialogs.h"
#include "analyses/stratigraphy/unitary.h"
#include "workbench/selectionreaders.h"

namespace {

#include "../../fixtures/stratigraphy/longestpath.inc"

using unitary::Computation;
using unitary::levelT;

struct Row {
  QString section, name;
  std::vector<double> cells;
};

// A selection: taxa as columns, one group column of sections.
Tmyarray selection(const QStringList& taxa, const std::vector<Row>& rows)
{
  Tmyarray a;
  a.numrows = static_cast<int>(rows.size());
  a.numcolumns = static_cast<int>(taxa.size());
  a.numgroups = 1;
  a.colnames = taxa;
  a.arr = newmatrix(a.numrows, a.numcolumns);
  a.group1nums = newivector(a.numrows);
  for (int r = 1; r <= a.numrows; ++r) {
    const Row& row = rows[static_cast<std::size_t>(r - 1)];
    a.rownames << row.name;
    for (int c = 1; c <= a.numcolumns; ++c) a.arr[r][c] = row.cells[static_cast<std::size_t>(c - 1)];
    if (!a.group1names.contains(row.section)) a.group1names << row.section;
    a.group1nums[r] = a.group1names.indexOf(row.section) + 1;
  }
  a.numgroups1 = static_cast<int>(a.group1names.size());
  return a;
}

// The taxa of a record as names.
QString names(const levelT& p, const QStringList& taxa)
{
  QStringList out;
  for (int t = 1; t <= taxa.size(); ++t)
    if (inset16(t, p.taxa)) out << taxa[t - 1];
  return out.join(',');
}

QStringList uas(const Computation& c, const QStringList& taxa)
{
  QStringList out;
  for (const auto& u : c.BGI) out << names(u, taxa);
  return out;
}

class Unitary : public ::testing::Test {
protected:
  void SetUp() override { scripted().clear(); }
  Computation c;
  unitary::Options o;
};

const QStringList ABC{"A", "B", "C"};

// Section X holds, from the top, C, B and A; section Y holds C and A.
Tmyarray linear()
{
  return selection(ABC, {{"X", "x1", {0, 0, 1}}, {"X", "x2", {0, 1, 0}}, {"X", "x3", {1, 0, 0}},
                         {"Y", "y1", {0, 0, 1}}, {"Y", "y2", {1, 0, 0}}});
}

TEST_F(Unitary, LinearOrderRunsToTheEnd)
{
  const Tmyarray a = linear();
  std::vector<double> asked;
  ASSERT_TRUE(c.compute(a, o, [&](double share) {
    asked.push_back(share);
    return true;
  }));
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join('|').toStdString();
  std::vector<int> counters;
  for (unitary::Counter k : {unitary::Counter::reshor, unitary::Counter::maxcliq, unitary::Counter::ua, unitary::Counter::contra,
                             unitary::Counter::cycles, unitary::Counter::virtua})
    counters.push_back(c.count(k));
  EXPECT_EQ(counters, (std::vector<int>{3, 3, 3, 0, 0, 0}));
  ASSERT_FALSE(asked.empty());
  EXPECT_TRUE(std::is_sorted(asked.begin(), asked.end()));
  // Told to stop at any of its questions, the run ends there: no results and no message.
  for (std::size_t stop = 1; stop <= asked.size(); ++stop) {
    Computation d;
    std::size_t questions = 0;
    EXPECT_FALSE(d.compute(a, o, [&](double) { return ++questions < stop; })) << stop;
    EXPECT_EQ(questions, stop);
    EXPECT_FALSE(d.computed);
  }
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(uas(c, ABC), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(c.numsections, 2);
  EXPECT_EQ(c.numspecies, 3);
  EXPECT_TRUE(c.computed);
  // Every sample is identified exactly.
  const std::vector<int> expected{3, 2, 1, 3, 1};
  for (std::size_t k = 0; k < c.BGA.size(); ++k) {
    EXPECT_EQ(c.BGA[k].ua1, expected[k]);
    EXPECT_EQ(c.BGA[k].ua2, expected[k]);
  }
  // Reproducibility: X at every UA, Y at 1 and 3.
  for (int u = 1; u <= 3; ++u) {
    EXPECT_EQ(c.BGL[u][1], 2);
    EXPECT_EQ(c.BGL[u][2], u == 2 ? 0 : 2);
  }
  // UAs exactly identified in a common section: 1 below 2 below 3, and no merge suggested.
  EXPECT_EQ(c.Bp[1][2], 1);
  EXPECT_EQ(c.Bp[2][1], -1);
  EXPECT_EQ(c.Bp[1][3], 1);
  // The UA table: every taxon observed in its UA.
  for (int u = 1; u <= 3; ++u)
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(c.uar2[u][t], u == t ? 2 : 0) << u << "," << t;
}

TEST_F(Unitary, OppositeOrdersCoOccurAndStop)
{
  const Tmyarray a = selection({"A", "B"}, {{"X", "x1", {1, 0}}, {"X", "x2", {0, 1}}, {"Y", "y1", {0, 1}}, {"Y", "y2", {1, 0}}});
  EXPECT_FALSE(c.compute(a, o));
  EXPECT_EQ(c.BGD[1][2], -1);
  EXPECT_EQ(c.BGD[2][1], -1);
  ASSERT_EQ(c.BGE.size(), 1u);
  EXPECT_TRUE(c.BGE[0].levelabel.endsWith('*'));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No superpositions between cliques - no stratigraphic information"});
  EXPECT_FALSE(c.computed);
}

TEST_F(Unitary, SingleResidualHorizonStops)
{
  const Tmyarray a = selection({"A", "B"}, {{"X", "x1", {1, 1}}, {"Y", "y1", {1, 0}}});
  EXPECT_FALSE(c.compute(a, o));
  EXPECT_EQ(c.reshorcount, 1);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Only one residual horizon - no stratigraphic information"});
}

TEST_F(Unitary, MissingCellIsNoOccurrence)
{
  // Were the missing cell of x2 a presence of A, A would range through x1..x3 and co-occur with B.
  const Tmyarray a = selection(ABC, {{"X", "x1", {0, 0, 1}}, {"X", "x2", {MISSING_VALUE, 1, 0}}, {"X", "x3", {1, 0, 0}},
                                     {"Y", "y1", {0, 0, 1}}, {"Y", "y2", {1, 0, 0}}});
  ASSERT_TRUE(c.compute(a, o));
  EXPECT_FALSE(inset16(1, c.BGA[1].origtaxa));
  EXPECT_EQ(uas(c, ABC), (QStringList{"A", "B", "C"}));
}

TEST_F(Unitary, DuplicatedNamesAreReportedAndTheRunGoesOn)
{
  Tmyarray a = linear();
  a.colnames = QStringList{"T", "T", "T"};
  EXPECT_TRUE(c.compute(a, o));
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"Taxon T duplicated", "Taxon T duplicated"}));
}

TEST_F(Unitary, SelectionRefusals)
{
  struct Case {
    const char* why;
    Tmyarray a;
    QString message;
  };
  Tmyarray noGroups = linear();
  noGroups.numgroups = 0;
  Tmyarray oneTaxon = selection({"A"}, {{"X", "x1", {1}}, {"X", "x2", {1}}});
  Tmyarray interleaved = selection({"A", "B"}, {{"X", "x1", {1, 0}}, {"Y", "y1", {0, 1}}, {"X", "x2", {0, 1}}});
  Tmyarray unnamed = linear();
  unnamed.group1nums[4] = MISSING_GROUP;
  Tmyarray wide = selection(QStringList(4096, "t"), {});
  Tmyarray widest = selection(QStringList(4095, "t"), {{"X", "x1", std::vector<double>(4095, 1.0)}});
  std::vector<Case> cases{{"no group column", noGroups, "Need one group column (sections)"},
                          {"one taxon", oneTaxon, "Too few taxa (min 2)"},
                          {"4096 taxa", wide, "Too many taxa (max 4095)"},
                          {"section in two blocks", interleaved, "The rows of section X are not contiguous"},
                          {"missing section label", unnamed, "Missing section name in row 4"}};
  for (auto& k : cases) {
    scripted().clear();
    EXPECT_FALSE(unitary::checkselection(k.a)) << k.why;
    EXPECT_EQ(scripted().messageTexts(), QStringList{k.message}) << k.why;
  }
  scripted().clear();
  EXPECT_TRUE(unitary::checkselection(widest));
  EXPECT_TRUE(unitary::checkselection(linear()));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(Unitary, SectionChoiceAndEndemicTaxa)
{
  // Three sections; D occurs in Z only.
  const QStringList taxa{"A", "B", "C", "D"};
  const Tmyarray a = selection(taxa, {{"X", "x1", {0, 0, 1, 0}}, {"X", "x2", {0, 1, 0, 0}}, {"X", "x3", {1, 0, 0, 0}},
                                      {"Y", "y1", {0, 1, 1, 0}}, {"Z", "z1", {0, 0, 1, 1}}, {"Z", "z2", {1, 0, 0, 1}}});
  o.selected = {true, false, true};
  o.endemic = true;
  ASSERT_TRUE(c.compute(a, o));
  EXPECT_EQ(c.numsections, 2);
  EXPECT_EQ(c.seclist, (TarrayI{1, 3}));
  ASSERT_EQ(c.BGA.size(), 5u);
  EXPECT_EQ(c.BGA[3].section, 2);
  EXPECT_EQ(c.BGA[3].gridrow, 5);
  for (const auto& p : c.BGA) {
    EXPECT_FALSE(inset16(4, p.taxa));
    EXPECT_FALSE(inset16(4, p.origtaxa));
  }
  o.selected = {false, false, false};
  scripted().clear();
  EXPECT_FALSE(c.compute(a, o));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No sections selected"});
}

TEST_F(Unitary, RangeThroughWithinASection)
{
  // A at samples 2 and 5 of X is filled in at 3 and 4 only; origtaxa keeps the observations.
  const Tmyarray a = selection({"A", "B"}, {{"X", "1", {0, 1}}, {"X", "2", {1, 0}}, {"X", "3", {0, 0}}, {"X", "4", {0, 1}},
                                            {"X", "5", {1, 0}}, {"X", "6", {0, 0}}, {"Y", "7", {0, 0}}});
  c.compute(a, o);
  const std::vector<bool> filled{false, true, true, true, true, false, false};
  for (std::size_t k = 0; k < filled.size(); ++k) {
    EXPECT_EQ(inset16(1, c.BGA[k].taxa), filled[k]) << k;
    EXPECT_EQ(inset16(1, c.BGA[k].origtaxa), k == 1 || k == 4) << k;
  }
}

TEST_F(Unitary, MarkerBedsCarryRangesAcrossSections)
{
  // Bed M lies below x2 in X and above y1 in Y. A is found at x1 and y2: the bed makes it known
  // above y1 and below x2, so it ranges through x1..x2 and y1..y2.
  const QStringList taxa{"A", "B", "C"};
  const Tmyarray a = selection(taxa, {{"X", "x1", {1, 1, 0}}, {"X", "x2", {0, 1, 0}}, {"X", "x3", {0, 0, 1}},
                                      {"Y", "y1", {0, 0, 1}}, {"Y", "y2", {1, 0, 0}}});
  o.markerrows = {{"", "x2", "M"}, {"y1", "", "M"}};
  c.compute(a, o);
  ASSERT_TRUE(c.haslinks);
  ASSERT_EQ(c.markerlist.size(), 2u);
  EXPECT_EQ(c.markerlist[0].abovelevel, 1);
  EXPECT_EQ(c.markerlist[0].belowlevel, 2);
  EXPECT_EQ(c.markerlist[1].abovelevel, -1);
  EXPECT_EQ(c.markerlist[1].belowlevel, 3);
  ASSERT_EQ(c.markerlinklist.size(), 1u);
  EXPECT_EQ(c.markerlinklist[0].above, 1);
  EXPECT_EQ(c.markerlinklist[0].below, 3);
  EXPECT_TRUE(inset16(1, c.BGA[1].taxa));
  EXPECT_FALSE(inset16(1, c.BGA[2].taxa));
  EXPECT_TRUE(inset16(1, c.BGA[3].taxa));
  EXPECT_TRUE(c.superpos_level(1, 3));
  EXPECT_TRUE(c.superpos_level(0, 4));
  EXPECT_FALSE(c.superpos_level(3, 1));
  // The searches of one sample: B is known above y1 only through the bed.
  bool err = false;
  EXPECT_TRUE(c.foundabove(2, 3, err));
  EXPECT_FALSE(c.foundabove(3, 0, err));
  EXPECT_TRUE(c.foundbelow(3, 1, err));
  EXPECT_FALSE(c.foundbelow(2, 4, err));
  EXPECT_FALSE(err);
}

TEST_F(Unitary, MarkerBedErrorsStopTheRun)
{
  const Tmyarray a = linear();
  struct Case {
    std::vector<QStringList> rows;
    QString message;
  };
  const std::vector<Case> cases{
      {{{"", "nowhere", "M"}}, "Marker bed sample nowhere not found"},
      {{{"", "", "M"}, {"x1", "", "M"}}, "Marker bed above and below sample are blank"},
      {{{"x2", "x1", "M"}}, "Both below and above sample given for marker bed - exiting"},
      // Two beds in opposite orders in the two sections.
      // X: x1, M, x2, N, x3; Y: y1, N, y2, M.
      {{{"", "x1", "M"}, {"", "y2", "M"}, {"", "x2", "N"}, {"", "y1", "N"}}, "Cycle in section superpositions"},
  };
  for (const auto& k : cases) {
    scripted().clear();
    o.markerrows = k.rows;
    EXPECT_FALSE(c.compute(a, o)) << k.message.toStdString();
    EXPECT_EQ(scripted().messageTexts(), QStringList{k.message});
    EXPECT_FALSE(c.computed);
  }
  // Two samples with one name.
  Tmyarray twins = linear();
  twins.rownames[3] = "x1";
  scripted().clear();
  o.markerrows = {{"", "x1", "M"}};
  EXPECT_FALSE(c.compute(twins, o));
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Marker bed sample x1 not unique"});
}

TEST_F(Unitary, SuperpositionLevelEndsOnACycleOfLinks)
{
  // Links that go round, which the range-through searches may never meet.
  const Tmyarray a = linear();
  c.compute(a, o);
  c.haslinks = true;
  c.markerlinklist = {{2, 3}, {4, 0}};
  EXPECT_TRUE(c.superpos_level(0, 4));
  EXPECT_TRUE(c.superpos_level(3, 1));   // y1 -> y2 -> x1 -> x2
  EXPECT_TRUE(c.superpos_level(4, 3));
}

TEST_F(Unitary, TaxonSuperpositionMatrix)
{
  // A above B in X and Y, B above A in Z; C co-occurs with A in X and lies below it in Y.
  const Tmyarray a = selection(ABC, {{"X", "x1", {1, 0, 1}}, {"X", "x2", {0, 1, 0}}, {"Y", "y1", {1, 0, 0}},
                                     {"Y", "y2", {0, 1, 1}}, {"Z", "z1", {0, 1, 0}}, {"Z", "z2", {1, 0, 0}}});
  c.compute(a, o);
  EXPECT_EQ(c.BGDOrig[2][1], 2);
  EXPECT_EQ(c.BGDOrig[1][2], 1);
  EXPECT_EQ(c.BGD[1][2], -1);
  EXPECT_EQ(c.BGD[2][1], -1);
  EXPECT_EQ(c.BGD[1][3], -1);
  EXPECT_EQ(c.BGD[3][1], -1);
  for (int t = 1; t <= 3; ++t) EXPECT_EQ(c.BGD[t][t], -1);

  // A hard superposition wins over the data; names of no taxon change nothing.
  o.hardrows = {{"B", "A"}, {"nobody", "C"}};
  c.compute(a, o);
  EXPECT_EQ(c.BGD[1][2], 2147483647);
  EXPECT_EQ(c.BGD[2][1], 0);
  EXPECT_EQ(c.BGD[3][1], -1);
}

TEST_F(Unitary, LocalAndResidualHorizons)
{
  // x1 and x2 hold the same taxa: only the lower one stays; y1 repeats x3 and wins as the later.
  const Tmyarray a = selection(ABC, {{"X", "x1", {0, 1, 1}}, {"X", "x2", {0, 1, 1}}, {"X", "x3", {1, 0, 0}},
                                     {"Y", "y1", {1, 0, 0}}, {"Y", "y2", {0, 0, 0}}});
  c.compute(a, o);
  QStringList local, residual;
  for (const auto& h : c.BGB) local << h.levelabel;
  for (const auto& h : c.BGC) residual << h.levelabel;
  EXPECT_EQ(local, (QStringList{"x2", "x3", "y1"}));
  EXPECT_EQ(residual, (QStringList{"x2", "y1"}));
}

// A random data set of many sections, some of them in contradiction with each other.
Tmyarray randomdata(int taxa, int sections, int samples, unsigned seed)
{
  std::mt19937 g(seed);
  QStringList names;
  for (int t = 1; t <= taxa; ++t) names << QStringLiteral("t%1").arg(t);
  std::vector<Row> rows;
  for (int s = 1; s <= sections; ++s) {
    // Each taxon lives over a range of a hidden time scale; the section's samples are times
    // from old to young, perturbed a little, so that sections disagree here and there.
    for (int k = samples; k >= 1; --k) {
      Row r{QStringLiteral("S%1").arg(s), QStringLiteral("s%1_%2").arg(s).arg(k), std::vector<double>(static_cast<std::size_t>(taxa), 0)};
      const double time = k * 100.0 / samples + std::uniform_real_distribution<double>(-8, 8)(g);
      for (int t = 0; t < taxa; ++t) {
        const double lo = (t * 37 % 100), hi = lo + 15 + (t * 13 % 30);
        if (time >= lo && time <= hi && std::bernoulli_distribution(0.7)(g)) r.cells[static_cast<std::size_t>(t)] = 1;
      }
      rows.push_back(r);
    }
  }
  return selection(names, rows);
}

TEST_F(Unitary, CliquesAreMaximalAndTheCliqueGraphEndsAcyclic)
{
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    scripted().clear();
    const Tmyarray a = randomdata(30, 8, 12, seed);
    c.compute(a, o);
    const int N = a.numcolumns;
    ASSERT_GE(c.BGE.size(), 2u) << seed;
    for (const auto& q : c.BGE) {
      std::vector<int> members;
      for (int t = 1; t <= N; ++t)
        if (inset16(t, q.taxa)) members.push_back(t);
      for (int x : members)
        for (int y : members)
          if (x != y) {
            EXPECT_EQ(c.BGD[x][y], -1) << seed;
          }
      // No taxon outside co-occurs with every member.
      for (int t = 1; t <= N; ++t) {
        if (inset16(t, q.taxa)) continue;
        bool all = true;
        for (int m : members) all = all && c.BGD[t][m] == -1;
        EXPECT_FALSE(all) << "taxon " << t << " extends a clique, seed " << seed;
      }
    }
    // No clique contains another.
    for (std::size_t i = 0; i < c.BGE.size(); ++i)
      for (std::size_t j = 0; j < c.BGE.size(); ++j)
        if (i != j) {
          EXPECT_FALSE(unitary::setsetin(c.BGE[i].taxa, c.BGE[j].taxa)) << seed;
        }
    // BGG is acyclic: a topological order exists, every arc going forward in it.
    const int M = c.MMM;
    const TarrayI order = Computation::topologicalorder(c.BGG, M);
    std::vector<int> place(M + 1, 0);
    for (int k = 1; k <= M; ++k) {
      ASSERT_GT(order[k], 0) << seed;
      place[order[k]] = k;
    }
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j)
        if (c.BGG[i][j] > 0) {
          EXPECT_LT(place[i], place[j]) << seed;
        }
    // Only arcs were removed, both directions at once.
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= M; ++j) {
        EXPECT_TRUE(c.BGG[i][j] == 0 || c.BGG[i][j] == c.BGF[i][j]);
        EXPECT_EQ(c.BGG[i][j] == 0, c.BGG[j][i] == 0);
      }
  }
}

TEST_F(Unitary, ReproducibleRuns)
{
  const Tmyarray a = randomdata(25, 6, 10, 7);
  ASSERT_TRUE(c.compute(a, o));
  Computation again;
  ASSERT_TRUE(again.compute(a, o));
  EXPECT_EQ(uas(c, a.colnames), uas(again, a.colnames));
  EXPECT_EQ(c.uar2, again.uar2);
  EXPECT_EQ(c.BGL, again.BGL);
  EXPECT_EQ(c.Bp, again.Bp);
  // A second run on the same object rebuilds everything from scratch.
  ASSERT_TRUE(c.compute(a, o));
  EXPECT_EQ(c.uar2, again.uar2);
  EXPECT_EQ(c.BGA.size(), again.BGA.size());
}

TEST_F(Unitary, SkippingTheCliqueSearchKeepsTheHorizons)
{
  const Tmyarray a = randomdata(20, 5, 8, 11);
  o.skipmax = true;
  c.compute(a, o);
  EXPECT_EQ(c.maxcliqcount, c.reshorcount);
  for (const auto& q : c.BGE) EXPECT_FALSE(q.levelabel.endsWith('*'));
}

// Cliques made by hand: taxon sets and the taxon matrix.
void cliques(Computation& c, int N, const std::vector<std::vector<int>>& sets)
{
  c.BGE.clear();
  for (const auto& s : sets) {
    levelT q = unitary::newlevel(1, 1, 0);
    for (int t : s) includeset16(q.taxa, t);
    q.levelabel = QString::number(c.BGE.size() + 1);
    c.BGE.push_back(q);
  }
  c.BGD = newimatrix(N, N);
  for (int t = 1; t <= N; ++t) c.BGD[t][t] = -1;
}

TEST_F(Unitary, CliqueSuperpositionsAndContradictions)
{
  // Clique 1 = {1, 2}, clique 2 = {3, 4}: 1 below 3 in one section (weight 2), 4 below 2 in three
  // (weight 4).
  cliques(c, 4, {{1, 2}, {3, 4}});
  c.BGD[1][3] = 1;
  c.BGD[4][2] = 3;
  EXPECT_EQ(c.makematrix_h(4), 1);
  EXPECT_EQ(c.BGF[1][2], -4);
  EXPECT_EQ(c.BGF[2][1], 4);
  ASSERT_EQ(c.contralist.size(), 1u);
  const contraT& k = c.contralist[0];
  EXPECT_EQ(k.cliq1, 2);
  EXPECT_EQ(k.cliq2, 1);
  EXPECT_EQ(k.ibelowj, 1);
  EXPECT_EQ(k.jbelowi, 1);
  ASSERT_EQ(k.arcs.size(), 2u);
  EXPECT_EQ(k.arcs[0].x, 3);
  EXPECT_EQ(k.arcs[0].y, 1);
  EXPECT_EQ(k.arcs[0].v, -1);
  EXPECT_EQ(k.arcs[1].x, 4);
  EXPECT_EQ(k.arcs[1].y, 2);
  EXPECT_EQ(k.arcs[1].v, 3);

  // A hard superposition decides whatever the rest shows.
  c.BGD[1][3] = 2147483647;
  c.makematrix_h(4);
  EXPECT_EQ(c.BGF[1][2], 2147483647);
  EXPECT_EQ(c.BGF[2][1], -2147483647);

  // Evidence one way only.
  cliques(c, 2, {{1}, {2}});
  c.BGD[1][2] = 2;
  EXPECT_EQ(c.makematrix_h(2), 0);
  EXPECT_EQ(c.BGF[1][2], 2147483646);
  EXPECT_EQ(c.BGF[2][1], -2147483646);
}

TEST_F(Unitary, CycleRemovalTakesTheMostBalancedArc)
{
  // A = {1}, B = {2}, C = {3, 4}: A below B, B below C, and C below A with weights 5 against 4.
  cliques(c, 4, {{1}, {2}, {3, 4}});
  c.BGD[1][2] = 1;
  c.BGD[2][3] = 1;
  c.BGD[3][1] = 4;
  c.BGD[1][4] = 3;
  c.makematrix_h(4);
  ASSERT_EQ(c.BGF[3][1], 5);
  EXPECT_EQ(c.connexe(4), 3);
  EXPECT_EQ(c.BGG[3][1], 0);
  EXPECT_EQ(c.BGG[1][3], 0);
  EXPECT_EQ(c.BGG[1][2], c.BGF[1][2]);
  EXPECT_EQ(c.BGG[2][3], c.BGF[2][3]);

  // Acyclic: nothing removed.
  cliques(c, 3, {{1}, {2}, {3}});
  c.BGD[1][2] = 1;
  c.BGD[2][3] = 1;
  c.makematrix_h(3);
  EXPECT_EQ(c.connexe(3), 0);
  EXPECT_EQ(c.BGG, c.BGF);
}

TEST_F(Unitary, LongestPathMatchesNetworkx)
{
  for (const auto& k : kLongestPath) {
    TarrayII adj = newimatrix(k.m, k.m);
    for (auto [u, v] : k.arcs) {
      adj[u][v] = 1;
      adj[v][u] = -1;
    }
    const std::vector<int> path = Computation::longestpath(adj, k.m);
    const int length = path.empty() ? 0 : static_cast<int>(path.size()) - 1;
    EXPECT_EQ(length, k.length);
    for (std::size_t i = 1; i < path.size(); ++i) EXPECT_GT(adj[path[i - 1]][path[i]], 0);
  }
  // Two paths of equal length: the lower start wins, then the lower end.
  TarrayII adj = newimatrix(4, 4);
  for (auto [u, v] : {std::pair{3, 4}, std::pair{1, 2}}) {
    adj[u][v] = 1;
    adj[v][u] = -1;
  }
  EXPECT_EQ(Computation::longestpath(adj, 4), (std::vector<int>{1, 2}));
}

TEST_F(Unitary, OffPathCliques)
{
  // Path 1 < 2 < 3; clique 4 lies below 3 only and shares taxon 5 with clique 2.
  cliques(c, 5, {{1}, {2, 5}, {3}, {4, 5}});
  for (auto [i, j] : {std::pair{1, 2}, std::pair{2, 3}, std::pair{4, 3}}) {
    c.BGG = c.BGG.empty() ? newimatrix(4, 4) : c.BGG;
    c.BGG[i][j] = 2147483646;
    c.BGG[j][i] = -2147483646;
  }
  EXPECT_EQ(c.maximumpath(5, 0), 0);
  EXPECT_EQ(c.pathmax, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(c.BGE[3].cherry);
  EXPECT_FALSE(c.BGE[3].notmerged);
  EXPECT_EQ(c.BGH[2][4], 1);   // merged into position 2
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  // With threshold 100 it stays unconnected: a cherry over positions 1..2.
  for (auto& q : c.BGE) q.cherry = q.notmerged = false;
  EXPECT_EQ(c.maximumpath(5, 100), 0);
  EXPECT_TRUE(c.BGE[3].notmerged);
  EXPECT_EQ(c.BGE[3].ua1, 1);
  EXPECT_EQ(c.BGE[3].ua2, 2);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Some cliques left unconnected - compositing of sections recommended"});
}

TEST_F(Unitary, BuildingTheAssociations)
{
  // Five path positions; taxon 1 at 2 and 5 only; taxa 2 and 3 give positions with equal taxa.
  c.bghM = 5;
  c.BGH = newimatrix(5, 3);
  c.BGH[2][1] = c.BGH[5][1] = 1;
  c.BGH[1][2] = 1;
  c.BGH[3][3] = c.BGH[4][3] = 1;
  c.continuity(3);
  QStringList got;
  for (const auto& p : c.BG1) got << names(p, ABC);
  EXPECT_EQ(got, (QStringList{"B", "A,C"}));

  // Virtual edge: i = A last at 2, j = B first at 3, B observed below A: B added at 2, A at 3.
  const QStringList ABCD{"A", "B", "C", "D"};
  c.bghM = 2;
  c.BGH = newimatrix(2, 4);
  c.BGH[1][1] = c.BGH[1][4] = 1;
  c.BGH[2][2] = c.BGH[2][3] = 1;
  c.BGDOrig = newimatrix(4, 4);
  c.BGDOrig[2][1] = 1;
  c.BGD = c.BGDOrig;
  c.continuity(4);
  EXPECT_EQ(c.insertedge(4), 1);
  got.clear();
  for (const auto& p : c.BGM) got << names(p, ABCD);
  EXPECT_EQ(got, (QStringList{"A,B,D", "A,B,C"}));

  // Residual arc: position 2 holds A ending there and B beginning there, with A below B: it
  // splits into a lower UA without B and an upper one without A.
  c.BGM.clear();
  for (const auto& s : std::vector<std::vector<int>>{{1, 3}, {1, 2, 3}, {2, 3}}) {
    levelT p = unitary::newlevel(0, 1, 0);
    for (int t : s) includeset16(p.taxa, t);
    c.BGM.push_back(p);
  }
  c.BGD = newimatrix(3, 3);
  c.BGD[1][2] = 1;
  c.residualarcs(3);
  got.clear();
  for (const auto& p : c.BGI) got << names(p, ABC);
  EXPECT_EQ(got, (QStringList{"A,C", "B,C"}));
}

TEST_F(Unitary, IdentificationAndReproducibility)
{
  // Four UAs; section 1 has a sample in UAs 3..4 and one exactly in 4; section 2 one in 1..2.
  c.BGI.clear();
  for (const auto& s : std::vector<std::vector<int>>{{1}, {1, 2}, {2, 3}, {3, 4}}) {
    levelT p = unitary::newlevel(0, 1, 0);
    for (int t : s) includeset16(p.taxa, t);
    c.BGI.push_back(p);
  }
  c.numsections = 2;
  c.BGA.clear();
  for (auto [section, t] : {std::pair{1, 3}, std::pair{1, 4}, std::pair{2, 1}, std::pair{2, 0}}) {
    levelT p = unitary::newlevel(section, 1, 1);
    if (t > 0) includeset16(p.taxa, t);
    c.BGA.push_back(p);
  }
  c.correlate();
  EXPECT_EQ(c.BGA[0].ua1, 3);
  EXPECT_EQ(c.BGA[0].ua2, 4);
  EXPECT_EQ(c.BGA[1].ua1, 4);
  EXPECT_EQ(c.BGA[1].ua2, 4);
  EXPECT_EQ(c.BGA[3].ua1, 2147483647);
  EXPECT_EQ(c.BGA[3].ua2, 0);
  c.reproducibility();
  EXPECT_EQ(c.BGL[3][1], 0);   // the range sample overlaps the exact one and is dropped
  EXPECT_EQ(c.BGL[4][1], 2);
  EXPECT_EQ(c.BGL[1][2], 1);
  EXPECT_EQ(c.BGL[2][2], 1);
  // No section identifies two UAs exactly: no arc, and no merge suggested.
  c.computeBp(4);
  c.reducebiozones(4);
  for (int u = 1; u <= 4; ++u)
    for (int v = 1; v <= 4; ++v) EXPECT_EQ(c.Bp[u][v], 0);
}

TEST_F(Unitary, MergeSuggestions)
{
  // UAs 1 < 2 < 3 exact in one section, 1 < 4 in another; UA 4 off the longest path shares its
  // taxon with UA 2.
  c.BGI.clear();
  for (const auto& s : std::vector<std::vector<int>>{{1}, {2, 5}, {3}, {5}}) {
    levelT p = unitary::newlevel(0, 1, 0);
    for (int t : s) includeset16(p.taxa, t);
    c.BGI.push_back(p);
  }
  c.numsections = 2;
  c.BGL = newimatrix(4, 2);
  c.BGL[1][1] = c.BGL[2][1] = c.BGL[3][1] = 2;
  c.BGL[1][2] = c.BGL[4][2] = 2;
  c.computeBp(5);
  EXPECT_EQ(c.Bp[1][4], 1);
  c.reducebiozones(5);
  EXPECT_EQ(c.Bp[4][2], 10);
  EXPECT_EQ(c.Bp[2][4], 10);
  EXPECT_EQ(c.Bp[1][4], 1);
  EXPECT_EQ(c.Bp[3][4], 0);
}

TEST_F(Unitary, TableCodesAndColumnSort)
{
  // Taxon B in UAs 2..4 seen only in a sample identified exactly as UA 3: codes 3, 2, 3. Taxon C
  // only in an unmerged clique over 1..2: code 1 there.
  c.BGI.clear();
  for (const auto& s : std::vector<std::vector<int>>{{1}, {1, 2}, {2}, {2}}) {
    levelT p = unitary::newlevel(0, 1, 0);
    for (int t : s) includeset16(p.taxa, t);
    c.BGI.push_back(p);
  }
  levelT sample = unitary::newlevel(1, 1, 1);
  includeset16(sample.origtaxa, 2);
  sample.ua1 = sample.ua2 = 3;
  c.BGA = {sample};
  levelT cl = unitary::newlevel(1, 1, 0);
  includeset16(cl.taxa, 3);
  cl.notmerged = true;
  cl.ua1 = 1;
  cl.ua2 = 2;
  c.BGE = {cl};
  c.prepareUA(3);
  EXPECT_EQ(c.uaM, 4);
  EXPECT_EQ(c.uaN, 3);
  std::vector<int> b, cc;
  for (int u = 1; u <= 4; ++u) {
    b.push_back(c.uar2[u][2]);
    cc.push_back(c.uar2[u][3]);
  }
  EXPECT_EQ(b, (std::vector<int>{0, 3, 2, 3}));
  EXPECT_EQ(cc, (std::vector<int>{1, 1, 0, 0}));

  // Sorting by first, then last UA; a taxon in no UA goes last.
  c.uaarray = newimatrix(3, 3);
  c.uaM = 3;
  c.uaarray[2][1] = 2;                      // X: 2..2
  c.uaarray[1][2] = c.uaarray[3][2] = 3;    // Y: 1..3
  c.uaarray[1][3] = 2;                      // Z: 1..1
  QStringList headers{"X", "Y", "Z"};
  c.uasort(headers);
  EXPECT_EQ(headers, (QStringList{"Z", "Y", "X"}));
  EXPECT_EQ(c.uaarray[1][1], 2);
  EXPECT_EQ(c.uaarray[3][2], 3);
}

} // namespace
