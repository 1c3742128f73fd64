// The alpha diversity window through the menu on BCI plots: grid and plot, the plot options,
// refusals that keep the results shown, a bad replicate count, counts beyond 32 bits, and the busy
// state and Cancel while the bootstrap runs in the background.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/diversity/diversityForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

#include "diversity/diversity.inc"

namespace {

class DiversityWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    rows = static_cast<int>(kBCI[0].size());
    main->sheet.setsize(std::max(main->sheet.rowcount(), rows + 3), main->sheet.colcount());
    // BCI plots 1 to 3 in columns 4 to 6, one row per species.
    for (int s = 0; s < 3; ++s) {
      QStringList cells;
      for (double v : kBCI[static_cast<std::size_t>(s)]) cells << QString::number(v);
      column(4 + s, QStringLiteral("BCI%1").arg(s + 1), cells);
    }
  }
  // The menu command, then the bootstrap's results.
  TdiversityForm* run()
  {
    TdiversityForm* f = menu<TdiversityForm>("MenuItemDiversity");
    if (f) f->waitForResults();
    return f;
  }
  static void recompute(TdiversityForm* f)
  {
    f->computeButton->click();
    f->waitForResults();
  }
  static QString cell(TdiversityForm* f, int r, int c) { return f->divGrid->grid().cell(r, c); }
  static QString g4(double v) { return QString::fromStdString(formatgeneral(v, 4)); }
  int rows = 0;
};

TEST_F(DiversityWindow, IndicesLimitsAndPlotOfBCIPlots)
{
  setrandomseed(-2);
  main->selectrange(3, 4, 2 + rows, 6);
  TdiversityForm* form = findorcreateform<TdiversityForm>(main);
  form->bootEdit->setText("999");
  run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(form->windowTitle(), "Alpha diversity indices");
  ASSERT_EQ(form->divGrid->grid().cols(), 10);
  for (int s = 0; s < 3; ++s) {
    const auto& c = kDiversity[1 + s];
    const int col = 3 * s + 1;
    EXPECT_EQ(cell(form, 0, col), QStringLiteral("BCI%1").arg(s + 1));
    EXPECT_EQ(cell(form, 1, col), QString::number(c.S));
    EXPECT_EQ(cell(form, 2, col), QString::number(c.N));
    EXPECT_EQ(cell(form, 3, col), g4(c.D));
    EXPECT_EQ(cell(form, 5, col), g4(c.H));
    EXPECT_EQ(cell(form, 7, col), g4(c.HB));
    EXPECT_EQ(cell(form, 11, col), g4(c.alpha));
    EXPECT_EQ(cell(form, 13, col), g4(c.chao1));
    // Limits around the value: S, H and alpha.
    for (int row : {1, 5, 11}) {
      EXPECT_LE(cell(form, row, col + 1).toDouble(), cell(form, row, col + 2).toDouble()) << row;
      EXPECT_LT(cell(form, row, col + 1).toDouble(), cell(form, row, col).toDouble() * 1.0001) << row;
    }
  }

  // The plot: one dot and one error bar per sample.
  form->PageControl1->setCurrentIndex(1);
  grcontextP g = form->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Dot), 3);
  EXPECT_EQ(countkind(g, otype::Vertbarline), 3);
  EXPECT_EQ(g->ylabeltext, "S");
  EXPECT_DOUBLE_EQ(g->xscalestart, 0);
  EXPECT_DOUBLE_EQ(g->xscaleend, 4);
  form->indexCombo->setCurrentIndex(1); // Individuals: no limits
  EXPECT_EQ(countkind(g, otype::Vertbarline), 0);
  EXPECT_EQ(g->ylabeltext, "N");
  form->indexCombo->setCurrentIndex(10);
  form->flipCheck->setChecked(true);
  EXPECT_EQ(countkind(g, otype::Horibarline), 3);
  EXPECT_EQ(g->ylabeltext, "alpha");
  form->errorCheck->setChecked(false);
  EXPECT_EQ(countkind(g, otype::Horibarline), 0);

  // Copy follows the tab.
  form->PageControl1->setCurrentIndex(0);
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->divGrid->text());

  // "Unbiased" takes effect at Recompute only.
  const QString H = cell(form, 5, 1);
  form->unbiasCheck->setChecked(true);
  EXPECT_EQ(cell(form, 5, 1), H);
  form->bootEdit->setText("50");
  recompute(form);
  EXPECT_EQ(cell(form, 5, 1), g4(kDiversity[1].H + (kDiversity[1].S - 1) / (2 * kDiversity[1].N)));
  EXPECT_TRUE(form->close());
}

TEST_F(DiversityWindow, RefusalsKeepTheResultsShown)
{
  column(7, QStringLiteral("zeros"), {"0", "0", "", "0"});
  column(8, QStringLiteral("one"), {"0", "1"});
  column(9, QStringLiteral("frac"), {"2.5", "1.5"});
  main->selectrange(3, 4, 2 + rows, 4);
  TdiversityForm* form = findorcreateform<TdiversityForm>(main);
  form->bootEdit->setText("20");
  run();
  const QString grid = form->divGrid->text();
  ASSERT_EQ(form->divGrid->grid().cols(), 4);

  // A sample without a positive count.
  main->selectrange(3, 4, 2 + rows, 7);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"A column contains all zero or negative values"});
  EXPECT_EQ(form->divGrid->text(), grid);
  EXPECT_FALSE(form->processing());

  // The unbiased dominance of a single individual.
  scripted().clear();
  form->unbiasCheck->setChecked(true);
  main->selectrange(3, 8, 4, 8);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Unbiased indices need more than one individual in each sample"});
  EXPECT_EQ(form->divGrid->text(), grid);
  form->unbiasCheck->setChecked(false);

  // A bad replicate count: the indices without limits, of the selection held (neither refused
  // selection was taken), and the window closes.
  scripted().clear();
  form->bootEdit->setText("abc");
  recompute(form);
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_EQ(cell(form, 0, 1), "BCI1");
  EXPECT_EQ(cell(form, 1, 2), "");
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(form->closeButton->isEnabled());
  scripted().clear();
  form->bootEdit->setText("0");
  recompute(form);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The bootstrap N must be at least 1"});
  EXPECT_FALSE(form->ProgressBar1->isVisible());

  // Non-integer counts: warned, then computed.
  scripted().clear();
  form->bootEdit->setText("20");
  main->selectrange(3, 9, 4, 9);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Noninteger species counts - bootstrapping invalidated"});
  EXPECT_EQ(cell(form, 2, 1), "3");
  EXPECT_EQ(cell(form, 12, 1), "0.5");
  EXPECT_TRUE(form->close());
}

