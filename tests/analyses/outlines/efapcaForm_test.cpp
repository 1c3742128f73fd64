// The "EFA PCA" and "EFA Common Allom. Component" windows through the menu, with a group column: nothing runs before "Compute",
// the tables against R prcomp, the group modes, the bootstrap and its option, results that a
// later selection or a stopped run never mix with, the deformation view, Copy and refusals.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/outlines/efacacForm.h"
#include "analyses/outlines/efapcaForm.h"
#include "app/mainForm.h"
#include "mainwindowtest.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "workbench/cellgrid.h"

#include "outlines/efacac.inc"
#include "outlines/efapca.inc"

namespace {

class EfapcaWindow : public MainWindowTest {
protected:
  // The eight reference outlines in rows 3..10, points from column 5, groups "a" and "b" in
  // column 4.
  void SetUp() override
  {
    seedPlatformRandom(3);
    MainWindowTest::SetUp();
    main->sheet.setcell(1, 4, QStringLiteral("Group"));
    QStringList groups;
    for (int i = 0; i < kPcaM; ++i) groups << (i < 4 ? "a" : "b");
    column(4, "grp", groups);
    for (int j = 0; j < kPcaN; ++j) {
      QStringList cells;
      for (int i = 0; i < kPcaM; ++i) cells << QString::number(kPcaOutlines[i * kPcaN + j], 'g', 17);
      column(5 + j, QStringLiteral("%1%2").arg(j % 2 ? 'y' : 'x').arg(j / 2 + 1), cells);
    }
  }
  TefapcaForm* run() { return menudone<TefapcaForm>("MenuItemEFAPCA"); }
  static double num(const CellGrid& g, int r, int c) { return g.cell(r, c).toDouble(); }
};

TEST_F(EfapcaWindow, ComputeMatchesPrcompInEveryMode)
{
  main->selectrange(3, 4, 10, 4 + kPcaN);
  TefapcaForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "EFA PCA");
  EXPECT_EQ(f->recomputeButton->text(), "Compute");
  EXPECT_EQ(f->modesSpin->value(), 20);
  EXPECT_TRUE(f->groupsCombo->isEnabled());
  // Nothing runs before "Compute", and the options draw nothing.
  EXPECT_FALSE(f->computed());
  EXPECT_EQ(f->summaryGrid->grid().rows(), 0);
  f->scaleCheck->setChecked(true);
  f->scaleCheck->setChecked(false);
  f->eigenvalCheck->setChecked(true);
  f->eigenvalCheck->setChecked(false);
  f->brstickCheck->setChecked(true);
  f->graphsetButton2->click();
  EXPECT_TRUE(f->PaintBox1->graph()->grobjects.empty());
  EXPECT_TRUE(f->PaintBox2->graph()->grobjects.empty());

  f->modesSpin->setValue(kPcaK / 4);
  f->recomputeButton->click();
  f->waitForResults();
  ASSERT_TRUE(f->computed());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  const CellGrid& sum = f->summaryGrid->grid();
  ASSERT_EQ(sum.rows(), kPcaM);
  ASSERT_EQ(sum.cols(), 3);
  EXPECT_EQ(sum.cell(0, 2), "% variance");
  double pct = 0;
  for (int c = 1; c < kPcaM; ++c) {
    EXPECT_NEAR(num(sum, c, 1), kPcaPlainD[c - 1], 1e-5 * kPcaPlainD[c - 1]) << c;
    pct += num(sum, c, 2);
  }
  EXPECT_NEAR(pct, 100, 1e-3);
  const CellGrid& load = f->Grid2->grid();
  ASSERT_EQ(load.rows(), kPcaK + 1);
  EXPECT_EQ(load.cell(1, 0), "cosx 1");
  EXPECT_EQ(load.cell(kPcaK, 0), "siny 4");
  EXPECT_EQ(load.cell(0, 1), "PC 1");
  for (int k = 1; k <= kPcaK; ++k) EXPECT_NEAR(num(load, k, 1), kPcaPlainV[k - 1], 1e-4) << k;
  const CellGrid& scores = f->Grid1->grid();
  ASSERT_EQ(scores.rows(), kPcaM + 1);
  for (int i = 1; i <= kPcaM; ++i) EXPECT_NEAR(num(scores, i, 1), kPcaPlainScores[i - 1], 1e-4) << i;
  EXPECT_EQ(f->pc1Combo->count(), kPcaM - 1);
  EXPECT_EQ(f->pc2Combo->currentIndex(), 1);
  EXPECT_FALSE(f->PaintBox1->graph()->grobjects.empty());
  EXPECT_FALSE(f->PaintBox3->graph()->grobjects.empty());

