// The "Landmarks PCA" window through the menu: tables, the deformation view with the shared
// links, the score reset after a computation, the bootstrap, and refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landpcaForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"

namespace {

class LandpcaWindow : public MainWindowTest {
protected:
  // Twelve specimens of a house-shaped outline (five landmarks) whose roof height and width vary,
  // in columns 5..14, with a group column in column 4.
  void SetUp() override
  {
    seedPlatformRandom(5);
    MainWindowTest::SetUp();
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    QStringList groups;
    for (int i = 0; i < 12; ++i) groups << (i < 6 ? "a" : "b");
    column(4, "grp", groups);
    const double house[10] = {0, 0, 2, 0, 2, 1.5, 1, 2.3, 0, 1.5};
    for (int j = 0; j < 10; ++j) {
      QStringList cells;
      for (int i = 0; i < 12; ++i) {
        const double roof = 0.3 * std::sin(1.7 * i) + (i < 6 ? 0.1 : -0.1), wide = 0.1 * std::cos(2.3 * i);
        double v = house[j];
        if (j == 7) v += roof;
        if (j == 2 || j == 4) v += wide;
        v += 0.01 * std::sin(7.1 * i + 3.3 * j);
        cells << QString::number(v, 'g', 10);
      }
      column(5 + j, QStringLiteral("%1%2").arg(j % 2 ? 'y' : 'x').arg(j / 2 + 1), cells);
    }
  }
  TlandpcaForm* run() { return menudone<TlandpcaForm>("MenuItemLandpca"); }
  static int count(GraphView* view, otype kind)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->otyp == kind) ++n;
    return n;
  }
};

TEST_F(LandpcaWindow, TablesAndTheDeformationOfAComponent)
{
  main->landmarkpolygons = {{1, 2}, {2, 3, 4, 5}, {5, 12}};
  main->selectrange(3, 4, 14, 14);
  TlandpcaForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Landmarks PCA");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(f->missingCombo->isEnabled());
  EXPECT_TRUE(f->groupsCombo->isEnabled());
  const CellGrid& sum = f->summaryGrid->grid();
  EXPECT_EQ(sum.rows(), 11);
  EXPECT_EQ(sum.cols(), 3);
  EXPECT_EQ(sum.cell(0, 2), "% variance");
  EXPECT_EQ(f->Grid1->grid().rows(), 13);
  EXPECT_EQ(f->Grid2->grid().cell(8, 0), "y4");
  // The first component is the roof: the largest loading is y4's.
  const pca::Result& pc = f->result().pc;
  int top = 1;
  for (int j = 1; j <= 10; ++j)
    if (std::fabs(pc.V[j][1]) > std::fabs(pc.V[top][1])) top = j;
  EXPECT_EQ(top, 8);

  // Deformation: dots, the two drawable links, the grid, five vectors of no length at score 0.
  EXPECT_EQ(f->scoreSpin->value(), 0);
  EXPECT_EQ(count(f->PaintBox2, otype::Polygon), 1 + 19 * 19);
  f->scoreSpin->setValue(2.0);
  f->jacobiCheck->setChecked(true);
  EXPECT_TRUE(f->PaintBox2->graph()->colorscale);
  f->gridlinesSpin->setValue(8);
  EXPECT_EQ(count(f->PaintBox2, otype::Polygon), 1 + 7 * 7);
  f->splineCheck->setChecked(false);
  EXPECT_FALSE(f->jacobiCheck->isEnabled());
  EXPECT_FALSE(f->gridlinesSpin->isEnabled());
  f->splineCheck->setChecked(true);
  // A new computation shows the undeformed mean shape again.
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->scoreSpin->value(), 0);
}

TEST_F(LandpcaWindow, BootstrapLimitsAndASecondMenuCallMeanwhile)
{
  main->selectrange(3, 5, 14, 14);
  TlandpcaForm* f = run();
  ASSERT_TRUE(f->isVisible());
  f->bootEdit->setText(QStringLiteral("1000"));
  const QString first = f->summaryGrid->grid().cell(1, 1);
  // While the replicates run in the window's task it is busy, and the menu reaches the window but
  // starts nothing over the running computation.
  f->recomputeButton->click();
  EXPECT_TRUE(f->processing());
  EXPECT_FALSE(f->recomputeButton->isEnabled());
  EXPECT_FALSE(f->closeButton->isEnabled());
  main->selectrange(3, 5, 14, 8);
  choose("MenuItemLandpca");
  f->waitForResults();
  f->scoreSpin->setValue(1.0);
  const CellGrid& sum = f->summaryGrid->grid();
  EXPECT_EQ(f->Grid2->grid().rows(), 11) << "still the ten coordinates of the first selection";
  EXPECT_EQ(sum.cell(1, 1), first);
  ASSERT_EQ(sum.cols(), 5);
  EXPECT_EQ(sum.cell(0, 3), "Eig 2.5%");
  EXPECT_EQ(sum.cell(0, 4), "Eig 97.5%");
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->closeButton->isEnabled());
  // B = 1: both limits are the one replicate's share.
  f->bootEdit->setText(QStringLiteral("1"));
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(sum.cell(1, 3), sum.cell(1, 4));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(LandpcaWindow, RefusalsOpenNoWindow)
{
  struct Case {
    int top, left, bottom, right;
    const char* message;
  } cases[] = {
      {3, 5, 3, 14, "At least two rows and two columns must be selected"},
      {3, 5, 14, 5, "At least two rows and two columns must be selected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    main->selectrange(c.top, c.left, c.bottom, c.right);
    scripted().clear();
    TlandpcaForm* f = run();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
  }
  // Identical specimens.
  for (int c = 5; c <= 14; ++c)
    for (int r = 4; r <= 14; ++r) main->sheet.setcell(r, c, main->sheet.cell(3, c));
  main->selectrange(3, 5, 14, 14);
  scripted().clear();
  TlandpcaForm* f = run();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Total variance is zero"});
}

} // namespace
