// The counter from the "Edit" menu: panels, keys, beeps, log and writing back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>

#include "ScriptedDialogs.h"
#include "app/beep.h"
#include "app/counterForm.h"
#include "mainwindowtest.h"

namespace {

// Drives the counter window through the real menu and checks panels, totals, log, tones and the
// cells written on close. Each test fills the sheet, selects cells, opens the form and then clicks
// or types; the form's counts and the sheet are the state compared. Names sit in sheet row 2, data
// starts at row 3, and data columns start at 4. The fixture swaps the beep hook for a recorder, so
// tones can be compared as pairs of hertz and milliseconds.
class Counter : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    // The lambda holds this fixture's address, so it must not stay installed after the test ends.
    old = installbeep([this](int hz, int ms) { beeps.emplace_back(hz, ms); });
  }
  void TearDown() override
  {
    // Puts the earlier hook back before the base teardown, while the recorder's vector still
    // exists.
    installbeep(std::move(old));
    MainWindowTest::TearDown();
  }
  // The index is 1-based, matching the "+ 1" captions: panels run from 1 to N.
  TcounterForm::Tcpanel* panel(TcounterForm* f, int i) { return f->cpanels[static_cast<std::size_t>(i)]; }
  QString cell(int r, int c) const { return main->sheet.cell(r, c); }

  std::vector<std::pair<int, int>> beeps;
  BeepHook old;
};

TEST_F(Counter, StartsFromTheRowAndWritesBackOnlyTheCountsUsed)
{
  column(4, QStringLiteral("n1"), {"", "4"});
  column(5, QStringLiteral("n2"), {"", "x"});
  column(6, QStringLiteral("n3"), {"", "2.7"});
  main->undosave(false);
  // Clears the flag after filling the sheet, so a later true value can only come from the
  // counter's write.
  main->dirtyflag = false;
  const SheetGrid before = main->sheet.grid();
  main->selectrange(4, 4, 4, 6);
  auto* f = menu<TcounterForm>("MenuItemCounter");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->windowTitle(), "Counter, row " + cell(4, 0));
  ASSERT_EQ(f->N, 3);
  // Text counts as 0 and 2.7 is cut to 2, giving a total of 6. Each bar is the panel's share in
  // whole percent, rounded down: 4 of 6 is 66, 2 of 6 is 33.
  const int counts[] = {4, 0, 2}, bars[] = {66, 0, 33};
  const char* captions[] = {"+ 1", "+ 2", "+ 3"};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(panel(f, i)->count, counts[i - 1]);
    EXPECT_EQ(panel(f, i)->edit->text(), QString::number(counts[i - 1]));
    EXPECT_EQ(panel(f, i)->progressbar->value(), bars[i - 1]);
    EXPECT_EQ(panel(f, i)->plusbutton->text(), captions[i - 1]);
    EXPECT_EQ(panel(f, i)->namelabel->text(), QStringLiteral("n%1").arg(i));
  }
  EXPECT_EQ(f->Edit1->text(), "6");

  // A click and the key 1 take the same path: the count goes from 4 to 6 and the total from 6 to
  // 8, so the bar shows 6/8 = 75.
  panel(f, 1)->plusbutton->click();
  QTest::keyClick(f, '1');
  EXPECT_EQ(panel(f, 1)->count, 6);
  EXPECT_EQ(f->Edit1->text(), "8");
  EXPECT_EQ(panel(f, 1)->progressbar->value(), 75);
  // Minus at 0 does nothing and logs nothing; minus above 0 logs with " -".
  panel(f, 2)->minusbutton->click();
  EXPECT_EQ(panel(f, 2)->count, 0);
  panel(f, 1)->minusbutton->click();
  EXPECT_EQ(f->Memo1->toPlainText(), "n1\nn1\nn1 -");
  EXPECT_TRUE(beeps.empty());
  EXPECT_FALSE(main->dirtyflag);

  f->closeButton->click();
  QApplication::processEvents();
  // The counted cell is written; "x" and 2.7 stay, since their panels were not used.
  EXPECT_EQ(cell(4, 4), "5");
  EXPECT_EQ(cell(4, 5), "x");
  EXPECT_EQ(cell(4, 6), "2.7");
  EXPECT_TRUE(main->dirtyflag);
  // One undo must take back the whole write, returning 5 to the starting 4.
  main->undo();
  EXPECT_EQ(cell(4, 4), "4");
}

