// The sum-of-sinusoids window through the menu: the first fit at the default periods, typed
// periods against lm, the plot styles, the residual grid, the period search, and the refusal of
// too many sinusoids for the points.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/sinusoidalForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "curvefit/sinusoidal_peer.h"

namespace {

// Drives the sum-of-sinusoids window as a user would: 40 reference pairs go into the sheet, a row
// range is selected, the menu command opens the window, and its labels, grid and graphs are
// compared with reference numbers. Expected texts go through the same number formatting as the
// window, so they match digit for digit only at the same count of digits. Fits at typed periods
// are checked right after the click, while a period search runs as a background task and must be
// waited for before its results are read.
QString g(double v, int digits) { return QString::fromStdString(formatgeneral(v, digits)); }

class SinusoidalWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList x, y;
    for (int i = 0; i < 40; ++i) {
      // Seventeen significant digits let a double survive the trip through sheet text, so the
      // window fits the very numbers behind the reference values.
      x << g(kSinX[i], 17);
      y << g(kSinY[i], 17);
    }
    // The column name is what the graph later shows as its x label.
    column(4, "Age", x);
    column(5, "Level", y);
  }
  TsinusoidalForm* run() { return menudone<TsinusoidalForm>("MenuItemSinusoidal"); }
};

TEST_F(SinusoidalWindow, TypedPeriodsPlotsAndGrid)
{
  // Rows 3 to 42 are the 40 data rows; columns 4 and 5 hold x and y.
  main->selectrange(3, 4, 42, 5);
  TsinusoidalForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Sum-of-sinusoids fit");
  const double range = kSinX[39] - kSinX[0];
  // The default period of sinusoid k is the x range divided by k, so the third edit holds a third
  // of the range even while it is hidden.
  EXPECT_EQ(f->Edit[3]->text(), g(range / 3, 4));
  // The first fit reads the periods back from the edits, rounded to 4 digits.
  double shown = 0;
  ASSERT_TRUE(parsenumber(g(range, 4).toStdString(), shown));
  EXPECT_DOUBLE_EQ(f->periods()[1], shown);
  EXPECT_FALSE(f->Edit[2]->isVisibleTo(f));

  const SinPeer& peer = kSinPeers[0];
  // The combo index is one less than the number of sinusoids: 1 means two, 7 means eight.
  f->nCombo->setCurrentIndex(1);
  EXPECT_TRUE(f->Edit[2]->isVisibleTo(f));
  f->Edit[1]->setText(g(9, 4));
  f->Edit[2]->setText(g(3.7, 4));
  f->Button1->click();
  EXPECT_EQ(f->chi2Label->text(), g(peer.rss, 5));
  EXPECT_EQ(f->r2Label->text(), g(peer.r2, 5));
  EXPECT_EQ(f->pLabel->text(), g(peer.p, 5));
  EXPECT_EQ(f->akaikeLabel->text(), g(peer.akaike, 5));
  EXPECT_EQ(f->constLabel->text(), g(peer.coef[0], 4));
  // Coefficients run constant, then a cosine and sine pair for each sinusoid, so the second pair
  // sits at 3 and 4 and its amplitude is the root of their summed squares.
  EXPECT_EQ(f->ampLabels[2]->text(), g(std::hypot(peer.coef[3], peer.coef[4]), 4));
  EXPECT_TRUE(f->ampLabels[3]->text().isEmpty());

  const CellGrid& grid = f->Grid1->grid();
  // One header row and 40 data rows.
  ASSERT_EQ(grid.rows(), 41);
  EXPECT_EQ(grid.cell(0, 2), "Fitted y");
  EXPECT_EQ(grid.cell(1, 0), g(kSinX[0], 6));

  grcontextP graph = f->PaintBox1->graph();
  EXPECT_EQ(countkind(graph, otype::Polyline), 2);
  EXPECT_EQ(graph->xlabeltext, "Age");
  f->plotCombo->setCurrentIndex(2);
  graph = f->PaintBox1->graph();
  EXPECT_EQ(countkind(graph, otype::Polyline), 0);
  EXPECT_EQ(countkind(graph, otype::Line), 2);
  EXPECT_EQ(graph->xlabeltext, "Frequency");
  f->plotCombo->setCurrentIndex(1);
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Polyline), 1);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(SinusoidalWindow, SearchAndTooFewPoints)
{
  main->selectrange(3, 4, 42, 5);
  TsinusoidalForm* f = run();
  f->nCombo->setCurrentIndex(1);
  f->periodCheck->setChecked(true);
  f->Button1->click();
  f->waitForResults();
  EXPECT_NEAR(f->periods()[1], 9, 0.3);
  EXPECT_NEAR(f->periods()[2], 3.7, 0.05);
  EXPECT_EQ(f->Edit[1]->text(), g(f->periods()[1], 4));
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->Button1->isEnabled());
  EXPECT_TRUE(f->closeButton->isEnabled());

  // Sixteen pairs cannot carry eight free sinusoids; one can be fitted afterwards.
  main->selectrange(3, 4, 18, 5);
  // The earlier pointer stays in use, so this relies on the menu command reusing the same window.
  run();
  f->periodCheck->setChecked(false);
  f->nCombo->setCurrentIndex(7);
  const QString before = f->chi2Label->text();
  f->Button1->click();
  // Eight free sinusoids need 1 + 2 * 8 = 17 coefficients, one more than the 16 pairs selected.
  EXPECT_EQ(scripted().messageTexts().last(), "Need at least 17 data points");
  EXPECT_EQ(f->chi2Label->text(), before);
  f->nCombo->setCurrentIndex(0);
  f->Button1->click();
  EXPECT_EQ(f->Grid1->grid().rows(), 17);
  // The refusal is the only message of the whole test; the search and the later fit add none.
  EXPECT_EQ(scripted().messageTexts().size(), 1);
}

TEST_F(SinusoidalWindow, TheSearchRunsInTheBackgroundWithItsSettingsLocked)
{
  main->selectrange(3, 4, 42, 5);
  TsinusoidalForm* f = run();
  f->nCombo->setCurrentIndex(1);
  f->periodCheck->setChecked(true);
  // The search runs in the background with the settings locked; Close and the menu command start
  // nothing meanwhile.
  f->Button1->click();
  // Checked before anything waits, since the lock can only be seen while the task is still
  // running.
  ASSERT_TRUE(f->processing());
  EXPECT_FALSE(f->Button1->isEnabled());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_FALSE(f->nCombo->isEnabled());
  EXPECT_FALSE(f->phaseCombo->isEnabled());
  EXPECT_FALSE(f->periodCheck->isEnabled());
  EXPECT_TRUE(f->AniIndicator1->isVisible());
  EXPECT_TRUE(f->cancelButton->isVisible());
  // Qt ignores click() on a disabled button, so the window must still be visible after the search.
  f->closeButton->click();
  choose("MenuItemSinusoidal");
  f->waitForResults();
  EXPECT_TRUE(f->nCombo->isEnabled());
  EXPECT_TRUE(f->isVisible());
  // The menu command chosen during the search has not replaced its two-sinusoid fit with a new
  // one.
  EXPECT_EQ(f->result().m, 2);
  EXPECT_EQ(f->result().phase, sinusoidal::Phase::Free);
  EXPECT_TRUE(f->ampLabels[3]->text().isEmpty());
  EXPECT_FALSE(f->phaseLabels[2]->text().isEmpty());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
