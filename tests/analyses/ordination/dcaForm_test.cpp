// The detrended correspondence window through the menu on the dune data: eigenvalues, integer
// score tables, the plot and its options, detrending and segments, and refusals.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/ordination/dcaForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "ordination/dca.inc"
#include "ordination/pco.inc"

namespace {

// The fixture fills the main window's sheet with the dune table before a test starts. Each test
// selects a cell range, opens the window through the menu and reads labels, grids and the plot's
// object list. Selections are given as first row, first column, last row, last column, so 3, 4,
// 22, 34 takes 20 sites with the group column and 30 species. A change of segments or detrending
// starts a computation that must be waited for, while the plot options redraw at once.
class DcaWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    // Grows the sheet to at least 40 by 40 and never shrinks it; tests below also write to row 23
    // and rows 30 to 33, under the dune data.
    s.setsize(std::max(s.rowcount(), 40), std::max(s.colcount(), 40));
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("Management"));
    for (int j = 0; j < 30; ++j) s.setcell(2, 5 + j, QString::fromLatin1(kDuneSpecies[static_cast<std::size_t>(j)]));
    for (int i = 0; i < 20; ++i) {
      s.setcell(3 + i, 3, QString::fromLatin1(kDuneSites[static_cast<std::size_t>(i)]));
      s.setcell(3 + i, 4, QString::fromLatin1(kDuneManagement[static_cast<std::size_t>(i)]));
      // kDune holds the sites one after another, 30 values each: site 2, species 3 (i = 1, j = 2)
      // is element 32 and goes to row 4, column 7.
      for (int j = 0; j < 30; ++j) s.setcell(3 + i, 5 + j, QString::number(kDune[static_cast<std::size_t>(i * 30 + j)]));
    }
  }
  TdetrendForm* run() { return menudone<TdetrendForm>("MenuItemDetrend"); }
  // Counts the plot objects tagged 1 that are neither lines nor texts. The tests expect one for
  // each row that has scores.
  static int markers(GraphView* view)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->tag == 1 && o->otyp != otype::Line && o->otyp != otype::Txt) ++n;
    return n;
  }
};

