// The bivariate regression window through the menu on R's cars data: statistics, residuals,
// both plots and their options, several pairs with the comparison of slopes, and refusals.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QProgressBar>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/regression/linmodForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "regression/linmod_peer.h"

namespace {

class LinmodWindow : public MainWindowTest {
protected:
  // speed and dist of cars in columns 4 and 5; the same split in two pairs in columns 6..9
  // (rows 1..25 and 26..50).
  void SetUp() override
  {
    seedPlatformRandom(11);
    setrandomseed(-2);
    MainWindowTest::SetUp();
    QStringList sp, di, sp1, di1, sp2, di2;
    for (int i = 0; i < 50; ++i) {
      sp << QString::number(kCarsSpeed[i]);
      di << QString::number(kCarsDist[i]);
      (i < 25 ? sp1 : sp2) << QString::number(kCarsSpeed[i]);
      (i < 25 ? di1 : di2) << QString::number(kCarsDist[i]);
    }
    column(4, "speed", sp);
    column(5, "dist", di);
    column(6, "speed1", sp1);
    column(7, "dist1", di1);
    column(8, "speed2", sp2);
    column(9, "dist2", di2);
  }
  TlinmodForm* run() { return menudone<TlinmodForm>("MenuItemLinmod"); }
  static int count(GraphView* view, otype kind)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->otyp == kind) ++n;
    return n;
  }
};

