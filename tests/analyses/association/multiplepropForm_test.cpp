// The multiple proportions window through the menu: table and plot, Copy of each tab, redraw by
// the check boxes, and refusals that keep the table shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/association/multiplepropForm.h"
#include "graphics/graphics.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

// Fills a sheet with percentages and sample sizes, opens the window on selected columns and checks
// what it shows. The selected rows end up in a result grid and in a plot, and Copy takes whichever
// of the two tabs is in front. One test follows a good selection through grid, redraws and
// clipboard. The other needs a good selection first, so that there is a table for the later
// refusals to leave alone.
class MultiplePropWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // Data begin in sheet row 3. The blank percentage in row 5 makes one incomplete row, while 101
    // in column 6 and 1.5 in column 8 are the values to be refused.
    column(4, "pct", {"30", "0", "", "100"});
    column(5, "N", {"50", "20", "20", "20"});
    column(6, "bad", {"30", "101"});
    column(7, "N2", {"50", "20"});
    column(8, "small", {"1.5", "3"});
    // Column 3 supplies the row names: sheet row 3 becomes s1, which the grid shows in its first
    // column.
    for (int r = 3; r <= 6; ++r) main->sheet.setcell(r, 3, QStringLiteral("s%1").arg(r - 2));
  }
  TmultiplepropForm* run() { return menu<TmultiplepropForm>("MenuItemMultipleprop"); }
};

TEST_F(MultiplePropWindow, TableAndPlotOfTheRows)
{
  main->selectcolumns({4, 5});
  TmultiplepropForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Multiple proportion CIs"));
  const CellGrid& g = form->Grid1->grid();
  // A heading row and four data rows; the incomplete row is kept.
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(g.cell(1, 0), "s1");
  EXPECT_EQ(g.cell(1, 2), "0.178618");
  EXPECT_EQ(g.cell(1, 3), "0.446082");
  EXPECT_EQ(g.cell(2, 2), "0");
  EXPECT_EQ(g.cell(2, 3), "0.168433");
  EXPECT_EQ(g.cell(3, 1), "?");
  // 100 % of 20 mirrors 0 % of 20: 1 - 0.168433 = 0.831567.
  EXPECT_EQ(g.cell(4, 2), "0.831567");
  EXPECT_EQ(g.cell(4, 3), "1");

  grcontextP graph = form->graph();
  // Three dots for four rows, as the row without a percentage is not drawn.
  EXPECT_EQ(countkind(graph, otype::Dot), 3);
  const auto bars = ofkind(graph, otype::Vertbarline);
  ASSERT_EQ(bars.size(), 3u);
  form->flipCheck->setChecked(true);
  // The graph is fetched again after each change of a check box, to look at the redrawn plot.
  EXPECT_EQ(countkind(form->graph(), otype::Horibarline), 3);
  form->confidenceCheck->setChecked(false);
  EXPECT_EQ(countkind(form->graph(), otype::Horibarline), 0);

  form->TabControl1->setCurrentIndex(1);
  form->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), form->Grid1->text());
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Name\tPercent\t95% CI, lower\t95% CI, upper\tN"));
  form->TabControl1->setCurrentIndex(0);
  form->copyButton->click();
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

TEST_F(MultiplePropWindow, RefusalsKeepWhatIsShown)
{
  main->selectcolumns({4});
  TmultiplepropForm* form = run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Two columns (proportions and N) must be selected"});
  // Nothing has been computed yet, so a refusal leaves the window closed; after a good run it
  // stays open.
  EXPECT_FALSE(form->isVisible());

  main->selectcolumns({4, 5});
  run();
  const QString shown = form->Grid1->text();
  const struct {
    std::vector<int> columns;
    const char* message;
  } cases[] = {
      {{6, 7}, "Illegal proportion (percentage) value"},
      {{4, 8}, "Illegal value for sample size N (must be >1)"},
      {{4, 5, 6}, "Two columns (proportions and N) must be selected"},
  };
  for (const auto& c : cases) {
    scripted().clear();
    main->selectcolumns(c.columns);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Grid1->text(), shown);
  }
}

} // namespace
