// The runs test, Mann-Kendall, point events and Markov chain windows through the menu: their
// reports and grid, the options, and the refusals (text columns included).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "ScriptedDialogs.h"
#include "analyses/timeseries/mannkendallForm.h"
#include "analyses/timeseries/markovForm.h"
#include "analyses/timeseries/pointeventsForm.h"
#include "analyses/timeseries/runsForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "numerics/random.h"
#include "numerics/sysmemory.h"
#include "widgets/ReportView.h"
#include "widgets/ResultGrid.h"

namespace {

class TrendWindows : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    numberSettings().decimalSeparator = '.';
  }
};

TEST_F(TrendWindows, RunsTestPreprocessingAndRefusals)
{
  column(4, QStringLiteral("x"), {"3.1", "2.7", "4.5", "5.0", "1.2", "3.3", "6.1", "2.2", "4.8", "3.9"});
  setrandomseed(-2);
  main->selectrange(3, 4, 12, 4);
  TrunsForm* f = menu<TrunsForm>("MenuItemRuns");
  ASSERT_TRUE(f->isVisible());
  // Binary data: every value above 0.
  EXPECT_TRUE(f->HTMLText1->report().contains("<b><i>N</i><sub>2</sub>:</b><ind x=\"100\">10<br>"));
  EXPECT_TRUE(f->HTMLText1->report().contains("Undefined"));
  f->diffRadio->setChecked(true);
  EXPECT_TRUE(f->HTMLText1->report().contains("<b>Runs:</b><ind x=\"100\">7<br>"));
  EXPECT_TRUE(f->HTMLText1->report().contains("<b><i>Z</i></b><ind x=\"100\">1.1245<br>"));
  f->copyButton->click();
  EXPECT_EQ(QApplication::clipboard()->text(), f->HTMLText1->plainText());
  // Nine present values, two columns, a text column.
  column(5, QStringLiteral("short"), {"1", "2", "", "3", "4", "5", "6", "7", "8", "9"});
  column(6, QStringLiteral("t"), {"a", "b"});
  main->sheet.setcell(1, 6, QStringLiteral("String"));
  const struct {
    int c1, c2;
    const char* message;
  } refusals[] = {{5, 5, "At least 10 values required"}, {4, 5, "One column must be selected"}, {6, 6, "Text columns can not be tested"}};
  for (const auto& r : refusals) {
    scripted().clear();
    main->selectrange(3, r.c1, 12, r.c2);
    menu<TrunsForm>("MenuItemRuns");
    EXPECT_EQ(scripted().messageTexts(), QStringList{QString::fromLatin1(r.message)});
  }
}

TEST_F(TrendWindows, MannKendallReport)
{
  column(4, QStringLiteral("x"), {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
  main->selectrange(3, 4, 14, 4);
  TmannkendallForm* f = menu<TmannkendallForm>("MenuItemMannkendall");
  ASSERT_TRUE(f->isVisible());
  const QString r = f->HTMLText1->report();
  EXPECT_TRUE(r.startsWith("<b><i>S</i> :</b><ind x=\"100\">66<br><b><i>Z</i> :</b><ind x=\"100\">4.4572<br>"));
  EXPECT_TRUE(r.contains("increasing trend"));
  main->selectrange(3, 4, 5, 4);
  menu<TmannkendallForm>("MenuItemMannkendall");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least 4 values required"});
}

TEST_F(TrendWindows, PointEventsReportAndRefusal)
{
  column(4, QStringLiteral("t"), {"10", "0", "", "6", "1", "3"});
  setrandomseed(-2);
  main->selectrange(3, 4, 8, 4);
  TpointeventsForm* f = menudone<TpointeventsForm>("MenuItemPointevents");
  ASSERT_TRUE(f->isVisible());
  EXPECT_TRUE(f->HTMLText1->report().startsWith(
      "<b>Density trend (Laplace test)</b><br><br><b><i>U</i>:</b><ind x=\"120\">-0.61968"));
  EXPECT_TRUE(f->HTMLText1->report().contains("<b>Mean waiting time:</b><ind x=\"120\">2.5<br>"));
  column(5, QStringLiteral("one"), {"4"});
  main->selectrange(3, 5, 3, 5);
  menudone<TpointeventsForm>("MenuItemPointevents");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"At least two events are needed"});
}

