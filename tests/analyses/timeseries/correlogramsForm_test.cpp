// The autoassociation, cross-correlation and Mantel correlogram windows through the menu: the
// background exhaustive test with its busy state, graphs, grids, options and refusals.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/timeseries/autoassocForm.h"
#include "analyses/timeseries/crosscorrForm.h"
#include "analyses/timeseries/mantelcorrForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

// Fixture for three windows whose results may arrive from a background task. Tests have to wait
// with settle, menudone or waitForResults before they read such results.
class CorrelogramWindows : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
  }
  // Lets the event loop run until the window's task has published.
  static void settle(AnalysisForm* f) { idle(f); }
};

TEST_F(CorrelogramWindows, AutoassociationWithTheExhaustiveTest)
{
  // Ten values with states occurring 4, 4 and 2 times. Ordered pairs of equal states number 12 +
  // 12 + 2 = 26 out of 90, which is the expected 0.2889 below.
  column(4, QStringLiteral("s"), {"1", "2", "1", "2", "1", "2", "1", "2", "3", "3"});
  main->selectrange(3, 4, 12, 4);
  TautoassocForm* f = menu<TautoassocForm>("MenuItemAutoassoc");
  ASSERT_TRUE(f->isVisible());
  settle(f);
  EXPECT_EQ(f->expLabel->text(), "0.2889");
  EXPECT_TRUE(f->norepCheck->isEnabled());
  // Row 3 is lag 2, after the header and lags 0 and 1. Six of its eight pairs match, hence 0.75.
  EXPECT_EQ(f->Grid1->grid().cell(3, 1), "0.75");
  // Ticking the box starts the exhaustive test. While it runs the window reports busy, locks the
  // box and refuses to close; these checks must therefore come before settle.
  f->norepCheck->setChecked(true);
  EXPECT_TRUE(f->busy());
  EXPECT_FALSE(f->norepCheck->isEnabled());
  EXPECT_FALSE(f->close());
  settle(f);
  // 138 is the number of orderings of these ten values in which no two neighbours are equal. The
  // p-value at lag 2 is a fraction of that total: 12 / 138 = 0.086957.
  EXPECT_EQ(f->result().totperm, 138);
  EXPECT_EQ(f->Grid1->grid().cell(3, 2), "0.086957");
  grcontextP g = f->PaintBox1->graph();
  f->confCheck->setChecked(true);
  EXPECT_EQ(countkind(g, otype::Line), 8); // two polylines of five points as segments
  // More than 40 values: no exhaustive test.
  QStringList long41;
  for (int i = 0; i < 41; ++i) long41 << QString::number(i % 3);
  column(5, QStringLiteral("long"), long41);
  // Rows 3 to 43 hold 41 values, one more than the exhaustive test accepts. The box ticked for the
  // previous series must be both cleared and disabled.
  main->selectrange(3, 5, 43, 5);
  menu<TautoassocForm>("MenuItemAutoassoc");
  settle(f);
  EXPECT_FALSE(f->norepCheck->isChecked());
  EXPECT_FALSE(f->norepCheck->isEnabled());
  // Four values satisfy the minimum length, so the refusal can only come from their being equal.
  column(6, QStringLiteral("flat"), {"2", "2", "2", "2"});
  main->selectrange(3, 6, 6, 6);
  menu<TautoassocForm>("MenuItemAutoassoc");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"All states are equal"});
}

TEST_F(CorrelogramWindows, CrossCorrelationLagsAndRefusals)
{
  column(4, QStringLiteral("a"), {"3", "1", "4", "1", "5", "9", "2", "6", "5", "3"});
  // Column b is a moved down by one row with a 2 put in front, so the two series match fully one
  // step away from lag 0 and only weakly at lag 0.
  column(5, QStringLiteral("b"), {"2", "3", "1", "4", "1", "5", "9", "2", "6", "5"});
  main->selectrange(3, 4, 12, 5);
  TcrosscorrForm* f = menu<TcrosscorrForm>("MenuItemCrosscorr");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->lagLabel->text(), "b leads");
  // Ten rows give lags -5 to 5: eleven rows and a header, with lag 0 in row 6.
  ASSERT_EQ(f->Grid1->grid().rows(), 12);
  EXPECT_EQ(f->Grid1->grid().cell(6, 0), "0");
  EXPECT_EQ(f->Grid1->grid().cell(6, 1), "-0.11025");
  f->confCheck->setChecked(true);
  grcontextP g = f->PaintBox1->graph();
  // The scale must stay within the range of a correlation even when the confidence band is drawn.
  EXPECT_GE(g->yscalestart, -1);
  EXPECT_LE(g->yscaleend, 1);
  f->plotCombo->setCurrentIndex(1);
  EXPECT_EQ(countkind(g, otype::Rec), 11);
  column(6, QStringLiteral("c"), {"1", "2", "3", "4"});
  // Column b is full but c has only four values in the range, so the shorter column decides the
  // refusal.
  main->selectrange(3, 5, 12, 6);
  menu<TcrosscorrForm>("MenuItemCrosscorr");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Need at least five values"});
}

TEST_F(CorrelogramWindows, MantelCorrelogramViews)
{
  column(4, QStringLiteral("x"), {"0", "1", "3", "4", "7", "8", "9", "12", "13"});
  // The window wants at least two columns. A constant second one satisfies that and adds nothing
  // to the Euclidean distances, which stay the differences in x.
  column(5, QStringLiteral("y"), {"0", "0", "0", "0", "0", "0", "0", "0", "0"});
  main->selectrange(3, 4, 11, 5);
  TmantelcorrForm* f = menudone<TmantelcorrForm>("MenuItemMantelcorr");
  ASSERT_TRUE(f->isVisible());
  // Lag 1 averages the negated distances between neighbours: -(1 + 2 + 1 + 3 + 1 + 1 + 3 + 1) / 8
  // = -1.625.
  EXPECT_EQ(f->Grid1->grid().cell(2, 1), "-1.625");
  EXPECT_EQ(f->Grid2->grid().rows(), 5);
  grcontextP g3 = f->PaintBox3->graph();
  EXPECT_EQ(countkind(g3, otype::Matrix), 1);
  EXPECT_TRUE(g3->colorscale);
  // The colour scale reaches down to the largest distance of the series, 13 - 0, with its sign
  // turned.
  EXPECT_EQ(g3->colorscalemin, -13);
  // Bray-Curtis: lag 0 is 1.
  f->corrCombo->setCurrentIndex(4);
  // A new measure is computed anew in the background; reading the correlogram without waiting
  // could return the Euclidean one, whose lag 0 is 0.
  f->waitForResults();
  EXPECT_EQ(f->correlogram()[1], 1);
  main->selectrange(3, 4, 11, 4);
  menu<TmantelcorrForm>("MenuItemMantelcorr");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 2 rows and 2 columns required"});
}

} // namespace
