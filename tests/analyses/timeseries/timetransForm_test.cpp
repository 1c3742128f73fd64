// The date and time conversion window through the menu: which cells it reads, its defaults,
// the conversions into its own table and the refusals.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/timeseries/timetransForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/ResultGrid.h"

namespace {

// Drives the conversion window as a user would: a test fills sheet columns, selects cells, opens
// the window from the menu, picks list rows and clicks the button, then compares the result table
// and the recorded messages. Messages pile up between clicks, so a test clears them before it
// expects an exact list.
class TimetransWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    // The base set-up runs first; the separator is set after it because results are compared as
    // text, such as "0.75", which a decimal comma would break.
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
  }
  // Column 0 of the window's table as text, with an empty string for a row that has no result, so
  // the list also shows how many rows there are.
  static QStringList results(TtimetransForm* f)
  {
    QStringList out;
    for (int r = 0; r < f->timeGrid->grid().rows(); ++r) out << f->timeGrid->grid().cell(r, 0);
    return out;
  }
};

TEST_F(TimetransWindow, DatesAndTimesSideBySide)
{
  column(4, QStringLiteral("date"), {"2014/8/14", "2014/8/15"});
  column(5, QStringLiteral("time"), {"12:00", "06:00"});
  // The selection runs to row 20 although data fill only rows 3 and 4; the results below still
  // have two rows.
  main->selectrange(3, 4, 20, 5);
  TtimetransForm* f = menu<TtimetransForm>("MenuItemTimetrans");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Time transformation");
  EXPECT_EQ(f->numcols, 2);
  EXPECT_EQ(f->M, 2);
  EXPECT_TRUE(f->col2ListBox->isEnabled());
  EXPECT_EQ(f->col1ListBox->currentRow(), 0);
  EXPECT_EQ(f->col2ListBox->currentRow(), 3);
  EXPECT_EQ(f->outListBox->currentItem()->text(), "Years");
  EXPECT_EQ(f->startListBox->currentItem()->text(), "Smallest given time");

  // The default "Hours:mins:secs" does not read 12:00.
  f->goButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Illegal time"});
  EXPECT_EQ(results(f), (QStringList{"", ""}));

  scripted().clear();
  f->col2ListBox->setCurrentRow(2);
  // From 12:00 on the 14th to 06:00 on the 15th is 18 hours: 0.75 days or 1080 minutes after the
  // smallest time, and 12 and 30 hours from the start of the first day. Julian days begin at noon,
  // so the first one is whole.
  const struct {
    int unit, zero;
    QStringList expected;
  } cases[] = {{1, 0, {"0", "0.75"}}, {2, 1, {"12", "30"}}, {1, 4, {"2456884", "2456884.75"}}, {3, 0, {"0", "1080"}}};
  for (const auto& c : cases) {
    f->outListBox->setCurrentRow(c.unit);
    f->startListBox->setCurrentRow(c.zero);
    f->goButton->click();
    EXPECT_EQ(results(f), c.expected);
  }
  EXPECT_TRUE(scripted().messages.empty());

  // Each conversion reads the cells again; the data sheet is not changed.
  main->sheet.setcell(4, 5, QStringLiteral("18:00"));
  f->goButton->click();
  // The last case's minutes still apply: 12:00 to 18:00 the next day is 30 hours, or 1800 minutes.
  EXPECT_EQ(results(f), (QStringList{"0", "1800"}));
  EXPECT_EQ(main->sheet.cell(3, 4), "2014/8/14");

  f->col1ListBox->setCurrentRow(1);
  f->col2ListBox->setCurrentRow(0);
  f->goButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Can not have days in both columns or time in both columns"});
}

// Columns and rows picked apart with Ctrl: the picked ones alone, never those between them.
TEST_F(TimetransWindow, ReadsTheColumnsAndRowsPickedApartAlone)
{
  column(4, QStringLiteral("date"), {"2014/8/14", "2014/8/15", "2014/8/16"});
  column(5, QStringLiteral("note"), {"x", "y", "z"});
  column(6, QStringLiteral("time"), {"12:00", "06:00", "18:00"});
  main->selectcolumns({4, 6});
  TtimetransForm* f = menu<TtimetransForm>("MenuItemTimetrans");
  ASSERT_EQ(f->numcols, 2);
  // Captures f by reference, so after f is assigned again below it works on the window opened
  // last.
  const auto convert = [&] {
    f->col2ListBox->setCurrentRow(2);
    f->outListBox->setCurrentRow(2);
    f->startListBox->setCurrentRow(1);
    f->goButton->click();
  };
  convert();
  // Hours from the start of the 14th: 12, 24 + 6 and 48 + 18.
  EXPECT_EQ(results(f), (QStringList{"12", "30", "66"}));

  // Whole rows take in column 5 as well, so its notes are emptied first to leave two columns with
  // data.
  for (int r = 3; r <= 5; ++r) main->sheet.setcell(r, 5, QString());
  main->selectrows({3, 5});
  f = menu<TtimetransForm>("MenuItemTimetrans");
  convert();
  EXPECT_EQ(results(f), (QStringList{"12", "66"}));
  EXPECT_TRUE(scripted().messages.empty()) << scripted().messageTexts().join("; ").toStdString();
}

TEST_F(TimetransWindow, OneColumnAndDatesThatDoNotExist)
{
  column(4, QStringLiteral("date"), {"2014/2/28", "2014/2/31", "2014/3/1"});
  column(6, QStringLiteral("other"), {"1"});
  main->selectcolumns({4});
  TtimetransForm* f = menu<TtimetransForm>("MenuItemTimetrans");
  ASSERT_TRUE(f->isVisible());
  EXPECT_FALSE(f->col2ListBox->isEnabled());
  f->outListBox->setCurrentRow(1);
  f->goButton->click();
  // The day that does not exist leaves its row empty without stopping the others; 1 March is one
  // day after 28 February in 2014.
  EXPECT_EQ(results(f), (QStringList{"0", "", "1"}));
  EXPECT_EQ(scripted().messageTexts(),
            QStringList{"Dates or times that do not exist (such as 2014/2/31 or 24:30) are left empty: 1 of 3 rows"});

  scripted().clear();
  // An empty cell among the dates is refused as illegal, unlike a well-formed date that does not
  // exist.
  main->sheet.setcell(4, 4, QString());
  f->goButton->click();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Illegal date"});
}

TEST_F(TimetransWindow, OneOrTwoColumnsRequired)
{
  column(4, QStringLiteral("a"), {"12:00"});
  column(5, QStringLiteral("b"), {"12:00"});
  column(6, QStringLiteral("c"), {"12:00"});
  // Columns count only if they hold data: 4 to 6 are three, 7 to 9 none, and 6 to 8 just one, so
  // only the last opens the window.
  const struct {
    int left, right;
    bool shown;
  } cases[] = {{4, 6, false}, {7, 9, false}, {6, 8, true}};
  for (const auto& c : cases) {
    scripted().clear();
    main->selectrange(3, c.left, 5, c.right);
    TtimetransForm* f = menu<TtimetransForm>("MenuItemTimetrans");
    EXPECT_EQ(f->isVisible(), c.shown) << c.left;
    EXPECT_EQ(scripted().messageTexts(), c.shown ? QStringList() : QStringList{"One or two columns required"}) << c.left;
  }
}

} // namespace
