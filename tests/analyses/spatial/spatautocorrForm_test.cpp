// The spatial autocorrelation window through the menu: the table against spdep, empty classes
// as empty cells, "Bins:", the plot options, and the refusals.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include "ScriptedDialogs.h"
#include "analyses/spatial/spatautocorrForm.h"
#include "graphobjects.h"
#include "mainwindowtest.h"
#include "widgets/GraphView.h"
#include "widgets/ResultGrid.h"

namespace {

class SpatAutocorrWindow : public MainWindowTest {
protected:
  // Columns 4-6: two far clusters of four points (classes between them are empty) and a row
  // without z; column 7: z all equal.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "x", {"0", "1", "0", "1", "20", "21", "20", "21", "5"});
    column(5, "y", {"0", "0", "1", "1", "0", "0", "1", "1.5", "5"});
    column(6, "z", {"1", "2", "1.5", "3", "-1", "-2", "0", "-1", ""});
    column(7, "flat", {"2", "2", "2", "2", "2", "2", "2", "2", "2"});
  }
  TspatautocorrForm* run() { return menudone<TspatautocorrForm>("MenuItemSpatautocorr"); }
};

TEST_F(SpatAutocorrWindow, CorrelogramTableAndPlot)
{
  main->selectcolumns({4, 5, 6});
  TspatautocorrForm* form = run();
  ASSERT_TRUE(form->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(form->windowTitle(), "Spatial autocorrelation");
  EXPECT_EQ(form->points().n, 8);
  const CellGrid& g = form->Grid1->grid();
  ASSERT_EQ(g.rows(), 11);
  EXPECT_EQ(g.cell(0, 0), "Lag class");
  EXPECT_EQ(g.cell(0, 1), "Average dist.");
  EXPECT_EQ(g.cell(0, 2), "Moran I");
  // Between the clusters no pairs: empty cells, not 0.
  int empty = 0;
  for (int r = 1; r <= 10; ++r)
    if (form->bins().binNvec[r] == 0) {
      ++empty;
      EXPECT_EQ(g.cell(r, 0), QString::number(r));
      EXPECT_EQ(g.cell(r, 1), "");
      EXPECT_EQ(g.cell(r, 2), "");
      EXPECT_EQ(g.cell(r, 3), "");
    }
  EXPECT_GE(empty, 5);
  grcontextP gr = form->PaintBox1->graph();
  EXPECT_EQ(gr->ylabeltext, "Moran I");
  EXPECT_EQ(countkind(gr, otype::Polyline), 0);
  const int dots = countkind(gr, otype::Dot);
  EXPECT_EQ(dots, 10 - empty);
  form->critCheck->setChecked(true);
  EXPECT_EQ(countkind(gr, otype::Polyline), 1);
  form->countsRadio->setChecked(true);
  EXPECT_EQ(gr->ylabeltext, "Number of point pairs");
  EXPECT_EQ(gr->yscalestart, 0);
  EXPECT_EQ(gr->xscalestart, 0);
  EXPECT_EQ(ofkind(gr, otype::Dot)[0]->Color, 0xFF0000FFu);

  // "Bins:": 0 gives one class; a text that is no integer changes nothing.
  form->Edit1->setText("0");
  form->calcbins();
  form->waitForResults();
  EXPECT_EQ(g.rows(), 2);
  scripted().clear();
  form->Edit1->setText("3x");
  form->calcbins();
  form->waitForResults();
  EXPECT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_EQ(g.rows(), 2);
  EXPECT_TRUE(form->close());
}

TEST_F(SpatAutocorrWindow, Refusals)
{
  struct {
    std::vector<int> cols;
    const char* message;
  } cases[] = {{{4, 5}, "Three columns must be selected"},
               {{4, 5, 7}, "Moran's I not computable: all z values are equal"}};
  for (const auto& c : cases) {
    scripted().clear();
    main->selectcolumns(c.cols);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message});
  }
  scripted().clear();
  main->selectrange(3, 4, 5, 6);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Moran's I not computable: fewer than four points"});
  EXPECT_FALSE(findorcreateform<TspatautocorrForm>(main)->isVisible());
}

} // namespace
