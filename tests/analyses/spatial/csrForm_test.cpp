// The correlation-length and spanning-tree windows through the menu: the busy state while the
// simulations run, the results against scipy, the options, and the refusals.
#include <gtest/gtest.h>
#include "messagerule.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/spatial/corrlengthForm.h"
#include "analyses/spatial/mstForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

#include "spatial/csrpattern.inc"

QString g(double v, int digits) { return QString::fromStdString(formatgeneral(v, digits)); }

class CsrWindows : public MainWindowTest {
protected:
  // Columns 4 and 5: the 60 fixture points and a row without y; column 6 is shorter; columns 7
  // and 8 lie on one horizontal line.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    QStringList x, y;
    for (std::size_t i = 0; i < csrX.size(); ++i) {
      x << QString::number(csrX[i], 'f', 3);
      y << QString::number(csrY[i], 'f', 3);
    }
    x.insert(10, "5"); // a row without y, left out
    y.insert(10, "");
    column(4, "x", x);
    column(5, "y", y);
    column(6, "short", {"1", "2"});
    column(7, "hx", {"0", "1", "2"});
    column(8, "hy", {"3", "3", "3"});
    column(9, "bx", {"-1E308", "1E308", "0"});
    column(10, "by", {"0", "1", "2"});
  }
};

TEST_F(CsrWindows, CorrelationLengthInTheBackground)
{
  main->selectcolumns({4, 5});
  auto* form = menu<TcorrlengthForm>("MenuItemCorrlength");
  ASSERT_TRUE(form->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(form->windowTitle(), "Correlation length analysis");
  // The statistic and its simulations keep the window busy; nothing changes until they are shown.
  EXPECT_EQ(form->distLabel->text(), "-");
  ASSERT_TRUE(form->processing());
  EXPECT_TRUE(form->ProgressBar1->isVisible());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->computeButton->isEnabled());
  EXPECT_FALSE(form->close());
  main->selectcolumns({7, 8});
  menu<TcorrlengthForm>("MenuItemCorrlength"); // ignored while busy: no "Zero area"
  form->waitForResults();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->ProgressBar1->isVisible());
  EXPECT_EQ(form->distLabel->text(), g(csrPairMean, 4));

  const csr::Envelope& e = form->result();
  EXPECT_NEAR(e.bar, csrPairMean, 1e-12 * csrPairMean);
  EXPECT_EQ(form->expLabel->text(), g(e.csrbar, 4));
  EXPECT_EQ(form->pLabel->text(), g(e.p, 4));
  EXPECT_GE(e.p, 0.001);
  const CellGrid& grid = form->Grid1->grid();
  ASSERT_EQ(grid.rows(), 101);
  EXPECT_EQ(grid.cell(0, 0), "d");
  EXPECT_EQ(grid.cell(0, 4), "f(d) mean");
  EXPECT_EQ(grid.cell(1, 0), g(e.dist[1], 5));

  // 20 classes take effect with "Compute"; the counts are scipy's.
  form->binsEdit->setText("20");
  form->computeButton->click();
  form->waitForResults();
  ASSERT_EQ(grid.rows(), 21);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(grid.cell(k, 1), g(csrPairCounts20[k - 1], 5)) << k;
  // A text that is no number keeps 20 classes; fewer than one class is refused before the run.
  form->binsEdit->setText("many");
  form->computeButton->click();
  form->waitForResults();
  EXPECT_EQ(form->result().bins, 20);
  form->binsEdit->setText("0");
  form->computeButton->click();
  EXPECT_FALSE(form->processing());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The number of bins must be at least 1"});
  EXPECT_EQ(form->result().bins, 20);

  // The graph: observed and the two envelope curves; with "Residual" and "Expected mean" the
  // mean is a line at 0.
  grcontextP gr = form->PaintBox1->graph();
  EXPECT_EQ(countkind(gr, otype::Polyline), 3);
  form->confCheck->setChecked(false);
  EXPECT_EQ(countkind(gr, otype::Polyline), 1);
  form->meanCheck->setChecked(true);
  EXPECT_EQ(countkind(gr, otype::Polyline), 2);
  form->residCheck->setChecked(true);
  EXPECT_EQ(countkind(gr, otype::Polyline), 1);
  EXPECT_EQ(countkind(gr, otype::Line), 1);
  EXPECT_EQ(gr->xscalestart, 0);

  // A new execute computes 100 classes, and the edit shows them with the results.
  main->selectcolumns({4, 5});
  menu<TcorrlengthForm>("MenuItemCorrlength");
  EXPECT_EQ(form->binsEdit->text(), "0") << "as typed, until the results come";
  form->waitForResults();
  EXPECT_EQ(form->binsEdit->text(), "100");
  EXPECT_EQ(form->result().bins, 100);
  EXPECT_TRUE(form->close());
}

TEST_F(CsrWindows, SpanningTreeAgainstScipy)
{
  main->selectcolumns({4, 5});
  auto* form = menu<TmstForm>("MenuItemMST");
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Minimal Spanning Tree analysis");
  EXPECT_TRUE(form->processing());
  form->waitForResults();
  EXPECT_EQ(form->binsEdit->text(), "10");
  EXPECT_EQ(form->distLabel->text(), g(csrTreeMean, 4));
  const CellGrid& grid = form->Grid1->grid();
  ASSERT_EQ(grid.rows(), 11);
  EXPECT_EQ(grid.cell(0, 1), "m(d)");
  EXPECT_EQ(grid.cell(0, 3), "m(d) 97.5%");
  for (int k = 1; k <= 10; ++k) EXPECT_EQ(grid.cell(k, 1), g(csrTreeCounts10[k - 1], 5)) << k;
  const csr::Envelope& e = form->result();
  for (int k = 1; k <= 10; ++k) {
    EXPECT_LE(e.lo[k], e.mean[k]);
    EXPECT_LE(e.mean[k], e.hi[k]);
  }
  EXPECT_TRUE(form->close());
}

TEST_F(CsrWindows, RefusalsDoNotShowTheWindow)
{
  struct Case {
    std::vector<int> cols;
    const char* message;
  };
  const Case cases[] = {
      {{4}, "Two columns must be selected"},
      {{4, 6}, "Columns of different lengths"},
      {{7, 8}, "Zero area"},
      {{9, 10}, "The coordinates are too large: their distances are not finite numbers"},
  };
  for (const char* item : {"MenuItemCorrlength", "MenuItemMST"})
    for (const Case& c : cases) {
      scripted().clear();
      main->selectcolumns(c.cols);
      choose(item);
      EXPECT_EQ(messagerules(scripted().messageTexts()), QStringList{c.message}) << item;
    }
  EXPECT_FALSE(findorcreateform<TcorrlengthForm>(main)->isVisible());
  EXPECT_FALSE(findorcreateform<TmstForm>(main)->isVisible());
}

} // namespace
