// The Mantel-Cochran-Haenszel window through the menu: the worked strata, a degenerate stratum,
// Copy, and the refusals (the report on view stays).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/association/mantelhaenszelForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "refusals.h"
#include "widgets/ReportView.h"

namespace {

// Columns 4, 5: strata 10 20 / 30 40 and 15 5 / 10 20 in rows 3..6; rows 7, 8 a stratum of one
// case; row 9 a missing cell, row 10 a negative count. Column 6 a third column.
class MantelHaenszelWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    // The base fixture is set up first, because the lines below write to the sheet it provides.
    // The separator is then fixed to a point, since the expected reports are compared as text.
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
    column(4, QStringLiteral("a"), {"10", "30", "15", "10", "1", "0", "", "3"});
    column(5, QStringLiteral("b"), {"20", "40", "5", "20", "0", "0", "2", "-4"});
    column(6, QStringLiteral("x"), {"1", "1", "1", "1"});
  }
  // The selection starts at column 4, so right = 5 gives the two columns the test needs, 4 gives
  // one and 6 gives three.
  TmantelcochranForm* run(int top, int bottom, int right = 5)
  {
    main->selectrange(top, 4, bottom, right);
    return menu<TmantelcochranForm>("MenuItemMantelcochran");
  }
};

TEST_F(MantelHaenszelWindow, WorkedStrataDegenerateStratumAndCopy)
{
  TmantelcochranForm* form = run(3, 6);
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Mantel-Cochran-Haenszel test");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // By hand: a minus its expectation is 10 - 12 = -2 and 15 - 10 = 5, so S = 3. The variances are
  // 5.0909 and 3.0612, giving (3 - 0.5)^2 / 8.1521 = 0.76667. The odds ratio is (400/100 + 300/50)
  // / (600/100 + 50/50) = 10/7.
  EXPECT_EQ(form->HTMLText1->report(), "<b>chi<sup>2</sup><sub>MH</sub></b>:<ind x=\"150\">0.76667<br>"
                                       "<b><i>p</i> (same)</b>:<ind x=\"150\">0.38125<br>"
                                       "<b>Common odds ratio</b>:<ind x=\"150\">1.4286<br>");
  form->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().contains("Common odds ratio"));
  EXPECT_FALSE(QApplication::clipboard()->text().contains("<b>"));

  // The first stratum alone: (2 - 0.5)^2 / 5.0909 = 0.44196. The result is read through the
  // earlier form pointer, so the command has to reuse the same window.
  run(3, 4);
  EXPECT_TRUE(form->HTMLText1->report().contains("<ind x=\"150\">0.44196<br>"));
  // Rows 7 and 8 add a stratum with n = 1, whose variance would divide by n - 1 = 0. This is told
  // in the report, not in a message box.
  run(3, 8);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(form->HTMLText1->report().startsWith("<b>chi<sup>2</sup><sub>MH</sub></b>:<ind x=\"150\">not computable<br>"));
}

TEST_F(MantelHaenszelWindow, RefusalsLeaveTheReport)
{
  // Each entry is top row, bottom row, right column and message. The first three have three rows,
  // three columns and one column. The last two contain both the gap in row 9 and the negative
  // count in row 10, and the missing value is what gets reported.
  expectrefusals<TmantelcochranForm>(
      {
          {3, 5, 5, "Two columns, and even number of rows required"},
          {3, 6, 6, "Two columns, and even number of rows required"},
          {3, 6, 4, "Two columns, and even number of rows required"},
          {7, 10, 5, "Missing values not allowed for Mantel-Cochran-Haenszel test"},
          {3, 10, 5, "Missing values not allowed for Mantel-Cochran-Haenszel test"},
      },
      [this](int top, int bottom, int right) { return run(top, bottom, right); }, {3, 6, 5, nullptr},
      &TmantelcochranForm::HTMLText1);
  // Filling the gap in row 9 leaves -4 as the only fault in rows 9 and 10. Earlier messages are
  // cleared because the list must hold exactly this one.
  scripted().clear();
  main->sheet.setcell(9, 4, QStringLiteral("2"));
  run(9, 10);
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Negative counts not allowed"});
}

} // namespace
