// The quadrat richness, beta diversity, diversity permutation test, diversity t test and diversity
// profile windows through the menu: reports, grids, graphs, options and refusals, and a change of
// "Unbiased" while the permutations run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/diversity/betadivForm.h"
#include "analyses/diversity/divcompareForm.h"
#include "analyses/diversity/divfamilyForm.h"
#include "analyses/diversity/divttestForm.h"
#include "analyses/diversity/quadratForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "widgets/GraphView.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

#include "diversity/rarefaction.inc"

namespace {

// Drives the diversity windows as a user would: a test writes counts to the sheet, selects a range
// by top, left, bottom and right, opens the window from its menu item, and reads its report, grid
// or graph. The permutation test and the bootstrap limits are computed in the background, so
// waitForResults must come before their results are read; what is checked ahead of it is the busy
// state. Refused selections are recognised by the message texts that the scripted dialogs collect.
class DiversityTestWindows : public MainWindowTest {
protected:
  void SetUp() override
  {
    // The base set-up runs before main is used. The decimal point is fixed because cells are
    // compared as text such as 0.34, and the sheet only ever grows here.
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    main->sheet.setsize(std::max(main->sheet.rowcount(), 40), std::max(main->sheet.colcount(), 40));
  }
  // Dune sites first.. as sheet columns from `at`, one row per species (rows 3..32).
  void sites(int first, int count, int at = 4)
  {
    // Sites count from 1 and kDune from 0: sites(1, 3) reads entries 0 to 2 into columns 4 to 6.
    for (int s = 0; s < count; ++s) {
      QStringList cells;
      for (double v : kDune[static_cast<std::size_t>(first - 1 + s)]) cells << QString::number(v);
      column(at + s, QStringLiteral("site%1").arg(first + s), cells);
    }
  }
  static QString cell(ResultGrid* g, int r, int c) { return g->grid().cell(r, c); }
};

TEST_F(DiversityTestWindows, QuadratRichnessReportAndRefusal)
{
  sites(1, 20);
  setrandomseed(-2);
  main->selectrange(3, 4, 32, 23);
  TquadratForm* f = menudone<TquadratForm>("MenuItemQuadrat");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(f->HTMLText1->report().contains("<b>Observed S:</b><ind x=\"100\">30<br>"));
  EXPECT_TRUE(f->HTMLText1->report().contains("<b>Bootstrap replicates, means:"));
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->HTMLText1->plainText());
  // A refused selection must leave the open window's report as it was, so the text is kept for
  // comparison after the one-column attempt.
  const QString kept = f->HTMLText1->report();
  main->selectrange(3, 4, 32, 4);
  menu<TquadratForm>("MenuItemQuadrat");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least two columns (samples) required"});
  EXPECT_EQ(f->HTMLText1->report(), kept);
}

TEST_F(DiversityTestWindows, BetaDiversityReportAndPairwiseIndex)
{
  sites(1, 3);
  main->selectrange(3, 4, 32, 6);
  TbetadivForm* f = menu<TbetadivForm>("MenuItemBetadiv");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(f->HTMLText1->report().startsWith("<b>Global beta diversities</b><br><br><b>Whittaker:</b><ind x=\"150\">"));
  // A heading row and three sites. The pairwise table is symmetric, and a site compared with
  // itself gives 0.
  ASSERT_EQ(f->Grid1->grid().rows(), 4);
  EXPECT_EQ(cell(f->Grid1, 2, 2), "0");
  EXPECT_EQ(cell(f->Grid1, 0, 3), "site3");
  EXPECT_EQ(cell(f->Grid1, 1, 2), cell(f->Grid1, 2, 1));
  const QString whittaker = cell(f->Grid1, 1, 2);
  f->indexCombo->setCurrentIndex(2); // Cody: half the taxa in one sample only
  EXPECT_NE(cell(f->Grid1, 1, 2), whittaker);
  // With the second tab in front, Copy must take the grid and not the report.
  f->PageControl1->setCurrentIndex(1);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->Grid1->text());
}

