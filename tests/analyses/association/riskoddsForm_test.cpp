// The risk/odds window through the menu: the worked table, a zero cell, Copy, and the refusals
// (the report on view stays).
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/association/riskoddsForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "refusals.h"
#include "widgets/ReportView.h"

namespace {

// Columns 4, 5 rows 3, 4: the table 10 20 / 30 40; rows 5, 6: 0 10 / 5 5; rows 7, 8 hold a missing
// cell and an all-zero row; rows 9, 10 a negative count.
class RiskOddsWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    // The base set-up runs first, since the columns are written into the sheet of its main window.
    MainWindowTest::SetUp();
    // Report numbers are compared as text, so the decimal separator is fixed to a point.
    numberSettings().decimalSeparator = '.';
    column(4, QStringLiteral("events"), {"10", "30", "0", "5", "", "0", "3", "2"});
    column(5, QStringLiteral("others"), {"20", "40", "10", "5", "4", "0", "1", "-4"});
  }
  // With right left at 5 both count columns are selected; passing 4 selects a single column, which
  // the refusal cases need.
  TriskoddsForm* run(int top, int bottom, int right = 5)
  {
    main->selectrange(top, 4, bottom, right);
    return menu<TriskoddsForm>("MenuItemRiskodds");
  }
};

TEST_F(RiskOddsWindow, WorkedTableZeroCellAndCopy)
{
  TriskoddsForm* form = run(3, 4);
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Risk/odds");
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  // The difference is 10/30 - 30/70 = -0.095238 and the odds ratio is (10 * 40) / (20 * 30) =
  // 0.66667.
  const QString r = form->HTMLText1->report();
  EXPECT_TRUE(r.startsWith("<b>Risk difference:</b><ind x=\"150\">-0.095238<br>"));
  EXPECT_TRUE(r.contains("<b>Odds ratio:</b><ind x=\"150\">0.66667<br><b>95% confidence:</b><ind x=\"150\">[0.2725 .. 1.631]"));
  form->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Risk difference:"));
  EXPECT_FALSE(QApplication::clipboard()->text().contains("<b>"));

  // Risks of 0/10 and 5/10 give a ratio of exactly 0, which has no logarithm, so the value is
  // shown without an interval.
  run(5, 6);
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_TRUE(form->HTMLText1->report().contains("<b>Risk ratio:</b><ind x=\"150\">0<br><b>95% confidence:</b><ind x=\"150\">not computable"));
}

TEST_F(RiskOddsWindow, RefusalsLeaveTheReport)
{
  // Each case is top row, bottom row, right column and message. Rows 7 and 8 hold both a missing
  // cell and an all-zero row, and the missing value is what gets reported. The good selection
  // carries nullptr because its message is never read.
  expectrefusals<TriskoddsForm>(
      {
          {3, 5, 5, "Exactly 2 rows and 2 columns required"},
          {3, 4, 4, "Exactly 2 rows and 2 columns required"},
          {7, 8, 5, "Missing values not allowed for risk/odds analysis"},
          {9, 10, 5, "Negative counts not allowed"},
          {8, 9, 5, "All-zero rows not allowed"},
      },
      [this](int top, int bottom, int right) { return run(top, bottom, right); }, {3, 4, 5, nullptr},
      &TriskoddsForm::HTMLText1);
}

} // namespace
