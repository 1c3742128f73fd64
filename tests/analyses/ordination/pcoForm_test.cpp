// The principal coordinates window through the menu on the dune data: the tables, the scatter
// plot and its options, the busy state, and refusals that keep what is shown.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/ordination/pcoForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "ordination/pco.inc"
#include "ordination/pco_scales.inc"

namespace {

class PcoWindow : public MainWindowTest {
protected:
  // Rows 3..22: the site names in column 3, the management class as group column 4 and the 30
  // species in columns 5..34.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    s.setsize(std::max(s.rowcount(), 40), std::max(s.colcount(), 40));
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("Management"));
    for (int j = 0; j < 30; ++j) s.setcell(2, 5 + j, QString::fromLatin1(kDuneSpecies[static_cast<std::size_t>(j)]));
    for (int i = 0; i < 20; ++i) {
      s.setcell(3 + i, 3, QString::fromLatin1(kDuneSites[static_cast<std::size_t>(i)]));
      s.setcell(3 + i, 4, QString::fromLatin1(kDuneManagement[static_cast<std::size_t>(i)]));
      for (int j = 0; j < 30; ++j) s.setcell(3 + i, 5 + j, QString::number(kDune[static_cast<std::size_t>(i * 30 + j)]));
    }
  }
  TpcoForm* run() { return menudone<TpcoForm>("MenuItemPCoA"); }
  static int markers(GraphView* view)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->tag == 1 && o->otyp != otype::Line && o->otyp != otype::Txt) ++n;
    return n;
  }
};

TEST_F(PcoWindow, SummaryPlotAndScoresOfTheDuneData)
{
  main->selectrange(3, 4, 22, 34);
  TpcoForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "Principal coordinates analysis");
  EXPECT_EQ(f->corrCombo->count(), 25);
  EXPECT_EQ(f->corrCombo->currentText(), "Euclidean");
  EXPECT_EQ(f->exponentCombo->currentText(), "c=2");
  const CellGrid& sum = f->summaryGrid->grid();
  ASSERT_EQ(sum.rows(), 21);
  EXPECT_EQ(sum.cell(0, 0), "Axis");
  EXPECT_EQ(sum.cell(1, 0), "1");
  EXPECT_EQ(sum.cell(1, 1), "471.11"); // five significant digits
  double total = 0;
  for (double e : kEuclidC2Eig) total += std::fabs(e);
  EXPECT_NEAR(sum.cell(2, 2).toDouble(), 100 * kEuclidC2Eig[1] / total, 1e-3);
  // 19 positive eigenvalues: 19 axes offered; the table has one column per axis.
  EXPECT_EQ(f->pc1Combo->count(), 19);
  EXPECT_EQ(f->pc2Combo->currentText(), "Coord 2");
  const CellGrid& scores = f->Grid1->grid();
  ASSERT_EQ(scores.rows(), 21);
  ASSERT_EQ(scores.cols(), 20);
  EXPECT_EQ(scores.cell(0, 1), "Coord 1");
  EXPECT_EQ(scores.cell(20, 0), "20");
  EXPECT_NEAR(std::fabs(scores.cell(1, 1).toDouble()), std::fabs(kEuclidC2Points[0]) / std::sqrt(kEuclidC2Eig[0]), 1e-4);

  GraphView* p = f->PaintBox1;
  EXPECT_EQ(markers(p), 20);
  EXPECT_EQ(p->graph()->xlabeltext, "Coordinate 1");
  EXPECT_EQ(p->graph()->ylabeltext, "Coordinate 2");
  EXPECT_EQ(countkind(p->graph(), otype::Txt), 20);
  f->ellipseCheck->setChecked(true);
  f->convexCheck->setChecked(true);
  f->grouplabelsCheck->setChecked(true);
  f->labelsCheck->setChecked(true);
  EXPECT_EQ(countkind(p->graph(), otype::Ellipse), 4);
  EXPECT_EQ(countkind(p->graph(), otype::Polygon), 4);
  EXPECT_EQ(countkind(p->graph(), otype::TxtCenter), 4);
  f->mstCheck->setChecked(true);
  EXPECT_EQ(countkind(p->graph(), otype::Line), 19);
  f->pc2Combo->setCurrentIndex(2);
  EXPECT_EQ(p->graph()->ylabeltext, "Coordinate 3");

  // Eigenvalue scale: plot and table in the units of the distances.
  f->scaleCheck->setChecked(true);
  EXPECT_NEAR(std::fabs(scores.cell(1, 1).toDouble()), std::fabs(kEuclidC2Points[0]), 1e-3);
  EXPECT_GT(p->graph()->xscaleend - p->graph()->xscalestart, 1.0);

  // Another measure and exponent on Recompute.
  f->corrCombo->setCurrentIndex(measureCaptions(MeasureList::A).indexOf("Bray-Curtis"));
  f->exponentCombo->setCurrentIndex(0);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_NEAR(sum.cell(1, 1).toDouble(), kBrayC1Eig[0], 1e-4);

  f->PageControl1->setCurrentIndex(2);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->Grid1->text());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(PcoWindow, RefusalsAndFailuresKeepWhatIsShown)
{
  main->selectrange(3, 5, 22, 5); // one column
  TpcoForm* f = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 2 rows and 2 columns required"});
  EXPECT_FALSE(f->isVisible());

  main->selectrange(3, 4, 22, 34);
  run();
  ASSERT_TRUE(f->isVisible());
  const QString shown = f->summaryGrid->text();
  // Two identical rows: no positive eigenvalue; the window stays with the earlier results, and
  // its options still draw them with the rows they belong to.
  scripted().clear();
  for (int j = 5; j <= 7; ++j) {
    main->sheet.setcell(30, j, QStringLiteral("2"));
    main->sheet.setcell(31, j, QStringLiteral("2"));
  }
  main->selectrange(30, 5, 31, 7);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No positive eigenvalues: the distances give no axes"});
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->summaryGrid->text(), shown);
  // Distances beyond the range of numbers: refused with one message, the earlier results kept.
  // (Distances whose squares overflow, of values near 1e200, give their axes.)
  scripted().clear();
  for (int i = 30; i <= 33; ++i)
    for (int j = 5; j <= 7; ++j) main->sheet.setcell(i, j, (i + j) % 2 == 0 ? QStringLiteral("-1.7E308") : QStringLiteral("1.7E308"));
  main->selectrange(30, 5, 33, 7);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"A distance lies beyond the range of numbers: the distances give no axes"});
  EXPECT_EQ(f->summaryGrid->text(), shown);
  f->labelsCheck->setChecked(true);
  EXPECT_EQ(markers(f->PaintBox1), 20);
  EXPECT_EQ(f->Grid1->grid().rows(), 21);
}

