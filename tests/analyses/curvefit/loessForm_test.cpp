// The LOESS window through the menu: the smooth in grid and graph, rows with a missing value left
// out, the smoothing factor, the bootstrap band, the refusals, and the busy state of a bootstrap.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include <cmath>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/loessForm.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "curvefit/loess_peer.h"

namespace {

// Drives the LOESS window as a user would: the fixture fills two sheet columns, a test selects
// cells, opens the window from the menu and reads back its grid and graph. Computing runs in the
// background, so a test calls waitForResults after starting a computation and before reading what
// it gave. The peer arrays count from 0 while grid rows count from 1 below a header, so grid row i
// is compared with element i - 1.
class LoessWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // The wave in reverse row order (the window sorts by x), with one y missing at the end.
    QStringList xs, ys;
    for (int i = 39; i >= 0; --i) {
      // Seventeen significant digits carry a double through text unchanged, so the sheet holds the
      // very values the peer fit was made from.
      xs << QString::number(kWaveX[i], 'g', 17);
      ys << QString::number(kWaveY[i], 'g', 17);
    }
    xs << "11";
    ys << "";
    column(4, "x", xs);
    column(5, "y", ys);
  }
  TloessForm* run() { return menudone<TloessForm>("MenuItemLoess"); }
  // A negative tag counts objects of the type whatever their tag.
  static int count(TloessForm* f, otype t, int tag = -1)
  {
    int k = 0;
    for (const auto& o : f->PaintBox1->graph()->grobjects)
      if (o->otyp == t && (tag < 0 || o->tag == tag)) ++k;
    return k;
  }
  // Markers are told by exclusion: whatever carries tag 1 and is neither a line nor a text, so the
  // marker's shape does not matter.
  static int markers(TloessForm* f)
  {
    int k = 0;
    for (const auto& o : f->PaintBox1->graph()->grobjects)
      if (o->otyp != otype::Polyline && o->otyp != otype::Txt && o->tag == 1) ++k;
    return k;
  }
};

