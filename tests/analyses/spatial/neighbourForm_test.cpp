// The nearest-neighbour window through the menu: report, table, histogram with its expected
// curve, the options, and the refusals.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <cmath>

#include <QApplication>
#include <QComboBox>
#include <QSpinBox>

#include "ScriptedDialogs.h"
#include "graphobjects.h"
#include "analyses/spatial/neighbourForm.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

namespace {

struct LatticeScale {
  double scale, rnone, znone, rdonnelly, dmean;
};

#include "spatial/neighbourlattice.inc"

class NeighbourWindow : public MainWindowTest {
protected:
  // Columns 4 and 5: a 6 x 6 lattice of spacing 2 with one row whose y is missing; column 6 is
  // shorter; columns 7 and 8 hold three collinear points.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList x, y;
    for (int i = 0; i < 36; ++i) {
      x << QString::number(i % 6 * 2);
      y << QString::number(i / 6 * 2);
    }
    x << "5";
    y << "?";
    column(4, "x", x);
    column(5, "y", y);
    column(6, "short", {"1", "2"});
    column(7, "cx", {"0", "1", "2"});
    column(8, "cy", {"0", "1", "2"});
    column(9, "hx", {"-1E308", "1E308", "0"});
    column(10, "hy", {"0", "1", "2"});
  }
  // The analysis runs in the window's task: the results once it has ended.
  TneighbourForm* run() { return menudone<TneighbourForm>("MenuItemNeighbour"); }
  // An option that analyses again, and its task waited for.
  static void pick(QComboBox* box, int index)
  {
    box->setCurrentIndex(index);
    qobject_cast<TneighbourForm*>(box->window())->waitForResults();
  }
};

