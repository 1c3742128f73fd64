// The "Landmark Common Allometric Component" window through the menu: its tables and lists, the
// deformation starting at the mean shape, a refused re-execute that leaves "Recompute" working
// on the last good selection, and a menu call during the computation that starts nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/land2dCACForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"

#include "landmarks/landsize.inc"

namespace {

class CacWindow : public MainWindowTest {
protected:
  // Twelve specimens: a group column (column 4), the size (column 5) and four landmarks
  // (columns 6..13), the values of the numpy fixture.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    QStringList groups;
    for (double g : kCacGroups) groups << (g == 1 ? "a" : "b");
    column(4, "grp", groups);
    for (int j = 0; j < 9; ++j) {
      QStringList cells;
      for (int i = 0; i < 12; ++i) cells << QString::number(kCacData[static_cast<std::size_t>(i * 9 + j)], 'g', 17);
      column(5 + j, j == 0 ? QStringLiteral("Size") : QStringLiteral("%1%2").arg(j % 2 ? 'x' : 'y').arg((j + 1) / 2), cells);
    }
  }
  Tland2dCACForm* run() { return menudone<Tland2dCACForm>("MenuItemLand2dCAC"); }
};

TEST_F(CacWindow, TablesListsAndTheDeformation)
{
  main->selectrange(3, 4, 14, 13);
  Tland2dCACForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(f->windowTitle(), "Landmark Common Allometric Component");
  EXPECT_EQ(f->PageControl1->tabText(1), "Scatter");
  EXPECT_EQ(f->R2Label->text(), QString::fromStdString(formatgeneral(kCacR2[0], 6)));
  const QStringList items = {"CAC", "RSC 1", "RSC 2", "RSC 3", "RSC 4"};
  for (QComboBox* c : {f->pc1Combo, f->pc2Combo, f->compoCombo}) {
    QStringList got;
    for (int i = 0; i < c->count(); ++i) got << c->itemText(i);
    EXPECT_EQ(got, items);
  }
  EXPECT_EQ(f->pc2Combo->currentIndex(), 1);
  const CellGrid& sum = f->summaryGrid->grid();
  EXPECT_EQ(sum.rows(), 5);
  EXPECT_EQ(sum.cell(0, 2), "% variance");
  double pct = 0;
  for (int k = 1; k <= 4; ++k) {
    double v = 0;
    ASSERT_TRUE(parsenumber(sum.cell(k, 2).toStdString(), v));
    pct += v;
  }
  EXPECT_NEAR(pct, 100, 1e-3);
  // Loadings: the coordinates after the size column; the CAC column is the fixture's direction.
  const CellGrid& load = f->Grid2->grid();
  EXPECT_EQ(load.rows(), 9);
  EXPECT_EQ(load.cell(1, 0), "x1");
  EXPECT_EQ(load.cell(0, 1), "CAC");
  EXPECT_EQ(load.cell(0, 2), "RSC 1");
  EXPECT_EQ(load.cell(1, 1), QString::fromStdString(formatgeneral(kCacDirection[0], 5)));
  EXPECT_EQ(f->Grid1->grid().cell(0, 1), "CAC");
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "Common Allometric Component");
  // The first deformation drawing shows the mean shape: score 0, no colour scale.
  EXPECT_EQ(f->scoreSpin->value(), 0);
  f->jacobiCheck->setChecked(true);
  EXPECT_FALSE(f->PaintBox2->graph()->colorscale);
  f->scoreSpin->setValue(0.5);
  EXPECT_TRUE(f->PaintBox2->graph()->colorscale);
  f->splineCheck->setChecked(false);
  EXPECT_FALSE(f->jacobiCheck->isEnabled());
  EXPECT_FALSE(f->gridlinesSpin->isEnabled());
}

TEST_F(CacWindow, RefusedReExecuteKeepsTheLastGoodSelection)
{
  main->selectrange(3, 4, 14, 13);
  Tland2dCACForm* f = run();
  ASSERT_TRUE(f->isVisible());
  const QString r2 = f->R2Label->text();
  struct Case {
    int top, left, bottom, right;
    const char* cell; // a size emptied first, or null
    const char* message;
  } cases[] = {
      {3, 5, 14, 9, nullptr, "At least 2 rows and 5 columns required"},
      {3, 5, 14, 10, nullptr, "Odd number of columns required (size plus x-y landmarks)"},
      {3, 5, 14, 13, "size", "Size values (column 1) must be non-zero, positive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.cell) main->sheet.setcell(6, 5, QString());
    main->selectrange(c.top, c.left, c.bottom, c.right);
    scripted().clear();
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
  }
  // Recompute works on the selection of the results shown, with the current log option.
  scripted().clear();
  f->logCheck->setChecked(false);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_NE(f->R2Label->text(), r2);
  EXPECT_EQ(f->Grid2->grid().rows(), 9);

  // Equal sizes have no allometric direction.
  Tland2dCACForm* g = f;
  for (int r = 3; r <= 14; ++r) main->sheet.setcell(r, 5, QStringLiteral("2"));
  main->selectrange(3, 4, 14, 13);
  scripted().clear();
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{QStringLiteral("All sizes are equal: the allometric component is undefined")});
  EXPECT_EQ(g->Grid2->grid().rows(), 9);
}

TEST_F(CacWindow, MenuCallDuringTheComputationStartsNothing)
{
  main->selectrange(3, 4, 14, 13);
  Tland2dCACForm* f = run();
  ASSERT_TRUE(f->isVisible());
  f->recomputeButton->click();
  EXPECT_TRUE(f->processing() && !f->recomputeButton->isEnabled() && !f->closeButton->isEnabled());
  main->selectrange(3, 4, 14, 11); // size + three landmarks: another result if it ran
  choose("MenuItemLand2dCAC");
  f->waitForResults();
  EXPECT_EQ(f->Grid2->grid().rows(), 9) << "still the eight coordinates of the first selection";
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
