// The correspondence analysis window through the menu on the dune data: summary, plot options and
// scalings, the score tables, and runs that are refused or carry no inertia.
#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/ordination/caForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

#include "ordination/ca.inc"
#include "ordination/pco.inc"

namespace {

// SetUp writes the dune table into the sheet before each test. A test then selects a range, starts
// the analysis through run(), and checks the window's grids and the objects in its graph.
class CaWindow : public MainWindowTest {
protected:
  // Rows 3..22: site names in column 3, management as group column 4, 30 species in 5..34.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    DataSheet& s = main->sheet;
    // The sheet only grows here. Forty rows also leave room below the data, which ends at row 22,
    // for the small tables the second test writes in rows 30 to 32.
    s.setsize(std::max(s.rowcount(), 40), std::max(s.colcount(), 40));
    s.setcell(1, 4, QStringLiteral("Group"));
    s.setcell(2, 4, QStringLiteral("Management"));
    for (int j = 0; j < 30; ++j) s.setcell(2, 5 + j, QString::fromLatin1(kDuneSpecies[static_cast<std::size_t>(j)]));
    for (int i = 0; i < 20; ++i) {
      s.setcell(3 + i, 3, QString::fromLatin1(kDuneSites[static_cast<std::size_t>(i)]));
      s.setcell(3 + i, 4, QString::fromLatin1(kDuneManagement[static_cast<std::size_t>(i)]));
      // The species counts lie row by row, 30 to a site: for i = 1 and j = 2, element 32 goes to
      // row 4, column 7.
      for (int j = 0; j < 30; ++j) s.setcell(3 + i, 5 + j, QString::number(kDune[static_cast<std::size_t>(i * 30 + j)]));
    }
  }
  TcorrespondForm* run() { return menudone<TcorrespondForm>("MenuItemCA"); }
  // Counts tagged objects that are neither lines nor text. On the full plot this gives 20, one for
  // each site, so the 30 species do not count as markers.
  static int markers(GraphView* view)
  {
    int n = 0;
    for (const auto& o : view->graph()->grobjects)
      if (o->tag == 1 && o->otyp != otype::Line && o->otyp != otype::Txt) ++n;
    return n;
  }
  // The row scores table's first cell of a row (sign-free).
  static double cell(ResultGrid* g, int r, int c) { return std::fabs(g->grid().cell(r, c).toDouble()); }
};

TEST_F(CaWindow, SummaryPlotScalingsAndTables)
{
  main->selectrange(3, 4, 22, 34);
  TcorrespondForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "Correspondence analysis");
  EXPECT_EQ(f->PageControl1->tabText(f->PageControl1->currentIndex()), "Scatter plot");
  const CellGrid& sum = f->summaryGrid->grid();
  // A table of 20 sites by 30 species has at most min(20, 30) - 1 = 19 axes: a header row plus 19
  // axis rows, the last bringing the percentage to 100.
  ASSERT_EQ(sum.rows(), 20);
  EXPECT_EQ(sum.cell(1, 1), "0.536005");
  EXPECT_EQ(sum.cell(19, 3), "100");
  EXPECT_EQ(f->pc1Combo->count(), 19);
  EXPECT_EQ(f->pc2Combo->currentText(), "Axis 2");
  EXPECT_EQ(f->scaleCombo->currentText(), "Row principal");

  // Row principal: rows in principal, columns in standard coordinates.
  EXPECT_NEAR(cell(f->Grid1, 1, 1), std::fabs(kCaRows[0]), 1e-5);
  EXPECT_NEAR(cell(f->Grid2, 1, 1), std::fabs(kCaCols[0]) / std::sqrt(kCaEig[0]), 1e-5);
  EXPECT_EQ(f->Grid2->grid().cell(30, 0), "Callcusp");
  GraphView* p = f->PaintBox1;
  EXPECT_EQ(markers(p), 20);
  EXPECT_EQ(countkind(p->graph(), otype::Txt), 50); // row and column names
  // Captures the view, not its graph, so each call reads the graph the view holds at that moment.
  // Without a marker it returns 0.
  auto firstmarker = [p] {
    for (const auto& o : p->graph()->grobjects)
      if (o->tag == 1 && o->otyp != otype::Line && o->otyp != otype::Txt) return o->x1;
    return 0.0;
  };
  const double before = firstmarker();

  const QString summary = f->summaryGrid->text();
  f->scaleCombo->setCurrentIndex(1);
  // The division by the square root of the eigenvalue has moved from columns to rows. With an
  // eigenvalue of about 0.536 the root is about 0.732, so row scores grow by about 1.37.
  EXPECT_NEAR(cell(f->Grid1, 1, 1), std::fabs(kCaRows[0]) / std::sqrt(kCaEig[0]), 1e-5);
  EXPECT_NEAR(cell(f->Grid2, 1, 1), std::fabs(kCaCols[0]), 1e-5);
  // Rows in standard coordinates now: the first one moves out by 1 / w_1.
  EXPECT_NEAR(std::fabs(firstmarker()), std::fabs(before) / std::sqrt(kCaEig[0]), 1e-9);
  EXPECT_EQ(f->summaryGrid->text(), summary);

  f->convexCheck->setChecked(true);
  f->ellipseCheck->setChecked(true);
  f->grouplabelsCheck->setChecked(true);
  // One hull, ellipse and label for each of the four management groups, which come from the group
  // column inside the selection.
  EXPECT_EQ(countkind(p->graph(), otype::Polygon), 4);
  EXPECT_EQ(countkind(p->graph(), otype::Ellipse), 4);
  EXPECT_EQ(countkind(p->graph(), otype::TxtCenter), 4);
  // Without rows and columns only the group overlays remain.
  f->rowsCheck->setChecked(false);
  // The hulls stay switched on, so the four polygons below show that they do not depend on the
  // points being drawn.
  f->columnsCheck->setChecked(false);
  f->ellipseCheck->setChecked(false);
  f->grouplabelsCheck->setChecked(false);
  EXPECT_EQ(markers(p), 0);
  EXPECT_EQ(countkind(p->graph(), otype::Txt), 0);
  EXPECT_EQ(countkind(p->graph(), otype::Polygon), 4);
  f->labelsCheck->setChecked(false);
  f->columnsCheck->setChecked(true);
  EXPECT_EQ(countkind(p->graph(), otype::Txt), 30); // present, hidden
  // Combo indexes start at 0, so index 2 is the third axis.
  f->pc1Combo->setCurrentIndex(2);
  EXPECT_EQ(p->graph()->xlabeltext, "Axis 3");

  f->PageControl1->setCurrentIndex(0);
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->summaryGrid->text());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(f->processing());
  EXPECT_FALSE(f->AniIndicator1->isVisible());
}

