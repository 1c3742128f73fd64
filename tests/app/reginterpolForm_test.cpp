// "Regular interpolation" through the menu: the count and spacing shown, resampling to a new N or
// a new spacing with undo, and the refusals of the edits that leave the sheet and the window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ScriptedDialogs.h"
#include "app/reginterpolForm.h"
#include "mainwindowtest.h"

namespace {

// Runs the regular interpolation window from its menu command and checks the result in the sheet.
// SetUp runs before each test and leaves three points with their times out of order, (0, 0), (3,
// 30), (1, 10), selected in columns 4 and 5. A test then opens the window, edits a field, clicks
// the button beside it and reads the cells back. The one-column test selects again before opening.
class ReginterpolWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    column(4, "t", {"0", "3", "1"});
    column(5, "v", {"0", "30", "10"});
    main->undosave(true);
    main->selectrange(3, 4, 5, 5);
  }
  TreginterpolForm* open() { return menu<TreginterpolForm>("MenuItemReginterpol"); }
  QStringList cells(int c, int top, int bottom)
  {
    QStringList v;
    for (int r = top; r <= bottom; ++r) v << main->sheet.cell(r, c);
    return v;
  }
};

TEST_F(ReginterpolWindow, NewNLinearWithUndo)
{
  TreginterpolForm* f = open();
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Regular interpolation");
  EXPECT_TRUE(f->linearRadio->isChecked());
  // The spacing shown is the range over N - 1: (3 - 0) / 2 = 1.5.
  EXPECT_EQ(f->nLabel->text(), "3");
  EXPECT_EQ(f->dtLabel->text(), "1.5");
  EXPECT_EQ(f->nEdit->text(), "3");
  EXPECT_EQ(f->dtEdit->text(), "1.5");
  f->nEdit->setText("4");
  QTest::mouseClick(f->nButton, Qt::LeftButton);
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(cells(4, 3, 6), (QStringList{"0", "1", "2", "3"}));
  // Time 2 lies halfway between (1, 10) and (3, 30), which gives 20, so the points must be put in
  // time order before interpolating.
  EXPECT_EQ(cells(5, 3, 6), (QStringList{"0", "10", "20", "30"}));
  EXPECT_TRUE(main->dirtyflag);
  choose("undoMenuItem");
  // Undo also brings back the unsorted order and empties row 6, which the fourth point had filled.
  EXPECT_EQ(cells(4, 3, 6), (QStringList{"0", "3", "1", ""}));
  EXPECT_EQ(cells(5, 3, 6), (QStringList{"0", "30", "10", ""}));
}

TEST_F(ReginterpolWindow, NewSpacingNearest)
{
  TreginterpolForm* f = open();
  f->nearestRadio->setChecked(true);
  f->dtEdit->setText("0.5");
  QTest::mouseClick(f->dtButton, Qt::LeftButton);
  EXPECT_EQ(cells(4, 3, 9), (QStringList{"0", "0.5", "1", "1.5", "2", "2.5", "3"}));
  // Times 0.5 and 2 are equally far from two points, and the later one wins: 10 and 30.
  EXPECT_EQ(cells(5, 3, 9), (QStringList{"0", "10", "10", "10", "30", "30", "30"}));
  EXPECT_TRUE(scripted().messages.empty());
}

TEST_F(ReginterpolWindow, RefusedEditsChangeNothing)
{
  TreginterpolForm* f = open();
  const SheetGrid before = main->sheet.grid();
  const struct {
    QLineEdit* edit;
    QPushButton* button;
    const char* text;
    const char* message;
  } cases[] = {
    {f->nEdit, f->nButton, "", "Invalid N value"},
    {f->nEdit, f->nButton, "abc", "Invalid N value"},
    {f->nEdit, f->nButton, "1", "Invalid N value"},
    {f->dtEdit, f->dtButton, "abc", "Invalid numerical value"},
    {f->dtEdit, f->dtButton, "0", "The spacing must be above 0"},
  };
  for (const auto& c : cases) {
    // Cleared for each case, because the check below expects exactly one message.
    scripted().clear();
    c.edit->setText(QString::fromLatin1(c.text));
    QTest::mouseClick(c.button, Qt::LeftButton);
    EXPECT_EQ(scripted().messageTexts(), QStringList{c.message}) << c.text;
    EXPECT_TRUE(f->isVisible()) << c.text;
  }
  EXPECT_EQ(cells(4, 3, 5), (QStringList{"0", "3", "1"}));
  EXPECT_EQ(main->sheet.grid().rowcount(), before.rowcount());
}

TEST_F(ReginterpolWindow, RefusedSelection)
{
  main->selectrange(3, 4, 5, 4);
  TreginterpolForm* f = open();
  // The form object still exists after the refusal; it is just not shown.
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Need at least two selected columns"});
}

} // namespace
