// The abundance distribution window through the menu: the four models with their result lines,
// tables and graphs, the log scale, Copy of the table, and the refusals of the selection.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "ScriptedDialogs.h"
#include "analyses/curvefit/abundanceForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"
#include "app/mainForm.h"

namespace {

class AbundanceWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // Thirteen entries, of which the zero and the blank are there to be left out: 11 positive
    // counts remain. They stand in descending order, with 1 twice as a tie.
    column(4, "Count", {"120", "60", "0", "33", "20", "11", "", "7", "4", "3", "2", "1", "1"});
  }
  TabundanceForm* run() { return menu<TabundanceForm>("MenuItemAbundance"); }
};

TEST_F(AbundanceWindow, ModelsTablesAndGraphs)
{
  // Arguments are top row, left column, bottom row, right column; rows 3 to 15 take in all 13
  // entries.
  main->selectrange(3, 4, 15, 4);
  TabundanceForm* f = run();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Abundance distribution models");
  EXPECT_EQ(f->species().n, 11);
  EXPECT_TRUE(f->Label5->text().startsWith("k: "));
  EXPECT_TRUE(f->Label7->text().startsWith("chi^2: "));
  // Held by reference, so the later checks on g see the table as refilled after each change of
  // scale or model.
  const CellGrid& g = f->abundGrid->grid();
  // A header row plus one row for each of the 11 species.
  ASSERT_EQ(g.rows(), 12);
  EXPECT_EQ(g.cell(0, 1), "Abundance");
  EXPECT_EQ(g.cell(1, 1), "120");
  grcontextP graph = f->PaintBox1->graph();
  EXPECT_EQ(graph->xlabeltext, "Rank");
  // On the linear scale the fitted curve is drawn in pieces, 10 segments joining 11 ranks.
  EXPECT_EQ(countkind(graph, otype::Line), 10);
  EXPECT_EQ(graph->xscaleend, 12);

  f->logCheck->setChecked(true);
  EXPECT_EQ(g.cell(0, 1), "Log abund.");
  EXPECT_EQ(countkind(f->PaintBox1->graph(), otype::Line), 1); // the fitted line itself
  EXPECT_EQ(f->PaintBox1->graph()->ylabeltext, "log Abundance");

  f->modelCombo->setCurrentIndex(1);
  EXPECT_TRUE(f->Label5->text().startsWith("alpha: "));
  EXPECT_TRUE(f->Label6->text().startsWith("x:     "));
  f->modelCombo->setCurrentIndex(2);
  // This model leaves the first line blank, so the alpha of the previous model must not linger
  // there.
  EXPECT_EQ(f->Label5->text(), "");
  EXPECT_TRUE(f->Label8->text().startsWith("p(same): "));
  f->modelCombo->setCurrentIndex(3);
  EXPECT_TRUE(f->Label5->text().startsWith("Mean:     "));
  // The header and 16 octaves, no longer one row per species.
  EXPECT_EQ(g.rows(), 17);
  EXPECT_EQ(g.cell(0, 0), "Octave");
  // Fetched again because the model change redraws the graph.
  graph = f->PaintBox1->graph();
  EXPECT_EQ(graph->xscaleend, 17);
  EXPECT_EQ(countkind(graph, otype::Polyline), 1);
  // Few species: the test has too few bins, and the lines say so.
  EXPECT_EQ(f->Label7->text(), "chi^2: not computable");
  // Comparing the whole list also shows that the three earlier models raised no message.
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Error in chi-square - too few bins"});

  f->PageControl1->setCurrentIndex(1);
  f->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Octave\tSpecies\tModel\r\n1\t"));
}

TEST_F(AbundanceWindow, Refusals)
{
  column(5, "Other", {"1", "2"});
  column(6, "Few", {"0", "-3", "5"});
  struct Case {
    int c1, c2;
    const char* message;
  };
  // The first case spans two columns; the second has one column, but of 0, -3 and 5 only the 5 is
  // positive.
  const Case cases[] = {{4, 5, "One column must be selected"}, {6, 6, "More than one positive value must be given"}};
  for (const Case& c : cases) {
    main->selectrange(3, c.c1, 15, c.c2);
    TabundanceForm* f = run();
    EXPECT_FALSE(f->isVisible());
    // Messages accumulate over the loop, so only the last belongs to this case.
    EXPECT_EQ(scripted().messageTexts().last(), c.message);
  }
}

} // namespace