TEST_F(DiversityTestWindows, PermutationTestGridAndItsTask)
{
  column(4, QStringLiteral("a"), {"10", "5", "3", "1", "1", "0"});
  column(5, QStringLiteral("b"), {"2", "8", "3", "0", "4", "6"});
  seedPlatformRandom(4);
  main->selectrange(3, 4, 8, 5);
  TdivcompareForm* f = findorcreateform<TdivcompareForm>(main);
  // The replicates run in the background with "Unbiased" locked.
  menu<TdivcompareForm>("MenuItemDivcompare");
  ASSERT_TRUE(f->processing());
  EXPECT_FALSE(f->unbiasCheck->isEnabled());
  EXPECT_TRUE(f->ProgressBar1->isVisible());
  EXPECT_TRUE(f->cancelButton->isVisible());
  f->waitForResults();
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->unbiasCheck->isEnabled());
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(cell(f->divpermGrid, 0, 3), "Perm p(eq)");
  EXPECT_EQ(cell(f->divpermGrid, 1, 0), "Taxa S");
  // 10 + 5 + 3 + 1 + 1 + 0 = 20 individuals in the first sample.
  EXPECT_EQ(cell(f->divpermGrid, 2, 1), "20");
  EXPECT_EQ(cell(f->divpermGrid, 2, 3), "0"); // sample sizes 20 and 23
  // The sum of squared shares: (100 + 25 + 9 + 1 + 1) / 400 = 0.34. The next row is the Shannon
  // index of the same counts, with natural logarithms.
  EXPECT_EQ(cell(f->divpermGrid, 3, 1), "0.34");
  EXPECT_EQ(cell(f->divpermGrid, 4, 1), "1.277");
  const double p = cell(f->divpermGrid, 4, 3).toDouble();
  EXPECT_GT(p, 0);
  EXPECT_LE(p, 1);
  // Ticking "Unbiased" computes again.
  f->unbiasCheck->setChecked(true);
  f->waitForResults();
  // Unbiased, the sum is of n(n - 1) over N(N - 1): (90 + 20 + 6) / (20 * 19) = 0.3053. Shannon
  // gains (5 - 1) / (2 * 20) = 0.1, from 1.277 to 1.377.
  EXPECT_EQ(cell(f->divpermGrid, 3, 1), "0.3053");
  EXPECT_EQ(cell(f->divpermGrid, 4, 1), "1.377");
  // Only two columns.
  scripted().clear();
  main->selectrange(3, 4, 8, 4);
  menu<TdivcompareForm>("MenuItemDivcompare");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Two columns must be selected"});
}

TEST_F(DiversityTestWindows, TTestReportAndRefusals)
{
  column(4, QStringLiteral("a"), {"10", "5", "3", "1", "1"});
  column(5, QStringLiteral("b"), {"4", "4", "4", "0", "8"});
  main->selectrange(3, 4, 7, 5);
  TdivttestForm* f = menu<TdivttestForm>("MenuItemDivttest");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Diversity t tests");
  EXPECT_TRUE(f->HTMLText1->report().startsWith("<b>Shannon index</b><br><br><b>a<ind x=\"200\"><b>b</b><br>"));
  EXPECT_EQ(f->HTMLText1->report().count("<b>df:</b>"), 2);
  // The zero in column b was accepted above, so it is the -2 in the new column that brings the
  // refusal.
  column(6, QStringLiteral("c"), {"1", "-2", "4"});
  main->selectrange(3, 5, 7, 6);
  menu<TdivttestForm>("MenuItemDivttest");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Negative values are not allowed"});
}

