// The map coordinate window through the menu: conversions in the table with row names, the sign
// of degree-minute values and missing cells as typed in the sheet, the RT90 window, the
// geographic ranges, and the refusals.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/spatial/coordtransForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"

namespace {

class CoordTransWindow : public MainWindowTest {
protected:
  // Columns 4-7: degrees and minutes of latitude and longitude, with "-0 30" in row 1, "-10 30"
  // in row 2, a missing cell in row 3, and a point outside the RT90 window in row 4. Columns
  // 8-9: decimal degrees with a longitude beyond 180; column 10: one column alone.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    column(4, "latd", {"-0", "-10", "59", "40"});
    column(5, "latm", {"30", "30", "19.8", "0"});
    column(6, "lond", {"18", "5", "", "-3"});
    column(7, "lonm", {"4.2", "15", "4.2", "0"});
    column(8, "lat", {"10", "10", "-23.5"});
    column(9, "lon", {"181", "180", "-46.6"});
    for (int r = 0; r < 4; ++r) main->sheet.setcell(3 + r, 3, QStringLiteral("site%1").arg(r + 1));
  }
  TcoordtransForm* run() { return menu<TcoordtransForm>("MenuItemCoordtrans"); }
  void convert(TcoordtransForm* form, int from, int to)
  {
    form->fromListBox->setCurrentRow(from);
    form->toListBox->setCurrentRow(to);
    form->goButton->click();
  }
};

TEST_F(CoordTransWindow, SignsMissingCellsAndTheRt90Window)
{
  main->selectcolumns({4, 5, 6, 7});
  TcoordtransForm* form = run();
  ASSERT_TRUE(form->isVisible()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_EQ(form->windowTitle(), "Map coordinate transformation");
  EXPECT_EQ(form->fromListBox->count(), 8);
  EXPECT_EQ(form->fromListBox->currentRow(), 0);
  // Decimal degrees need two columns.
  form->goButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Incorrect number of input columns; expected 2"});
  scripted().clear();

  const CellGrid& g = form->outGrid->grid();
  convert(form, 1, 0);
  ASSERT_EQ(g.rows(), 5);
  EXPECT_EQ(g.cell(0, 1), "Lat deg");
  EXPECT_EQ(g.cell(1, 0), "site1");
  EXPECT_EQ(g.cell(1, 1), "-0.5");
  EXPECT_EQ(g.cell(1, 2), "18.07");
  EXPECT_EQ(g.cell(2, 1), "-10.5");
  EXPECT_EQ(g.cell(3, 1), "");
  EXPECT_EQ(g.cell(3, 2), "");
  // And back: -0.5 keeps its sign.
  convert(form, 1, 1);
  EXPECT_EQ(g.cell(1, 1), "-0");
  EXPECT_EQ(g.cell(1, 2), "30");
  convert(form, 1, 7);
  EXPECT_EQ(g.cell(0, 1), "Easting (m)");
  EXPECT_EQ(g.cell(1, 1), "");  // 0.5 S lies outside RT90
  EXPECT_EQ(g.cell(3, 1), "");
  EXPECT_EQ(g.cell(4, 1), "");
  convert(form, 1, 4);
  EXPECT_EQ(g.cell(0, 3), "Zone");
  EXPECT_EQ(g.cell(1, 3), "34S");
  EXPECT_EQ(g.cell(4, 3), "30N");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // Nothing chosen on one side.
  form->toListBox->clearSelection();
  form->goButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Please select source and target formats"});
}

TEST_F(CoordTransWindow, LongitudesBeyond180AndRefusals)
{
  main->selectcolumns({8, 9});
  TcoordtransForm* form = run();
  ASSERT_TRUE(form->isVisible());
  convert(form, 0, 4);
  const CellGrid& g = form->outGrid->grid();
  EXPECT_EQ(g.cell(1, 1), "");
  EXPECT_EQ(g.cell(1, 3), "");
  EXPECT_EQ(g.cell(2, 3), "60N");
  EXPECT_EQ(g.cell(3, 3), "23S");
  EXPECT_GT(g.cell(3, 2).toDouble(), 7000000);
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].startsWith("Coordinates outside the range"));
  scripted().clear();
  main->selectcolumns({8});
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least two columns required"});
}

} // namespace