  f->groupsCombo->setCurrentIndex(2); // between-group
  f->recomputeButton->click();
  f->waitForResults();
  ASSERT_EQ(sum.rows(), 2);
  EXPECT_NEAR(num(sum, 1, 1), kPcaBetweenD[0], 1e-5 * kPcaBetweenD[0]);
  EXPECT_EQ(f->Grid1->grid().cols(), 2);
  EXPECT_EQ(f->pc2Combo->currentIndex(), 0); // only one component
  f->groupsCombo->setCurrentIndex(1); // within-group
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_NEAR(num(sum, 1, 1), kPcaWithinD[0], 1e-5 * kPcaWithinD[0]);

  // The default 20 harmonics: 80 loadings, still M - 1 components, at most ten to deform.
  f->groupsCombo->setCurrentIndex(0);
  f->modesSpin->setValue(20);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->Grid2->grid().rows(), 81);
  EXPECT_EQ(f->Grid2->grid().cell(80, 0), "siny 20");
  EXPECT_EQ(sum.rows(), kPcaM);
  EXPECT_LE(f->shapeCombo->count(), 10);
}

TEST_F(EfapcaWindow, BootstrapOptionAndBusyState)
{
  main->selectrange(3, 4, 10, 4 + kPcaN);
  TefapcaForm* f = run();
  f->modesSpin->setValue(4);
  f->recomputeButton->click();
  f->waitForResults();
  const CellGrid& sum = f->summaryGrid->grid();
  const QString first = sum.cell(1, 1);

  // Not an integer: the conversion's message before anything is busy; the window stays usable.
  scripted().clear();
  f->bootEdit->setText(QStringLiteral("12x"));
  f->modesSpin->setValue(5);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"'12x' is not a valid integer value"});
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->recomputeButton->isEnabled());
  EXPECT_EQ(f->Grid2->grid().rows(), 17) << "the results of four harmonics stay whole";
  EXPECT_EQ(sum.cell(1, 1), first);

  // One replicate: both limits are its share, never an upper limit of 0.
  scripted().clear();
  f->modesSpin->setValue(4);
  f->bootEdit->setText(QStringLiteral("1"));
  f->recomputeButton->click();
  f->waitForResults();
  ASSERT_EQ(sum.cols(), 5);
  EXPECT_EQ(sum.cell(0, 3), "Eig 2.5%");
  EXPECT_EQ(sum.cell(0, 4), "Eig 97.5%");
  EXPECT_EQ(sum.cell(1, 3), sum.cell(1, 4));
  EXPECT_GT(num(sum, 1, 4), 0);

  // A negative count: no bootstrap, and no empty limit columns without headings.
  f->bootEdit->setText(QStringLiteral("-3"));
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(sum.cols(), 3);

  // In a group mode the bootstrap is refused and its count goes back to 0.
  f->bootEdit->setText(QStringLiteral("10"));
  f->groupsCombo->setCurrentIndex(1);
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Bootstrapping not yet supported for within- or between-group PCA"});
  EXPECT_EQ(f->bootEdit->text(), "0");
  scripted().clear();

  // While the replicates run in the window's task it is busy and a second run is refused.
  f->groupsCombo->setCurrentIndex(0);
  f->bootEdit->setText(QStringLiteral("2000"));
  f->recomputeButton->click();
  EXPECT_TRUE(f->processing() && !f->recomputeButton->isEnabled() && !f->closeButton->isEnabled());
  EXPECT_FALSE(f->recompute());
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_LE(num(sum, 1, 3), num(sum, 1, 4));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(EfapcaWindow, ResultsStayWholeUntilAComputeCompletes)
{
  main->selectrange(3, 4, 10, 4 + kPcaN);
  TefapcaForm* f = run();
  f->modesSpin->setValue(4);
  f->recomputeButton->click();
  f->waitForResults();
  const QString scores = f->Grid1->text();

  // A new selection of five outlines: the window shows the eight until "Compute", and redraws
  // them from their own rows.
  main->selectrange(3, 4, 7, 4 + kPcaN);
  run();
  EXPECT_EQ(f->Grid1->text(), scores);
  f->pc1Combo->setCurrentIndex(2);
  f->labelsCheck->setChecked(true);
  f->scaleCheck->setChecked(true);
  EXPECT_EQ(f->Grid1->grid().rows(), kPcaM + 1);
  // A run that fails on the new outlines keeps the old ones.
  main->sheet.setcell(5, 7, main->sheet.cell(5, 5));
  main->sheet.setcell(5, 8, main->sheet.cell(5, 6));
  run();
  scripted().clear();
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), (QStringList{"Consecutive points identical - can not compute", "Error in EFA"}));
  EXPECT_EQ(f->Grid1->grid().rows(), kPcaM + 1);
  f->scaleCheck->setChecked(false);
  EXPECT_EQ(f->Grid1->text(), scores);
  scripted().clear();
  main->sheet.setcell(5, 7, QString::number(kPcaOutlines[2 * kPcaN + 2], 'g', 17));
  main->sheet.setcell(5, 8, QString::number(kPcaOutlines[2 * kPcaN + 3], 'g', 17));
  run();
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->Grid1->grid().rows(), 6);
  EXPECT_EQ(f->summaryGrid->grid().rows(), 5); // five outlines, four components
}