TEST_F(CaWindow, RefusalsKeepWhatIsShownAndZeroInertiaFillsNothing)
{
  main->selectrange(3, 5, 22, 6); // two columns
  // This pointer is used after every later run(), so the test relies on the menu command reusing
  // the same window.
  TcorrespondForm* f = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 3 rows and 3 columns required"});
  EXPECT_FALSE(f->isVisible());

  main->selectrange(3, 4, 22, 34);
  run();
  ASSERT_TRUE(f->isVisible());
  const QString shown = f->Grid1->text();

  // Refused tables: the window stays as it was, its options still act on what it shows.
  const struct {
    std::vector<const char*> cells; // 3 x 3
    const char* message;
  } refused[] = {
      {{"1", "2", "3", "0", "0", "0", "4", "5", "6"}, "Matrix contains all-zero rows"},
      {{"1", "-2", "3", "1", "2", "3", "4", "5", "6"}, "Matrix contains negative values"},
  };
  for (const auto& c : refused) {
    scripted().clear();
    // All nine cells are overwritten for each case, so nothing remains of the one before; k = 5
    // goes to row 31, column 7.
    for (int k = 0; k < 9; ++k) main->sheet.setcell(30 + k / 3, 5 + k % 3, QString::fromLatin1(c.cells[static_cast<std::size_t>(k)]));
    main->selectrange(30, 5, 32, 7);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_TRUE(f->isVisible());
    // Switching there and back makes the window refill its tables from the analysis it holds.
    // Equal text afterwards shows that the refused table did not replace that analysis.
    f->scaleCombo->setCurrentIndex(1 - f->scaleCombo->currentIndex());
    f->scaleCombo->setCurrentIndex(1 - f->scaleCombo->currentIndex());
    EXPECT_EQ(f->Grid1->text(), shown);
    EXPECT_EQ(markers(f->PaintBox1), 20);
  }

  // Independent rows: no inertia, nothing new, no message, the window can close.
  scripted().clear();
  // Each row is a multiple of (1, 2, 3), so every cell equals row sum times column sum over the
  // total: 12 * 18 / 36 = 6 in row 2, column 3. No deviation is left to form an axis.
  const char* indep[] = {"1", "2", "3", "2", "4", "6", "3", "6", "9"};
  for (int k = 0; k < 9; ++k) main->sheet.setcell(30 + k / 3, 5 + k % 3, QString::fromLatin1(indep[k]));
  main->selectrange(30, 5, 32, 7);
  run();
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->Grid1->text(), shown);
  EXPECT_FALSE(f->processing());
  // close() returns false if the window refuses, so this also checks that a run without results
  // does not leave it busy.
  EXPECT_TRUE(f->close());
}

} // namespace
