// The result tables of the UAs tab on small results worked out by hand.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/stratigraphy/uacontdetail.h"
#include "analyses/stratigraphy/uagraphs.h"
#include "analyses/stratigraphy/uaviews.h"
#include "graphics/grcontext.h"
#include "workbench/cellgrid.h"
#include "workbench/selectionreaders.h"

namespace {

using unitary::Computation;

// Section X holds, from the top, C, B and A; section Y holds C and A.
Tmyarray linear()
{
  Tmyarray a;
  a.numrows = 5;
  a.numcolumns = 3;
  a.numgroups = 1;
  a.numgroups1 = 2;
  a.colnames = QStringList{"A", "B", "C"};
  a.group1names = QStringList{"X", "Y"};
  a.rownames = QStringList{"x1", "x2", "x3", "y1", "y2"};
  a.arr = newmatrix(5, 3);
  a.group1nums = TarrayI{0, 1, 1, 1, 2, 2};
  for (auto [r, t] : {std::pair{1, 3}, std::pair{2, 2}, std::pair{3, 1}, std::pair{4, 3}, std::pair{5, 1}}) a.arr[r][t] = 1;
  return a;
}

QStringList row(const CellGrid& g, int r)
{
  QStringList out;
  for (int c = 0; c < g.cols(); ++c) out << g.cell(r, c);
  return out;
}

TEST(UaViews, TablesOfALinearOrder)
{
  scripted().clear();
  const Tmyarray a = linear();
  Computation c;
  ASSERT_TRUE(c.compute(a, {}));
  CellGrid g;
  QStringList headers;
  unitary::drawUAtable(g, c, true, false, headers);
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(row(g, 0), (QStringList{"UA", "N", "D", "A", "B", "C"}));
  // UA 3 on top; each UA replaces one taxon by the next: D = 1/1 + 1/1.
  EXPECT_EQ(row(g, 1), (QStringList{"3", "1", "2", "0", "0", "1"}));
  EXPECT_EQ(row(g, 3), (QStringList{"1", "1", "", "1", "0", "0"}));
  EXPECT_EQ(g.background(3, 3), unitary::presentcolor);
  EXPECT_EQ(g.background(3, 4), unitary::absentcolor);

  unitary::fillcorrtable(g, c, a);
  ASSERT_EQ(g.rows(), 6);
  EXPECT_EQ(row(g, 0), (QStringList{"Section", "Level", "First UA", "Last UA"}));
  EXPECT_EQ(row(g, 4), (QStringList{"Y", "y1", "3", "3"}));

  unitary::uareprofillgrid(g, c);
  EXPECT_EQ(row(g, 0), (QStringList{"", "1", "2"}));
  EXPECT_EQ(row(g, 2), (QStringList{"2", "2", "0"}));
  EXPECT_EQ(g.background(2, 2), unitary::absentcolor);
  EXPECT_EQ(g.background(1, 2), unitary::presentcolor);

  // A below B and B below C were observed: one real arc between each pair of neighbours.
  // A lies in UA 1, exactly identified in both sections; B only in section 1.
  unitary::filldistributiongrid(g, c, 1);
  EXPECT_EQ(row(g, 0), (QStringList{"", "1", "2"}));
  EXPECT_EQ(row(g, 3), (QStringList{"1", "2", "2"}));
  EXPECT_EQ(row(g, 2), (QStringList{"2", "0", "0"}));
  unitary::filldistributiongrid(g, c, 2);
  EXPECT_EQ(row(g, 2), (QStringList{"2", "2", "0"}));
  EXPECT_EQ(g.background(2, 1), unitary::presentcolor);

  unitary::fillrealarcsgrid(g, c);
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(row(g, 1), (QStringList{"3", "2", "1"}));
  EXPECT_EQ(row(g, 2), (QStringList{"2", "1", "1"}));
}

TEST(UaViews, DissimilarityDiscontinuitiesAndSorting)
{
  // UA 1 = {A, B}, UA 2 = {B, C} with B only inferred in UA 2; taxon D only in an unmerged range.
  Computation c;
  c.taxonnames = QStringList{"D", "C", "B", "A"};
  c.uaM = 2;
  c.uaN = 4;
  c.uar2 = newimatrix(2, 4);
  c.uar2[1][4] = 2;
  c.uar2[1][3] = 2;
  c.uar2[2][3] = 3;
  c.uar2[2][2] = 2;
  c.uar2[1][1] = 1;
  CellGrid g;
  QStringList headers;
  unitary::drawUAtable(g, c, false, true, headers);
  EXPECT_EQ(g.cell(1, 2), "1");                      // D(2) = 1/2 + 1/2
  EXPECT_EQ(g.cell(1, 5), "1");                      // the discontinuity still counts as present
  EXPECT_EQ(g.background(1, 5), unitary::absentcolor);
  EXPECT_EQ(g.background(2, 3), unitary::rangecolor);
  EXPECT_EQ(headers, (QStringList{"D", "C", "B", "A"}));

  // Sorted: first present in UA 1 and ending there (A), then B (1..2), then C; D last.
  unitary::drawUAtable(g, c, true, false, headers);
  EXPECT_EQ(headers, (QStringList{"A", "B", "C", "D"}));
  EXPECT_EQ(g.cell(0, 3), "A");
  EXPECT_EQ(g.background(1, 4), unitary::presentcolor);
  // Off again: the selection's order, because each drawing starts from the codes.
  unitary::drawUAtable(g, c, false, false, headers);
  EXPECT_EQ(headers, (QStringList{"D", "C", "B", "A"}));
}

TEST(UaViews, TaxonAndSectionTables)
{
  // Sections {A, B, C}, {B, C, D} and again the first name after another section's rows.
  Tmyarray s;
  s.numrows = 4;
  s.numcolumns = 4;
  s.numgroups = 1;
  s.numgroups1 = 2;
  s.colnames = QStringList{"A", "B", "C", "D"};
  s.group1names = QStringList{"P", "Q"};
  s.group1nums = TarrayI{0, 1, 1, 2, 1};
  s.arr = newmatrix(4, 4);
  s.arr[1][1] = s.arr[2][2] = s.arr[2][3] = 1;
  s.arr[3][2] = s.arr[3][3] = s.arr[3][4] = 1;
  s.arr[4][1] = 1;
  s.arr[4][4] = MISSING_VALUE;   // no occurrence
  CellGrid g;
  unitary::fillsecsimgrid(g, s);
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(row(g, 0), (QStringList{"Section 1", "Section 2", "Common species", "Percentage"}));
  EXPECT_EQ(row(g, 1), (QStringList{"P", "Q", "2", "50"}));
  EXPECT_EQ(row(g, 2), (QStringList{"P", "P", "1", "33"}));
  EXPECT_EQ(row(g, 3), (QStringList{"Q", "P", "0", "0"}));

  // The linear order: no pair co-occurs, nothing found in both orders; A and C in two sections.
  scripted().clear();
  const Tmyarray a = linear();
  Computation c;
  ASSERT_TRUE(c.compute(a, {}));
  unitary::cooccurfillgrid(g, c, a);
  EXPECT_EQ(g.rows(), 1);
  unitary::fillvirtualedges(g, c);
  EXPECT_EQ(g.rows(), 1);
  unitary::filltaxfreqgrid(g, c);
  EXPECT_EQ(row(g, 1), (QStringList{"A", "2"}));
  EXPECT_EQ(row(g, 2), (QStringList{"B", "1"}));
  // B only at UA 2 in section 1: no diachronism; A at UA 1 in both sections.
  unitary::filldiachrongrid(g, c);
  EXPECT_EQ(row(g, 2), (QStringList{"2", "B", "2", "2", "1", "2", "2", "1", "0", "2", "2", "1", "2", "2", "1", "0", "0"}));
  EXPECT_EQ(row(g, 1).mid(2, 3), (QStringList{"1", "1", "1"}));
}

TEST(UaViews, CoOccurrencesAndVirtualEdges)
{
  // A above B in X and Y, B above A in Z; C co-occurs with A in X only.
  Tmyarray a;
  a.numrows = 6;
  a.numcolumns = 3;
  a.numgroups = 1;
  a.numgroups1 = 3;
  a.colnames = QStringList{"A", "B", "C"};
  a.group1names = QStringList{"X", "Y", "Z"};
  a.rownames = QStringList{"x1", "x2", "y1", "y2", "z1", "z2"};
  a.group1nums = TarrayI{0, 1, 1, 2, 2, 3, 3};
  a.arr = newmatrix(6, 3);
  a.arr[1][1] = a.arr[1][3] = a.arr[2][2] = 1;
  a.arr[3][1] = a.arr[4][2] = a.arr[4][3] = 1;
  a.arr[5][2] = a.arr[6][1] = 1;
  scripted().clear();
  Computation c;
  c.compute(a, {});   // everything co-occurs, so the run stops after the taxon matrix
  c.numspecies = 3;
  CellGrid g;
  unitary::fillvirtualedges(g, c);
  ASSERT_EQ(g.rows(), 2);
  EXPECT_EQ(row(g, 1), (QStringList{"B", "A", "2"}));
  // C with A in x1 (C above A in Y: two superpositions), C with B in y2.
  unitary::cooccurfillgrid(g, c, a);
  ASSERT_EQ(g.rows(), 3);
  EXPECT_EQ(row(g, 1), (QStringList{"C", "A", "1", "2", "2", "x1"}));
  EXPECT_EQ(row(g, 2), (QStringList{"C", "B", "1", "1", "1", "y2"}));
}

TEST(UaViews, CliqueTables)
{
  // Co-occurrences a-b, b-d, d-c, c-a: one chordless 4-cycle through each; e co-occurs with a only.
  TarrayII BGD = newimatrix(5, 5);
  for (int t = 1; t <= 5; ++t) BGD[t][t] = -1;
  for (auto [x, y] : {std::pair{1, 2}, std::pair{2, 4}, std::pair{4, 3}, std::pair{3, 1}, std::pair{1, 5}}) BGD[x][y] = BGD[y][x] = -1;
  EXPECT_EQ(unitary::chordlesscycles(BGD, 5), (TarrayI{0, 1, 1, 1, 1, 0}));
  BGD[2][3] = BGD[3][2] = -1;   // a chord: no longer chordless
  EXPECT_EQ(unitary::chordlesscycles(BGD, 5), (TarrayI{0, 0, 0, 0, 0, 0}));

  // Two cliques with one contradiction of 3 against 6 (weight 1.5 to each); clique 2 a dead end.
  Computation c;
  c.numspecies = 3;
  c.taxonnames = QStringList{"A", "B", "C"};
  c.BGD = newimatrix(3, 3);
  c.BGDOrig = c.BGD;
  c.revers.assign(4, std::vector<char>(4, 0));
  c.BGDOrig[2][1] = 1;
  c.revers[2][1] = 1;
  for (const auto& set : std::vector<std::vector<int>>{{1, 2}, {3}}) {
    unitary::levelT q = unitary::newlevel(1, 1, 0);
    for (int t : set) includeset16(q.taxa, t);
    q.levelabel = QString::number(c.BGE.size() + 1) + "h";
    c.BGE.push_back(q);
  }
  c.BGE[1].cherry = true;
  c.pathmax = {1};
  contraT k;
  k.cliq1 = 2;
  k.cliq2 = 1;
  k.ibelowj = 3;
  k.jbelowi = 6;
  c.contralist = {k};
  CellGrid g;
  unitary::fillstatsgrid(g, c);
  EXPECT_EQ(row(g, 0), (QStringList{"Clique", "Z", "Zfrac", "D", "Dfrac", "V", "Vfrac", "C", "Cfrac"}));
  EXPECT_EQ(row(g, 2), (QStringList{"1h", "0", "0", "0", "0", "2", "1", "1.5", "0.75"}));
  EXPECT_EQ(row(g, 1)[7], "1.5");

  unitary::maxcliqfillgrid(g, c, 3);
  EXPECT_EQ(row(g, 0), (QStringList{"", "", "A", "B", "C"}));
  EXPECT_EQ(row(g, 2), (QStringList{"1", "1h", "1", "1", "0"}));
  EXPECT_EQ(g.background(2, 2), unitary::presentcolor);
  unitary::fillcherrygrid(g, c);
  EXPECT_EQ(row(g, 0), (QStringList{"2", "2h"}));
  unitary::fillunmergedgrid(g, c);
  EXPECT_EQ(g.rows(), 1);
  EXPECT_EQ(row(g, 0), (QStringList{"", ""}));
  unitary::longestfillgrid(g, c);
  EXPECT_EQ(row(g, 0), (QStringList{"1", "1h"}));
}

TEST(UaViews, ContradictionsAndTheirDetails)
{
  Computation c;
  contraT even, uneven;
  even.cliq1 = 3;
  even.cliq2 = 1;
  even.levelabel1 = "x1";
  even.levelabel2 = "y2*";
  even.ibelowj = 2;
  even.jbelowi = 2;
  uneven = even;
  uneven.ibelowj = 3;
  uneven.jbelowi = 6;
  // Two arcs from taxon 4 of clique 3, one to taxon 1 observed below it, one to taxon 2 above.
  uneven.arcs = {{4, 1, -2}, {4, 2, 1}};
  c.contralist = {uneven, even};
  CellGrid g;
  unitary::fillcontrasgrid(g, c);
  EXPECT_EQ(row(g, 0), (QStringList{"Clique i", "Clique j", "i below j", "j below i", "Ratio", "Details"}));
  EXPECT_EQ(row(g, 1), (QStringList{"3: x1", "1: y2*", "2", "2", "1", "Click"}));
  EXPECT_EQ(row(g, 2)[4], "0.5");
  EXPECT_EQ(c.contralist[1].ibelowj, 3);   // the list itself follows the table

  const QStringList names{"A", "B", "C", "D"};
  unitary::contradetailgrid(g, c.contralist[1], names);
  EXPECT_EQ(row(g, 0), (QStringList{"3: x1", "1: y2*", "Over/under", "Reproducibility"}));
  EXPECT_EQ(row(g, 1), (QStringList{"D", "A", "over", "2"}));
  EXPECT_EQ(row(g, 2), (QStringList{"D", "B", "under", "1"}));

  // The single taxon of the first clique sits at the middle of the bottom; arcs fan out from it.
  grcontext grc;
  unitary::contradetailplot(&grc, c.contralist[1], names, true, true);
  QStringList texts;
  int lines = 0;
  for (const auto& o : grc.grobjects) {
    if (o->otyp == otype::Line) {
      if (lines % 2 == 0) {
        EXPECT_DOUBLE_EQ(o->x1, 0.5);
        EXPECT_DOUBLE_EQ(o->y1, 0.1);
        EXPECT_EQ(o->style, lines == 0 ? TStrokeDash::Dash : TStrokeDash::Dot);
      }
      ++lines;
    } else {
      texts << o->text;
    }
  }
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(texts, (QStringList{"D", "A", "B", "2", "1"}));
  unitary::contradetailplot(&grc, c.contralist[1], names, false, false);
  texts.clear();
  for (const auto& o : grc.grobjects)
    if (o->otyp != otype::Line) texts << o->text;
  EXPECT_EQ(texts, (QStringList{"4", "1", "2"}));
}

TEST(UaGraphs, CirclesAndCumulatedAppearances)
{
  // Three cliques: 1 below 2 (simple), 2 below 3 (hard), 3 below 1 (contradicted, weight 5).
  Computation c;
  for (int k = 0; k < 3; ++k) c.BGE.push_back(unitary::newlevel(1, 1, 0));
  c.BGF = newimatrix(3, 3);
  auto set = [&](int i, int j, int v) {
    c.BGF[i][j] = v;
    c.BGF[j][i] = -v;
  };
  set(1, 2, 2147483646);
  set(2, 3, 2147483647);
  set(3, 1, 5);
  grcontext grc;
  unitary::graphcliqplot(&grc, c, {});
  std::vector<const grobject*> texts, lines;
  for (const auto& o : grc.grobjects) (o->otyp == otype::Line ? lines : texts).push_back(o.get());
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NEAR(texts[1]->x1, 1.08 * std::cos(2 * M_PI / 3) - 0.03, 1e-12);
  EXPECT_NEAR(texts[1]->y1, 1.08 * std::sin(2 * M_PI / 3) + 0.03, 1e-12);
  ASSERT_EQ(lines.size(), 6u);   // three two-part arcs
  EXPECT_EQ(lines[0]->Color, 0xFF0000FFu);
  EXPECT_EQ(lines[0]->style, TStrokeDash::Dash);
  EXPECT_EQ(lines[1]->style, TStrokeDash::Solid);
  // With cycles on, each arc on the cycle is drawn once more in green.
  unitary::CliqueGraphOptions o;
  o.cycles = true;
  unitary::graphcliqplot(&grc, c, o);
  EXPECT_EQ(grc.grobjects.size(), 3u + 12u);
  // Only the arcs from and to clique 3; every label stays.
  o.cycles = false;
  o.show = 3;
  unitary::graphcliqplot(&grc, c, o);
  EXPECT_EQ(grc.grobjects.size(), 3u + 4u);

  // UAs {A, B}, {B, C}, {C}: F = 2, 3, 3 and L = 1, 2, 3.
  for (const auto& s : std::vector<std::vector<int>>{{1, 2}, {2, 3}, {3}}) {
    unitary::levelT p = unitary::newlevel(0, 1, 0);
    for (int t : s) includeset16(p.taxa, t);
    c.BGI.push_back(p);
  }
  TarrayD F, L;
  unitary::cumulated(c, F, L);
  EXPECT_EQ(F, (TarrayD{0, 2, 3, 3}));
  EXPECT_EQ(L, (TarrayD{0, 1, 2, 3}));
}

} // namespace