TEST_F(EfapcaWindow, DeformationScreeAndCopy)
{
  main->selectrange(3, 4, 10, 4 + kPcaN);
  TefapcaForm* f = run();
  f->modesSpin->setValue(4);
  f->recomputeButton->click();
  f->waitForResults();
  auto xs = [&] { return std::vector<double>(f->PaintBox2->graph()->grobjects.front()->pointlistx); };
  ASSERT_EQ(f->PaintBox2->graph()->grobjects.size(), 1u);
  EXPECT_DOUBLE_EQ(f->scoreSpin->value(), 0.1);
  f->scoreSpin->setValue(0);
  const auto mean = xs();
  f->shapeCombo->setCurrentIndex(2);
  f->eigenvalCheck->setChecked(true);
  EXPECT_EQ(xs(), mean);
  f->scoreSpin->setValue(3);
  EXPECT_NE(xs(), mean);

  // Scree plot with the broken stick; Copy puts its bitmap on the clipboard.
  f->brstickCheck->setChecked(true);
  f->PageControl1->setCurrentIndex(5);
  QApplication::clipboard()->clear();
  f->copyButton->click();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  f->PageControl1->setCurrentIndex(0);
  f->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("PC"));
}

TEST_F(EfapcaWindow, Refusals)
{
  struct Case {
    int top, left, bottom, right;
    const char* message;
  } cases[] = {
      {3, 5, 3, 24, "At least two rows required"},
      {3, 5, 10, 23, "At least 20 columns required (10 x,y pairs)"},
      {3, 5, 10, 25, "Even number of columns required (x/y)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    main->selectrange(c.top, c.left, c.bottom, c.right);
    scripted().clear();
    TefapcaForm* f = run();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
  }
  // A missing cell never enters an outline.
  main->sheet.setcell(4, 9, QString());
  main->selectrange(3, 5, 10, 4 + kPcaN);
  scripted().clear();
  EXPECT_FALSE(run()->isVisible());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Missing value in outline 2: every point needs both coordinates"});
  // Copies of one outline: no variance.
  for (int c = 5; c <= 4 + kPcaN; ++c)
    for (int r = 4; r <= 10; ++r) main->sheet.setcell(r, c, main->sheet.cell(3, c));
  scripted().clear();
  TefapcaForm* f = run();
  ASSERT_TRUE(f->isVisible());
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Total variance is zero"});
  EXPECT_FALSE(f->computed());
  EXPECT_FALSE(f->processing());
}

TEST_F(EfapcaWindow, CommonAllometricComponent)
{
  main->selectrange(3, 4, 10, 4 + kPcaN);
  auto* f = menudone<TefacacForm>("MenuItemCAC");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "EFA Common Allometric Component");
  EXPECT_FALSE(f->bootEdit->isEnabled());
  EXPECT_FALSE(f->computed());
  f->shapeCombo->setCurrentIndex(0); // nothing to draw yet
  f->modesSpin->setValue(4);
  f->recomputeButton->click();
  f->waitForResults();
  ASSERT_TRUE(f->computed());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());

  const CellGrid& sum = f->summaryGrid->grid();
  ASSERT_EQ(sum.rows(), kPcaM - 1); // header and six residual components
  EXPECT_EQ(sum.cell(0, 0), "RSC");
  double pct = 0;
  for (int k = 1; k < kPcaM - 1; ++k) {
    EXPECT_NEAR(num(sum, k, 1), kCacResidD[k - 1], 1e-5 * kCacResidD[0]) << k;
    pct += num(sum, k, 2);
  }
  EXPECT_NEAR(pct, 100, 1e-3);
  const CellGrid& scores = f->Grid1->grid();
  EXPECT_EQ(scores.cell(0, 1), "CAC");
  EXPECT_EQ(scores.cell(0, 2), "RSC 1");
  for (int i = 1; i <= kPcaM; ++i) EXPECT_NEAR(num(scores, i, 1), kCacScores[i - 1], 1e-4) << i;
  const CellGrid& load = f->Grid2->grid();
  EXPECT_EQ(load.cell(0, 1), "CAC");
  EXPECT_EQ(load.cell(kPcaK, 0), "siny 4");
  for (int k = 1; k <= kPcaK; ++k) EXPECT_NEAR(num(load, k, 1), kCacA[k - 1], 1e-4) << k;
  EXPECT_EQ(f->pc1Combo->itemText(0), "CAC");
  EXPECT_EQ(f->pc2Combo->currentText(), "RSC 1");
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "Common Allometric Component");
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "Residual Shape Component 1");
  // The scree plot holds the residual components only.
  f->brstickCheck->setChecked(true);
  EXPECT_FALSE(f->PaintBox3->graph()->grobjects.empty());
  // The CAC deformation takes no eigenvalue scale; the CAC's scores none either.
  f->scoreSpin->setValue(2);
  const auto plain = std::vector<double>(f->PaintBox2->graph()->grobjects.front()->pointlistx);
  f->eigenvalCheck->setChecked(true);
  EXPECT_EQ(std::vector<double>(f->PaintBox2->graph()->grobjects.front()->pointlistx), plain);
  f->scaleCheck->setChecked(true);
  EXPECT_NEAR(num(f->Grid1->grid(), 1, 1), kCacScores[0], 1e-4);

  // Two outlines leave no residual variance; the shown results stay.
  main->selectrange(3, 4, 4, 4 + kPcaN);
  menudone<TefacacForm>("MenuItemCAC");
  scripted().clear();
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Total variance is zero"});
  EXPECT_EQ(sum.rows(), kPcaM - 1);
  // Without a group column every outline is in one group.
  scripted().clear();
  main->selectrange(3, 5, 10, 4 + kPcaN);
  menudone<TefacacForm>("MenuItemCAC");
  f->recomputeButton->click();
  f->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->Grid1->grid().rows(), kPcaM + 1);
  EXPECT_EQ(f->summaryGrid->grid().rows(), kPcaM - 1);
}

} // namespace