TEST_F(DcaWindow, EigenvaluesScoresPlotAndOptions)
{
  main->selectrange(3, 4, 22, 34);
  TdetrendForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "Detrended correspondence analysis");
  EXPECT_EQ(f->e1Label->text(), "0.536");
  EXPECT_NEAR(f->e2Label->text().toDouble(), kDca26Eig[1], 1e-3);
  const CellGrid& rows = f->Grid1->grid();
  // A header line plus 20 sites; the four columns are the name and three axes.
  ASSERT_EQ(rows.rows(), 21);
  ASSERT_EQ(rows.cols(), 4);
  EXPECT_EQ(rows.cell(0, 3), "Axis 3");
  EXPECT_NEAR(rows.cell(1, 1).toInt(), kDca26Rows[0], 1);
  EXPECT_EQ(f->Grid2->grid().cell(30, 0), "Callcusp");
  // The peer's scores lie three axes to a species, so 29 * 3 + 1 = 88 is axis 2 of the 30th. The
  // tolerance of 1 allows for truncation to whole numbers.
  EXPECT_NEAR(f->Grid2->grid().cell(30, 2).toInt(), kDca26Cols[29 * 3 + 1], 1);

  GraphView* p = f->PaintBox1;
  EXPECT_EQ(markers(p), 20);
  // 20 site labels plus 30 species labels.
  EXPECT_EQ(countkind(p->graph(), otype::Txt), 50);
  EXPECT_EQ(p->graph()->xlabeltext, "Axis 1");
  f->axisCheck->setChecked(true);
  EXPECT_EQ(p->graph()->ylabeltext, "Axis 3");
  f->convexCheck->setChecked(true);
  f->ellipseCheck->setChecked(true);
  f->grouplabelsCheck->setChecked(true);
  // One hull, one ellipse and one centred label for each of the four management classes.
  EXPECT_EQ(countkind(p->graph(), otype::Polygon), 4);
  EXPECT_EQ(countkind(p->graph(), otype::Ellipse), 4);
  EXPECT_EQ(countkind(p->graph(), otype::TxtCenter), 4);
  // The group overlays come with the rows only.
  f->rowsCheck->setChecked(false);
  EXPECT_EQ(markers(p), 0);
  // The hull option is still checked here, so the polygons go because the rows are hidden.
  EXPECT_EQ(countkind(p->graph(), otype::Polygon), 0);
  f->columnsCheck->setChecked(false);
  EXPECT_EQ(countkind(p->graph(), otype::Txt), 0);
  f->rowsCheck->setChecked(true);
  f->columnsCheck->setChecked(true);
  f->labelsCheck->setChecked(false);
  EXPECT_EQ(countkind(p->graph(), otype::Txt), 50); // present, hidden

  // Segments and detrending recompute.
  f->MKSpin->setValue(99);
  // The results arrive later; without the wait the label would still show the previous eigenvalue.
  f->waitForResults();
  // 99 segments give the result of 46, the upper limit, and 2 below gives that of 10, the lower
  // one.
  EXPECT_NEAR(f->e2Label->text().toDouble(), kDca46Eig[1], 1e-3);
  f->MKSpin->setValue(2);
  f->waitForResults();
  EXPECT_NEAR(f->e2Label->text().toDouble(), kDca10Eig[1], 1e-3);
  f->detrendCheck->setChecked(false);
  f->waitForResults();
  EXPECT_NEAR(f->e2Label->text().toDouble(), kRaEig[1], 1e-3);
  // The reference taken before the recomputations still reads the current table, now with
  // reciprocal averaging scores.
  EXPECT_NEAR(rows.cell(1, 1).toInt(), kRaRows[0], 1);
  // Segments matter to detrending alone, so their box and its label are disabled without it.
  EXPECT_FALSE(f->MKSpin->isEnabled());
  EXPECT_FALSE(f->Label1->isEnabled());
  f->detrendCheck->setChecked(true);
  f->waitForResults();
  EXPECT_TRUE(f->MKSpin->isEnabled());

  f->PageControl1->setCurrentIndex(2);
  f->copyButton->click();
  // The copy follows the tab in front, here the species table.
  EXPECT_EQ(QApplication::clipboard()->text(), f->Grid2->text());
  EXPECT_FALSE(f->processing());
  EXPECT_FALSE(f->AniIndicator1->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// Cancel stops the extraction at once: the window shows the axes it showed, with the options
// they were computed with, also after a stopped change of an option.
TEST_F(DcaWindow, CancelLeavesTheAxesShown)
{
  main->selectrange(3, 4, 22, 34);
  TdetrendForm* f = run();
  const QString shown = showing(f);
  const QString eig = f->e2Label->text();
  Stop stop = cancelatfirststep(f, [&] { f->detrendCheck->setChecked(false); });
  // Had the computation ended before the cancel took hold, the checks below would prove nothing
  // about stopping.
  ASSERT_TRUE(stop.reached);
  EXPECT_LE(stop.reportsafter, 1);
  EXPECT_EQ(showing(f), shown);
  EXPECT_EQ(f->e2Label->text(), eig);
  // The box was unchecked to start the run; the cancel sets it back to match the axes shown.
  EXPECT_TRUE(f->detrendCheck->isChecked());
  EXPECT_TRUE(f->MKSpin->isEnabled());
  main->selectrange(3, 4, 12, 34);
  stop = cancelatfirststep(f, [&] { choose("MenuItemDetrend"); });
  ASSERT_TRUE(stop.reached);
  EXPECT_EQ(showing(f), shown);
  // The cancelled selection had ten sites and would have given 11 lines; the 21 of the full table
  // remain.
  EXPECT_EQ(f->Grid1->grid().rows(), 21);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

// A row without presences takes no part: the plot, read from the record as it is when every row
// has scores and from the rows with scores otherwise, is the same with it as without it.
TEST_F(DcaWindow, ARowWithoutPresencesLeavesThePlotAsItIs)
{
  // Gets the window before the first computation so that both runs draw with the same overlays and
  // their exports can be compared.
  TdetrendForm* f = findorcreateform<TdetrendForm>(main);
  f->convexCheck->setChecked(true);
  f->ellipseCheck->setChecked(true);
  f->grouplabelsCheck->setChecked(true);
  main->selectrange(3, 4, 22, 34);
  run();
  ASSERT_TRUE(f->computed());
  const QByteArray without = exportof(f->PaintBox1->graph(), false);
  main->sheet.setcell(23, 3, QStringLiteral("empty"));
  // The empty row joins an existing group, so it could distort that group's hull, ellipse or label
  // if it were wrongly plotted.
  main->sheet.setcell(23, 4, QString::fromLatin1(kDuneManagement[0]));
  for (int j = 0; j < 30; ++j) main->sheet.setcell(23, 5 + j, QStringLiteral("0"));
  main->selectrange(3, 4, 23, 34);
  run();
  ASSERT_EQ(f->Grid1->grid().rows(), 22);
  EXPECT_EQ(f->Grid1->grid().cell(21, 0), "empty");
  // The row keeps its line and name in the table, but its scores are blank rather than 0, which
  // would read as a real position.
  EXPECT_TRUE(f->Grid1->grid().cell(21, 1).isEmpty());
  EXPECT_EQ(markers(f->PaintBox1), 20);
  EXPECT_EQ(exportof(f->PaintBox1->graph(), false), without);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(DcaWindow, RefusalsAndFailedAxesKeepTheWindowSound)
{
  main->selectrange(3, 5, 5, 34); // three rows
  TdetrendForm* f = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 4 rows and 2 coumns required"});
  EXPECT_FALSE(f->isVisible());

  main->selectrange(3, 4, 22, 34);
  run();
  ASSERT_TRUE(f->isVisible());
  const QString shown = f->Grid1->text();
  // Drops the first refusal, so the list compared below holds just the message of the second.
  scripted().clear();
  main->selectrange(3, 5, 4, 34); // refused: the options still act on the shown dune results
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 4 rows and 2 coumns required"});
  // Forces a redraw after the refusal, which would go wrong if the two refused rows had replaced
  // the stored results.
  f->axisCheck->setChecked(true);
  EXPECT_EQ(markers(f->PaintBox1), 20);
  EXPECT_EQ(f->Grid1->text(), shown);

  // Every sample in the same proportions: the first axis fails; the window shows no scores.
  scripted().clear();
  const char* same[] = {"1", "2", "2", "4", "3", "6", "1", "2"};
  // k / 2 picks the row and k % 2 the column: k = 5 puts the 6 in row 32, column 6. The rows 1 2,
  // 2 4, 3 6 and 1 2 all keep the ratio 1 to 2.
  for (int k = 0; k < 8; ++k) main->sheet.setcell(30 + k / 2, 5 + k % 2, QString::fromLatin1(same[k]));
  main->selectrange(30, 5, 33, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Eigenanalysis failed for axis 1"});
  EXPECT_TRUE(f->e1Label->text().isEmpty());
  EXPECT_TRUE(f->Grid1->grid().cell(1, 1).isEmpty());
  // The table is still laid out for the new selection, a header and four rows, with blank scores
  // in place of the dune ones.
  EXPECT_EQ(f->Grid1->grid().rows(), 5);
  EXPECT_EQ(markers(f->PaintBox1), 0);
  EXPECT_FALSE(f->processing());
  EXPECT_TRUE(f->close());
}

} // namespace
