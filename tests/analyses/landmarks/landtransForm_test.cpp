// The "Transform landmarks" window through the menu: the transformed rows written in place
// around a group column, a missing cell computed with as its column mean but no value made of it
// written, undo of the whole change, and the typed angle.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "ScriptedDialogs.h"
#include "analyses/landmarks/landtransForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"

namespace {

class LandtransWindow : public MainWindowTest {
protected:
  // Two specimens of two landmarks: x1 in column 4, a group column in 5, then y1, x2, y2 in 6..8;
  // column 9 holds other numbers.
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "x1", {"2", "0"});
    main->sheet.setcell(1, 5, QStringLiteral("Group"));
    column(5, "grp", {"a", "b"});
    column(6, "y1", {"2", ""});
    column(7, "x2", {"1", "1"});
    column(8, "y2", {"3", "2"});
    column(9, "other", {"1.23456789", "9"});
    main->undosave(true);
  }
  double value(int r, int c)
  {
    double x = 0;
    EXPECT_TRUE(parsenumber(main->sheet.cell(r, c).toStdString(), x)) << r << " " << c;
    return x;
  }
  TlandtransForm* open() { return menu<TlandtransForm>("MenuItemLandtrans"); }
};

TEST_F(LandtransWindow, RotatesAndFlipsInPlaceAndUndoesAsOneChange)
{
  main->selectrange(3, 4, 4, 9); // five numeric columns: the fifth is left alone
  const SheetGrid before = main->sheet.grid();
  main->sheet.dirtyflag = false;
  TlandtransForm* f = open();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Transform landmarks");
  EXPECT_FALSE(f->rotEdit->isEnabled());
  f->rot90Radio->setChecked(true);
  f->fliptopRadio->setChecked(true);
  f->computeButton->click();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_FALSE(f->isVisible());
  EXPECT_TRUE(main->sheet.dirtyflag);
  // The missing y1 of row 2 is the column mean 2, so the grand mean is (1, 2.25); "90" makes
  // (x, y) of the centred values (y, -x), and the flip negates the new y: (y, x). The new x of
  // row 2 would be its missing y: it is missing, not a measurement made of the mean.
  EXPECT_NEAR(value(3, 4), 2 - 2.25, 1e-6);
  EXPECT_NEAR(value(3, 6), 2 - 1, 1e-6);
  EXPECT_EQ(main->sheet.cell(4, 4), "?");
  EXPECT_NEAR(value(4, 6), 0 - 1, 1e-6);
  EXPECT_NEAR(value(3, 8), 1 - 1, 1e-6);
  EXPECT_EQ(main->sheet.cell(3, 5), "a");
  EXPECT_EQ(main->sheet.cell(3, 9), "1.23456789");
  main->undo();
  for (int r = 1; r <= 4; ++r)
    for (int c = 4; c <= 9; ++c) EXPECT_EQ(main->sheet.cellview(r, c), before.cell(r, c)) << r << " " << c;
}

// Rows picked apart with Ctrl: the specimens of those rows alone, written back into their rows.
TEST_F(LandtransWindow, RowsPickedApartAreTransformedAlone)
{
  // The second specimen moves a row down; the row between holds another one.
  for (int c = 4; c <= 9; ++c) main->sheet.setcell(5, c, main->sheet.cell(4, c));
  for (int c : {4, 6, 7, 8}) main->sheet.setcell(4, c, QStringLiteral("100"));
  main->selectrows({3, 5});
  TlandtransForm* f = open();
  f->rot90Radio->setChecked(true);
  f->fliptopRadio->setChecked(true);
  f->computeButton->click();
  EXPECT_TRUE(scripted().messageTexts().isEmpty()) << scripted().messageTexts().join("|").toStdString();
  EXPECT_NEAR(value(3, 4), 2 - 2.25, 1e-6);
  EXPECT_EQ(main->sheet.cell(5, 4), "?");
  EXPECT_NEAR(value(5, 6), 0 - 1, 1e-6);
  for (int c : {4, 6, 7, 8}) EXPECT_EQ(main->sheet.cell(4, c), "100") << c;
}

TEST_F(LandtransWindow, TypedAngle)
{
  main->selectrange(3, 4, 4, 8);
  TlandtransForm* f = open();
  f->rotarbRadio->setChecked(true);
  EXPECT_TRUE(f->rotEdit->isEnabled());
  struct Step {
    const char* text;
    double rotval;
    bool message;
  } steps[] = {{"-", 0, false}, {"-4", -4, false}, {"-45", -45, false}, {"-45x", -45, true}, {"", 0, false}, {"90", 90, false}};
  for (const Step& s : steps) {
    scripted().clear();
    f->rotEdit->setText(QString::fromLatin1(s.text));
    EXPECT_EQ(f->rotval, s.rotval) << s.text;
    EXPECT_EQ(scripted().messageTexts(), s.message ? QStringList{QStringLiteral("Invalid numerical value")} : QStringList{})
        << s.text;
  }
  // Arbitrary 90 is the "-90" preset: (x, y) becomes (-y, x).
  f->computeButton->click();
  EXPECT_NEAR(value(3, 4), -(2 - 2.25), 1e-6);
  EXPECT_NEAR(value(3, 6), 2 - 1, 1e-6);
}

} // namespace