TEST_F(LinmodWindow, OnePairThroughEveryTab)
{
  main->selectrange(3, 4, 52, 5);
  TlinmodForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Linear fit");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->slopeLabel->text(), QString::fromStdString(formatgeneral(kOlsSlope, 5)));
  EXPECT_EQ(f->intLabel->text(), QString::fromStdString(formatgeneral(kOlsIntercept, 5)));
  EXPECT_TRUE(f->pairCombo->isHidden());
  const QString stats = f->stat_HTMLText->report();
  EXPECT_TRUE(stats.startsWith("<b>Ordinary Least Squares Regression: speed-dist</b><br><br>"));
  EXPECT_TRUE(stats.contains("<b>95% bootstrapped confidence intervals (<i>N</i>=1999):</b>"));
  EXPECT_TRUE(f->res_HTMLText->report().contains(QString::fromStdString(formatgeneral(kDurbinWatson, 5))));

  // The residual grid: x, y, fitted value and residual of every pair.
  const CellGrid& g = f->Grid1->grid();
  ASSERT_EQ(g.cols(), 4);
  EXPECT_EQ(g.cell(0, 0), "speed");
  EXPECT_EQ(g.cell(0, 2), "Regress.");
  EXPECT_EQ(g.cell(1, 2), QString::fromStdString(formatgeneral(kOlsIntercept + 4 * kOlsSlope, 5)));

  // The plot: 50 markers and the red line; the band only with "95% confidence".
  EXPECT_EQ(count(f->PaintBox1, otype::Line), 1);
  EXPECT_EQ(count(f->PaintBox1, otype::Polyline), 0);
  f->confidenceCheck->setChecked(true);
  EXPECT_EQ(count(f->PaintBox1, otype::Polyline), 2);

  // Other methods: the band goes and its box is disabled.
  f->RMAButton->setChecked(true);
  f->waitForResults();
  EXPECT_FALSE(f->confidenceCheck->isChecked());
  EXPECT_FALSE(f->confidenceCheck->isEnabled());
  EXPECT_EQ(count(f->PaintBox1, otype::Polyline), 0);
  EXPECT_EQ(f->slopeLabel->text(), QString::fromStdString(formatgeneral(kRmaSlope, 5)));
  f->praisButton->setChecked(true);
  f->waitForResults();
  EXPECT_TRUE(f->stat_HTMLText->report().contains("<b><i>rho</i>:</b><ind x=\"100\">" +
                                                   QString::fromStdString(formatgeneral(kPraisRho, 5))));
  f->OLSButton->setChecked(true);
  f->waitForResults();
  EXPECT_TRUE(f->confidenceCheck->isEnabled());

  // Residual plot: scatter, then histogram with its own options.
  EXPECT_EQ(f->PaintBox2->graph()->ylabeltext, "Residual");
  EXPECT_FALSE(f->normalCheck->isEnabled());
  f->res_histRadio->setChecked(true);
  EXPECT_TRUE(f->normalCheck->isEnabled());
  EXPECT_FALSE(f->labelsCheck2->isEnabled());
  EXPECT_EQ(f->PaintBox2->graph()->xlabeltext, "Residual");
  EXPECT_EQ(f->PaintBox2->graph()->ylabeltext, "Frequency");
  f->res_scatRadio->setChecked(true);
  EXPECT_TRUE(f->labelsCheck2->isEnabled());

  EXPECT_EQ(f->compare_HTMLText->report(), "Only one x-y pair given");
  f->PageControl1->setCurrentIndex(1);
  f->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Ordinary Least Squares Regression: speed-dist"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(LinmodWindow, TwoPairsAreComparedAndAFailingPairShowsNoFit)
{
  main->selectrange(3, 6, 27, 9);
  TlinmodForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_FALSE(f->pairCombo->isHidden());
  EXPECT_TRUE(f->slopeLabel->isHidden());
  ASSERT_EQ(f->pairCombo->count(), 2);
  EXPECT_EQ(f->pairCombo->itemText(1), "speed2-dist2");
  EXPECT_TRUE(f->compare_HTMLText->report().contains(
      "<b><i>F</i></sup>:</b> " + QString::fromStdString(formatgeneral(kCompareF, 5))));
  EXPECT_TRUE(f->PaintBox1->graph()->legend);
  EXPECT_EQ(f->PaintBox1->graph()->legendstringlist, (QStringList{"dist1", "dist2"}));
  f->pairCombo->setCurrentIndex(1);
  EXPECT_TRUE(f->stat_HTMLText->report().contains("speed2-dist2"));

  // A zero in the second pair under log-log: that pair has no fit at all, the first keeps its own.
  main->sheet.setcell(27, 9, "0");
  f->loglogCheck->setChecked(true);
  f->waitForResults();
  f->execute();
  f->waitForResults();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Cannot logplot zero or negative values"});
  EXPECT_TRUE(f->results().ok[1]);
  EXPECT_FALSE(f->results().ok[2]);
  EXPECT_EQ(f->Grid1->grid().cell(1, 6), "");
  EXPECT_NE(f->Grid1->grid().cell(1, 2), "");
  f->pairCombo->setCurrentIndex(1);
  EXPECT_TRUE(f->stat_HTMLText->report().contains("<b>Slope <i>a</i>:</b><ind x=\"100\">not computable"));
  EXPECT_EQ(count(f->PaintBox1, otype::Line), 1);
}

TEST_F(LinmodWindow, WhileTheBootstrapRunsTheWindowIsBusy)
{
  main->selectrange(3, 4, 52, 5);
  TlinmodForm* f = run();
  const QString before = f->stat_HTMLText->report();
  // The fit, its bootstrap and the permutation test run in the background: the options are
  // locked, and a second computation and the menu do nothing meanwhile.
  f->zeroCheck->setChecked(true);
  ASSERT_TRUE(f->processing());
  EXPECT_FALSE(f->RMAButton->isEnabled());
  EXPECT_FALSE(f->zeroCheck->isEnabled());
  EXPECT_FALSE(f->loglogCheck->isEnabled());
  EXPECT_TRUE(f->ProgressBar1->isVisible());
  EXPECT_TRUE(f->cancelButton->isVisible());
  EXPECT_EQ(f->stat_HTMLText->report(), before) << "the results shown stay until the new ones come";
  f->compute();
  f->execute();
  f->waitForResults();
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->RMAButton->isEnabled());
  EXPECT_FALSE(f->ProgressBar1->isVisible());
  EXPECT_NE(f->stat_HTMLText->report(), before);
  EXPECT_EQ(f->slopeLabel->text(), QString::fromStdString(formatgeneral(kOlsZeroSlope, 5)));
}

TEST_F(LinmodWindow, OneColumnAndRefusals)
{
  main->selectrange(3, 5, 52, 5);
  TlinmodForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "i");
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "dist");
  EXPECT_EQ(f->Grid1->grid().cell(0, 2), "Regr. y");
  EXPECT_EQ(f->PaintBox2->graph()->xlabeltext, "dist");

  main->selectrange(3, 4, 52, 6);
  f = run();
  EXPECT_EQ(scripted().messageTexts().last(), "Need either one or an even number of columns");
  // Columns of other lengths are paired by row: the rows past the shorter one are left out.
  scripted().clear();
  main->selectcolumns({4, 7});
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(" | ").toStdString();
  // A text column holds no values to pair (it was read as numbers and ran off its empty vector).
  column(10, "names", {"a", "b", "c"});
  main->sheet.setcell(1, 10, QStringLiteral("String"));
  for (const std::vector<int>& pair : {std::vector<int>{4, 10}, std::vector<int>{10, 4}}) {
    scripted().clear();
    main->selectcolumns(pair);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{"Column names holds no numbers"});
  }
  // The window keeps its last selection shown (columns 4 and 7) and still answers its options.
  f->RMAButton->setChecked(true);
  f->waitForResults();
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "dist1");
}

} // namespace
