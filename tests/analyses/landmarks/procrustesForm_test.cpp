// The "Procrustes fit" window through the menu: the fit written into the sheet where the values
// came from, the size column, undo of the whole change, and refusals that change nothing.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/procrustesForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "app/mainForm.h"

namespace {

class ProcrustesWindow : public MainWindowTest {
protected:
  // Three specimens of four 2-D landmarks in columns 5..12 with a group column in column 7,
  // between the first landmark's x and y; column 4 holds unrelated numbers.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "other", {"7", "8", "9"});
    const double v[3][8] = {{0, 0, 2, 0, 2, 1, 0, 1}, {5, 5, 5, 9, 3, 9, 3, 5.2}, {1, 1, 2, 1, 2, 1.4, 1, 1.5}};
    int c = 5;
    for (int j = 0; j < 8; ++j, ++c) {
      if (c == 7) {
        main->sheet.setcell(1, 7, QStringLiteral("Group"));
        column(7, "grp", {"a", "b", "a"});
        ++c;
      }
      QStringList cells;
      for (int i = 0; i < 3; ++i) cells << QString::number(v[i][j]);
      column(c, QStringLiteral("L%1").arg(j + 1), cells);
    }
    // As after the user's own typing: the history holds this sheet.
    main->undosave(true);
  }
  double value(int r, int c)
  {
    double x = 0;
    EXPECT_TRUE(parsenumber(main->sheet.cell(r, c).toStdString(), x)) << r << " " << c;
    return x;
  }
  TprocrustesForm* open() { return menu<TprocrustesForm>("MenuItemProcrustes"); }
};

TEST_F(ProcrustesWindow, FitsInPlaceWithSizeColumnAndUndoesAsOneChange)
{
  main->selectrange(3, 5, 5, 13);
  const SheetGrid before = main->sheet.grid();
  main->sheet.dirtyflag = false;
  TprocrustesForm* f = open();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Procrustes fit");
  EXPECT_TRUE(f->Radio2D->isChecked());
  EXPECT_TRUE(f->majorCheck->isChecked());
  f->addsizeCheck->setChecked(true);
  f->rescaleCheck->setChecked(true);
  f->computeButton->click();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(main->sheet.dirtyflag);
  // The size column is the first data column; everything else moved one place to the right.
  EXPECT_EQ(main->sheet.cell(1, 4), "-");
  EXPECT_EQ(main->sheet.cell(2, 4), "Size");
  EXPECT_EQ(main->sheet.cell(3, 5), "7");
  EXPECT_EQ(main->sheet.cell(4, 8), "b");
  EXPECT_EQ(main->sheet.cell(6, 4), "");
  EXPECT_NEAR(value(3, 4), std::sqrt(5.0), 1e-6);
  // Landmark columns 6, 7, 9..14 now: each specimen centred, with its own size.
  const int cols[8] = {6, 7, 9, 10, 11, 12, 13, 14};
  for (int r = 3; r <= 5; ++r) {
    double sx = 0, sy = 0, ss = 0;
    for (int l = 0; l < 4; ++l) {
      sx += value(r, cols[2 * l]);
      sy += value(r, cols[2 * l + 1]);
      ss += value(r, cols[2 * l]) * value(r, cols[2 * l]) + value(r, cols[2 * l + 1]) * value(r, cols[2 * l + 1]);
    }
    EXPECT_NEAR(sx, 0, 1e-5);
    EXPECT_NEAR(sy, 0, 1e-5);
    EXPECT_NEAR(std::sqrt(ss), value(r, 4), 1e-5);
  }
  // Numbers carry 7 significant digits.
  EXPECT_LE(main->sheet.cell(3, 6).remove('-').remove('.').size(), 7);
  main->undo();
  for (int r = 1; r <= 6; ++r)
    for (int c = 4; c <= 14; ++c) EXPECT_EQ(main->sheet.cellview(r, c), before.cell(r, c)) << r << " " << c;
}

TEST_F(ProcrustesWindow, RefusalsLeaveTheSheetUnchanged)
{
  struct Case {
    int top, left, bottom, right;
    bool threed;
    const char* cell; // a cell emptied first, or null
    const char* message;
  } cases[] = {
      {3, 5, 5, 10, false, nullptr, "Wrong number of columns"},
      {3, 5, 3, 13, false, nullptr, "At least 2 rows and 4 columns required"},
      {3, 5, 5, 13, true, nullptr, "Wrong number of columns"},
      {3, 5, 5, 13, false, "e", "Missing values are not allowed in Procrustes fitting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (c.cell) main->sheet.setcell(4, 9, QString());
    const SheetGrid before = main->sheet.grid();
    main->sheet.dirtyflag = false;
    main->selectrange(c.top, c.left, c.bottom, c.right);
    scripted().clear();
    TprocrustesForm* f = open();
    ASSERT_TRUE(f->isVisible());
    f->Radio3D->setChecked(c.threed);
    f->Radio2D->setChecked(!c.threed);
    f->computeButton->click();
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(c.message)});
    EXPECT_FALSE(main->sheet.dirtyflag);
    for (int r = 1; r <= 6; ++r)
      for (int col = 4; col <= 14; ++col) EXPECT_EQ(main->sheet.cellview(r, col), before.cell(r, col));
  }
  // Nothing selected: the reader's message, no window.
  main->selectrange(20, 20, 20, 20);
  scripted().clear();
  choose("MenuItemProcrustes");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No data selected"});
}

} // namespace