TEST_F(TrendWindows, MarkovChainMatricesAndTest)
{
  column(4, QStringLiteral("s"), {"1", "2", "1", "2", "1", "3", "1", "2", "3", "2", "1", "3", "2", "1"});
  main->selectrange(3, 4, 16, 4);
  TmarkovForm* f = menudone<TmarkovForm>("MenuItemMarkov");
  ASSERT_TRUE(f->isVisible());
  EXPECT_EQ(f->Grid1->grid().cell(0, 3), "3");
  EXPECT_EQ(f->Grid1->grid().cell(2, 1), "4");
  EXPECT_EQ(f->chi2Label->text(), "8.667");
  EXPECT_EQ(f->pLabel->text(), "0.06999");
  f->matrixCombo->setCurrentIndex(3);
  EXPECT_EQ(f->Grid1->grid().cell(1, 1), "0.3846");
  f->embedCheck->setChecked(true);
  f->waitForResults();
  EXPECT_EQ(f->Grid1->grid().cell(3, 1), "0.5");
  EXPECT_EQ(f->pLabel->text(), "0.3683");
  // The test again needs its tables beside those held: where they would not fit the toggle is
  // refused, and the window shows the embedded test as before.
  setavailablememory(100);
  f->embedCheck->setChecked(false);
  setavailablememory(0);
  f->waitForResults();
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].contains("The result table of 3 x 3 cells needs about"));
  EXPECT_TRUE(f->embedCheck->isChecked());
  EXPECT_EQ(f->pLabel->text(), "0.3683");
  EXPECT_EQ(f->Grid1->grid().cell(3, 1), "0.5");
  // States without successor: the message names them and their rows, and the window goes.
  scripted().clear();
  column(5, QStringLiteral("t"), {"1", "2", "1", "3"});
  main->selectrange(3, 5, 6, 5);
  menu<TmarkovForm>("MenuItemMarkov");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No value follows the state 3 (row 4 of column t) anywhere in the "
                                                   "selection: every state needs a successor for its transition "
                                                   "probabilities"});
  EXPECT_FALSE(f->isVisible());
  scripted().clear();
  column(6, QStringLiteral("u"), {"", "2", "1", "3", "?"});
  column(7, QStringLiteral("w"), {"1", "2", "4"});
  main->selectrange(3, 5, 7, 7);
  menu<TmarkovForm>("MenuItemMarkov");
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No value follows the states 3 (row 4 of column t and row 4 of column "
                                                   "u) and 4 (row 3 of column w) anywhere in the selection: every "
                                                   "state needs a successor for its transition probabilities"});
}

// Ten thousand distinct values are ten thousand states: the tables are built only when the user
// agrees (answered No here: nothing is built, the window stays closed), and not at all when they
// would not fit in the memory the machine has free. A state without successor is refused first.
TEST_F(TrendWindows, MarkovChainOfTenThousandStatesAsksFirst)
{
  main->sheet.setsize(10010, 10);
  QStringList values;
  for (int i = 0; i < 10000; ++i) values << QString::number(i % 2 ? i : 10000 - i);
  column(4, QStringLiteral("s"), values);
  main->selectrange(3, 4, 10002, 4);
  TmarkovForm* f = menu<TmarkovForm>("MenuItemMarkov");
  EXPECT_TRUE(scripted().questions.isEmpty());
  EXPECT_EQ(scripted().messageTexts(), QStringList{"No value follows the state 9999 (row 10000 of column s) anywhere in "
                                                   "the selection: every state needs a successor for its transition "
                                                   "probabilities"});
  // The first state again at the end: every state has a successor.
  scripted().clear();
  main->sheet.setcell(10003, 4, values[0]);
  main->selectrange(3, 4, 10003, 4);
  f = menu<TmarkovForm>("MenuItemMarkov");
  ASSERT_EQ(scripted().questions.size(), 1);
  EXPECT_TRUE(scripted().questions[0].contains("10000 x 10000 cells"));
  EXPECT_TRUE(scripted().messageTexts().isEmpty());
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->Grid1->grid().rows(), 0);
  scripted().clear();
  setavailablememory(2e9);
  menu<TmarkovForm>("MenuItemMarkov");
  setavailablememory(0);
  EXPECT_TRUE(scripted().questions.isEmpty());
  ASSERT_EQ(scripted().messageTexts().size(), 1);
  EXPECT_TRUE(scripted().messageTexts()[0].contains("more than the 2.0 GB this computer has free"));
  EXPECT_FALSE(f->isVisible());
}

} // namespace
