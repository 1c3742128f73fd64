// The two-way ANOVA without replication window through the menu on R's VADeaths, and its
// refusals, which leave an open window's report as it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPushButton>

#include "ScriptedDialogs.h"
#include "analyses/anova/twowaynorepForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"

#include "anova/twoway.inc"

namespace {

// F and p are compared at 4 significant digits, while the sums of squares below are formatted with
// 6.
QString g4(double x) { return QString::fromStdString(formatgeneral(x, 4)); }

// VADeaths in columns 4..7, rows 3..7; column 8 has a gap in row 5.
class NorepWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    for (int j = 0; j < 4; ++j) {
      QStringList v;
      // The reference data is row-major with 4 values per row, so i = 2, j = 1 reads element 9,
      // which lands in sheet column 5, row 5.
      for (int i = 0; i < 5; ++i) v << QString::number(kVADeaths[static_cast<std::size_t>(i * 4 + j)], 'g', 15);
      column(4 + j, QStringLiteral("c%1").arg(j + 1), v);
    }
    column(8, QStringLiteral("gap"), {"1", "2", "", "4", "5"});
  }
  TtwowaynorepForm* run() { return menu<TtwowaynorepForm>("MenuItemTwowaynorep"); }
};

TEST_F(NorepWindow, VADeathsAndRefusals)
{
  main->selectrange(3, 4, 7, 7);
  TtwowaynorepForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Two-way ANOVA without replication");
  // Kept as the baseline that the report must still equal after each refused selection.
  const QString report = form->anova_HTMLText->report();
  EXPECT_TRUE(report.startsWith("<b>Test for equal means</b><br><br>"));
  // The 4 after the sum of squares is the rows' degrees of freedom, 5 - 1.
  EXPECT_TRUE(report.contains("<b>Rows:</b><ind x=\"100\">" + QString::fromStdString(formatgeneral(kVADeathsSS[0], 6)) +
                              "<ind x=\"200\">4<ind x=\"250\">"));
  // Index 1 of the reference F and p is the column effect; index 0 is the row effect.
  EXPECT_TRUE(report.contains("<ind x=\"350\">" + g4(kVADeathsF[1]) + "<ind x=\"450\">" + g4(kVADeathsP[1]) + "<br>"));
  form->copyButton->click();
  EXPECT_TRUE(QApplication::clipboard()->text().startsWith("Test for equal means"));

  // In order: a 5 x 1 selection, a 1 x 4 selection, and a 5 x 2 one that takes in the gap of
  // column 8.
  const struct {
    int top, left, bottom, right;
    const char* message;
  } refused[] = {
      {3, 4, 7, 4, "At least 2 rows and 2 columns required"},
      {3, 4, 3, 7, "At least 2 rows and 2 columns required"},
      {3, 7, 7, 8, "Missing values not supported"},
  };
  for (const auto& r : refused) {
    // Without this, messages from the previous case would still be in the list compared below.
    scripted().clear();
    main->selectrange(r.top, r.left, r.bottom, r.right);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{r.message}) << r.message;
    EXPECT_EQ(form->anova_HTMLText->report(), report);
  }
  // An additive table.
  column(9, "a", {"1", "2", "3"});
  // Each b is its a plus 10, so row and column means reproduce every cell (first cell: 6 + 2 - 7 =
  // 1) and no error is left to divide by.
  column(10, "b", {"11", "12", "13"});
  scripted().clear();
  main->selectrange(3, 9, 5, 10);
  run();
  EXPECT_EQ(scripted().messageTexts(), QStringList{"Zero error sum-of-squares, can not continue"});
}

} // namespace