TEST_F(NeighbourWindow, ReportTableAndHistogram)
{
  main->selectcolumns({4, 5});
  TneighbourForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Nearest neighbours analysis"));
  const QString report = form->HTMLText1->report();
  EXPECT_TRUE(report.startsWith("<b>Number of points:</b><ind x=\"130\">36<br>")) << report.toStdString();
  EXPECT_TRUE(report.contains("with wrap-around edge correction"));
  const CellGrid& g = form->Grid1->grid();
  ASSERT_EQ(g.rows(), 37);
  EXPECT_EQ(g.cell(0, 0), "Direction");
  EXPECT_EQ(g.cell(0, 1), "Distance");
  // The torus is one mean spacing wider than the lattice: 10 (37/35).
  EXPECT_EQ(g.cell(1, 1), "0.571429");
  // The histogram: bars and the black expected curve.
  int bars = 0, curves = 0;
  for (const auto& o : form->PaintBox1->graph()->grobjects) {
    if (o->otyp == otype::Rec) ++bars;
    if (o->otyp == otype::Polyline && o->Color == 0xFF000000u) ++curves;
  }
  EXPECT_GT(bars, 0);
  EXPECT_EQ(curves, 1);
  // More bins, narrower bars.
  auto barwidth = [form] {
    for (const auto& o : form->PaintBox1->graph()->grobjects)
      if (o->otyp == otype::Rec) return std::fabs(o->x2 - o->x1);
    return 0.0;
  };
  const double wide = barwidth();
  form->binsSpin->setValue(form->binsSpin->value() * 2);
  EXPECT_NEAR(barwidth(), wide / 2, 1e-9);

  // No correction: every distance is the spacing, R = 2n/(n - 1) for the 6 x 6 lattice.
  pick(form->edgeCombo, 0);
  EXPECT_NEAR(form->result().R, 12.0 / 5, 1e-12);
  EXPECT_TRUE(form->HTMLText1->report().contains("There is statistically significant overdispersion<br>"));
  pick(form->edgeCombo, 2);
  EXPECT_TRUE(form->HTMLText1->report().contains(QString::fromUtf8("with Donnelly\u00b4s edge correction")));
  EXPECT_EQ(form->Grid1->grid().cell(1, 1), "2");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// A jittered lattice, a regular pattern, at extreme scales: at a spacing of 1e11 no nearest
// neighbour was found and the window reported clustering. Every scale shows the statistics, the
// distances (scaled) and the expected curve of the unit scale; without correction spatstat's R.
TEST_F(NeighbourWindow, RegularLatticeAtExtremeScales)
{
  struct Shown {
    double R = 0, z = 0, Rnone = 0, curvetop = 0;
    std::vector<double> dists;
  };
  DataSheet& sheet = main->sheet;
  sheet.setsize(std::max(sheet.rowcount(), 3 + static_cast<int>(kLatticeX.size())), sheet.colcount());
  auto look = [&](double scale) {
    QStringList x, y;
    for (std::size_t i = 0; i < kLatticeX.size(); ++i) {
      x << QString::number(kLatticeX[i] * scale, 'g', 17);
      y << QString::number(kLatticeY[i] * scale, 'g', 17);
    }
    column(11, "lx", x);
    column(12, "ly", y);
    main->selectcolumns({11, 12});
    TneighbourForm* form = run();
    Shown out;
    EXPECT_TRUE(form->isVisible());
    pick(form->edgeCombo, 1); // wrap-around, the window's own choice
    pick(form->areaCombo, 0);
    const QString report = form->HTMLText1->report();
    EXPECT_TRUE(report.contains("There is statistically significant overdispersion<br>")) << report.toStdString();
    EXPECT_FALSE(report.contains("clustering"));
    out.R = form->result().R;
    out.z = form->result().z;
    const CellGrid& g = form->Grid1->grid();
    EXPECT_EQ(g.rows(), static_cast<int>(kLatticeX.size()) + 1);
    for (int i = 1; i < g.rows(); ++i) out.dists.push_back(g.cell(i, 1).toDouble());
    for (const grobject* o : ofkind(form->PaintBox1->graph(), otype::Polyline))
      if (o->Color == 0xFF000000u)
        for (double v : o->pointlisty) out.curvetop = std::max(out.curvetop, v);
    pick(form->areaCombo, 1);
    pick(form->edgeCombo, 0);
    out.Rnone = form->result().R;
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join('\n').toStdString();
    return out;
  };
  const Shown home = look(1);
  // Wrap-around brings the lattice's opposite edges together, so its R is below spatstat's.
  EXPECT_GT(home.R, 1.4);
  EXPECT_NEAR(home.Rnone, kLatticeScales[0].rnone, 1e-9);
  EXPECT_GT(home.curvetop, 0);
  for (const double scale : {1e11, 1e-11, 1e-100, 1e150, 1e-170}) {
    SCOPED_TRACE(scale);
    const Shown far = look(scale);
    EXPECT_NEAR(far.R, home.R, 1e-9);
    EXPECT_NEAR(far.z, home.z, 1e-8);
    EXPECT_NEAR(far.Rnone, kLatticeScales[0].rnone, 1e-9);
    EXPECT_NEAR(far.curvetop, home.curvetop, 1e-9 * home.curvetop);
    ASSERT_EQ(far.dists.size(), home.dists.size());
    for (std::size_t i = 0; i < home.dists.size(); ++i)
      EXPECT_NEAR(far.dists[i] / scale, home.dists[i], 1e-5 * home.dists[i]) << "point " << i + 1;
  }
}

TEST_F(NeighbourWindow, RefusalsAndZeroArea)
{
  struct Case {
    std::vector<int> cols;
    const char* message;
  };
  const Case cases[] = {
      {{4}, "Two columns must be selected"},
      {{4, 6}, "Columns of different lengths"},
      {{9, 10}, "The coordinates are too large: their distances are not finite numbers"},
  };
  for (const Case& c : cases) {
    scripted().clear();
    main->selectcolumns(c.cols);
    TneighbourForm* form = run();
    EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{QString::fromLatin1(c.message)});
    EXPECT_FALSE(form->isVisible());
  }
  // Collinear points: "Zero area", the window shown with nothing computed.
  scripted().clear();
  main->selectcolumns({7, 8});
  TneighbourForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero area"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->computed());
}

// "Zero area" changes nothing shown: points without an area leave the results of the points
// before, and an area estimation that finds none goes back to the one of the results.
TEST_F(NeighbourWindow, ZeroAreaLeavesTheResultsShown)
{
  main->selectcolumns({4, 5});
  TneighbourForm* form = run();
  ASSERT_TRUE(form->computed());
  const double R = form->result().R;
  const QString report = form->HTMLText1->report();
  scripted().clear();
  main->selectcolumns({7, 8});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero area"});
  EXPECT_EQ(form->result().R, R);
  EXPECT_EQ(form->HTMLText1->report(), report);
  // The options still act on the lattice.
  scripted().clear();
  pick(form->edgeCombo, 0);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->result().N, 36);

  // The diagonal alone: its smallest rectangle has an area, its convex hull none.
  form->close();
  TneighbourForm* diagonal = findorcreateform<TneighbourForm>(main);
  pick(diagonal->areaCombo, 1);
  scripted().clear();
  run();
  ASSERT_TRUE(diagonal->computed()) << scripted().messageTexts().join('|').toStdString();
  const QString shown = diagonal->HTMLText1->report();
  QApplication::processEvents();
  pick(diagonal->areaCombo, 0);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero area"});
  EXPECT_EQ(diagonal->areaCombo->currentIndex(), 1) << "the estimation of the results shown";
  EXPECT_EQ(diagonal->HTMLText1->report(), shown);
}

} // namespace