TEST_F(Counter, KeysAndTheBeeps)
{
  for (int c = 4; c < 24; ++c) main->sheet.setcell(2, c, QStringLiteral("c%1").arg(c - 3));
  main->selectrange(3, 4, 3, 23);
  auto* f = menu<TcounterForm>("MenuItemCounter");
  ASSERT_EQ(f->N, 20);
  // Wide enough for eight panels across, as far as the screen allows.
  const int frame = f->frameGeometry().width() - f->width();
  EXPECT_EQ(f->width(), std::min(8 * 122 + 140, f->screen()->availableGeometry().width() - frame));
  EXPECT_EQ(panel(f, 10)->plusbutton->text(), "+ 0");
  EXPECT_EQ(panel(f, 13)->plusbutton->text(), "+ C");
  // Three rows of panels, eight in each of the first two.
  EXPECT_EQ(panel(f, 9)->pos(), QPoint(4, 149));
  EXPECT_EQ(panel(f, 17)->pos(), QPoint(4, 294));

  // Digits 1 to 9 pick panels 1 to 9, 0 picks panel 10, and letters follow from A = 11, so C is
  // 13. Just one of these two C strokes counts: panel 13 ends at 1 and the total at 2.
  QTest::keyClick(f, 'c');
  QTest::keyClick(f, 'C');
  QTest::keyClick(f, '0');
  QTest::keyClick(f, 'z');   // panel 36: there are only 20
  EXPECT_EQ(panel(f, 13)->count, 1);
  EXPECT_EQ(panel(f, 10)->count, 1);
  EXPECT_EQ(f->totalcount, 2);

  // "Beep every 10": once, at the tenth count, at the panel's semitone above 440 Hz.
  f->beep10Check->setChecked(true);
  // The total, not the panel's own count, triggers the beep: it starts at 2, so the eighth click
  // makes 10. Panel 2 lies one semitone up, 440 * 2^(1/12), about 466 Hz.
  for (int k = 0; k < 8; ++k) panel(f, 2)->plusbutton->click();
  EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{466, 130}}));
  panel(f, 2)->plusbutton->click();
  EXPECT_EQ(beeps.size(), 1u);
  // "Beep each": every count, minus never.
  f->beepCheck->setChecked(true);
  // The totals here are 12 and 13, so the every-10 option adds nothing. Panel 1 sounds the base
  // 440 Hz and panel 13, twelve semitones higher, 880 Hz.
  QTest::keyClick(f, '1');
  panel(f, 13)->plusbutton->click();
  panel(f, 13)->minusbutton->click();
  EXPECT_EQ(beeps, (std::vector<std::pair<int, int>>{{466, 130}, {440, 130}, {880, 130}}));
}

TEST_F(Counter, RefusesAnythingButOneDataRow)
{
  column(4, QStringLiteral("a"), {"1", "2"});
  const struct {
    std::function<void()> select;
    const char* message;
  } cases[] = {
      {[&] { main->selectrange(3, 4, 4, 4); }, "Must select one row only"},
      {[&] { main->selectcolumns({4}); }, "Must select one row only"},
      {[&] { main->selectrange(2, 4, 2, 5); }, "Must select one data row"},
      {[&] { main->selectrange(3, 1, 3, 2); }, "Must select one row and at least one data column"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.message);
    // Drops the previous case's message, since the comparison below expects exactly one.
    scripted().clear();
    t.select();
    auto* f = menu<TcounterForm>("MenuItemCounter");
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(t.message)});
    // The form object is returned even on refusal, so hidden is what shows that counting did not
    // start.
    EXPECT_FALSE(f->isVisible());
  }
  EXPECT_FALSE(main->dirtyflag);
}

TEST_F(Counter, ASecondRunReplacesThePanelsAndAShrunkSheetIsSafe)
{
  column(4, QStringLiteral("a"), {"1", "2"});
  column(5, QStringLiteral("b"), {"3", "4"});
  main->selectrows({4});
  auto* f = menu<TcounterForm>("MenuItemCounter");
  // A row-header click: every data column.
  EXPECT_EQ(f->N, main->sheet.colcount() - 4);
  main->selectrange(3, 4, 3, 5);
  auto* again = menu<TcounterForm>("MenuItemCounter");
  ASSERT_EQ(again, f);
  ASSERT_EQ(f->N, 2);
  // Searches the actual child widgets, because panels left from the wider first run would not show
  // in N.
  EXPECT_EQ(f->Rectangle1->findChildren<QPushButton*>(QStringLiteral("plusbutton")).size(), 2);
  EXPECT_EQ(f->totalcount, 4);
  // Marks column 5 as used, so closing would normally write it; a sheet of 5 columns ends at index
  // 4.
  panel(f, 2)->plusbutton->click();
  // The counted column is gone when the window closes: nothing is written out of bounds.
  main->sheet.setsize(main->sheet.rowcount(), 5);
  f->close();
  QApplication::processEvents();
  EXPECT_EQ(main->sheet.colcount(), 5);
  EXPECT_EQ(cell(3, 4), "1");
}

} // namespace