TEST_F(LoessWindow, SmoothsSortedPairsAndRedraws)
{
  // Rows 3 to 43 are 41 rows: 40 full pairs and the one without y. With the header the grid then
  // has 42 rows.
  main->selectrange(3, 4, 43, 5);
  TloessForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "LOESS smoothing");
  EXPECT_EQ(f->smoothEdit->text(), "0.2");
  // Written in the locale's format with its default six significant digits; the exact comparison
  // with kWaveF further down needs the factor to survive that.
  f->smoothEdit->setText(QLocale().toString(kWaveF));
  f->computeButton->click();
  f->waitForResults();
  const CellGrid& g = f->Grid1->grid();
  ASSERT_EQ(g.rows(), 42);
  ASSERT_EQ(g.cols(), 5);
  EXPECT_EQ(g.cell(0, 1), "x");
  EXPECT_EQ(g.cell(0, 3), "LOESS");
  EXPECT_EQ(g.cell(0, 4), "Residual");
  for (int i = 1; i <= 40; ++i) {
    EXPECT_NEAR(g.cell(i, 1).toDouble(), kWaveX[i - 1], 1e-12);
    EXPECT_NEAR(g.cell(i, 3).toDouble(), kWaveFit[i - 1], 1e-9) << i;
    EXPECT_NEAR(g.cell(i, 4).toDouble(), kWaveY[i - 1] - kWaveFit[i - 1], 1e-9) << i;
  }
  // The pair without y comes after the sorted ones, and even its x of 11 is not shown.
  EXPECT_EQ(g.cell(41, 1), "");
  EXPECT_EQ(f->pairs().orgpos[1], 40.0); // the smallest x is the 40th data row
  EXPECT_EQ(count(f, otype::Polyline), 1);
  EXPECT_EQ(markers(f), 40) << "the row without y gets no marker";
  EXPECT_EQ(count(f, otype::Txt), 40) << "nor a label";
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "x");
  f->flipCheck->setChecked(true);
  EXPECT_FALSE(f->processing()) << "a plot option draws at once";
  EXPECT_EQ(f->PaintBox1->graph()->xlabeltext, "y");
  f->pointsCheck->setChecked(false);
  EXPECT_EQ(markers(f), 0);

  // An unreadable factor keeps the last one.
  f->smoothEdit->setText("abc");
  f->computeButton->click();
  f->waitForResults();
  EXPECT_EQ(f->smoothfact, kWaveF);
  // g is a reference to the window's grid, so it shows the recomputed values without being fetched
  // again.
  EXPECT_NEAR(g.cell(5, 3).toDouble(), kWaveFit[4], 1e-9);

  f->PageControl1->setCurrentIndex(1);
  f->copyButton->click();
  // The header cell above the row labels is empty, hence the leading tab.
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("\tx\ty\tLOESS\tResidual\r\n"));
  // Covers the whole test, so the unreadable factor was passed over without a message.
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(LoessWindow, BootstrapBandAndBusyState)
{
  main->selectrange(3, 4, 43, 5);
  TloessForm* f = run();
  // The smooth and its bootstrap run in the background with the options locked.
  f->bootCheck->setChecked(true);
  // Ticking the box starts the run by itself, with no click on Compute. The locked state has to be
  // read before waitForResults, which lasts until the run is over.
  ASSERT_TRUE(f->processing());
  EXPECT_FALSE(f->closeButton->isEnabled());
  EXPECT_FALSE(f->computeButton->isEnabled());
  EXPECT_FALSE(f->bootCheck->isEnabled());
  EXPECT_FALSE(f->smoothEdit->isEnabled());
  EXPECT_TRUE(f->ProgressBar1->isVisible());
  EXPECT_TRUE(f->cancelButton->isVisible());
  choose("MenuItemLoess"); // ignored while busy
  f->computeButton->click(); // disabled
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->bootCheck->isEnabled());
  EXPECT_FALSE(f->ProgressBar1->isVisible());
  ASSERT_TRUE(f->result().boot);
  const CellGrid& g = f->Grid1->grid();
  ASSERT_EQ(g.cols(), 7);
  EXPECT_EQ(g.cell(0, 5), "2.5 percentile");
  EXPECT_EQ(g.cell(0, 6), "97.5 percentile");
  for (int i = 1; i <= 40; ++i) EXPECT_LT(g.cell(i, 5).toDouble(), g.cell(i, 6).toDouble()) << i;
  // The smooth and the two percentile limits.
  EXPECT_EQ(count(f, otype::Polyline), 3);

  f->bootCheck->setChecked(false);
  f->waitForResults();
  EXPECT_EQ(g.cols(), 5);
  EXPECT_EQ(count(f, otype::Polyline), 1);
  EXPECT_TRUE(f->close());
}

TEST_F(LoessWindow, Refusals)
{
  main->selectrange(3, 4, 43, 4);
  run();
  EXPECT_EQ(scripted().messageTexts().last(), "Two columns must be selected");
  // Each row has one value but in a different column, so two filled columns still give no pair.
  column(6, "a", {"1", ""});
  column(7, "b", {"", "2"});
  main->selectrange(3, 6, 4, 7);
  TloessForm* f = run();
  EXPECT_EQ(scripted().messageTexts().last(), "No row has both values");
  EXPECT_FALSE(f->isVisible());
  // One complete pair: its own smooth.
  column(8, "c", {"1", "4"});
  column(9, "d", {"", "2.5"});
  main->selectrange(3, 8, 4, 9);
  f = run();
  ASSERT_TRUE(f->isVisible());
  // The complete pair stands in the second selected row but comes first in the grid; its smooth
  // equals its y of 2.5, leaving a residual of 0.
  EXPECT_EQ(f->Grid1->grid().cell(1, 3), "2.5");
  EXPECT_EQ(f->Grid1->grid().cell(1, 4), "0");
}

} // namespace
