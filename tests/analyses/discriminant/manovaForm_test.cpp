// The MANOVA window through the menu: report, constraints, pairwise modes and refusals.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QSpinBox>

#include "ScriptedDialogs.h"
#include "analyses/discriminant/manovaForm.h"
#include "mainwindowtest.h"
#include "sheetdata.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

#include "discriminant/discriminant.inc"

namespace {

// Drives the MANOVA window from sheet to result: data is put on the sheet and selected, the menu
// opens the window, and its report and pair grid are read back as text.
class ManovaWindow : public MainWindowTest {};

TEST_F(ManovaWindow, ReportConstraintsAndPairs)
{
  putdata(main, kLdaData, 3, kLdaGroups);
  // Rows 3 to 26 are the 24 cases; the four columns are three variables and the group.
  main->selectrange(3, 4, 26, 7);
  auto* f = menu<TmanovaForm>("MenuItemMANOVA");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_EQ(f->windowTitle(), "MANOVA");
  const QString text = f->HTMLText->plainText();
  EXPECT_TRUE(text.contains("0.3562")) << text.toStdString(); // Wilks' lambda
  EXPECT_TRUE(text.contains("0.002177")) << text.toStdString();
  EXPECT_EQ(f->constraintsSpin->maximum(), 2);
  f->constraintsSpin->setValue(1);
  EXPECT_TRUE(f->HTMLText->plainText().contains("0.0002978"));
  const CellGrid& g = f->pairGrid->grid();
  // One header row plus one row for each of the three groups.
  ASSERT_EQ(g.rows(), 4);
  EXPECT_EQ(g.cell(0, 1), "g1");
  // Back to no constraints first, since the pairwise value below belongs to the unconstrained
  // tests.
  f->constraintsSpin->setValue(0);
  f->pairCombo->setCurrentIndex(3);
  // g is a reference, so it shows the grid as refilled for the new mode.
  EXPECT_EQ(g.cell(2, 1), "3.6185");
}

// A row of no group ("?") is left out, as the manual says.
TEST_F(ManovaWindow, RowOfNoGroupIsLeftOut)
{
  std::vector<int> groups = kLdaGroups;
  groups[4] = 0;
  putdata(main, kLdaData, 3, groups);
  main->selectrange(3, 4, 26, 7);
  auto* f = menu<TmanovaForm>("MenuItemMANOVA");
  // manova::refusal rejects a group of 0, so the row must be dropped before that check.
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
}

} // namespace
