// The intraclass correlation window through the menu on Shrout and Fleiss's ratings, and its
// refusals, which leave an open window's report as it was.
#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "analyses/anova/intraclassForm.h"
#include "mainwindowtest.h"
#include "numerics/numbers.h"
#include "widgets/ReportView.h"

#include "anova/repmeas.inc"

namespace {

// Runs the intraclass correlation command on a block of six cases by four judges and checks the
// report against the expected coefficients and limits. It then runs the command on four selections
// that must be refused, each with its own message, while the first report stays unchanged in the
// same window.
QString g4(double x) { return QString::fromStdString(formatgeneral(x, 4)); }

class IntraclassWindow : public MainWindowTest {
protected:
  void SetUp() override
  {
    MainWindowTest::SetUp();
    for (int j = 0; j < 4; ++j) {
      QStringList v;
      // The ratings are stored case by case, four to a row: case i = 2, judge j = 1 is element 2 *
      // 4 + 1 = 9.
      for (int i = 0; i < 6; ++i) v << QString::number(kSF[static_cast<std::size_t>(i * 4 + j)]);
      column(4 + j, QStringLiteral("judge%1").arg(j + 1), v);
    }
    column(8, "gap", {"1", "2", "", "4", "5", "6"});
    column(9, "same", {"1", "2", "3"});
    // Identical to "same", so the two raters leave no residual and the zero-error refusal is
    // reached.
    column(10, "same2", {"1", "2", "3"});
  }
  TintraclassForm* run() { return menu<TintraclassForm>("MenuItemIntraclass"); }
};

TEST_F(IntraclassWindow, RatingsAndRefusals)
{
  main->selectrange(3, 4, 8, 7);
  TintraclassForm* form = run();
  ASSERT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Intraclass correlation");
  const QString report = form->anova_HTMLText->report();
  EXPECT_TRUE(report.startsWith("<b>ANOVA table</b><br>"));
  // Each coefficient takes three entries, estimate, lower and upper limit; ICC(3,k) is the sixth,
  // so it starts at 5 * 3 = 15.
  EXPECT_TRUE(report.contains("ICC(3,k)</b><ind x=\"250\">" + g4(kSFICC[15]) + "<ind x=\"330\">[" + g4(kSFICC[16]) + ", " +
                              g4(kSFICC[17]) + "]<br>"))
      << report.toStdString();
  const struct {
    int top, left, bottom, right;
    const char* message;
  } refused[] = {
      {3, 4, 8, 4, "At least 2 rows and 2 columns required"},
      {3, 4, 3, 7, "At least 2 rows and 2 columns required"},
      {3, 7, 8, 8, "Missing values not supported"},
      {3, 9, 5, 10, "Zero error sum-of-squares, can not continue"},
  };
  for (const auto& r : refused) {
    // Messages accumulate, so each case needs an empty list to see just its own.
    scripted().clear();
    main->selectrange(r.top, r.left, r.bottom, r.right);
    run();
    EXPECT_EQ(scripted().messageTexts(), QStringList{r.message}) << r.message;
    EXPECT_EQ(form->anova_HTMLText->report(), report);
  }
}

} // namespace