TEST_F(DiversityWindow, BusyWhileTheBootstrapRuns)
{
  main->selectrange(3, 4, 2 + rows, 4);
  TdiversityForm* form = findorcreateform<TdiversityForm>(main);
  form->bootEdit->setText("3000");
  // The bootstrap runs in the background: the buttons and options are locked, and the menu and
  // Recompute start nothing meanwhile.
  choose("MenuItemDiversity");
  ASSERT_TRUE(form->processing());
  EXPECT_FALSE(form->closeButton->isEnabled());
  EXPECT_FALSE(form->computeButton->isEnabled());
  EXPECT_FALSE(form->bootEdit->isEnabled());
  EXPECT_TRUE(form->ProgressBar1->isVisible());
  EXPECT_TRUE(form->cancelButton->isVisible());
  choose("MenuItemDiversity");
  form->computeButton->click();
  form->waitForResults();
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(form->bootEdit->isEnabled());
  EXPECT_EQ(form->divGrid->grid().cols(), 4);
  EXPECT_TRUE(form->close());
}

// Counts of 2^31 and more are summed and drawn in 64 bits; beyond 2^53 they are refused.
TEST_F(DiversityWindow, CountsBeyondThirtyTwoBits)
{
  column(7, QStringLiteral("big"), {"5500000000", "25", "3000000000"});
  column(8, QStringLiteral("huge"), {"1e16", "1"});
  main->selectrange(3, 7, 5, 7);
  TdiversityForm* form = findorcreateform<TdiversityForm>(main);
  form->bootEdit->setText("2000");
  setrandomseed(-2);
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join(" | ").toStdString();
  EXPECT_EQ(cell(form, 1, 1), "3");
  EXPECT_EQ(cell(form, 2, 1), "8500000025");
  // In 4 digits, or the more that tell it from its limits (which lie a few millionths away).
  EXPECT_NEAR(cell(form, 12, 1).toDouble(), 5500000000.0 / 8500000025.0, 5e-5);
  EXPECT_TRUE(cell(form, 12, 1).startsWith(g4(5500000000.0 / 8500000025.0).chopped(1)));
  // The limits of S come from replicates: 2 or 3 taxa drawn.
  EXPECT_GE(cell(form, 1, 2).toInt(), 2);
  EXPECT_EQ(cell(form, 1, 3), "3");
  EXPECT_NEAR(cell(form, 12, 2).toDouble(), 5500000000.0 / 8500000025.0, 1e-3);
  const QString grid = form->divGrid->text();

  scripted().clear();
  main->selectrange(3, 7, 5, 8);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Counts too large: a column may hold at most 9007199254740992 individuals"});
  EXPECT_EQ(form->divGrid->text(), grid);
  EXPECT_FALSE(form->processing());
  EXPECT_TRUE(form->close());
}

// A text column beside a non-integer one: the refusal alone, and no window.
TEST_F(DiversityWindow, TextColumnRefusedBeforeTheWarning)
{
  column(7, QStringLiteral("frac"), {"2.5", "1"});
  column(8, QStringLiteral("names"), {"a", "b"});
  main->sheet.setcell(1, 8, QStringLiteral("String"));
  main->selectrange(3, 7, 4, 8);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Text columns can not be tested"});
  TdiversityForm* form = findorcreateform<TdiversityForm>(main);
  EXPECT_FALSE(form->isVisible());
  form->close();
}

// Cancel stops a long bootstrap and keeps the results shown; a replicate count
// whose vectors would not fit is refused.
TEST_F(DiversityWindow, CancelStopsTheBootstrap)
{
  main->selectrange(3, 4, 2 + rows, 4);
  TdiversityForm* form = findorcreateform<TdiversityForm>(main);
  form->bootEdit->setText("20");
  run();
  const QString grid = form->divGrid->text();
  // Beyond a million replicates the vectors would not fit: refused, nothing started.
  form->bootEdit->setText("1000001");
  form->computeButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"The bootstrap N must be at most 1000000"});
  EXPECT_FALSE(form->processing());
  EXPECT_EQ(form->divGrid->text(), grid);
  scripted().clear();
  form->bootEdit->setText("1000000");
  form->computeButton->click();
  EXPECT_TRUE(form->processing());
  EXPECT_TRUE(form->cancelButton->isVisible());
  EXPECT_FALSE(form->close());
  // A run that went on would publish limits of a million replicates: the grid shows it stopped.
  form->cancelButton->click();
  form->waitForResults();
  EXPECT_FALSE(form->processing());
  EXPECT_FALSE(form->cancelButton->isVisible());
  EXPECT_EQ(form->divGrid->text(), grid);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(form->close());
}

} // namespace