TEST_F(DiversityTestWindows, ProfilesPlotTableAndBootstrap)
{
  sites(1, 2);
  seedPlatformRandom(9);
  main->selectrange(3, 4, 32, 5);
  TdivfamilyForm* f = menu<TdivfamilyForm>("MenuItemDivfamily");
  ASSERT_TRUE(f->isVisible());
  // A heading and 100 steps of the profile; one column for the steps and one for each of the two
  // sites.
  ASSERT_EQ(f->Grid1->grid().rows(), 101);
  ASSERT_EQ(f->Grid1->grid().cols(), 3);
  EXPECT_EQ(cell(f->Grid1, 1, 1), QString::fromStdString(formatgeneral(f->profiles().dxy[1][1], 5)));
  // The graph is fetched once and read after every later redraw, so the window has to refill this
  // same object rather than replace it.
  grcontextP g = f->PaintBox1->graph();
  EXPECT_EQ(countkind(g, otype::Polyline), 2);
  EXPECT_EQ(g->legendstringlist, (QStringList{"site1", "site2"}));
  // Cancel: no limits, the box unticked, the window free again. One Cancel, and the box waits
  // while the limits are drawn.
  f->bootCheck->setChecked(true);
  EXPECT_TRUE(f->busy());
  EXPECT_FALSE(f->close()) << "No to \"Stop the computation?\"";
  EXPECT_FALSE(f->bootCheck->isEnabled());
  int cancels = 0;
  for (const QPushButton* b : f->findChildren<QPushButton*>())
    if (b->text() == QStringLiteral("Cancel") && b->isVisible()) ++cancels;
  EXPECT_EQ(cancels, 1);
  // Cancel only asks the task to stop; the wait lets the window settle before its state is
  // checked.
  f->cancelButton->click();
  f->waitForResults();
  EXPECT_FALSE(f->busy());
  EXPECT_FALSE(f->bootCheck->isChecked());
  EXPECT_FALSE(f->profiles().haveboot);
  EXPECT_EQ(countkind(g, otype::Polyline), 2);
  f->bootCheck->setChecked(true);
  f->waitForResults();
  EXPECT_TRUE(f->profiles().haveboot);
  // Each site now has its profile and two limits: 2 * 3 = 6 lines, and 1 + 2 * 3 = 7 grid columns.
  EXPECT_EQ(countkind(g, otype::Polyline), 6);
  EXPECT_EQ(f->Grid1->grid().cols(), 7);
  EXPECT_EQ(cell(f->Grid1, 0, 2), "Boot lo");
  // The limits are kept: unticking only redraws.
  f->bootCheck->setChecked(false);
  EXPECT_EQ(countkind(g, otype::Polyline), 2);
  // The grid keeps its limit columns although the plot is back to two lines.
  EXPECT_EQ(f->Grid1->grid().cols(), 7);
  // New data with the box ticked come with their limits from one task; cancelled, the window shows
  // what it showed.
  f->bootCheck->setChecked(true);
  sites(1, 4);
  main->selectrange(3, 4, 32, 7);
  menu<TdivfamilyForm>("MenuItemDivfamily");
  EXPECT_TRUE(f->busy());
  // While the new task runs, the grid still shows the two old sites; four sites with limits would
  // need 1 + 4 * 3 = 13 columns.
  EXPECT_EQ(f->Grid1->grid().cols(), 7);
  f->cancelButton->click();
  f->waitForResults();
  // Unlike the first Cancel, this one leaves the box ticked, because the old profiles still on
  // show have their limits.
  EXPECT_TRUE(f->bootCheck->isChecked());
  EXPECT_TRUE(f->bootCheck->isEnabled());
  EXPECT_EQ(countkind(g, otype::Polyline), 6);
  EXPECT_EQ(f->Grid1->grid().cols(), 7);
  EXPECT_EQ(g->legendstringlist, (QStringList{"site1", "site2"}));
  // The same selection again, this time left to finish: the four sites replace the old two, with 4
  // * 3 = 12 lines.
  menu<TdivfamilyForm>("MenuItemDivfamily");
  f->waitForResults();
  EXPECT_EQ(g->legendstringlist, (QStringList{"site1", "site2", "site3", "site4"}));
  EXPECT_EQ(countkind(g, otype::Polyline), 12);
  main->selectrange(3, 4, 3, 5);
  menu<TdivfamilyForm>("MenuItemDivfamily");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least two rows must be selected"});
}

} // namespace