// Euclidean data of many rows in few columns at extreme scales: the window once showed every
// coordinate as 0 at 1e-80, without a message. The coordinates are those of the unit scale, their
// eigenvalue-scaled form and the eigenvalues scaled; the 30 x 2 case against cmdscale's values.
TEST_F(PcoWindow, DataOfExtremeScaleGiveTheCoordinatesOfTheUnitScale)
{
  DataSheet& s = main->sheet;
  s.setsize(std::max(s.rowcount(), 70), s.colcount());
  // pco_scales.R's data in columns 36.. from row 3.
  auto fill = [&](int n, int p, double scale) {
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= p; ++j)
        s.setcell(2 + i, 35 + j,
                  QString::number(scale * ((131 * i * i + 71 * j * j + 37 * i * j + 11 * i + 5 * j) % 1009) / 1009, 'g', 17));
    main->selectrange(3, 36, 2 + n, 35 + p);
  };
  struct Shown {
    std::vector<double> eig, coords, scaled; // summary eigenvalues, scores, eigenvalue-scaled scores
  };
  auto look = [&](int n, int p) {
    TpcoForm* f = run();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join('\n').toStdString();
    Shown out;
    const CellGrid& sum = f->summaryGrid->grid();
    for (int k = 1; k <= p; ++k) out.eig.push_back(sum.cell(k, 1).toDouble());
    EXPECT_EQ(f->pc1Combo->count(), p);
    for (bool scaled : {false, true}) {
      f->scaleCheck->setChecked(scaled);
      const CellGrid& g = f->Grid1->grid();
      EXPECT_EQ(g.rows(), n + 1);
      EXPECT_EQ(g.cols(), p + 1);
      for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= p; ++k) (scaled ? out.scaled : out.coords).push_back(g.cell(i, k).toDouble());
    }
    f->scaleCheck->setChecked(false);
    return out;
  };
  struct Case {
    int n, p;
    double scale;
  };
  const Case cases[] = {{30, 2, 1e-80}, {30, 2, 1e80}, {60, 4, 1e-80}, {60, 4, 1e80}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.n << " x " << c.p << " at " << c.scale);
    scripted().clear();
    fill(c.n, c.p, 1);
    const Shown home = look(c.n, c.p);
    if (c.p == 2) {
      for (int k = 0; k < 2; ++k) EXPECT_NEAR(home.eig[k], kSmallEig[k], 1e-4 * kSmallEig[k]);
    }
    fill(c.n, c.p, c.scale);
    const Shown far = look(c.n, c.p);
    const double s2 = c.scale * c.scale;
    for (int k = 0; k < c.p; ++k) EXPECT_NEAR(far.eig[k] / s2, home.eig[k], 1e-4 * home.eig[k]) << k;
    // Each axis up to its sign; no coordinate of the far data is shown as 0 where the unit
    // scale's is not.
    for (int k = 0; k < c.p; ++k) {
      double dot = 0, size = 0;
      for (int i = 0; i < c.n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * c.p + k);
        dot += far.coords[at] * home.coords[at];
        size = std::max(size, std::fabs(home.coords[at]));
      }
      const double sign = dot < 0 ? -1 : 1;
      for (int i = 0; i < c.n; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * c.p + k);
        EXPECT_NEAR(far.coords[at], sign * home.coords[at], 1e-4 * size) << "row " << i + 1 << " axis " << k + 1;
        EXPECT_NEAR(far.scaled[at] / c.scale, sign * home.scaled[at], 1e-4 * size * std::sqrt(home.eig[k]))
            << "row " << i + 1 << " axis " << k + 1;
        if (home.coords[at] != 0) {
          EXPECT_NE(far.coords[at], 0) << "row " << i + 1 << " axis " << k + 1;
        }
      }
    }
  }
}

TEST_F(PcoWindow, WhileItComputesTheMenuRecomputeAndCloseAreRefused)
{
  main->selectrange(3, 4, 22, 34);
  TpcoForm* f = run();
  // The task's results wait for the event loop, so the window is busy until waitForResults.
  f->recomputeButton->click();
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->recomputeButton->isEnabled());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_TRUE(f->AniIndicator1->isVisible());
  EXPECT_FALSE(f->close());
  main->selectrange(3, 5, 8, 7);
  choose("MenuItemPCoA");          // refused: the computation owns the selection
  EXPECT_FALSE(f->recompute());    // refused as well
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_FALSE(f->AniIndicator1->isVisible());
  EXPECT_EQ(f->Grid1->grid().rows(), 21) << "still the twenty sites";
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(f->close());
}

} // namespace
